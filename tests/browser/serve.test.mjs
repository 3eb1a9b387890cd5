// The live widget page in Debian's Chromium, driven by playwright-core: the page as a developer
// uses it, against the real program serving a copy of the sample container.
// Run by ctest; exits 77 (skipped) when playwright-core or Chromium is not installed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const program = process.env.ROAMLET_WIDGETS_EXE;
const sample = process.env.ROAMLET_SAMPLE_CONTAINER;
const chromiumPath = process.env.ROAMLET_CHROMIUM || '/usr/bin/chromium';
const shots = process.env.ROAMLET_SCREENSHOTS || join(tmpdir(), 'roamlet-page-screenshots');

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.log('skipped: playwright-core is not installed (bash scripts/setup installs it with npm ci)');
  process.exit(77);
}
if (!existsSync(chromiumPath)) {
  console.log(`skipped: no browser at ${chromiumPath}`);
  process.exit(77);
}
if (!program || !sample) throw new Error('ROAMLET_WIDGETS_EXE and ROAMLET_SAMPLE_CONTAINER must be set');

const markupCountry = '<img src=x onerror="window.pwned=1">Land';
const scratch = mkdtempSync(join(tmpdir(), 'roamlet-page-'));
const container = join(scratch, 'group.com.pemo.Roamlet.wormhole');
let server, url, context, page, foreign, foreignUrl;

function startProgram() {
  return new Promise((resolve, reject) => {
    server = spawn(program, ['serve', '--port', '0', '--container', container], { stdio: ['ignore', 'ignore', 'pipe'] });
    let said = '';
    server.stderr.on('data', (chunk) => {
      said += chunk;
      serverSaid = said;
      const found = said.match(/http:\/\/[^\s]+\//);
      if (found) resolve(found[0]);
    });
    server.on('exit', (code) => reject(new Error(`serve ended with ${code}: ${said}`)));
  });
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  cpSync(sample, container, { recursive: true });
  // One visited country whose name holds markup, so every pick picks it.
  const flags = JSON.parse(readFileSync(join(container, 'data6.txt'), 'utf8'));
  writeFileSync(join(container, 'data4.txt'), JSON.stringify([{ key: markupCountry, value: 'xx' }]));
  writeFileSync(join(container, 'data6.txt'), JSON.stringify([flags[0]]));
  url = await startProgram();

  // Another site on this machine, whose page tries to press a control.
  foreign = createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html');
    res.end('<!doctype html><title>elsewhere</title><p>another site</p>');
  });
  await new Promise((resolve) => foreign.listen(0, '127.0.0.1', resolve));
  foreignUrl = `http://127.0.0.1:${foreign.address().port}/`;

  context = await chromium.launchPersistentContext(mkdtempSync(join(scratch, 'profile-')), {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: 1600, height: 1000 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  page = await context.newPage();
  page.on('pageerror', (error) => { throw error; });
  page.on('dialog', (dialog) => { throw new Error('a dialog opened: ' + dialog.message()); });
  await page.goto(url);
});

let serverSaid = '';

after(async () => {
  await context?.close();
  foreign?.close();
  if (server && server.exitCode === null) {
    const ended = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
    server.kill('SIGTERM');
    // Stopping on SIGTERM is tested by the command's own tests; here an unclean end after a
    // browser's traffic is reported with what the server said, for whoever reads the log.
    const end = await ended;
    if (end.code !== 0) console.log(`# serve ended with ${JSON.stringify(end)} after SIGTERM: ${serverSaid}`);
  }
  rmSync(scratch, { recursive: true, force: true });
});

// One press of "Step to next", returning once the host has acted on it.
async function step(p = page) {
  await Promise.all([p.waitForResponse((r) => r.url().endsWith('/api/clock')), p.locator('#clock-step').click()]);
}

const tileImage = (slot) => page.locator(`.tile[data-slot="${slot}"] img`);
const visitedCountries = 'screen/Roamlet_Widgets2/systemSmall';

async function allTilesDrawn(p) {
  await p.waitForFunction(() => {
    const images = [...document.querySelectorAll('.tile img')];
    return images.length === 12 && images.every((img) => img.complete && img.naturalWidth > 0);
  }, null, { timeout: 60000 });
}

