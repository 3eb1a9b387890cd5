#include "platform/toolkit/paint/PangoTextMeasurer.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/foundation/DataFolder.hpp"
#include "platform/foundation/Signals.hpp"
#include "platform/toolkit/paint/SymbolSet.hpp"

namespace platform::toolkit {

namespace {

// The length of the UTF-8 sequence a byte starts, as GLib's own stepping takes it: a stray
// continuation byte, 0xFE and 0xFF count one. (GLib's table of these is data, which the
// program's stand-ins for the library's functions cannot stand in for.)
constexpr std::size_t sequenceLength(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : lead < 0xFE ? 6 : 1;
}
const char* nextCharacter(const char* p) { return p + sequenceLength(static_cast<unsigned char>(*p)); }

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

struct AttrListUnref {
    void operator()(PangoAttrList* a) const { pango_attr_list_unref(a); }
};

// A text as it is set: valid UTF-8 (a byte that is not shows as U+FFFD), every line end ("\n",
// "\r\n", "\r", U+2028, U+2029, and U+0085, vertical tab and form feed, where Unicode also
// breaks) one "\n", and no control character but the tab, since a control character has nothing
// to draw. Pango never sees a line end: each line of the text is set as a paragraph of its own.
// The text is set only as far as it is read, so a long text costs what its shown lines need.
class SetText {
public:
    static constexpr std::size_t none = std::string::npos;

    explicit SetText(std::string_view raw) : raw_(raw) {}

    /// The text set so far.
    const std::string& str() const { return set_; }

    /// Sets the text up to byte `n` at least, or to its end; returns how far it is set.
    std::size_t reach(std::size_t n) {
        while (set_.size() < n && next_ < raw_.size()) step();
        return set_.size();
    }
    bool whole() const { return next_ >= raw_.size(); }

    /// The first line end in [from, until), or `none`; the text is set no further than needed.
    std::size_t lineEnd(std::size_t from, std::size_t until) {
        for (std::size_t at = from; at < until;) {
            const std::size_t stop = until - at > 4096 ? at + 4096 : until;
            reach(stop);
            const std::size_t found = set_.find('\n', at);
            if (found != none) return found < until ? found : none;
            if (set_.size() < stop) return none;  // the text ends first
            at = set_.size();
        }
        return none;
    }

    /// The start of the character that holds byte `at`, so that a cut never splits a character.
    std::size_t characterStart(std::size_t at) {
        reach(at + 1);
        while (at > 0 && at < set_.size() && (static_cast<unsigned char>(set_[at]) & 0xC0) == 0x80) --at;
        return std::min(at, set_.size());
    }

    /// Passes over the rest of the line being set without setting it, up to its line end.
    void skipLine() {
        // Line ends start with one of these bytes; the next of each is found with memchr.
        static constexpr unsigned char starts[] = {'\n', '\r', 0x0B, 0x0C, 0xC2, 0xE2};
        std::size_t next[std::size(starts)];
        const auto find = [&](unsigned char b, std::size_t from) {
            const void* at = from < raw_.size() ? std::memchr(raw_.data() + from, b, raw_.size() - from) : nullptr;
            return at ? static_cast<std::size_t>(static_cast<const char*>(at) - raw_.data()) : raw_.size();
        };
        for (std::size_t i = 0; i < std::size(starts); ++i) next[i] = find(starts[i], next_);
        const auto byte = [&](std::size_t i) { return i < raw_.size() ? static_cast<unsigned char>(raw_[i]) : 0; };
        for (;;) {
            const std::size_t i = static_cast<std::size_t>(std::min_element(std::begin(next), std::end(next)) - next);
            next_ = next[i];
            if (next_ >= raw_.size() || i < 4) return;
            if (starts[i] == 0xC2 && byte(next_ + 1) == 0x85) return;
            if (starts[i] == 0xE2 && byte(next_ + 1) == 0x80 && (byte(next_ + 2) == 0xA8 || byte(next_ + 2) == 0xA9)) return;
            next[i] = find(starts[i], next_ + 1);
        }
    }

    /// Whether anything from byte `from` on draws: line ends and spaces left over cut nothing.
    bool drawsAfter(std::size_t from) {
        for (std::size_t at = from;; at = set_.size()) {
            reach(at + 256);
            for (const char* p = set_.data() + at; p < set_.data() + set_.size(); p = nextCharacter(p)) {
                if (g_unichar_isgraph(g_utf8_get_char(p))) return true;
            }
            if (whole()) return false;
        }
    }

    /// The direction of the paragraph that starts at `start`: that of its first strong character,
    /// left to right if it has none, as Pango's own paragraphs take it.
    PangoDirection direction(std::size_t start) {
        for (std::size_t from = start;;) {
            const std::size_t until = characterStart(from + 1024);
            const std::size_t end = lineEnd(from, until);
            const std::size_t stop = end == none ? until : end;
#pragma GCC diagnostic push  // Pango still offers the search, though it no longer advertises it
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            const PangoDirection found = pango_find_base_dir(set_.data() + from, static_cast<gint>(stop - from));
#pragma GCC diagnostic pop
            if (found == PANGO_DIRECTION_RTL || found == PANGO_DIRECTION_LTR) return found;
            if (end != none || stop >= set_.size()) return PANGO_DIRECTION_LTR;
            from = stop;
        }
    }

private:
    // Sets the next character.
    void step() {
        const char* p = raw_.data() + next_;
        const auto left = static_cast<gssize>(raw_.size() - next_);
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x7F) {
            set_ += *p;
            ++next_;
            return;
        }
        const gunichar c = g_utf8_get_char_validated(p, left);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            set_ += "\uFFFD";
            ++next_;
            return;
        }
        const auto length = sequenceLength(byte);
        if (c == '\r') {
            set_ += '\n';
            if (left > 1 && p[1] == '\n') ++next_;
        } else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029) {
            set_ += '\n';
        } else if (c == '\t' || g_unichar_type(c) != G_UNICODE_CONTROL) {
            set_.append(p, length);
        }
        next_ += length;
    }

    std::string_view raw_;
    std::size_t next_ = 0;  // in `raw_`
    std::string set_;
};

