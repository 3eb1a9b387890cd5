// The live widget page: follows the host's scenes and sends the page's actions back to it.
// Every text from the host is placed with textContent, never parsed as markup.
'use strict';

const $ = (id) => document.getElementById(id);

let scene = null;            // the latest scene applied
let clockBase = null;        // {now, rate, paused, at}: the page clock, extrapolated between scenes
let inspectedChanges = -1;   // the container change the inspect table was read after

// ---- small helpers -----------------------------------------------------------------------

function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else if (key === 'dataset') Object.assign(node.dataset, value);
    else if (key.startsWith('aria-') || key === 'role' || key === 'title' || key === 'alt') node.setAttribute(key, value);
    else node[key] = value;
  }
  for (const child of children) if (child !== null && child !== undefined) node.append(child);
  return node;
}

function time(ms) {
  if (ms === null || ms === undefined) return '–';
  return new Date(ms).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', second: '2-digit', hour12: false });
}

function dateAndTime(ms) {
  const d = new Date(ms);
  return d.toLocaleDateString([], { weekday: 'short', day: 'numeric', month: 'short' }) + ' ' + time(ms);
}

function percent(value, whole) { return (100 * value / whole) + '%'; }

function place(node, rect, size) {
  node.style.left = percent(rect[0], size.width);
  node.style.top = percent(rect[1], size.height);
  node.style.width = percent(rect[2], size.width);
  node.style.height = percent(rect[3], size.height);
}

// Shows a picture once it has loaded, so a redraw never blanks what is shown. Pictures are
// numbered in the order they were drawn: one that loads shows when it is newer than the one
// shown, so a quick run of redraws still shows the newest that has arrived.
function pictureOrder(url) {
  const [, run, id] = url.match(/\/picture\/([0-9a-f]+)-(\d+)\./) || [];
  return { run, id: Number(id) };
}

function showPicture(img, url) {
  if (img.dataset.want === url) return;
  img.dataset.want = url;
  const next = new Image();
  next.onload = () => {
    const shown = img.getAttribute('src') ? pictureOrder(img.getAttribute('src')) : null;
    const order = pictureOrder(url);
    if (!shown || shown.run !== order.run || shown.id < order.id) img.src = url;
  };
  next.src = url;
}

function showError(message) {
  const box = $('action-error');
  box.textContent = message;
  box.hidden = !message;
}

async function act(path, body = {}) {
  showError('');
  try {
    const response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    const reply = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(reply.error || response.statusText);
    if (reply.version !== undefined) applyScene(reply);
    return reply;
  } catch (error) {
    showError(error.message);
    return null;
  }
}

// ---- the clock ---------------------------------------------------------------------------

function pageNow() {
  if (!clockBase) return null;
  if (clockBase.paused) return clockBase.now;
  return clockBase.now + (performance.now() - clockBase.at) * clockBase.rate;
}

function tickClock() {
  const now = pageNow();
  if (now !== null) $('clock-time').textContent = dateAndTime(now);
}

// ---- applying a scene --------------------------------------------------------------------

function applyScene(next) {
  if (scene && next.instance === scene.instance && next.version <= scene.version) return;
  scene = next;
  clockBase = { ...next.clock, at: performance.now() };
  document.title = next.app + ' widgets';
  $('app-name').textContent = next.app;
  tickClock();
  showToolbar(next);
  showPhones(next);
  showControls(next);
  showTimelines(next);
  showContainer(next);
  showGallery(next);
  if (next.container.changes.length && next.container.changes.at(-1).seq !== inspectedChanges) loadInspect();
}

function fillSelect(select, values, chosen, label = (v) => v) {
  const wanted = values.join('\n');
  if (select.dataset.values !== wanted) {
    select.replaceChildren(...values.map((v) => el('option', { value: v, text: label(v) })));
    select.dataset.values = wanted;
  }
  select.value = chosen;
}