test('the page shows every widget on the phones, in the gallery, and the container table', async () => {
  await allTilesDrawn(page);
  await page.waitForFunction(() => document.querySelector('#phones').naturalWidth > 0);
  assert.equal(await page.locator('#gallery .card').count(), 5);
  await page.waitForFunction(() => document.querySelectorAll('#gallery img').length === 12
    && [...document.querySelectorAll('#gallery img')].every((img) => img.naturalWidth > 0), null, { timeout: 60000 });
  await page.waitForFunction(() => document.querySelectorAll('#inspect tbody tr').length === 14);
  assert.equal(await page.locator('#timelines tbody tr').count(), 5);
  assert.match(await page.locator('#status').textContent(), /Live/);
  await page.screenshot({ path: join(shots, 'page.png'), fullPage: true });
});

test('a click on a link shows the deep link, a click elsewhere opens the app at its start', async () => {
  await allTilesDrawn(page);
  const { slot, link, picture } = await page.evaluate(() => {
    const tile = scene.tiles.find((t) => t.slot === 'screen/Roamlet_Widgets/systemSmall');
    return { slot: tile.slot, link: tile.picture.links[0], picture: tile.picture };
  });
  assert.equal(link.url, 'roamlet://highlights');
  const box = await page.locator(`.tile[data-slot="${slot}"]`).boundingBox();
  const at = (x, y) => ({ x: x / picture.width * box.width, y: y / picture.height * box.height });
  await page.locator(`.tile[data-slot="${slot}"]`).click({ position: at(link.rect[0] + link.rect[2] / 2, link.rect[1] + link.rect[3] / 2) });
  assert.equal(await page.locator('#tap code').textContent(), 'roamlet://highlights');
  assert.equal(await page.locator('#tap').getAttribute('data-url'), 'roamlet://highlights');

  // The world map's picture itself has no link: the app opens at its start.
  await page.locator('.tile[data-slot="screen/Roamlet_Widgets3/systemLarge"]').click({ position: { x: 30, y: 30 } });
  assert.match(await page.locator('#tap').textContent(), /opens at its start/);
  assert.equal(await page.locator('#tap').getAttribute('data-url'), '');
});

test('pressing a control lists the names it posts, in order, on every open page', async () => {
  const second = await context.newPage();
  await second.goto(url);
  await second.waitForFunction(() => document.querySelectorAll('#controls button').length === 3);

  await page.locator('#controls button', { hasText: 'Create New Memory' }).click();
  const names = (p) => p.locator('#posted li').allTextContents();
  await page.waitForFunction(() => document.querySelectorAll('#posted li').length >= 3);
  assert.deepEqual((await names(page)).slice(-3), ['goTo1', 'createMemory', 'scrollAfterCreateMemory']);
  await second.waitForFunction(() => document.querySelectorAll('#posted li').length >= 3);
  assert.deepEqual(await names(second), await names(page));

  // The buttons on the phones press the same controls: Control Center shows each control twice,
  // small and wide, and either one presses it.
  const routeButtons = page.locator('.control-hit[aria-label="Press View Latest Route"]');
  assert.equal(await routeButtons.count(), 2);
  const routes = () => [...document.querySelectorAll('#posted li')].filter((li) => li.textContent === 'goToLastRoute').length;
  for (let i = 0; i < 2; ++i) {
    const before = await second.evaluate(routes);
    await routeButtons.nth(i).click();
    await second.waitForFunction((n) => [...document.querySelectorAll('#posted li')]
      .filter((li) => li.textContent === 'goToLastRoute').length > n, before);
  }
  await second.close();
});

test('a press from another site is refused and runs nothing', async () => {
  const before = await page.locator('#posted li').count();
  const elsewhere = await context.newPage();
  await elsewhere.goto(foreignUrl);
  // What a hostile page can send without asking first: a plain-text POST, no answer read.
  await elsewhere.evaluate(async (target) => {
    await fetch(target + 'api/press', {
      method: 'POST', mode: 'no-cors', headers: { 'Content-Type': 'text/plain' },
      body: JSON.stringify({ control: 'com.pemo.Roamlet.newMemory' }),
    }).catch(() => {});
    await fetch(target + 'api/press', {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ control: 'com.pemo.Roamlet.newMemory' }),
    }).catch(() => {});
  }, url);
  await elsewhere.close();
  const scene = await (await page.request.get(url + 'api/scene')).json();
  assert.equal(scene.posted.length, before, 'no name was posted');
});

