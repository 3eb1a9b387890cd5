#include <gtest/gtest.h>

#include <cmath>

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
    const std::string ellipsis = "\xE2\x80\xA6";
    const auto endsWithEllipsis = [&](const std::vector<std::string>& lines) {
        return !lines.empty() && lines.back().size() >= ellipsis.size() &&
               lines.back().compare(lines.back().size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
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