function showToolbar(s) {
  $('clock-toggle').textContent = s.clock.paused ? 'Run' : 'Pause';
  $('clock-step').disabled = s.clock.next === null;
  const rate = String(s.clock.rate);
  const rates = $('clock-rate');
  if (![...rates.options].some((o) => o.value === rate)) rates.append(el('option', { value: rate, text: rate + '×' }));
  rates.value = rate;
  fillSelect($('system-version'), s.settings.systemVersions, s.settings.systemVersion, (v) => 'iOS ' + v);
  fillSelect($('device'), s.settings.devices, s.settings.device, (v) => v.replace('x', ' × ') + ' pt');
  $('appearance').value = s.settings.appearance;
  $('format').value = s.settings.format;
}

// An entry's fields after its date, short: texts as they are, lists by their length.
function entrySummary(entry) {
  if (!entry) return '';
  return Object.entries(entry.fields).map(([name, value]) => {
    if (Array.isArray(value)) return name + ': ' + value.length + (value.length === 1 ? ' item' : ' items');
    if (typeof value === 'string') return name + ': ' + (value.length > 60 ? value.slice(0, 59) + '…' : value);
    return name + ': ' + JSON.stringify(value);
  }).join('\n');
}

function describeWidget(widget) {
  const lines = [widget.name];
  if (widget.entry) {
    lines.push((widget.entry.placeholder ? 'Placeholder from ' : 'Entry dated ') + time(widget.entry.date));
    lines.push(entrySummary(widget.entry));
  }
  lines.push('Next reload ' + time(widget.nextReload));
  if (widget.console.length) lines.push('Console: ' + widget.console.join(' / '));
  return lines.join('\n');
}

function showPhones(s) {
  const phones = s.phones.picture;
  const stage = $('stage');
  $('phones-waiting').hidden = !!phones;
  stage.classList.toggle('ready', !!phones);
  if (!phones) return;
  const size = { width: phones.width, height: phones.height };
  stage.style.aspectRatio = phones.width + ' / ' + phones.height;
  showPicture($('phones'), phones.url);

  const widgets = new Map(s.widgets.map((w) => [w.kind, w]));
  const tiles = $('tiles');
  const seen = new Set();
  for (const tile of s.tiles) {
    if (!tile.rect) continue;
    seen.add(tile.slot);
    let button = tiles.querySelector(`[data-slot="${CSS.escape(tile.slot)}"]`);
    if (!button) {
      button = el('button', { type: 'button', class: 'tile', dataset: { slot: tile.slot, kind: tile.kind, family: tile.family } },
        el('img', { alt: '' }));
      button.addEventListener('click', (event) => tap(button, event));
      tiles.append(button);
    }
    button.classList.toggle('accessory', tile.family.startsWith('accessory'));
    place(button, tile.rect, size);
    button.setAttribute('aria-label', tile.name + ', ' + tile.family);
    button.title = describeWidget(widgets.get(tile.kind)) + (tile.problem ? '\n' + tile.problem : '');
    if (tile.picture) {
      // The picture at its own size from the placement's corner: an inline widget is placed by
      // the width of what it shows, narrower than the picture.
      const img = button.querySelector('img');
      img.style.width = percent(tile.picture.width, tile.rect[2]);
      img.style.height = percent(tile.picture.height, tile.rect[3]);
      showPicture(img, tile.picture.url);
    }
  }
  for (const button of [...tiles.children]) if (!seen.has(button.dataset.slot)) button.remove();

  const hits = $('control-buttons');
  const titles = new Map(s.controls.map((c) => [c.kind, c.title]));
  hits.replaceChildren(...s.phones.controls.map((c) => {
    const button = el('button', { type: 'button', class: 'control-hit', 'aria-label': 'Press ' + (titles.get(c.kind) || c.kind), title: titles.get(c.kind) || c.kind });
    place(button, c.rect, size);
    button.addEventListener('click', () => press(c.kind));
    return button;
  }));
}