const char* familyFor(const ResolvedFont& font) {
    switch (font.design) {
    case FontDesign::Rounded: return "Roamlet Rounded";
    case FontDesign::Serif: return "Roamlet Serif";
    case FontDesign::Monospaced: return "Roamlet Mono";
    case FontDesign::Default: break;
    }
    // The system face switches to its display cut at 20 points.
    return font.size >= 20 ? "Roamlet Display" : "Roamlet Text";
}

PangoStretch stretchFor(FontWidth width) {
    switch (width) {
    case FontWidth::Condensed: return PANGO_STRETCH_CONDENSED;
    case FontWidth::Compressed: return PANGO_STRETCH_EXTRA_CONDENSED;
    case FontWidth::Expanded: return PANGO_STRETCH_EXPANDED;
    case FontWidth::Standard: break;
    }
    return PANGO_STRETCH_NORMAL;
}

double usableSize(double size) { return SystemFontMetrics::usableSize(size); }

std::unique_ptr<PangoFontDescription, FontDescriptionFree> describe(const ResolvedFont& font) {
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> d(pango_font_description_new());
    pango_font_description_set_family(d.get(), familyFor(font));
    pango_font_description_set_weight(d.get(), static_cast<PangoWeight>(static_cast<int>(font.weight)));
    pango_font_description_set_stretch(d.get(), stretchFor(font.width));
    pango_font_description_set_style(d.get(), PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d.get(), usableSize(font.size) * PANGO_SCALE);
    return d;
}

int toUnits(double points, bool signedValue = false) {
    const double clamped = std::isnan(points) ? 0.0 : std::clamp(points, signedValue ? -1e5 : 0.0, 1e5);
    return static_cast<int>(std::lround(clamped * PANGO_SCALE));
}

// However small the font, no more lines than this are laid out.
constexpr std::size_t mostLines = 1000;
// The widest a byte of text draws, in em (the widest glyphs and a tab draw less than 3 em a byte).
constexpr double widestEmPerByte = 4;
// What Pango may add up in its 32-bit units, with room to spare.
constexpr double unitsRoom = 0.75 * 2147483647.0 / PANGO_SCALE;

// How a text is set in a box: lines wrapped at a width or not at all, and how many may show.
struct Setting {
    bool wraps = false;
    double lineWidth = PangoTextMeasurer::widestLine;
    std::size_t lines = 1;  ///< those that fit the height (at least one), within the line limit
    bool operator==(const Setting&) const = default;
};

Setting settingFor(const TextRun& run, std::optional<double> width, std::optional<double> height) {
    Setting s;
    s.wraps = width && std::isfinite(*width) && *width < PangoTextMeasurer::widestLine;
    if (s.wraps) s.lineWidth = std::max(0.0, *width);
    double room = PangoTextMeasurer::tallestText;
    if (height && std::isfinite(*height)) room = std::min(room, *height);
    // A height rounded up to a pixel keeps its lines.
    const double lineHeight = SystemFontMetrics::lineHeight * usableSize(run.font.size);
    const double fit = std::floor(std::max(room, 0.0) / lineHeight + 0.01);
    s.lines = std::clamp<std::size_t>(static_cast<std::size_t>(std::min(fit, 1e6)), 1, mostLines);
    if (run.lineLimit) s.lines = std::min(s.lines, static_cast<std::size_t>(std::max(1, *run.lineLimit)));
    return s;
}

std::optional<double> finiteOrNothing(std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; }

// Recent measurements: layout asks for the same text at the same proposal many times (a stack
// measures each child at several proposals, and again when it places it), and proposals that
// set a text alike (heights with room for as many lines, widths that do not wrap) share one.
class MeasureCache {
public:
    struct Key {
        std::size_t hash = 0;
        ResolvedFont font;
        Setting setting;
        bool operator==(const Key&) const = default;
    };

    static Key keyFor(const TextRun& run, const Setting& setting) {
        return {std::hash<std::string>{}(run.text), run.font, setting};
    }

    /// The measurement of `text` for `key`: one made for it, or one of the text shown whole in no
    /// more lines than the key's setting allows, at the same width.
    std::optional<TextMeasurement> find(const Key& key, const std::string& text) {
        const auto answers = [&](const Entry& e) {
            if (e.key == key) return true;
            const Setting& s = e.key.setting;
            return e.whole && e.key.hash == key.hash && e.key.font == key.font && s.wraps == key.setting.wraps &&
                   s.lineWidth == key.setting.lineWidth && static_cast<std::size_t>(e.measurement.lines) <= key.setting.lines;
        };
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (!answers(entries_[i]) || *entries_[i].text != text) continue;
            const auto at = entries_.begin() + static_cast<std::ptrdiff_t>(i);
            std::rotate(at, at + 1, entries_.end());  // most recently used last
            return entries_.back().measurement;
        }
        return std::nullopt;
    }

    /// `whole`: the text showed whole in `m`, so that it answers any setting with room for its lines.
    void add(const Key& key, const std::string& text, const TextMeasurement& m, bool whole) {
        std::shared_ptr<const std::string> shared;
        for (const auto& e : entries_) {
            if (e.key.hash != key.hash || *e.text != text) continue;
            shared = e.text;
            break;
        }
        if (!shared) {
            shared = std::make_shared<const std::string>(text);
            bytes_ += text.size();
        }
        entries_.push_back({key, std::move(shared), m, whole});
        while (entries_.size() > maxEntries || (bytes_ > maxBytes && entries_.size() > 1)) {
            const std::shared_ptr<const std::string> gone = std::move(entries_.front().text);
            entries_.erase(entries_.begin());
            if (gone.use_count() == 1) bytes_ -= gone->size();
        }
    }