test('stepping the clock redraws Visited Countries, and its country shows as text', async () => {
  await allTilesDrawn(page);
  await page.locator('#clock-toggle', { hasText: 'Pause' }).click();
  await page.waitForFunction(() => scene.clock.paused);
  const before = await tileImage(visitedCountries).getAttribute('src');
  const asked = await page.evaluate(() => scene.widgets.find((w) => w.kind === 'Roamlet_Widgets2').requests);
  // Asked again at a step, and its new entry shown at the next (other widgets' dates may come between).
  const requests = () => page.evaluate(() => scene.widgets.find((w) => w.kind === 'Roamlet_Widgets2').requests);
  for (let i = 0; i < 8 && await requests() < asked + 2; i++) await step();
  assert.ok(await requests() >= asked + 2);
  await page.waitForFunction((old) => {
    const img = document.querySelector('.tile[data-slot="screen/Roamlet_Widgets2/systemSmall"] img');
    return img.getAttribute('src') !== old && img.complete && img.naturalWidth > 0;
  }, before, { timeout: 30000 });
  const row = page.locator('#timelines tr[data-kind="Roamlet_Widgets2"]');
  await page.waitForFunction((name) => document.querySelector('#timelines tr[data-kind="Roamlet_Widgets2"]').textContent.includes(name),
    markupCountry);
  assert.equal(await row.locator('img').count(), 0, 'the markup is text, not an element');
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  await page.screenshot({ path: join(shots, 'stepped.png'), clip: { x: 0, y: 0, width: 1600, height: 700 } });
});

test('a changed container file is reported and shown after the next request', async () => {
  const tmp = join(container, 'data1.txt.new');
  writeFileSync(tmp, 'Fresh <b>title</b>');
  renameSync(tmp, join(container, 'data1.txt'));
  await page.waitForFunction(() => [...document.querySelectorAll('#changes li')].some((li) => li.textContent.startsWith('data1.txt moved in')));
  assert.match(await page.locator('#changes li').first().textContent(), /read at the next request/);
  // The inspect table is read again at once; the widgets read the file at their next request.
  await page.waitForFunction(() => [...document.querySelectorAll('#inspect td')].some((td) => td.textContent.includes('Fresh <b>title</b>')));
  const shown = () => page.locator('#timelines tr[data-kind="Roamlet_Widgets3"]').textContent();
  for (let i = 0; i < 8 && !(await shown()).includes('Fresh <b>title</b>'); i++) await step();
  assert.ok((await shown()).includes('Fresh <b>title</b>'));
  assert.match(await page.locator('#changes li').first().textContent(), /read by .* at/);
});

test('the system version switch makes the controls come and go; appearance redraws everything', async () => {
  await page.locator('#system-version').selectOption('17.4');
  await page.waitForFunction(() => document.querySelectorAll('#controls button').length === 0
    && document.querySelectorAll('.control-hit').length === 0);
  assert.match(await page.locator('#controls').textContent(), /no controls on iOS 17\.4/);
  await page.locator('#system-version').selectOption('18.0');
  // On the phones: the first two in the lock screen's corners, each one small and wide in Control Center.
  await page.waitForFunction(() => document.querySelectorAll('#controls button').length === 3
    && document.querySelectorAll('.control-hit').length === 2 + 2 * 3);

  const light = await tileImage(visitedCountries).getAttribute('src');
  await page.locator('#appearance').selectOption('dark');
  await page.waitForFunction((old) => {
    const img = document.querySelector('.tile[data-slot="screen/Roamlet_Widgets2/systemSmall"] img');
    return img.getAttribute('src') !== old && img.naturalWidth > 0;
  }, light);
  await allTilesDrawn(page);
  await page.waitForTimeout(500);
  await page.screenshot({ path: join(shots, 'dark.png'), clip: { x: 0, y: 0, width: 1600, height: 700 } });
  await page.locator('#appearance').selectOption('light');
});
