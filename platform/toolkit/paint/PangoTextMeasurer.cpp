#include "platform/toolkit/paint/PangoTextMeasurer.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string_view>

#include "platform/toolkit/paint/SymbolSet.hpp"

#ifndef ROAMLET_FONTS_CONF
#define ROAMLET_FONTS_CONF "assets/fonts/fonts.conf"
#endif

namespace platform::toolkit {

namespace {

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

// What is set from a text: valid UTF-8 (a byte that is not shows as U+FFFD), every line end
// ("\n", "\r\n", "\r", U+2028, U+2029, and U+0085, vertical tab and form feed, where Unicode
// also breaks) one "\n", and no control character but the tab, since a control character has
// nothing to draw. Pango never sees a line end: each line of the text is set as a paragraph.
std::string setText(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    const char* p = raw.data();
    const char* const end = raw.data() + raw.size();
    while (p < end) {
        const auto left = static_cast<gssize>(end - p);
        const gunichar c = g_utf8_get_char_validated(p, left);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            out += "\uFFFD";
            ++p;
            continue;
        }
        const auto length = static_cast<std::ptrdiff_t>(g_utf8_skip[static_cast<guchar>(*p)]);
        if (c == '\r') {
            out += '\n';
            if (left > 1 && p[1] == '\n') ++p;
        } else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029) {
            out += '\n';
        } else if (c == '\t' || g_unichar_type(c) != G_UNICODE_CONTROL) {
            out.append(p, static_cast<std::size_t>(length));
        }
        p += length;
    }
    return out;
}

// Whether anything from byte `from` on draws: line ends and spaces left over cut nothing.
bool drawsAfter(const std::string& text, std::size_t from) {
    for (const char* p = text.data() + from; p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        if (g_unichar_isgraph(g_utf8_get_char(p))) return true;
    }
    return false;
}

// A paragraph takes the direction of its first strong character, left to right if it has none,
// as Pango's own paragraphs do. Pango still offers the search, though it no longer advertises it.
PangoDirection paragraphDirection(std::string_view paragraph) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const PangoDirection found = pango_find_base_dir(paragraph.data(), static_cast<gint>(paragraph.size()));
#pragma GCC diagnostic pop
    return found == PANGO_DIRECTION_RTL ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
}

// The start of the character that holds byte `at`, so that a cut never splits a character.
std::size_t characterStart(const std::string& text, std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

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

// Sizes Pango can hold in its integer units; nonsense sizes draw at the body size.
double usableSize(double size) { return std::isfinite(size) && size > 0 ? std::min(size, 4096.0) : 17.0; }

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

// How many lines a text may show: those that fit its height (at least one), within its limit.
std::size_t linesWanted(const TextRun& run, std::optional<double> height, double lineHeight) {
    double room = PangoTextMeasurer::tallestText;
    if (height && std::isfinite(*height)) room = std::min(room, *height);
    // A height rounded up to a pixel keeps its lines.
    const double fit = std::floor(std::max(room, 0.0) / lineHeight + 0.01);
    std::size_t lines = std::clamp<std::size_t>(static_cast<std::size_t>(std::min(fit, 1e6)), 1, mostLines);
    if (run.lineLimit) lines = std::min(lines, static_cast<std::size_t>(std::max(1, *run.lineLimit)));
    return lines;
}

std::optional<double> finiteOrNothing(std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; }

// Recent measurements: layout asks for the same text at the same proposal many times (a stack
// measures each child at several proposals, and again when it places it).
class MeasureCache {
public:
    struct Key {
        std::size_t hash = 0;
        ResolvedFont font;
        std::optional<int> lineLimit;
        std::optional<double> width, height;
        bool operator==(const Key&) const = default;
    };

    static Key keyFor(const TextRun& run, std::optional<double> width, std::optional<double> height) {
        return {std::hash<std::string>{}(run.text), run.font, run.lineLimit, finiteOrNothing(width),
                finiteOrNothing(height)};
    }

    std::optional<TextMeasurement> find(const Key& key, const std::string& text) {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (!(entries_[i].key == key) || *entries_[i].text != text) continue;
            const auto at = entries_.begin() + static_cast<std::ptrdiff_t>(i);
            std::rotate(at, at + 1, entries_.end());  // most recently used last
            return entries_.back().measurement;
        }
        return std::nullopt;
    }

    void add(const Key& key, const std::string& text, const TextMeasurement& m) {
        std::shared_ptr<const std::string> shared;
        for (const auto& e : entries_) {
            if (e.key.hash == key.hash && *e.text == text) shared = e.text;
        }
        if (!shared) {
            shared = std::make_shared<const std::string>(text);
            bytes_ += text.size();
        }
        entries_.push_back({key, std::move(shared), m});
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
    };
    std::vector<Entry> entries_;
    std::size_t bytes_ = 0;  // of the distinct texts held
};