private:
    static constexpr std::size_t maxEntries = 256;
    static constexpr std::size_t maxBytes = std::size_t{32} << 20;
    struct Entry {
        Key key;
        std::shared_ptr<const std::string> text;
        TextMeasurement measurement;
        bool whole = false;
    };
    std::vector<Entry> entries_;
    std::size_t bytes_ = 0;  // of the distinct texts held
};

/// A shown line: one line of a layout, or an empty line.
struct Line {
    PangoLayout* layout = nullptr;  ///< nothing for an empty line
    int index = 0;                  ///< the line in `layout`
    double x = 0, width = 0;        ///< logical extent, in points
    std::size_t start = 0, end = 0;  ///< bytes of the set text
    PangoDirection direction = PANGO_DIRECTION_LTR;
    bool cut = false;  ///< cut where it grew wider than a line or Pango can take: it fills its width
    bool alone = false;  ///< a cluster set alone, measured only
};
struct Laid {
    std::vector<GPtr<PangoLayout>> layouts;  ///< those the lines point into
    std::vector<Line> lines;
    double width = 0;  ///< of the widest line
    bool whole = false;  ///< the text ended: room for more lines would show nothing more
};

// What grapheme clusters measure set alone in a font, for setting text at width 0, where each
// cluster is a line of its own. A cluster that is not set in the face a space is set in (one of
// the fallbacks) has no width here: a space after it would be set in its face, not the space's.
class ClusterWidths {
public:
    /// Points; NaN for a cluster set in another face than a space.
    using Widths = std::unordered_map<std::string, double>;

    /// The widths kept for `font`; all are let go first when they have grown past a bound (one
    /// measurement adds at most a cluster a line it sets).
    Widths& of(const ResolvedFont& font) {
        std::size_t kept = 0;
        for (const auto& f : fonts_) kept += f.second.size();
        if (kept > maxClusters) fonts_.clear();
        for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
            if (it->first != font) continue;
            if (it != fonts_.begin()) std::rotate(fonts_.begin(), it, it + 1);  // most recently used first
            return fonts_.front().second;
        }
        if (fonts_.size() >= maxFonts) fonts_.pop_back();
        fonts_.emplace(fonts_.begin(), font, Widths{});
        return fonts_.front().second;
    }

private:
    static constexpr std::size_t maxFonts = 16, maxClusters = 2048;
    std::vector<std::pair<ResolvedFont, Widths>> fonts_;
};

// Whether a character sets alike wherever it stands in a paragraph of characters like it: no
// joining, no right-to-left, nothing invisible or spacing other than the space, and a grapheme
// cluster boundary on each side but before a combining mark (see `isCombiningMark`).
bool setsAlone(gunichar c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c < 0x180 && c != 0xAD) || (c >= 0x300 && c < 0x370) ||
           (c >= 0x2013 && c <= 0x2014) || (c >= 0x2018 && c <= 0x201E) || (c >= 0x2020 && c <= 0x2022) ||
           c == 0x2026 || c == 0x2030 || c == 0x2032 || c == 0x2033 || c == 0x20AC || c == 0x2122;
}
bool isCombiningMark(gunichar c) { return c >= 0x300 && c < 0x370; }

// Sets one text into lines, a paragraph at a time.
//
// Pango gets a paragraph a piece at a time: a piece breaks into the same lines as the whole
// paragraph except for its last line, which the cut may end early; so every line of a piece but
// its last is kept and the next piece starts where that last line did. Pieces hold a few lines,
// so the work grows with the lines shown rather than with the text (Pango's work for each line
// grows with the rest of its paragraph), and no piece is so wide that it overflows Pango's units.
class Setter {
public:
    /// `leftToRight` and `rightToLeft`: contexts whose base direction is that.
    /// `clusters`: widths of clusters set alone in the run's font, for measuring (lines that come
    /// from them have no layout to draw); none for drawing.
    Setter(PangoContext* leftToRight, PangoContext* rightToLeft, ShapingWork& work, const TextRun& run,
           SetText& text, const Setting& setting, PangoTextMeasurer::Pieces pieces, ClusterWidths* clusters, Laid& out)
        : leftToRight_(leftToRight), rightToLeft_(rightToLeft), work_(work), text_(text), out_(out),
          font_(describe(run.font)),
          attributes_(pango_attr_list_new()) {
        const double size = usableSize(run.font.size);
        wraps_ = setting.wraps;
        lineWidth_ = setting.lineWidth;
        const double tracking = std::isfinite(run.font.tracking) ? std::clamp(run.font.tracking, -size, size) : 0.0;
        largestPiece_ = static_cast<std::size_t>(
            std::clamp(unitsRoom / (widestEmPerByte * size + std::abs(tracking)), 256.0, 65536.0));
        // About a line of Latin text.
        lineBytesGuess_ = static_cast<std::size_t>(std::clamp(lineWidth_ / (0.3 * size), 1.0, 4096.0));
        // Negative tracking can make a character's advance negative, so that more text can make a
        // line narrower: only with advances that never shrink a line does a little text decide
        // what more would.
        fitted_ = pieces == PangoTextMeasurer::Pieces::Fitted && tracking >= 0;
        if (clusters && pieces == PangoTextMeasurer::Pieces::Fitted && wraps_ && lineWidth_ == 0) {
            clusterWidths_ = &clusters->of(run.font);
            tracking_ = std::abs(tracking);
        }
        smallestPiece_ = fitted_ ? 16 : 64;
        // More than a line of the narrowest glyphs (about a fifth of an em a byte) can hold.
        cutLookahead_ = static_cast<std::size_t>(std::clamp(lineWidth_ / (0.2 * size), 0.0, 65536.0)) + 2 * cutContext;
        // A word broken between characters shows just its characters.
        pango_attr_list_insert(attributes_.get(), pango_attr_insert_hyphens_new(FALSE));
        if (tracking != 0)
            pango_attr_list_insert(attributes_.get(), pango_attr_letter_spacing_new(toUnits(tracking, true)));
    }

