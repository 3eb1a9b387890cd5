#include "platform/toolkit/paint/PangoTextMeasurer.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/DataFolder.hpp"
#include "platform/toolkit/paint/SymbolSet.hpp"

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

// Pango counts line limits per paragraph, so hard line breaks become line separators and the
// whole text is one paragraph. With a limit of n lines, text after the n-th hard break is cut
// and the last kept line ends with an ellipsis, as tail truncation shows it.
std::string asOneParagraph(const std::string& raw, int maxLines) {
    // Bytes that are not UTF-8 show as replacement characters rather than upsetting Pango.
    std::string text;
    if (g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr)) {
        text = raw;
    } else {
        gchar* valid = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
        text = valid;
        g_free(valid);
    }
    std::string out;
    out.reserve(text.size());
    int breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c != '\n' && c != '\r') {
            out += c;
            continue;
        }
        if (maxLines > 0 && ++breaks >= maxLines) {
            out += "\u2026";
            break;
        }
        out += "\u2028";
    }
    return out;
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

}  // namespace

struct PangoTextMeasurer::Impl {
    FontStatus status = FontStatus::SystemFallback;
    std::string message;
    GPtr<PangoFontMap> fontMap;
    GPtr<PangoContext> context;
    mutable std::mutex mutex;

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
            message = "fonts: cannot load " + conf.string() + " or any font it names; using the system's fonts";
        }
        if (config) FcConfigDestroy(config);  // the font map keeps its own reference

        context.reset(pango_font_map_create_context(fontMap.get()));
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context.get(), options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context.get(), 72);
        pango_context_set_round_glyph_positions(context.get(), FALSE);
    }

    struct Laid {
        GPtr<PangoLayout> layout;
        int lines = 1;   // lines shown
        double width = 0;  // widest shown line
    };

    // The one place that breaks and truncates text, for measuring and for drawing alike.
    Laid layOut(const TextRun& run, std::optional<double> width, std::optional<double> height) const {
        Laid out;
        out.layout.reset(pango_layout_new(context.get()));
        PangoLayout* layout = out.layout.get();
        auto font = describe(run.font);
        pango_layout_set_font_description(layout, font.get());
        if (run.font.tracking != 0 && std::isfinite(run.font.tracking)) {
            PangoAttrList* attrs = pango_attr_list_new();
            pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(toUnits(run.font.tracking, true)));
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }

        const double lineHeight = SystemFontMetrics::lineHeight * usableSize(run.font.size);
        int maxLines = run.lineLimit ? std::max(1, *run.lineLimit) : 0;
        // An unbounded or meaningless height limits nothing; nor does an unbounded width.
        if (height && std::isfinite(*height)) {
            const double lines = std::clamp(*height / lineHeight + 0.01, 1.0, 1e6);
            const int fit = static_cast<int>(std::floor(lines));
            maxLines = maxLines ? std::min(maxLines, fit) : fit;
        }
        const std::string text = asOneParagraph(run.text, maxLines);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        if (width && std::isfinite(*width)) {
            pango_layout_set_width(layout, toUnits(*width));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            if (maxLines) {
                pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                pango_layout_set_height(layout, -maxLines);
            }
        }

        const int total = pango_layout_get_line_count(layout);
        out.lines = maxLines ? std::min(total, maxLines) : total;
        int widest = 0;
        for (int i = 0; i < out.lines; ++i) {
            PangoRectangle logical;
            pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, i), nullptr, &logical);
            widest = std::max(widest, logical.width);
        }
        out.width = static_cast<double>(widest) / PANGO_SCALE;
        return out;
    }
};

std::filesystem::path PangoTextMeasurer::defaultFontsConf() {
    if (const char* env = std::getenv("ROAMLET_FONTS_CONF"); env && *env) return env;
    return foundation::dataFolder() / "fonts/fonts.conf";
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
    const auto laid = impl_->layOut(run, width, height);
    const double size = usableSize(run.font.size);
    const double lineHeight = SystemFontMetrics::lineHeight * size;
    TextMeasurement m;
    m.lines = laid.lines;
    m.size = {laid.width, laid.lines * lineHeight};
    m.firstBaseline = SystemFontMetrics::ascender * size;
    m.lastBaseline = (laid.lines - 1) * lineHeight + m.firstBaseline;
    return m;
}

Size PangoTextMeasurer::measureSymbol(const std::string& name, const ResolvedFont& font) const {
    return SymbolSet::builtIn().measure(name, font);
}

void PangoTextMeasurer::draw(cairo_t* cr, const TextRun& run, const Rect& box) const {
    // A little slack, so a box that is exactly the measured width breaks the same way.
    constexpr double slack = 0.01;
    std::lock_guard lock(impl_->mutex);
    const auto laid = impl_->layOut(run, box.width + slack, box.height + slack);
    const double lineHeight = SystemFontMetrics::lineHeight * usableSize(run.font.size);
    const double ascender = SystemFontMetrics::ascender * usableSize(run.font.size);
    for (int i = 0; i < laid.lines; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(laid.layout.get(), i);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        const double lineWidth = static_cast<double>(logical.width) / PANGO_SCALE;
        double x = box.x - static_cast<double>(logical.x) / PANGO_SCALE;
        if (run.alignment == TextAlignment::Center) x += (box.width - lineWidth) / 2;
        else if (run.alignment == TextAlignment::Trailing) x += box.width - lineWidth;
        cairo_move_to(cr, x, box.y + i * lineHeight + ascender);
        pango_cairo_show_layout_line(cr, line);
    }
    cairo_new_path(cr);
}

std::string PangoTextMeasurer::faceFor(const ResolvedFont& font, const std::string& sample) const {
    std::lock_guard lock(impl_->mutex);
    TextRun run{sample, font, TextAlignment::Leading, std::nullopt};
    auto laid = impl_->layOut(run, std::nullopt, std::nullopt);
    PangoLayoutLine* line = pango_layout_get_line_readonly(laid.layout.get(), 0);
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
    auto laid = impl_->layOut(run, width, height);
    std::vector<std::string> out;
    for (int i = 0; i < laid.lines; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(laid.layout.get(), i);
        const char* text = pango_layout_get_text(laid.layout.get());
        std::string shown;
        for (GSList* r = line->runs; r; r = r->next) {
            const PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
            // The ellipsis run stands for the text it hides.
            if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) shown += "\u2026";
            else shown.append(text + item->offset, static_cast<std::size_t>(item->length));
        }
        out.push_back(shown);
    }
    return out;
}

}  // namespace platform::toolkit