/// A shown line: one line of a layout, or an empty line.
struct Line {
    PangoLayout* layout = nullptr;  ///< nothing for an empty line
    int index = 0;                  ///< the line in `layout`
    double x = 0, width = 0;        ///< logical extent, in points
    std::size_t start = 0, end = 0, paragraphEnd = 0;  ///< bytes of the set text
    PangoDirection direction = PANGO_DIRECTION_LTR;
    bool cut = false;  ///< a line cut where it grew wider than a line can be: it fills its width
};
struct Laid {
    std::vector<GPtr<PangoLayout>> layouts;  ///< those the lines point into
    std::vector<Line> lines;
    double width = 0;  ///< of the widest line
};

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
    Setter(PangoContext* leftToRight, PangoContext* rightToLeft, ShapingWork& work, const TextRun& run,
           std::optional<double> width, Laid& out)
        : leftToRight_(leftToRight), rightToLeft_(rightToLeft), work_(work), out_(out), font_(describe(run.font)),
          attributes_(pango_attr_list_new()) {
        const double size = usableSize(run.font.size);
        wraps_ = width && std::isfinite(*width) && *width < PangoTextMeasurer::widestLine;
        lineWidth_ = wraps_ ? std::max(0.0, *width) : PangoTextMeasurer::widestLine;
        const double tracking = std::isfinite(run.font.tracking) ? std::clamp(run.font.tracking, -size, size) : 0.0;
        largestPiece_ = static_cast<std::size_t>(
            std::clamp(unitsRoom / (widestEmPerByte * size + std::abs(tracking)), 256.0, 65536.0));
        // About a line of Latin text.
        lineBytesGuess_ = static_cast<std::size_t>(std::clamp(lineWidth_ / (0.3 * size), 1.0, 4096.0));
        // A word broken between characters shows just its characters.
        pango_attr_list_insert(attributes_.get(), pango_attr_insert_hyphens_new(FALSE));
        if (tracking != 0)
            pango_attr_list_insert(attributes_.get(), pango_attr_letter_spacing_new(toUnits(tracking, true)));
    }

    /// Sets the paragraph [start, end) of `text` into at most `wanted` (at least one) more lines
    /// and returns where what they show ends.
    std::size_t paragraph(const std::string& text, std::size_t start, std::size_t end, std::size_t wanted) {
        if (start == end) {
            out_.lines.push_back(Line{nullptr, 0, 0, 0, start, end, end, PANGO_DIRECTION_LTR});
            return end;
        }
        const PangoDirection direction = paragraphDirection(std::string_view(text).substr(start, end - start));
        return wraps_ ? wrapped(text, start, end, wanted, direction) : unwrapped(text, start, end, direction);
    }

    /// Ends the last line with an ellipsis, after as much of what follows as fits.
    void ellipsizeLast(const std::string& text) {
        Line& line = out_.lines.back();
        const std::size_t more = std::max<std::size_t>(256, 2 * (line.end - line.start));
        const std::size_t until =
            characterStart(text, std::min({line.paragraphEnd, line.end + more, line.start + largestPiece_}));
        // Pango cuts the text where an ellipsis fits; a text that fits keeps the ellipsis added here.
        const std::string shown = text.substr(line.start, until - line.start) + "\u2026";
        GPtr<PangoLayout> layout = shape(shown, line.direction, true);
        const Line was = line;
        line = lineOf(layout.get(), 0, was.start, was.paragraphEnd, was.direction);
        line.cut = was.cut;
        // A cut line fills its width, so that a box of its measured width sets it alike.
        if (line.cut) line.width = lineWidth_;
        out_.layouts.push_back(std::move(layout));
    }