// A click on a widget: the topmost link under it opens the app there; elsewhere the system
// opens the app at its start.
function tap(button, event) {
  const tile = scene.tiles.find((t) => t.slot === button.dataset.slot);
  if (!tile || !tile.picture) return;
  // The placement's box is its rectangle in points, from the picture's top left.
  const box = button.getBoundingClientRect();
  const x = (event.clientX - box.left) / box.width * tile.rect[2];
  const y = (event.clientY - box.top) / box.height * tile.rect[3];
  const link = [...tile.picture.links].reverse().find(({ rect: [lx, ly, w, h] }) => x >= lx && x <= lx + w && y >= ly && y <= ly + h);
  const result = $('tap');
  result.dataset.url = link ? link.url : '';
  if (link) {
    result.replaceChildren(scene.app + ' opens at ', el('code', { text: link.url }), ' (' + tile.name + ')');
    const mark = el('span', { class: 'hit' });
    place(mark, link.rect, { width: tile.rect[2], height: tile.rect[3] });
    button.append(mark);
    mark.addEventListener('animationend', () => mark.remove());
  } else {
    result.replaceChildren(scene.app + ' opens at its start (' + tile.name + ' has no link there)');
  }
}

async function press(kind) {
  const reply = await act('/api/press', { control: kind });
  if (reply) $('controls').dataset.lastPress = reply.posted.join(' ');
}

function showControls(s) {
  const box = $('controls');
  if (!s.controls.length) {
    box.replaceChildren(el('p', { text: 'The bundle offers no controls on iOS ' + s.settings.systemVersion + '.' }));
  } else {
    box.replaceChildren(...s.controls.map((c) => {
      const button = el('button', { type: 'button', text: c.title, title: c.description, dataset: { kind: c.kind } });
      button.addEventListener('click', () => press(c.kind));
      return button;
    }));
  }
  const lastPress = s.posted.length ? s.posted.at(-1).press : 0;
  $('posted').replaceChildren(...s.posted.map((p) => el('li', {
    text: p.name, title: (p.control || 'posted') + ' at ' + time(p.at), class: p.press === lastPress ? 'latest' : '',
  })));
  $('posted').scrollTop = $('posted').scrollHeight;
}

function showTimelines(s) {
  const rows = s.widgets.map((w) => {
    const showing = w.entry ? (w.entry.placeholder ? 'placeholder ' : 'entry ') + time(w.entry.date) : '–';
    const last = el('td', {}, w.lastRequest === null ? '–' : time(w.lastRequest) + ' (' + w.requests + ')');
    if (w.console.length) last.append(el('div', { class: 'console', text: w.console.join('\n') }));
    if (w.problem) last.append(el('div', { class: 'console', text: w.problem }));
    return el('tr', { dataset: { kind: w.kind } },
      el('td', { text: w.name, title: w.kind }),
      el('td', {}, showing, el('div', { class: 'fields', text: entrySummary(w.entry) })),
      el('td', { text: w.reloadAsked ? 'asked' : time(w.nextReload) }),
      last);
  });
  $('timelines').tBodies[0].replaceChildren(...rows);
}

function showContainer(s) {
  const c = s.container;
  $('container-path').textContent = c.path || 'No container: the widgets show what they hold without data.';
  $('container-watch').textContent = c.path ? (c.watching ? 'Watching for changes.' : c.problem) : '';
  $('changes').replaceChildren(...[...c.changes].reverse().map((change) => {
    const what = (change.name || 'the folder') + ' ' + change.what + ' at ' + time(change.at);
    const picked = change.pickedUpAt === null ? ' — read at the next request'
      : ' — read by ' + change.pickedUpBy + ' at ' + time(change.pickedUpAt);
    return el('li', { text: what + picked });
  }));
}