    /// Sets the paragraph that starts at `start` into at most `wanted` (at least one) more lines
    /// and returns where what they show ends (`SetText::none` when the last line is cut already);
    /// `paragraphEnd()` is then where the paragraph ends if that was reached, else `SetText::none`.
    std::size_t paragraph(std::size_t start, std::size_t wanted) {
        paragraphEnd_ = SetText::none;
        if (text_.lineEnd(start, start + 1) == start || (text_.reach(start + 1) == start && text_.whole())) {
            out_.lines.push_back(Line{nullptr, 0, 0, 0, start, start, PANGO_DIRECTION_LTR});
            paragraphEnd_ = start;
            return start;
        }
        const PangoDirection direction = text_.direction(start);
        return wraps_ ? wrapped(start, wanted, direction) : unwrapped(start, wanted, direction);
    }
    std::size_t paragraphEnd() const { return paragraphEnd_; }

    /// Ends the last line with an ellipsis, after as much of what follows in its paragraph as fits
    /// (what follows up to `limit`, if given).
    void ellipsizeLast(std::size_t limit = SetText::none) {
        Line& line = out_.lines.back();
        // At width 0 an ellipsis takes the whole line. After clusters set alone it sets in their
        // face, with their tracking: it is as wide after every such text.
        const bool afterAlone = clusterWidths_ && line.alone;
        if (afterAlone) {
            if (const auto known = clusterWidths_->find(ellipsisKey); known != clusterWidths_->end()) {
                line.width = known->second;
                line.alone = false;
                return;
            }
        }
        const std::size_t more = std::max<std::size_t>(256, 2 * (line.end - line.start));
        limit = std::min({limit, line.end + more, line.start + largestPiece_});
        const std::size_t end = text_.lineEnd(line.end, limit);
        const std::size_t until = end != SetText::none ? end : text_.characterStart(limit);
        // Pango cuts the text where an ellipsis fits; a text that fits keeps the ellipsis added here.
        // What decides the cut is the text before it and a little after (for kerning, joining and
        // the direction of the spaces and marks before it), so Pango gets what follows the line a
        // line's worth at a time, until it cuts well before the end of what it was given.
        GPtr<PangoLayout> layout;
        for (std::size_t given = fitted_ ? std::min(until, line.end + cutLookahead_) : until;;) {
            given = text_.characterStart(given);
            const std::string shown = text_.str().substr(line.start, given - line.start) + "\u2026";
            layout = shape(shown, line.direction, true);
            if (given >= until || decidedBefore(layout.get(), shown, given - line.start)) break;
            given = std::min(until, given + std::max(given - line.end, cutLookahead_));
        }
        const Line was = line;
        line = lineOf(layout.get(), 0, was.start, was.direction);
        line.cut = was.cut;
        // So that a box of its measured width sets it alike.
        if (line.cut) line.width = lineWidth_;
        if (afterAlone) (*clusterWidths_)[ellipsisKey] = line.width;
        out_.layouts.push_back(std::move(layout));
    }

private:
    // Where clusters set alone keep the width of a line that is an ellipsis alone: no cluster holds
    // a line end.
    static inline const std::string ellipsisKey{"\n\u2026"};

    // Bytes after Pango's cut that it must have been given, to be sure that more text cuts alike.
    static constexpr std::size_t cutContext = 16;

