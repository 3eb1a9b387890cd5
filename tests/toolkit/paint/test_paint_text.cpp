#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "platform/toolkit/paint/CairoCanvas.hpp"
#include "platform/toolkit/paint/PangoTextMeasurer.hpp"

using namespace platform::toolkit;

namespace {

const PangoTextMeasurer& measurer() { return defaultTextMeasurer(); }

ResolvedFont font(double size, FontWeight weight = FontWeight::Regular, FontDesign design = FontDesign::Default,
                  double tracking = 0) {
    return {size, weight, design, FontWidth::Standard, tracking};
}

TextRun run(std::string text, ResolvedFont f = font(17), std::optional<int> lineLimit = std::nullopt) {
    return {std::move(text), f, TextAlignment::Leading, lineLimit};
}

double lineHeight(double size) { return SystemFontMetrics::lineHeight * size; }

const std::string countries = "Spain, France, Portugal, Italy, Greece, Croatia, Slovenia, Austria and Germany";
const std::string ellipsis = "\u2026";

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string joined(const std::vector<std::string>& lines) {
    return std::accumulate(lines.begin(), lines.end(), std::string());
}

// "Country 1, Country 2, ...": as long a list of names as a container can hold.
std::string names(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += (i > 1 ? ", Country " : "Country ") + std::to_string(i);
    return out;
}

// The pixels of `run` drawn in `box` on a canvas of `canvas` points, at one pixel per point.
platform::imaging::PixelBuffer drawn(const TextRun& r, Rect box, Size canvas) {
    DisplayList list;
    list.size = canvas;
    list.commands.push_back(DrawText{box, r, Color::black()});
    CanvasOptions o;
    o.scale = 1;
    auto out = defaultCanvas().renderPixels(list, o);
    EXPECT_EQ(out.status, RenderStatus::Rendered) << out.message;
    return std::move(out.pixels);
}

// The coverage of `run` drawn by `m` in `box`, on a canvas a little larger (and no larger than
// a screen), at one pixel per point.
std::vector<unsigned char> drawnBy(const PangoTextMeasurer& m, const TextRun& r, Rect box) {
    const int w = static_cast<int>(std::min(box.width, 800.0)) + 80;
    const int h = static_cast<int>(std::min(box.height, 600.0)) + 10;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    m.draw(cr, r, box);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> out(data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * static_cast<std::size_t>(h));
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace

TEST(PangoTextMeasurer, UsesTheRepositoryFonts) {
    ASSERT_EQ(measurer().fontStatus(), FontStatus::Pinned) << measurer().fontMessage();
    const struct {
        const char* name;
        ResolvedFont font;
        std::string sample;
        std::string face;
    } cases[] = {
        {"system text", font(17), "A", "Inter"},
        {"system display cut from 20 points", font(22, FontWeight::Bold), "A", "Inter Display Bold"},
        {"rounded semibold", font(17, FontWeight::Semibold, FontDesign::Rounded), "A", "Nunito Semi-Bold"},
        {"colour emoji", font(17), "\xF0\x9F\x98\x80", "Noto Color Emoji"},
        {"Japanese", font(17), "\xE6\x9D\xB1\xE4\xBA\xAC", "Noto Sans CJK JP"},
        {"Arabic", font(17), "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "Noto Sans Arabic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measurer().faceFor(c.font, c.sample), c.face);
    }
}

TEST(PangoTextMeasurer, TheProcessLoadsOnlyTheProgramsFontConfiguration) {
    // Were the machine's configuration the process's, the font map would load it, and every
    // font cache it names, before its first font.
    ASSERT_EQ(measurer().fontStatus(), FontStatus::Pinned) << measurer().fontMessage();
    FcStrList* files = FcConfigGetConfigFiles(FcConfigGetCurrent());
    ASSERT_NE(files, nullptr);
    std::vector<std::string> read;
    while (const FcChar8* file = FcStrListNext(files)) read.emplace_back(reinterpret_cast<const char*>(file));
    FcStrListDone(files);
    const auto ours = std::filesystem::weakly_canonical(PangoTextMeasurer::defaultFontsConf());
    EXPECT_TRUE(std::any_of(read.begin(), read.end(),
                            [&](const std::string& f) { return std::filesystem::weakly_canonical(f) == ours; }));
    for (const auto& file : read) EXPECT_NE(file.rfind("/etc/fonts", 0), 0u) << file;
}

TEST(PangoTextMeasurer, LineBoxesUseTheSystemFontMetrics) {
    // Line height = (ascender + descender) x size, whatever face draws the glyphs.
    const struct {
        double size;
        FontDesign design;
        double lineHeight;
    } cases[] = {
        {17, FontDesign::Default, 20.29}, {17, FontDesign::Rounded, 20.29}, {12, FontDesign::Default, 14.32},
        {15, FontDesign::Rounded, 17.90}, {22, FontDesign::Default, 26.25}, {20, FontDesign::Rounded, 23.87},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const auto m = measurer().measure(run("Travels", font(c.size, FontWeight::Regular, c.design)), std::nullopt,
                                          std::nullopt);
        EXPECT_EQ(m.lines, 1);
        EXPECT_NEAR(m.size.height, c.lineHeight, 0.005);
        EXPECT_NEAR(m.firstBaseline, 0.9521 * c.size, 1e-9);
        EXPECT_EQ(m.lastBaseline, m.firstBaseline);
    }
}

TEST(PangoTextMeasurer, WrapsAtWordsAndBreaksLongWords) {
    const auto ideal = measurer().measure(run(countries), std::nullopt, std::nullopt);
    EXPECT_EQ(ideal.lines, 1);

    const auto wrapped = measurer().measure(run(countries), 150, std::nullopt);
    EXPECT_GT(wrapped.lines, 2);
    EXPECT_LE(wrapped.size.width, 150);
    EXPECT_DOUBLE_EQ(wrapped.size.height, wrapped.lines * lineHeight(17));
    EXPECT_DOUBLE_EQ(wrapped.lastBaseline - wrapped.firstBaseline, (wrapped.lines - 1) * lineHeight(17));
    const auto lines = measurer().shownLines(run(countries), 150, std::nullopt);
    ASSERT_EQ(static_cast<int>(lines.size()), wrapped.lines);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // Breaks fall after a space, never inside a word.
        EXPECT_EQ(lines[i].back(), ' ');
        EXPECT_NE(lines[i + 1].front(), ' ');
    }

    // A word longer than the width breaks between characters, and no line is wider than asked.
    const auto word = measurer().measure(run("Llanfairpwllgwyngyllgogerychwyrndrobwll"), 60, std::nullopt);
    EXPECT_GT(word.lines, 3);
    EXPECT_LE(word.size.width, 60);
}

TEST(PangoTextMeasurer, TruncatesTheLastShownLineWithAnEllipsis) {
    const auto endsWithEllipsis = [&](const std::vector<std::string>& lines) {
        return !lines.empty() && endsWith(lines.back(), ellipsis);
    };
    const struct {
        const char* name;
        TextRun run;
        std::optional<double> width, height;
        int lines;
        bool truncated;
    } cases[] = {
        {"line limit 1 at a width", run(countries, font(17), 1), 120, std::nullopt, 1, true},
        {"line limit 2", run(countries, font(17), 2), 150, std::nullopt, 2, true},
        {"height for two and a half lines", run(countries), 150, 20.29 * 2.5, 2, true},
        {"height below one line still shows one", run(countries), 150, 5, 1, true},
        {"height rounded up to a pixel keeps its lines", run(countries), 150, 20.34 * 2, 2, true},
        {"fits: nothing cut", run("Spain", font(17), 1), 120, std::nullopt, 1, false},
        {"hard breaks beyond the limit", run("one\ntwo\nthree", font(17), 2), 200, std::nullopt, 2, true},
        {"hard breaks within the limit", run("one\ntwo", font(17), 2), 200, std::nullopt, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = measurer().measure(c.run, c.width, c.height);
        EXPECT_EQ(m.lines, c.lines);
        if (c.width) {
            EXPECT_LE(m.size.width, *c.width);
        }
        const auto shown = measurer().shownLines(c.run, c.width, c.height);
        EXPECT_EQ(static_cast<int>(shown.size()), c.lines);
        EXPECT_EQ(endsWithEllipsis(shown), c.truncated);
    }
}

TEST(PangoTextMeasurer, TrackingWidensEveryCharacter) {
    const std::string text = "Travel Highlights";
    const double plain = measurer().measure(run(text, font(17)), std::nullopt, std::nullopt).size.width;
    const double tracked = measurer().measure(run(text, font(17, FontWeight::Regular, FontDesign::Default, 0.5)),
                                              std::nullopt, std::nullopt).size.width;
    // One gap per character but the last: 16 x 0.5 points.
    EXPECT_NEAR(tracked - plain, 0.5 * (text.size() - 1), 0.6);
}

TEST(PangoTextMeasurer, OddInputStillMeasuresSensibly) {
    const double nan = std::nan("");
    const struct {
        const char* name;
        std::string text;
        double size;
        std::optional<double> width, height;
        int lines;          ///< 0: at least one
        double lineSize;    ///< the size whose line height each line takes
    } cases[] = {
        {"empty", "", 17, std::nullopt, std::nullopt, 1, 17},
        {"zero width", "Spain", 17, 0.0, std::nullopt, 0, 17},
        {"negative width", "Spain", 17, -5.0, std::nullopt, 0, 17},
        {"unbounded width", countries, 17, infinity, std::nullopt, 1, 17},
        {"width not a number", countries, 17, nan, std::nullopt, 1, 17},
        {"unbounded height", countries, 17, 150.0, infinity, 0, 17},
        {"height not a number", countries, 17, 150.0, nan, 0, 17},
        {"negative height", countries, 17, 150.0, -20.0, 1, 17},
        {"invalid UTF-8", "\xff\xfe", 17, std::nullopt, std::nullopt, 1, 17},
        {"size not a number: body size", "Spain", nan, std::nullopt, std::nullopt, 1, 17},
        {"absurd size: capped", "Spain", 1e12, std::nullopt, std::nullopt, 1, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = measurer().measure(run(c.text, font(c.size)), c.width, c.height);
        if (c.lines) {
            EXPECT_EQ(m.lines, c.lines);
        } else {
            EXPECT_GE(m.lines, 1);
        }
        EXPECT_TRUE(std::isfinite(m.size.width));
        EXPECT_GE(m.size.width, 0);
        EXPECT_DOUBLE_EQ(m.size.height, m.lines * lineHeight(c.lineSize));
    }
}

TEST(PangoTextMeasurer, AMeasuredBoxBreaksTheSameWayWhenDrawn) {
    // Layout hands the painter a box of the measured size; drawing breaks text in that box, so it
    // must give the very lines that were measured, with nothing newly cut.
    for (const double width : {60.0, 97.5, 150.0, 233.3}) {
        for (const FontDesign design : {FontDesign::Default, FontDesign::Rounded}) {
            SCOPED_TRACE(width);
            const TextRun r = run(countries, font(15, FontWeight::Semibold, design));
            const auto m = measurer().measure(r, width, std::nullopt);
            EXPECT_EQ(measurer().shownLines(r, m.size.width, m.size.height), measurer().shownLines(r, width, std::nullopt));
        }
    }
}

TEST(PangoTextMeasurer, EveryLineEndEndsALineAndCutsNothingThatFits) {
    const std::optional<int> none;
    const double line = lineHeight(17);
    const struct {
        const char* name;
        std::string text;
        std::optional<int> lineLimit;
        std::optional<double> height;
        std::vector<std::string> shown;
    } cases[] = {
        {"trailing line end: an empty last line", "France\n", none, std::nullopt, {"France", ""}},
        {"trailing line end in one line: nothing cut", "France\n", 1, std::nullopt, {"France"}},
        {"trailing line end in a one-line height", "Europe\n", none, line, {"Europe"}},
        {"trailing CR LF", "Harbour\r\n", none, std::nullopt, {"Harbour", ""}},
        {"trailing CR LF in one line", "Harbour\r\n", 1, std::nullopt, {"Harbour"}},
        {"CR LF", "one\r\ntwo", none, std::nullopt, {"one", "two"}},
        {"CR", "one\rtwo", none, std::nullopt, {"one", "two"}},
        {"line separator", "one\u2028two", none, std::nullopt, {"one", "two"}},
        {"paragraph separator", "one\u2029two", none, std::nullopt, {"one", "two"}},
        {"next line", "one\u0085two", none, std::nullopt, {"one", "two"}},
        {"only a line end", "\n", none, std::nullopt, {"", ""}},
        {"an empty line between", "one\n\ntwo", none, std::nullopt, {"one", "", "two"}},
        {"lines beyond the limit are cut", "one\ntwo\nthree", 2, std::nullopt, {"one", "two" + ellipsis}},
        {"lines beyond the height are cut", "one\ntwo\nthree", none, 2 * line, {"one", "two" + ellipsis}},
        {"only blank lines beyond: nothing cut", "one\ntwo\n \t\n\n", 2, std::nullopt, {"one", "two"}},
        {"an empty line cut before text", "one\n\nthree", 2, std::nullopt, {"one", ellipsis}},
        {"control characters draw nothing", "Spa\x01in\x1b\x7f\u0090", none, std::nullopt, {"Spain"}},
        {"a tab stays", "a\tb", none, std::nullopt, {"a\tb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextRun r = run(c.text, font(17), c.lineLimit);
        const auto m = measurer().measure(r, 200, c.height);
        EXPECT_EQ(measurer().shownLines(r, 200, c.height), c.shown);
        EXPECT_EQ(m.lines, static_cast<int>(c.shown.size()));
        EXPECT_DOUBLE_EQ(m.size.height, m.lines * line);
        // The box layout gives the text shows the very lines measured; so does the ideal size.
        EXPECT_EQ(measurer().shownLines(r, m.size.width, m.size.height), c.shown);
        const auto ideal = measurer().measure(r, std::nullopt, c.height);
        EXPECT_EQ(measurer().shownLines(r, ideal.size.width, ideal.size.height), c.shown);
    }
}

TEST(PangoTextMeasurer, LineEndsAndControlCharactersDrawNoGlyph) {
    // A text with line ends and control characters draws exactly what the same lines draw
    // without them.
    const struct {
        std::string text, plain;
    } cases[] = {
        {"Harbour\r\n", "Harbour"},
        {"Harbour\r", "Harbour"},
        {"Harbour\u2028", "Harbour"},
        {"Ha\x01rb\x08our\x7f", "Harbour"},
        {"Evening\r\nat sea", "Evening\nat sea"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        const Rect box{4, 4, 150, 3 * lineHeight(17)};
        const auto withEnds = drawn(run(c.text), box, {160, 70});
        const auto plain = drawn(run(c.plain), box, {160, 70});
        ASSERT_EQ(withEnds.data.size(), plain.data.size());
        EXPECT_TRUE(withEnds.data == plain.data);
    }
}

TEST(PangoTextMeasurer, ALongWordBreaksBetweenCharactersWithNothingAdded) {
    const std::string word = "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch";
    for (const double width : {0.0, 40.0, 61.5, 120.0}) {
        SCOPED_TRACE(width);
        const auto lines = measurer().shownLines(run(word), width, std::nullopt);
        EXPECT_GT(lines.size(), 1u);
        // The lines hold the word's characters, in order, and nothing else.
        EXPECT_EQ(joined(lines), word);
        const auto m = measurer().measure(run(word), width, std::nullopt);
        EXPECT_EQ(m.lines, static_cast<int>(lines.size()));
        if (width > 0) {
            EXPECT_LE(m.size.width, width);
        }
    }
    // A name that ends with such a word: the word starts a line of its own.
    const auto lines = measurer().shownLines(run("Wales: " + word), 120, std::nullopt);
    EXPECT_EQ(lines.front(), "Wales: ");
    EXPECT_EQ(joined(lines), "Wales: " + word);
}

TEST(PangoTextMeasurer, TextSetAPieceAtATimeBreaksAsAWhole) {
    // Long paragraphs go to the shaper a few lines at a time. Every line must be the line the
    // text starting there begins with, and the lines together must hold the text exactly
    // (each text is shorter than the tallest text, so nothing is cut).
    const struct {
        const char* name;
        std::string text;
        double width;
    } cases[] = {
        {"names", names(250), 200},
        {"names, narrow", names(40), 45},
        {"one long word", std::string(1000, 'w'), 90},
        {"Hebrew words", [] {
             std::string s;
             for (int i = 0; i < 200; ++i) s += i % 2 ? "\u05E9\u05DC\u05D5\u05DD " : "\u05E2\u05D5\u05DC\u05DD ";
             return s;
         }(),
         120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = measurer().shownLines(run(c.text), c.width, std::nullopt);
        ASSERT_GT(lines.size(), 20u);
        EXPECT_TRUE(joined(lines) == c.text) << lines.size() << " lines, the last " << lines.back();
        for (std::size_t i = 0; i < lines.size(); i += 7) {
            std::size_t offset = 0;
            for (std::size_t j = 0; j < i; ++j) offset += lines[j].size();
            const auto rest = measurer().shownLines(run(c.text.substr(offset)), c.width, 2 * lineHeight(17));
            EXPECT_EQ(rest.front(), lines[i]) << "line " << i;
        }
    }
}

TEST(PangoTextMeasurer, LaysOutOnlyTheLinesThatCanShow) {
    // The work a text costs depends on the lines its box can show, not on its length.
    const PangoTextMeasurer own;
    const auto work = [&](const std::string& text, std::optional<double> width, std::optional<double> height) {
        const ShapingWork before = own.shapingWork();
        const auto m = own.measure(run(text), width, height);
        const ShapingWork after = own.shapingWork();
        return std::tuple{m, after.lines - before.lines, after.bytes - before.bytes};
    };
    const std::string some = names(1000), many = names(100000);
    const double threeLines = 3 * lineHeight(17);

    const auto [a, linesA, bytesA] = work(some, 200, threeLines);
    const auto [b, linesB, bytesB] = work(many, 200, threeLines);
    EXPECT_EQ(a.lines, 3);
    EXPECT_EQ(b.lines, 3);
    EXPECT_EQ(linesA, linesB);
    EXPECT_EQ(bytesA, bytesB);
    EXPECT_LT(bytesB, 1000u);

    // With no height, a text shows what fits the tallest text; one character a line at width 0.
    const auto fit = static_cast<int>(std::floor(PangoTextMeasurer::tallestText / lineHeight(17) + 0.01));
    const auto [c, linesC, bytesC] = work(std::string(20000, 'w'), 0.0, std::nullopt);
    EXPECT_EQ(c.lines, fit);
    EXPECT_LT(linesC, 2u * static_cast<unsigned>(fit));
    EXPECT_LT(bytesC, 4u * static_cast<unsigned>(fit));

    // An unwrapped line is laid out only as far as the widest line reaches.
    const auto [d, linesD, bytesD] = work(many, std::nullopt, std::nullopt);
    EXPECT_EQ(d.lines, 1);
    EXPECT_LT(bytesD, 10000u);

    // A cluster of 100,000 marks has nowhere to break: its line is cut where Pango's units end.
    std::string marks = "a";
    for (int i = 0; i < 100000; ++i) marks += "\u0301";
    for (const std::optional<double> width : {std::optional<double>(200), std::optional<double>()}) {
        const auto [m, linesM, bytesM] = work(marks + "\nnext", width, std::nullopt);
        EXPECT_EQ(m.lines, 2);
        EXPECT_LT(bytesM, 150000u);
        const auto shown = own.shownLines(run(marks + "\nnext"), width, std::nullopt);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(endsWith(shown[0], ellipsis));
        EXPECT_EQ(shown[1], "next");
    }

    // Measuring again at the same proposal, or at one that sets the text alike, hands the
    // shaper nothing.
    for (const double height : {threeLines, threeLines + 5}) {
        const auto [e, linesE, bytesE] = work(many, 200, height);
        EXPECT_EQ(e.size, b.size);
        EXPECT_EQ(linesE, 0u);
        EXPECT_EQ(bytesE, 0u);
    }
}

TEST(PangoTextMeasurer, AnyLengthWrapsWithinItsWidth) {
    // 30,000 names are wider on one line than Pango's 32-bit units can hold.
    const TextRun r = run(names(30000), font(13));
    const auto ideal = measurer().measure(r, std::nullopt, std::nullopt);
    EXPECT_EQ(ideal.lines, 1);
    EXPECT_DOUBLE_EQ(ideal.size.width, PangoTextMeasurer::widestLine);
    const auto shownIdeal = measurer().shownLines(r, std::nullopt, std::nullopt);
    ASSERT_EQ(shownIdeal.size(), 1u);
    EXPECT_TRUE(endsWith(shownIdeal.front(), ellipsis));
    // Its measured box sets it the same way.
    EXPECT_EQ(measurer().shownLines(r, ideal.size.width, ideal.size.height), shownIdeal);
    // A line after the cut one still shows, whatever ends the cut one.
    for (const std::string lineEnd : {"\n", "\r\n", "\u2028", "\u0085", "\xE2\x80\x99\u2029"}) {
        SCOPED_TRACE(lineEnd);
        const TextRun twoLines = run(r.text + lineEnd + "The end", font(13));
        const auto ideal2 = measurer().measure(twoLines, std::nullopt, std::nullopt);
        EXPECT_EQ(ideal2.lines, 2);
        const auto shown2 = measurer().shownLines(twoLines, std::nullopt, std::nullopt);
        EXPECT_EQ(shown2, (std::vector<std::string>{shownIdeal.front(), "The end"}));
        EXPECT_EQ(measurer().shownLines(twoLines, ideal2.size.width, ideal2.size.height), shown2);
    }

    const double box = 3 * lineHeight(13);
    const auto wrapped = measurer().measure(r, 300, box);
    EXPECT_EQ(wrapped.lines, 3);
    EXPECT_LE(wrapped.size.width, 300);
    const auto lines = measurer().shownLines(r, 300, box);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Country 1, Country 2, ", 0), 0u);
    EXPECT_TRUE(endsWith(lines[2], ellipsis));

    // Nothing is drawn to the right of the box.
    const auto pixels = drawn(r, {0, 0, 300, box}, {360, 60});
    int inked = 0, outside = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (pixels.data[static_cast<std::size_t>(y) * pixels.stride + static_cast<std::size_t>(x) * 4 + 3] == 0) continue;
            ++inked;
            if (x > 302) ++outside;
        }
    }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(outside, 0);
}

TEST(PangoTextMeasurer, PiecesSizedToTheLinesShownSetTextAsLargerOnesDo) {
    // Pango is handed what the shown lines can need; handed far more, it must set every text the
    // same: lines, size and pixels, at widths from nothing to wider than the text, for line
    // limits and heights. The fitted measurer meets the proposals fewest lines first, the other
    // most lines first, so that each answers some from measurements of other proposals.
    const PangoTextMeasurer fitted(PangoTextMeasurer::defaultFontsConf(), PangoTextMeasurer::Pieces::Fitted);
    const PangoTextMeasurer generous(PangoTextMeasurer::defaultFontsConf(), PangoTextMeasurer::Pieces::Generous);
    std::string marks;
    for (int i = 0; i < 12; ++i) marks += "e\u0301te\u0301 nai\u0308ve cafe\u0301 ";
    const struct {
        const char* name;
        TextRun run;
    } texts[] = {
        {"sentence", run(countries)},
        {"paragraph", run(names(60), font(13))},
        {"long word", run("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch", font(28, FontWeight::Bold))},
        {"line ends and a tab", run("Day 1\n\nDay 2 \u2014 walked\tfar, then further\n", font(15, FontWeight::Semibold))},
        {"Hebrew among Latin", run("\u05E9\u05DC\u05D5\u05DD world (12) \u2014 \u05E2\u05D5\u05DC\u05DD! abc 3.5 "
                                   "\u05E7\u05F4\u05DE, then (\u05D0\u05D1) back to Latin again")},
        {"Hebrew inside Latin", run("Days in Tel Aviv (\u05EA\u05DC \u05D0\u05D1\u05D9\u05D1) and 3 in \u05D9\u05E4\u05D5 "
                                    "\u2014 (then home), 12.5 km a day")},
        {"numbers", run("2024-05-01 12:30 \u2192 2024-05-02 09:15, 3.5 km / 12 \u00B0C, +44 20 7946 0958 Lisbon")},
        {"Arabic", run("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\u060C \u0631\u062D\u0644\u0629 "
                       "\u0625\u0644\u0649 \u0645\u0631\u0627\u0643\u0634 \u0661\u0662\u0663 \u0648\u0627\u0644\u0639\u0648\u062F\u0629")},
        {"Japanese", run("\u6771\u4EAC\u304B\u3089\u4EAC\u90FD\u307E\u3067\u306E\u65C5\u884C\u8A18\u9332\u3001"
                         "\u3068\u3066\u3082\u697D\u3057\u304B\u3063\u305F\u3002\u6B21\u306F\u5927\u962A\u3078")},
        {"emoji", run("Trip \U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 \U0001F1EF\U0001F1F5 \u2708\uFE0F "
                      "done \U0001F389\U0001F389\U0001F389 and home")},
        {"marks", run(marks, font(11, FontWeight::Regular, FontDesign::Serif))},
        {"spaces", run("a    b     c            d   ", font(17, FontWeight::Regular, FontDesign::Monospaced))},
        {"accents and marks", run("C\u00F4te d\u2019Ivoire, S\u00E3o Tom\u00E9 & Pr\u00EDncipe \u2014 \u201CCura\u00E7ao\u201D "
                                  "(\u00C5land) 12.5\u2030 \u20AC3\u2122 \u2026 \u00BD\n\u0301a\u0308\u0323 x\u20DDy  \n")},
        {"rounded, with fallbacks", run("\u0141\u00F3d\u017A \u0149 \u0138 \u017F \u014A \u0167 zoo a b",
                                        font(15, FontWeight::Regular, FontDesign::Rounded))},
        {"tracked", run(countries, font(20, FontWeight::Medium, FontDesign::Rounded, 1.5))},
        {"tracked tighter", run(countries, font(17, FontWeight::Regular, FontDesign::Default, -0.4))},
    };
    const std::optional<double> widths[] = {0.0, 3.0, 9.0, 45.0, 130.0, 320.0, std::nullopt};
    // Fewest lines first.
    const struct {
        std::optional<int> limit;
        std::optional<double> lines;  // the height, in lines
    } proposals[] = {{2, 1.0}, {1, std::nullopt}, {std::nullopt, 2.5}, {3, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& t : texts) {
        for (const auto width : widths) {
            std::vector<TextMeasurement> fromFitted, fromGenerous(std::size(proposals));
            const auto proposal = [&](std::size_t i) {
                TextRun r = t.run;
                r.lineLimit = proposals[i].limit;
                std::optional<double> height;
                if (proposals[i].lines) height = *proposals[i].lines * lineHeight(r.font.size);
                return std::pair{r, height};
            };
            for (std::size_t i = 0; i < std::size(proposals); ++i) {
                const auto [r, height] = proposal(i);
                fromFitted.push_back(fitted.measure(r, width, height));
            }
            for (std::size_t i = std::size(proposals); i-- > 0;) {
                const auto [r, height] = proposal(i);
                fromGenerous[i] = generous.measure(r, width, height);
            }
            for (std::size_t i = 0; i < std::size(proposals); ++i) {
                const auto [r, height] = proposal(i);
                SCOPED_TRACE(::testing::Message() << t.name << ", width " << (width ? std::to_string(*width) : "none")
                                                  << ", proposal " << i);
                const TextMeasurement& a = fromFitted[i];
                const TextMeasurement& b = fromGenerous[i];
                EXPECT_EQ(a.lines, b.lines);
                EXPECT_EQ(a.size, b.size);
                EXPECT_EQ(a.lastBaseline, b.lastBaseline);
                const auto shown = fitted.shownLines(r, width, height);
                EXPECT_EQ(shown, generous.shownLines(r, width, height));
                EXPECT_EQ(static_cast<int>(shown.size()), a.lines);
                const Rect box{0, 0, width ? *width : a.size.width, a.size.height};
                EXPECT_TRUE(drawnBy(fitted, r, box) == drawnBy(generous, r, box));
            }
        }
    }
}

TEST(PangoTextMeasurer, ANarrowProposalCostsTheLinesItShows) {
    // At width 0 a line holds a grapheme cluster. However long the paragraph, the shaper gets a
    // few characters a line shown, and a few dozen more for the ellipsis; far less than Pango
    // handed the whole paragraph. Clusters that set alike wherever they stand (Latin here) are
    // set once each, alone, and then cost nothing more; the others (after a thin space) are set
    // in pieces of the paragraph each time.
    const PangoTextMeasurer fitted(PangoTextMeasurer::defaultFontsConf(), PangoTextMeasurer::Pieces::Fitted);
    const PangoTextMeasurer generous(PangoTextMeasurer::defaultFontsConf(), PangoTextMeasurer::Pieces::Generous);
    const auto work = [](const PangoTextMeasurer& m, const std::string& text, double height) {
        const ShapingWork before = m.shapingWork();
        const auto measured = m.measure(run(text), 0.0, height);
        const ShapingWork after = m.shapingWork();
        EXPECT_EQ(measured.lines, static_cast<int>(std::floor(height / lineHeight(17) + 0.01)));
        return ShapingWork{after.layouts - before.layouts, after.lines - before.lines, after.bytes - before.bytes};
    };
    for (const bool alone : {true, false}) {
        const std::string lead = alone ? "" : "\u2009";
        for (const int lines : {1, 3, 12}) {
            SCOPED_TRACE(::testing::Message() << (alone ? "alone" : "in pieces") << ", " << lines << " lines");
            const double height = lines * lineHeight(17);
            work(fitted, lead + names(21), height);  // meets the clusters shown
            const ShapingWork shortText = work(fitted, lead + names(20), height);
            const ShapingWork longText = work(fitted, lead + names(5000), height);
            const ShapingWork before = work(generous, lead + names(5000), height);
            EXPECT_EQ(longText.bytes, shortText.bytes);
            EXPECT_EQ(longText.lines, shortText.lines);
            // Each shown line costs a piece of a few characters (or nothing) and the ellipsis a
            // few dozen more.
            const unsigned perLine = alone ? 0u : 2u;
            EXPECT_LE(longText.bytes, (alone ? 0u : 16u) + perLine * static_cast<unsigned>(lines) + 48u);
            EXPECT_LE(longText.lines, (alone ? 0u : 16u) + perLine * static_cast<unsigned>(lines) + 1u);
            EXPECT_LT(4 * longText.bytes, before.bytes);
        }
    }
}

TEST(PangoTextMeasurer, ATextShownWholeAnswersProposalsWithRoomForMoreLines) {
    const PangoTextMeasurer own;
    const auto work = [&](const TextRun& r, std::optional<double> width, std::optional<double> height) {
        const ShapingWork before = own.shapingWork();
        const auto m = own.measure(r, width, height);
        return std::pair{m, own.shapingWork().layouts - before.layouts};
    };
    // Three lines at 250 points; four or more lines of room, or no line limit, set it alike.
    const auto [whole, first] = work(run(countries), 250, 3 * lineHeight(17));
    EXPECT_EQ(whole.lines, 3);
    EXPECT_GT(first, 0u);
    for (const auto& [limit, height] : std::vector<std::pair<std::optional<int>, std::optional<double>>>{
             {std::nullopt, 4 * lineHeight(17)}, {std::nullopt, std::nullopt}, {5, std::nullopt}}) {
        const auto [m, layouts] = work(run(countries, font(17), limit), 250, height);
        EXPECT_EQ(layouts, 0u);
        EXPECT_EQ(m.size, whole.size);
        EXPECT_EQ(m.lastBaseline, whole.lastBaseline);
    }
    // Cut at two lines, it answers nothing else; nor does a text ending in a line end, whose
    // empty last line shows only with room for it.
    const auto [cut, cutLayouts] = work(run(countries), 100, 2 * lineHeight(17));
    EXPECT_EQ(cut.lines, 2);
    EXPECT_GT(work(run(countries), 100, 6 * lineHeight(17)).second, 0u);
    const auto [ended, endedLayouts] = work(run("Lisbon\n"), std::nullopt, lineHeight(17));
    EXPECT_EQ(ended.lines, 1);
    const auto [both, bothLayouts] = work(run("Lisbon\n"), std::nullopt, std::nullopt);
    EXPECT_EQ(both.lines, 2);
    EXPECT_GT(bothLayouts, 0u);
}

// The threads Pango and fontconfig start as they set text take no stop signal: one taken there
// while the writing thread holds it back would end the process with a temporary file left.
TEST(PangoTextMeasurer, ThreadsStartedForTextTakeNoStopSignals) {
    const auto stopSignalsReachOtherThreads = [] {
        const std::string self = std::to_string(gettid());
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            if (task.path().filename() == self) continue;
            std::ifstream status(task.path() / "status");
            for (std::string line; std::getline(status, line);) {
                // A thread at the end of its exit shows its signal state torn down (no thread
                // group, nothing blocked): it can take no signal.
                if (line.starts_with("Threads:") && std::stoul(line.substr(8)) == 0) break;
                if (!line.starts_with("SigBlk:")) continue;
                const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
                const auto bit = [](int signal) { return 1ULL << (signal - 1); };
                if ((blocked & bit(SIGTERM)) == 0 || (blocked & bit(SIGINT)) == 0) return true;
            }
        }
        return false;
    };
    sigset_t none, previous;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, &previous);
    bool reached = false;
    {
        // A measurer of its own, so that its fonts are set up now, from this thread.
        const PangoTextMeasurer fresh;
        for (const double size : {11.0, 13.5, 17.0, 22.0, 29.0}) {
            for (const FontDesign design : {FontDesign::Default, FontDesign::Rounded}) {
                fresh.measure(run("Argentina, 日本, مصر, Ελλάδα", font(size, FontWeight::Semibold, design)), 200.0,
                              std::nullopt);
                reached = reached || stopSignalsReachOtherThreads();
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_FALSE(reached);
}