function showGallery(s) {
  const gallery = $('gallery');
  for (const widget of s.gallery) {
    let card = gallery.querySelector(`[data-kind="${CSS.escape(widget.kind)}"]`);
    if (!card) {
      card = el('article', { class: 'card', dataset: { kind: widget.kind } },
        el('h3'), el('p'), el('div', { class: 'previews' }));
      gallery.append(card);
    }
    card.querySelector('h3').textContent = widget.name;
    card.querySelector('p').textContent = widget.description;
    const previews = card.querySelector('.previews');
    for (const preview of widget.previews) {
      let figure = previews.querySelector(`[data-family="${CSS.escape(preview.family)}"]`);
      if (!figure) {
        figure = el('figure', { dataset: { family: preview.family } },
          el('img', { alt: widget.name + ', ' + preview.family }), el('figcaption', { text: preview.family }));
        if (preview.family.startsWith('accessory')) figure.querySelector('img').className = 'lock';
        previews.append(figure);
      }
      if (preview.picture) {
        const img = figure.querySelector('img');
        // Half the phone's size, as the sheet shows its previews.
        img.width = preview.picture.width / 2 * (preview.family.startsWith('system') ? 1 : 1.4);
        showPicture(img, preview.picture.url);
      }
    }
  }
  for (const card of [...gallery.children]) if (!s.gallery.some((w) => w.kind === card.dataset.kind)) card.remove();
}

async function loadInspect() {
  const changes = scene.container.changes;
  inspectedChanges = changes.length ? changes.at(-1).seq : 0;
  let report;
  try {
    report = await (await fetch('/api/inspect')).json();
  } catch {
    return;
  }
  const table = $('inspect');
  if (!report.available) {
    $('inspect-note').textContent = 'The extension gives no report on its container.';
    return;
  }
  $('inspect-note').textContent = report.container ? 'Each file as the widget that reads it decodes it, read on its own.'
    : 'No container: every file gives nothing.';
  table.tHead.replaceChildren(el('tr', {}, ...report.columns.map((c) => el('th', { text: c }))));
  table.tBodies[0].replaceChildren(...report.rows.map((row) => el('tr', {}, ...row.map((cell) => el('td', { text: cell })))));
  const console = $('inspect-console');
  console.textContent = report.console.join('\n');
  console.hidden = report.console.length === 0;
}

// ---- following the host ------------------------------------------------------------------

function setStatus(text, offline = false) {
  $('status').textContent = text;
  $('status').classList.toggle('offline', offline);
}

// One page of a browser follows the host's stream and hands each scene to the others, so that
// any number of pages costs the host one stream. Without the means to agree on one, each page
// follows the stream itself.
function follow() {
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel('widget-scenes') : null;
  const stream = (share) => {
    const source = new EventSource('/api/events');
    source.addEventListener('open', () => setStatus(share ? 'Live' : 'Live (own stream)'));
    source.addEventListener('error', () => setStatus('Reconnecting…', true));
    source.addEventListener('scene', (event) => {
      const next = JSON.parse(event.data);
      applyScene(next);
      if (share) channel.postMessage(event.data);
    });
  };
  if (channel && navigator.locks) {
    setStatus('Live (through another page)');
    channel.addEventListener('message', (event) => applyScene(JSON.parse(event.data)));
    navigator.locks.request('widget-scene-stream', () => new Promise(() => stream(true)));
  } else {
    stream(false);
  }
}

function wire() {
  $('clock-toggle').addEventListener('click', () => act('/api/clock', { action: scene && scene.clock.paused ? 'run' : 'pause' }));
  $('clock-step').addEventListener('click', () => act('/api/clock', { action: 'step' }));
  $('clock-rate').addEventListener('change', (e) => act('/api/clock', { action: 'rate', rate: Number(e.target.value) }));
  $('reload').addEventListener('click', () => act('/api/reload'));
  for (const [id, key] of [['system-version', 'systemVersion'], ['appearance', 'appearance'], ['device', 'device'], ['format', 'format']]) {
    $(id).addEventListener('change', (e) => act('/api/settings', { [key]: e.target.value }));
  }
  setInterval(tickClock, 250);
}

async function start() {
  wire();
  try {
    applyScene(await (await fetch('/api/scene')).json());
    loadInspect();
  } catch {
    setStatus('The host does not answer.', true);
  }
  follow();
}

start();