    // Whether the cut Pango made in `shown` (the text to byte `given`, then an ellipsis) is where
    // it would be with more of the text: an ellipsis of Pango's own starts well before `given`,
    // and a letter of a script of its own comes between them, so that the characters before the
    // cut take their direction and script from what Pango was given.
    static bool decidedBefore(PangoLayout* layout, const std::string& shown, std::size_t given) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        std::size_t cut = given;
        for (GSList* r = line ? line->runs : nullptr; r; r = r->next) {
            const PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
            if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) cut = std::min(cut, static_cast<std::size_t>(item->offset));
        }
        if (cut + cutContext > given) return false;
        for (const char* p = shown.data() + cut; p < shown.data() + given; p = nextCharacter(p)) {
            const gunichar c = g_utf8_get_char(p);
            const GUnicodeScript script = g_unichar_get_script(c);
            if (g_unichar_isalpha(c) && script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
                script != G_UNICODE_SCRIPT_UNKNOWN)
                return true;
        }
        return false;
    }

    // Where the first character in `text` that sets right to left, or that can turn the direction
    // of others, starts; `SetText::none` if none does.
    static std::size_t firstTurning(std::string_view text) {
        for (const char* p = text.data(); p < text.data() + text.size(); p = nextCharacter(p)) {
#pragma GCC diagnostic push  // as for pango_find_base_dir
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            switch (pango_bidi_type_for_unichar(g_utf8_get_char(p))) {
#pragma GCC diagnostic pop
            case PANGO_BIDI_TYPE_L:
            case PANGO_BIDI_TYPE_EN:
            case PANGO_BIDI_TYPE_ES:
            case PANGO_BIDI_TYPE_ET:
            case PANGO_BIDI_TYPE_CS:
            case PANGO_BIDI_TYPE_NSM:
            case PANGO_BIDI_TYPE_BN:
            case PANGO_BIDI_TYPE_B:
            case PANGO_BIDI_TYPE_S:
            case PANGO_BIDI_TYPE_WS:
            case PANGO_BIDI_TYPE_ON: continue;
            default: return static_cast<std::size_t>(p - text.data());
            }
        }
        return SetText::none;
    }

    // The next piece of the paragraph from `pos`, about `size` bytes: where it ends, and whether
    // that is the paragraph's end.
    std::pair<std::size_t, bool> piece(std::size_t pos, std::size_t size) {
        const std::size_t end = text_.lineEnd(pos, pos + size + 1);
        if (end != SetText::none) return {end, true};
        if (text_.reach(pos + size + 1) <= pos + size && text_.whole()) return {text_.str().size(), true};
        return {text_.characterStart(pos + size), false};
    }

    std::size_t wrapped(std::size_t start, std::size_t wanted, PangoDirection direction) {
        if (clusterWidths_ && direction == PANGO_DIRECTION_LTR) {
            if (const auto shown = clustersAlone(start, wanted)) return *shown;
        }
        std::size_t pos = start;
        // Small pieces while the paragraph sets left to right with nothing that could turn: the
        // direction of a character among right-to-left text can depend on text far after it.
        // Pango's work for a line is much the same for a few dozen bytes, so a piece is never
        // smaller than the lines wanted can take.
        bool small = direction == PANGO_DIRECTION_LTR && smallestPiece_ < 64;
        const auto smallestFor = [&](std::size_t lineBytes) {
            return small ? std::clamp((wanted + 2) * lineBytes, smallestPiece_, std::size_t{64}) : std::size_t{64};
        };
        // A few lines of what a line is guessed to hold: at width 0, a character a line.
        std::size_t size = std::clamp((std::min<std::size_t>(wanted, 8) + 2) * lineBytesGuess_,
                                      smallestFor(lineBytesGuess_), largestPiece_);
        for (;;) {
            const auto [cut, last] = piece(pos, size);
            const std::string_view text = std::string_view(text_.str()).substr(pos, cut - pos);
            GPtr<PangoLayout> layout = shape(text, direction, false);
            const int count = pango_layout_get_line_count(layout.get());
            int usable = last ? count : count - 1;
            if (small && !last) {
                if (const std::size_t turn = firstTurning(text); turn != SetText::none) {
                    // Only the lines before it are sure; larger pieces from here on.
                    small = false;
                    size = std::max<std::size_t>(size, 64);
                    while (usable > 0 && static_cast<std::size_t>(pango_layout_get_line_readonly(layout.get(), usable - 1)->start_index +
                                                                   pango_layout_get_line_readonly(layout.get(), usable - 1)->length) > turn)
                        --usable;
                }
            }
            if (usable == 0) {
                if (size < largestPiece_) {  // one line so far: hand Pango more of the paragraph
                    size = std::min(largestPiece_, 2 * size);
                    continue;
                }
                // No break in as much as Pango can measure (a cluster of a thousand marks): the
                // line is cut there.
                out_.lines.push_back(lineOf(layout.get(), 0, pos, direction));
                out_.layouts.push_back(std::move(layout));
                return cutLast(cut, wanted);
            }
            const int taken = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(usable), wanted));
            for (int i = 0; i < taken; ++i) out_.lines.push_back(lineOf(layout.get(), i, pos, direction));
            wanted -= static_cast<std::size_t>(taken);
            const std::size_t next =
                usable < count ? pos + static_cast<std::size_t>(pango_layout_get_line_readonly(layout.get(), usable)->start_index)
                               : cut;
            out_.layouts.push_back(std::move(layout));
            if (last && taken == count) paragraphEnd_ = cut;
            if (wanted == 0 || last) return out_.lines.back().end;
            // The next piece: a few lines of the length seen so far.
            const std::size_t lineBytes = std::max<std::size_t>(1, (next - pos) / static_cast<std::size_t>(usable));
            size = std::clamp((std::min<std::size_t>(wanted, 8) + 2) * lineBytes, smallestFor(lineBytes), largestPiece_);
            pos = next;
        }
    }

    // At width 0 Pango sets each grapheme cluster as a line of its own, breaking the paragraph a
    // cluster at a time and setting the rest again at each break. Where every character up to the
    // lines wanted sets alike wherever it stands, in the face a space sets in, each line is as
    // wide as its cluster set alone: the lines come from those widths, and the clusters not met
    // before are set in one layout. (No character before them sets right to left, so nothing
    // after them turns their direction.) Nothing when the characters are not such.
    std::optional<std::size_t> clustersAlone(std::size_t start, std::size_t wanted) {
        std::size_t at = start;
        const auto character = [&]() -> std::optional<gunichar> {  // the one at `at`, if in the paragraph
            if (text_.reach(at + 4) <= at || text_.str()[at] == '\n') return std::nullopt;
            return g_utf8_get_char(text_.str().data() + at);
        };
        const auto step = [&] { at = static_cast<std::size_t>(nextCharacter(text_.str().data() + at) - text_.str().data()); };
        std::vector<std::pair<std::size_t, std::size_t>> clusters;  // start, end
        std::optional<gunichar> c = character();
        for (; c && clusters.size() < wanted; c = character()) {
            const std::size_t from = at;
            do {
                if (!setsAlone(*c)) return std::nullopt;
                step();
                c = character();
            } while (c && isCombiningMark(*c));
            clusters.emplace_back(from, at);
        }
        // What follows must not reach into the last cluster.
        if (clusters.empty() || (c && !setsAlone(*c))) return std::nullopt;
        const std::string& s = text_.str();
        // Each cluster's width, where it is kept: clusters not met before are kept as NaN until
        // they are set below (the map's values stay where they are as it grows).
        std::vector<const double*> widths;
        widths.reserve(clusters.size());
        std::string unmet;
        std::size_t unmetCount = 0;
        for (const auto& [from, to] : clusters) {
            auto [kept, fresh] =
                clusterWidths_->try_emplace(s.substr(from, to - from), std::numeric_limits<double>::quiet_NaN());
            widths.push_back(&kept->second);
            if (!fresh) continue;
            unmet += '\n';
            unmet.append(s, from, to - from);
            ++unmetCount;
        }
        if (unmetCount > 0) setAlone(unmet, unmetCount);
        // Two clusters that tracking draws together could share a line of no width.
        for (const double* width : widths) {
            if (std::isnan(*width) || *width <= tracking_ + 0.01) return std::nullopt;
        }
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            Line line;
            line.width = *widths[i];
            line.start = clusters[i].first;
            line.end = clusters[i].second;
            line.alone = true;
            out_.lines.push_back(line);
        }
        if (!c) paragraphEnd_ = at;
        return out_.lines.back().end;
    }

    // Sets clusters, each after a line end, as paragraphs after one of a space, and keeps each
    // one's width if it set in the space's face.
    void setAlone(const std::string& unmet, std::size_t count) {
        const GPtr<PangoLayout> layout = shape(" " + unmet, PANGO_DIRECTION_LTR, false);
        if (pango_layout_get_line_count(layout.get()) != static_cast<int>(count) + 1) return;
        const auto faceOf = [&](int index) -> PangoFont* {
            PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), index);
            PangoFont* face = nullptr;
            for (GSList* r = line->runs; r; r = r->next) {
                PangoFont* font = static_cast<PangoGlyphItem*>(r->data)->item->analysis.font;
                if (face && font != face) return nullptr;
                face = font;
            }
            return face;
        };
        PangoFont* const spaceFace = faceOf(0);
        if (!spaceFace) return;
        const char* text = pango_layout_get_text(layout.get());
        for (int i = 1; i <= static_cast<int>(count); ++i) {
            PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), i);
            if (faceOf(i) != spaceFace) continue;
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            (*clusterWidths_)[std::string(text + line->start_index, static_cast<std::size_t>(line->length))] =
                std::max(0.0, static_cast<double>(logical.width) / PANGO_SCALE);
        }
    }

    // One line for the whole paragraph, cut with an ellipsis where it grows wider than a line can.
    std::size_t unwrapped(std::size_t start, std::size_t wanted, PangoDirection direction) {
        for (std::size_t size = std::min<std::size_t>(256, largestPiece_);; size = std::min(largestPiece_, 2 * size)) {
            const auto [cut, last] = piece(start, size);
            GPtr<PangoLayout> layout = shape(std::string_view(text_.str()).substr(start, cut - start), direction, false);
            const Line line = lineOf(layout.get(), 0, start, direction);
            const bool tooWide = line.width > lineWidth_ || (!last && size >= largestPiece_);
            if (!tooWide && !last) continue;
            out_.lines.push_back(line);
            out_.layouts.push_back(std::move(layout));
            if (tooWide) return cutLast(cut, wanted);
            paragraphEnd_ = cut;
            return cut;
        }
    }

    // Cuts the last line, set up to `cut`, with an ellipsis: what the cut hides is the line's own,
    // so its paragraph is done and the rest of it need not be set. A cut line fills its width.
    std::size_t cutLast(std::size_t cut, std::size_t wanted) {
        out_.lines.back().cut = true;
        ellipsizeLast(cut);
        // The last line wanted: nothing else is left to decide.
        if (wanted == 1) return SetText::none;
        paragraphEnd_ = text_.lineEnd(cut, text_.str().size());
        if (paragraphEnd_ == SetText::none) {
            text_.skipLine();
            paragraphEnd_ = text_.str().size();
        }
        return paragraphEnd_;
    }

    GPtr<PangoLayout> shape(std::string_view text, PangoDirection direction, bool ellipsize) const {
        PangoContext* context = direction == PANGO_DIRECTION_RTL ? rightToLeft_ : leftToRight_;
        GPtr<PangoLayout> layout(pango_layout_new(context));
        pango_layout_set_auto_dir(layout.get(), FALSE);
        pango_layout_set_font_description(layout.get(), font_.get());
        pango_layout_set_attributes(layout.get(), attributes_.get());
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
        if (ellipsize) {
            pango_layout_set_width(layout.get(), toUnits(lineWidth_));
            pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        } else if (wraps_) {
            pango_layout_set_width(layout.get(), toUnits(lineWidth_));
            pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        }
        ++work_.layouts;
        work_.lines += static_cast<std::uint64_t>(pango_layout_get_line_count(layout.get()));
        work_.bytes += text.size();
        return layout;
    }

    static Line lineOf(PangoLayout* layout, int index, std::size_t offset, PangoDirection direction) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, index);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        Line out;
        out.layout = layout;
        out.index = index;
        out.x = static_cast<double>(logical.x) / PANGO_SCALE;
        out.width = std::max(0.0, static_cast<double>(logical.width) / PANGO_SCALE);
        out.start = offset + static_cast<std::size_t>(line->start_index);
        out.end = out.start + static_cast<std::size_t>(line->length);
        out.direction = direction;
        return out;
    }

    PangoContext* leftToRight_;
    PangoContext* rightToLeft_;
    ShapingWork& work_;
    SetText& text_;
    Laid& out_;
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> font_;
    std::unique_ptr<PangoAttrList, AttrListUnref> attributes_;
    bool wraps_ = true;
    double lineWidth_ = PangoTextMeasurer::widestLine;
    std::size_t largestPiece_ = 4096, lineBytesGuess_ = 64;
    bool fitted_ = true;
    std::size_t smallestPiece_ = 16, cutLookahead_ = 256;
    std::size_t paragraphEnd_ = SetText::none;
    ClusterWidths::Widths* clusterWidths_ = nullptr;
    double tracking_ = 0;  ///< its size, where clusters are set alone
};