private:
    std::size_t wrapped(const std::string& text, std::size_t start, std::size_t end, std::size_t wanted,
                        PangoDirection direction) {
        std::size_t pos = start;
        std::size_t piece =
            std::clamp((std::min<std::size_t>(wanted, 8) + 2) * lineBytesGuess_, std::size_t{64}, largestPiece_);
        for (;;) {
            const std::size_t cut = end - pos <= piece ? end : characterStart(text, pos + piece);
            GPtr<PangoLayout> layout = shape(std::string_view(text).substr(pos, cut - pos), direction, false);
            const int count = pango_layout_get_line_count(layout.get());
            const bool last = cut == end;
            int usable = last ? count : count - 1;
            if (usable == 0) {
                if (piece < largestPiece_) {  // one line so far: hand Pango more of the paragraph
                    piece = std::min(largestPiece_, 2 * piece);
                    continue;
                }
                usable = 1;  // a line longer than Pango can measure ends here
            }
            const int taken = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(usable), wanted));
            for (int i = 0; i < taken; ++i) out_.lines.push_back(lineOf(layout.get(), i, pos, end, direction));
            wanted -= static_cast<std::size_t>(taken);
            const std::size_t next =
                usable < count ? pos + static_cast<std::size_t>(pango_layout_get_line_readonly(layout.get(), usable)->start_index)
                               : cut;
            out_.layouts.push_back(std::move(layout));
            if (wanted == 0 || last) return out_.lines.back().end;
            // The next piece: a few lines of the length seen so far.
            const std::size_t lineBytes = std::max<std::size_t>(1, (next - pos) / static_cast<std::size_t>(usable));
            piece = std::clamp((std::min<std::size_t>(wanted, 8) + 2) * lineBytes, std::size_t{64}, largestPiece_);
            pos = next;
        }
    }

    // One line for the whole paragraph, cut with an ellipsis where it grows wider than a line can.
    std::size_t unwrapped(const std::string& text, std::size_t start, std::size_t end, PangoDirection direction) {
        std::size_t piece = std::min<std::size_t>(256, largestPiece_);
        for (;;) {
            const std::size_t cut = end - start <= piece ? end : characterStart(text, start + piece);
            GPtr<PangoLayout> layout = shape(std::string_view(text).substr(start, cut - start), direction, false);
            const Line line = lineOf(layout.get(), 0, start, end, direction);
            if (line.width > lineWidth_ || (cut < end && piece >= largestPiece_)) {
                out_.lines.push_back(line);
                out_.lines.back().cut = true;
                out_.layouts.push_back(std::move(layout));
                ellipsizeLast(text);
                return end;
            }
            if (cut == end) {
                out_.lines.push_back(line);
                out_.layouts.push_back(std::move(layout));
                return end;
            }
            piece = std::min(largestPiece_, 2 * piece);
        }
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

    static Line lineOf(PangoLayout* layout, int index, std::size_t offset, std::size_t paragraphEnd,
                       PangoDirection direction) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, index);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        Line out;
        out.layout = layout;
        out.index = index;
        out.x = static_cast<double>(logical.x) / PANGO_SCALE;
        out.width = std::max(0.0, static_cast<double>(logical.width) / PANGO_SCALE);
        out.start = offset + static_cast<std::size_t>(line->start_index);
        out.end = std::min(paragraphEnd, out.start + static_cast<std::size_t>(line->length));
        out.paragraphEnd = paragraphEnd;
        out.direction = direction;
        return out;
    }

    PangoContext* leftToRight_;
    PangoContext* rightToLeft_;
    ShapingWork& work_;
    Laid& out_;
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> font_;
    std::unique_ptr<PangoAttrList, AttrListUnref> attributes_;
    bool wraps_ = true;
    double lineWidth_ = PangoTextMeasurer::widestLine;
    std::size_t largestPiece_ = 4096, lineBytesGuess_ = 64;
};

// The one place that breaks and truncates text, for measuring and for drawing alike.
Laid layOut(PangoContext* leftToRight, PangoContext* rightToLeft, ShapingWork& work, const TextRun& run,
            std::optional<double> width, std::optional<double> height) {
    Laid out;
    const std::size_t wanted =
        linesWanted(run, height, SystemFontMetrics::lineHeight * usableSize(run.font.size));
    const std::string text = setText(run.text);
    Setter setter(leftToRight, rightToLeft, work, run, width, out);
    std::size_t shownEnd = 0;
    for (std::size_t start = 0;;) {
        const std::size_t found = text.find('\n', start);
        const std::size_t end = found == std::string::npos ? text.size() : found;
        shownEnd = setter.paragraph(text, start, end, wanted - out.lines.size());
        if (out.lines.size() >= wanted || end == text.size()) break;
        start = end + 1;
    }
    if (drawsAfter(text, shownEnd)) setter.ellipsizeLast(text);
    for (const Line& line : out.lines) out.width = std::max(out.width, line.width);
    return out;
}

}  // namespace