// The one place that breaks and truncates text, for measuring and for drawing alike.
Laid layOut(PangoContext* leftToRight, PangoContext* rightToLeft, ShapingWork& work, const TextRun& run,
            const Setting& setting, PangoTextMeasurer::Pieces pieces, ClusterWidths* clusters) {
    Laid out;
    const std::size_t wanted = setting.lines;
    SetText text(run.text);
    Setter setter(leftToRight, rightToLeft, work, run, text, setting, pieces, clusters, out);
    std::size_t shownEnd = 0;
    for (std::size_t start = 0;;) {
        shownEnd = setter.paragraph(start, wanted - out.lines.size());
        const std::size_t end = setter.paragraphEnd();
        // The text's last paragraph is done: more lines would show nothing more.
        out.whole = end != SetText::none && text.reach(end + 1) <= end;
        if (out.lines.size() >= wanted || out.whole || end == SetText::none) break;
        start = end + 1;
    }
    if (shownEnd != SetText::none && text.drawsAfter(shownEnd)) {
        setter.ellipsizeLast();
        out.whole = false;
    }
    for (const Line& line : out.lines) out.width = std::max(out.width, line.width);
    return out;
}

}  // namespace

// The fonts: the program's configuration, the font map over it and a context for each paragraph
// direction (a paragraph set a piece at a time keeps the direction of its first strong character
// in every piece).
namespace {
struct Fonts {
    FontStatus status = FontStatus::SystemFallback;
    std::string message;
    GPtr<PangoFontMap> fontMap;
    GPtr<PangoContext> leftToRight, rightToLeft;

    explicit Fonts(const std::filesystem::path& conf) {
        FcConfig* config = FcConfigCreate();
        const bool parsed = config && FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue);
        const bool built = parsed && FcConfigBuildFonts(config);
        FcFontSet* fonts = built ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
        const bool pinned = fonts && fonts->nfont > 0;
        // The program's configuration is the process's before the font map is made: the font map
        // otherwise loads the machine's whole configuration, and its font caches, on a thread of
        // its own, and waits for that before its first font.
        if (pinned) FcConfigSetCurrent(config);
        fontMap.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
        if (fontMap && pinned) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap.get()), config);
            status = FontStatus::Pinned;
        } else {
            message = "fonts: cannot load " + conf.string() + " or any font it names; using the system's fonts";
        }
        if (config) FcConfigDestroy(config);  // the font map, and the process, keep their own references

        leftToRight = makeContext(PANGO_DIRECTION_LTR);
        rightToLeft = makeContext(PANGO_DIRECTION_RTL);
    }

    GPtr<PangoContext> makeContext(PangoDirection direction) const {
        GPtr<PangoContext> context(pango_font_map_create_context(fontMap.get()));
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context.get(), options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context.get(), 72);
        pango_context_set_round_glyph_positions(context.get(), FALSE);
        pango_context_set_base_dir(context.get(), direction);
        return context;
    }
};

/// A text set for drawing in a box, kept for the bands of a canvas that draw it one after
/// another: each band draws the lines whose ink reaches into it, from the one setting.
struct SetForDrawing {
    std::string text;
    ResolvedFont font;
    Setting setting;
    Laid laid;
    /// Each line's ink, from its baseline down, in points: top (negative above) and bottom.
    std::vector<std::pair<double, double>> ink;
};

}  // namespace

struct PangoTextMeasurer::Impl {
    // The fonts are set up on a thread of their own from the measurer's making, so that the rest
    // of a process's start-up goes on meanwhile; the first text waits for them.
    mutable std::future<std::unique_ptr<Fonts>> pending;
    mutable std::once_flag once;
    mutable std::unique_ptr<Fonts> fonts;
    mutable std::mutex mutex;
    mutable ShapingWork work;
    mutable MeasureCache cache;
    mutable ClusterWidths clusterWidths;
    /// Texts set for drawing lately, the latest first.
    mutable std::deque<std::shared_ptr<const SetForDrawing>> drawn;
    PangoTextMeasurer::Pieces pieces;

    /// Texts kept set for drawing: a picture's texts, a few drawn side by side.
    static constexpr std::size_t keptForDrawing = 24;

    // Pango and fontconfig start threads of their own as they go. Those made while a process
    // signal could reach them would take a stop signal that another thread holds back until
    // its file is whole (and end the process with a temporary file left): so every call into
    // them is made inside `Calling`, and the thread that sets the fonts up keeps the signals
    // away too.
    class Calling {
    public:
        explicit Calling(const Impl& impl) : lock_(impl.mutex) {}

    private:
        const foundation::SignalsKeptAway keptAway_;  // before the lock, and let go after it
        std::lock_guard<std::mutex> lock_;
    };

    Impl(const std::filesystem::path& conf, PangoTextMeasurer::Pieces p) : pieces(p) {
        const auto setUp = [conf] { return std::make_unique<Fonts>(conf); };
        const foundation::SignalsKeptAway keptAway;
        try {
            pending = std::async(std::launch::async, setUp);
        } catch (const std::system_error&) {  // no thread to spare: set up at the first text
            pending = std::async(std::launch::deferred, setUp);
        }
    }

    const Fonts& ready() const {
        std::call_once(once, [this] { fonts = pending.get(); });
        return *fonts;
    }

    Laid layOut(const TextRun& run, std::optional<double> width, std::optional<double> height) const {
        return layOut(run, settingFor(run, width, height));
    }
    Laid layOut(const TextRun& run, const Setting& setting) const {
        const Fonts& f = ready();
        return ::platform::toolkit::layOut(f.leftToRight.get(), f.rightToLeft.get(), work, run, setting, pieces, nullptr);
    }
    /// As `layOut`, for the size alone: lines may have no layout to draw.
    Laid measure(const TextRun& run, const Setting& setting) const {
        const Fonts& f = ready();
        return ::platform::toolkit::layOut(f.leftToRight.get(), f.rightToLeft.get(), work, run, setting, pieces,
                                           &clusterWidths);
    }

    /// The text set as `layOut` sets it, kept for the next bands to draw it.
    std::shared_ptr<const SetForDrawing> setForDrawing(const TextRun& run, const Setting& setting) const {
        for (auto it = drawn.begin(); it != drawn.end(); ++it) {
            const SetForDrawing& s = **it;
            if (s.setting == setting && s.font == run.font && s.text == run.text) {
                auto found = *it;
                drawn.erase(it);
                drawn.push_front(found);
                return found;
            }
        }
        auto set = std::make_shared<SetForDrawing>();
        set->text = run.text;
        set->font = run.font;
        set->setting = setting;
        set->laid = layOut(run, setting);
        for (const Line& line : set->laid.lines) {
            if (!line.layout) {
                set->ink.emplace_back(0, 0);
                continue;
            }
            PangoRectangle ink{};
            pango_layout_line_get_extents(pango_layout_get_line_readonly(line.layout, line.index), &ink, nullptr);
            set->ink.emplace_back(static_cast<double>(ink.y) / PANGO_SCALE,
                                  static_cast<double>(ink.y + ink.height) / PANGO_SCALE);
        }
        drawn.push_front(set);
        if (drawn.size() > keptForDrawing) drawn.pop_back();
        return set;
    }
};