struct PangoTextMeasurer::Impl {
    FontStatus status = FontStatus::SystemFallback;
    std::string message;
    GPtr<PangoFontMap> fontMap;
    // One context for each paragraph direction: a paragraph set a piece at a time keeps the
    // direction of its first strong character in every piece.
    GPtr<PangoContext> leftToRight, rightToLeft;
    mutable std::mutex mutex;
    mutable ShapingWork work;
    mutable MeasureCache cache;

    explicit Impl(const std::filesystem::path& conf) {
        fontMap.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
        FcConfig* config = FcConfigCreate();
        const bool parsed = config && FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue);
        const bool built = parsed && FcConfigBuildFonts(config);
        FcFontSet* fonts = built ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
        if (fontMap && fonts && fonts->nfont > 0) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap.get()), config);
            status = FontStatus::Pinned;
        } else {
            message = "fonts: cannot load " + conf.string() + " (run scripts/setup); using the system's fonts";
        }
        if (config) FcConfigDestroy(config);  // the font map keeps its own reference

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

    Laid layOut(const TextRun& run, std::optional<double> width, std::optional<double> height) const {
        return ::platform::toolkit::layOut(leftToRight.get(), rightToLeft.get(), work, run, width, height);
    }

};

std::filesystem::path PangoTextMeasurer::defaultFontsConf() {
    if (const char* env = std::getenv("ROAMLET_FONTS_CONF"); env && *env) return env;
    return ROAMLET_FONTS_CONF;
}

PangoTextMeasurer::PangoTextMeasurer() : PangoTextMeasurer(defaultFontsConf()) {}

PangoTextMeasurer::PangoTextMeasurer(const std::filesystem::path& fontsConf)
    : impl_(std::make_unique<Impl>(fontsConf)) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

FontStatus PangoTextMeasurer::fontStatus() const { return impl_->status; }
const std::string& PangoTextMeasurer::fontMessage() const { return impl_->message; }

TextMeasurement PangoTextMeasurer::measure(const TextRun& run, std::optional<double> width,
                                           std::optional<double> height) const {
    std::lock_guard lock(impl_->mutex);
    const auto key = MeasureCache::keyFor(run, width, height);
    if (const auto known = impl_->cache.find(key, run.text)) return *known;
    const auto laid = impl_->layOut(run, key.width, key.height);
    const double size = usableSize(run.font.size);
    const double lineHeight = SystemFontMetrics::lineHeight * size;
    const auto lines = static_cast<int>(laid.lines.size());
    TextMeasurement m;
    m.lines = lines;
    m.size = {laid.width, lines * lineHeight};
    m.firstBaseline = SystemFontMetrics::ascender * size;
    m.lastBaseline = (lines - 1) * lineHeight + m.firstBaseline;
    impl_->cache.add(key, run.text, m);
    return m;
}

Size PangoTextMeasurer::measureSymbol(const std::string& name, const ResolvedFont& font) const {
    return SymbolSet::builtIn().measure(name, font);
}

void PangoTextMeasurer::draw(cairo_t* cr, const TextRun& run, const Rect& box) const {
    // A little slack, so a box that is exactly the measured width breaks the same way.
    constexpr double slack = 0.01;
    std::lock_guard lock(impl_->mutex);
    const auto laid = impl_->layOut(run, finiteOrNothing(box.width + slack), finiteOrNothing(box.height + slack));
    const double lineHeight = SystemFontMetrics::lineHeight * usableSize(run.font.size);
    const double ascender = SystemFontMetrics::ascender * usableSize(run.font.size);
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        const Line& line = laid.lines[i];
        if (!line.layout) continue;
        double x = box.x - line.x;
        if (run.alignment == TextAlignment::Center) x += (box.width - line.width) / 2;
        else if (run.alignment == TextAlignment::Trailing) x += box.width - line.width;
        cairo_move_to(cr, x, box.y + static_cast<double>(i) * lineHeight + ascender);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(line.layout, line.index));
    }
    cairo_new_path(cr);
}

std::string PangoTextMeasurer::faceFor(const ResolvedFont& font, const std::string& sample) const {
    std::lock_guard lock(impl_->mutex);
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
    std::lock_guard lock(impl_->mutex);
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
    std::lock_guard lock(impl_->mutex);
    return impl_->work;
}

}  // namespace platform::toolkit

// Fontconfig and Pango keep font lists and patterns in caches that they drop without freeing
// when a font map takes a configuration of its own; the leak checker is told to look past them.
extern "C" const char* __lsan_default_suppressions();
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpangoft2-1.0.so\n";
}