std::filesystem::path PangoTextMeasurer::defaultFontsConf() {
    if (const char* env = std::getenv("ROAMLET_FONTS_CONF"); env && *env) return env;
    return foundation::dataFolder() / "fonts/fonts.conf";
}

PangoTextMeasurer::PangoTextMeasurer() : PangoTextMeasurer(defaultFontsConf()) {}

PangoTextMeasurer::PangoTextMeasurer(const std::filesystem::path& fontsConf, Pieces pieces)
    : impl_(std::make_unique<Impl>(fontsConf, pieces)) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

FontStatus PangoTextMeasurer::fontStatus() const { return impl_->ready().status; }
const std::string& PangoTextMeasurer::fontMessage() const { return impl_->ready().message; }

TextMeasurement PangoTextMeasurer::measure(const TextRun& run, std::optional<double> width,
                                           std::optional<double> height) const {
    const Impl::Calling calling(*impl_);
    const auto key = MeasureCache::keyFor(run, settingFor(run, width, height));
    if (const auto known = impl_->cache.find(key, run.text)) return *known;
    const auto laid = impl_->measure(run, key.setting);
    const double size = usableSize(run.font.size);
    const double lineHeight = SystemFontMetrics::lineHeight * size;
    const auto lines = static_cast<int>(laid.lines.size());
    TextMeasurement m;
    m.lines = lines;
    m.size = {laid.width, lines * lineHeight};
    m.firstBaseline = SystemFontMetrics::ascender * size;
    m.lastBaseline = (lines - 1) * lineHeight + m.firstBaseline;
    impl_->cache.add(key, run.text, m, laid.whole);
    return m;
}

Size PangoTextMeasurer::measureSymbol(const std::string& name, const ResolvedFont& font) const {
    return SymbolSet::builtIn().measure(name, font);
}

void PangoTextMeasurer::draw(cairo_t* cr, const TextRun& run, const Rect& box) const {
    // A little slack, so a box that is exactly the measured width breaks the same way; tracking
    // is spread around each character, so a box rounded from a tracked measurement gets its share.
    const double slack = 0.01 + (std::isfinite(run.font.tracking) ? std::abs(run.font.tracking) : 0.0);
    const Impl::Calling calling(*impl_);
    const auto set = impl_->setForDrawing(
        run, settingFor(run, finiteOrNothing(box.width + slack), finiteOrNothing(box.height + slack)));
    const Laid& laid = set->laid;
    const double lineHeight = SystemFontMetrics::lineHeight * usableSize(run.font.size);
    const double ascender = SystemFontMetrics::ascender * usableSize(run.font.size);
    // Lines whose ink lies wholly outside the clip (a band of the canvas, say) draw nothing.
    double clipTop = 0, clipBottom = 0, unused = 0;
    cairo_clip_extents(cr, &unused, &clipTop, &unused, &clipBottom);
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        const Line& line = laid.lines[i];
        if (!line.layout) continue;
        const double baseline = box.y + static_cast<double>(i) * lineHeight + ascender;
        if (baseline + set->ink[i].second < clipTop - 1 || baseline + set->ink[i].first > clipBottom + 1) continue;
        double x = box.x - line.x;
        if (run.alignment == TextAlignment::Center) x += (box.width - line.width) / 2;
        else if (run.alignment == TextAlignment::Trailing) x += box.width - line.width;
        cairo_move_to(cr, x, box.y + static_cast<double>(i) * lineHeight + ascender);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(line.layout, line.index));
    }
    cairo_new_path(cr);
}

std::string PangoTextMeasurer::faceFor(const ResolvedFont& font, const std::string& sample) const {
    const Impl::Calling calling(*impl_);
    TextRun run{sample, font, TextAlignment::Leading, std::nullopt};
    const auto laid = impl_->layOut(run, std::nullopt, std::nullopt);
    if (laid.lines.empty() || !laid.lines.front().layout) return {};
    PangoLayoutLine* line = pango_layout_get_line_readonly(laid.lines.front().layout, laid.lines.front().index);
    if (!line || !line->runs) return {};
    auto* glyphs = static_cast<PangoGlyphItem*>(line->runs->data);
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> d(pango_font_describe(glyphs->item->analysis.font));
    pango_font_description_unset_fields(d.get(), PANGO_FONT_MASK_SIZE);
    char* text = pango_font_description_to_string(d.get());
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::vector<std::string> PangoTextMeasurer::shownLines(const TextRun& run, std::optional<double> width,
                                                       std::optional<double> height) const {
    const Impl::Calling calling(*impl_);
    const auto laid = impl_->layOut(run, finiteOrNothing(width), finiteOrNothing(height));
    std::vector<std::string> out;
    for (const Line& line : laid.lines) {
        std::string shown;
        if (line.layout) {
            const char* text = pango_layout_get_text(line.layout);
            PangoLayoutLine* laidLine = pango_layout_get_line_readonly(line.layout, line.index);
            for (GSList* r = laidLine->runs; r; r = r->next) {
                const PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
                // The ellipsis run stands for the text it hides.
                if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) shown += "\u2026";
                else shown.append(text + item->offset, static_cast<std::size_t>(item->length));
            }
        }
        out.push_back(std::move(shown));
    }
    return out;
}

ShapingWork PangoTextMeasurer::shapingWork() const {
    const Impl::Calling calling(*impl_);
    return impl_->work;
}

}  // namespace platform::toolkit
