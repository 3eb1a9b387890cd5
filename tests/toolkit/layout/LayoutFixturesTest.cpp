// Layout fixtures: small trees at a given canvas, with the frames expected for chosen nodes,
// measured with round-number text (10 points a character, 20 a line).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/toolkit/layout/Layout.hpp"
#include "tests/toolkit/layout/FakeTextMeasurer.hpp"

namespace platform::toolkit {
namespace {

struct Expected {
    std::string path;
    Rect frame;
    bool content = false;  ///< compare the primitive's frame rather than the whole view's
};

struct Fixture {
    std::string name;
    View tree;
    Size canvas;
    std::vector<Expected> frames;
};

constexpr double tolerance = 0.01;

// Gaps next to 17-point text at 3 pixels a point: below a text line 10.64, above one 6.43.
constexpr double textAbovePlain = 10.6412;
constexpr double plainAboveText = 6.4337;

FlexibleFrame maxWidth(double w) { return FlexibleFrame{.maxWidth = w}; }

std::vector<Fixture> fixtures() {
    std::vector<Fixture> f;
    f.push_back({"negative padding collapses the box and draws the child outside it",
                 rectangle().frame(120, 150).padding(EdgeInsets{-30, -135, 0, 0}),
                 {200, 200},
                 {{"", {100, 40, 0, 120}}, {"", {-35, 10, 120, 150}, true}}});
    f.push_back({"aspect fill of a 4:3 picture overflows its 58 x 94 frame",
                 systemImage("4000x3000")
                     .resizable()
                     .aspectRatio(std::nullopt, ContentMode::Fill)
                     .clipShape(ShapeGeometry::roundedRectangle(12, CornerStyle::Continuous))
                     .frame(58, 94),
                 {58, 94},
                 {{"", {0, 0, 58, 94}}, {"", {-33.667, 0, 125.333, 94}, true}}});
    f.push_back({"aspect fit of a 4:3 picture in a wide slot",
                 systemImage("4000x3000").resizable().aspectRatio(std::nullopt, ContentMode::Fit),
                 {200, 60},
                 {{"", {60, 0, 80, 60}}}});
    f.push_back({"text with infinite max width leaves the spacer its minimum",
                 hstack({text("Hi").frame(FlexibleFrame::infiniteWidth(Alignment::leading())), spacer()}),
                 {200, 100},
                 {{"/0", {0, 40, 192, 20}}, {"/0", {0, 40, 20, 20}, true}, {"/1", {192, 50, 8, 0}}}});
    f.push_back({"vertical gaps: none between texts, from font metrics between text and a plain view",
                 vstack({text("a"), text("b"), rectangle().frame(50, 10), text("c")}),
                 {200, 200},
                 {{"", {75, 56.4625, 50, 87.075}},
                  {"/0", {95, 56.4625, 10, 20}},
                  {"/1", {95, 76.4625, 10, 20}},
                  {"/2", {75, 96.4625 + textAbovePlain, 50, 10}},
                  {"/3", {95, 106.4625 + textAbovePlain + plainAboveText, 10, 20}}}});
    f.push_back({"a padded text is a plain view: 8 points to its neighbours",
                 vstack({text("a").padding(EdgeInsets{0, 1, 0, 1}), text("b").padding(Edges::Top, 2)}),
                 {100, 100},
                 {{"/0", {44, 23.6794, 12, 20}}, {"/1", {45, 43.6794 + textAbovePlain, 10, 22}}}});
    f.push_back({"fixed frame centres a larger child without clipping it",
                 rectangle().frame(100, 50).frame(60, 30),
                 {60, 30},
                 {{"", {0, 0, 60, 30}}, {"", {-20, -10, 100, 50}, true}}});
    f.push_back({"fixed frame places a larger child by its alignment",
                 rectangle().frame(100, 50).frame(60, 30, Alignment::bottomTrailing()),
                 {60, 30},
                 {{"", {-40, -20, 100, 50}, true}}});
    f.push_back({"a symbol keeps its natural size in a smaller frame",
                 systemImage("globe").frame(10, 10),
                 {10, 10},
                 {{"", {0, 0, 10, 10}}, {"", {-3.5, -3.5, 17, 17}, true}}});
    f.push_back({"the least flexible child is sized first",
                 hstack({text("aaaa bbbb"), color(Color::black())}),
                 {100, 50},
                 {{"/0", {0, 5, 40, 40}}, {"/1", {48, 0, 52, 50}}}});
    f.push_back({"equal flexibility shares evenly",
                 hstack({color(Color::black()).frame(maxWidth(60)), color(Color::white()).frame(maxWidth(60))}, VerticalAlignment::Center, 0),
                 {100, 20},
                 {{"/0", {0, 0, 50, 20}}, {"/1", {50, 0, 50, 20}}}});
    f.push_back({"of two children that take any width, the one with the larger minimum goes first",
                 hstack({color(Color::black()), text("a").frame(FlexibleFrame{.minWidth = 70, .maxWidth = infinity})},
                        VerticalAlignment::Center, 0),
                 {100, 20},
                 {{"/0", {0, 0, 30, 20}}, {"/1", {30, 0, 70, 20}}}});
    f.push_back({"a higher layout priority is served first",
                 hstack({color(Color::black()).frame(maxWidth(60)),
                         color(Color::white()).frame(maxWidth(60)).layoutPriority(1)},
                        VerticalAlignment::Center, 0),
                 {100, 20},
                 {{"/0", {0, 0, 40, 20}}, {"/1", {40, 0, 60, 20}}}});
    f.push_back({"depth stack takes its largest child and aligns the others",
                 zstack({color(Color::black()).frame(40, 20), text("abc")}, Alignment::bottomTrailing()),
                 {100, 100},
                 {{"", {30, 40, 40, 20}}, {"/1", {40, 40, 30, 20}}}});
    f.push_back({"a spacer keeps its minimum length even when the stack overflows",
                 vstack({text("a"), spacer(30), text("b")}),
                 {100, 40},
                 {{"", {45, -15, 10, 70}}, {"/1", {50, 5, 0, 30}}, {"/2", {45, 35, 10, 20}}}});
    // A text column under a fixed block and a spacer: a one-line title and a body that wraps
    // to three lines at 80 points. Whatever order they are declared in, the title is sized
    // first and the body gets the rest; the spacer's 8-point minimum is held back for it.
    const auto column = [](bool titleFirst) {
        const auto leading = FlexibleFrame::infiniteWidth(Alignment::leading());
        View title = text("Title").frame(leading);
        View body = text("aaaa bbbb cccc").frame(leading);
        std::vector<View> lines;
        lines.push_back(titleFirst ? title : body);
        lines.push_back(titleFirst ? body : title);
        return vstack({rectangle().frame(100, 50), spacer(), vstack(std::move(lines)).padding(10)});
    };
    f.push_back({"a wrapping text below a one-line text gets two lines when they fit beside the spacer's minimum",
                 column(true),
                 {100, 138},
                 {{"/1", {50, 50, 0, 8}}, {"/2/0", {10, 68, 80, 20}}, {"/2/1", {10, 88, 80, 40}}}});
    f.push_back({"a wrapping text declared first still waits for the one-line text",
                 column(false),
                 {100, 138},
                 {{"/2/0", {10, 68, 80, 40}}, {"/2/1", {10, 108, 80, 20}}}});
    f.push_back({"a point short of two lines the wrapping text keeps one and the spacer takes the rest",
                 column(true),
                 {100, 137},
                 {{"/1", {50, 50, 0, 27}}, {"/2/0", {10, 87, 80, 20}}, {"/2/1", {10, 107, 80, 20}}}});
    f.push_back({"paddings nest",
                 text("ab").padding(10).padding(EdgeInsets{5, 0, 0, 0}),
                 {100, 100},
                 {{"", {30, 27.5, 40, 45}}, {"", {40, 42.5, 20, 20}, true}}});
    f.push_back({"text wraps at the offered width",
                 text("aaa bbb ccc"),
                 {70, 100},
                 {{"", {0, 30, 70, 40}}}});
    f.push_back({"a line limit keeps one line", text("aaa bbb ccc").lineLimit(1), {70, 100}, {{"", {0, 40, 70, 20}}}});
    f.push_back({"an invisible text keeps its room",
                 vstack({text("a").opacity(0), text("b").foregroundColor(Color::white().withOpacity(0))}),
                 {100, 100},
                 {{"/0", {45, 30, 10, 20}}, {"/1", {45, 50, 10, 20}}}});
    f.push_back({"a container background takes no part in layout",
                 vstack({text("a")}).containerBackground(Color::black()),
                 {100, 100},
                 {{"", {45, 40, 10, 20}}}});
    f.push_back({"a circular gauge takes the proposed square",
                 gauge(0.5, 0, 1, systemImage("globe")).gaugeStyle(GaugeStyle::AccessoryCircular),
                 {72, 60},
                 {{"", {6, 0, 60, 60}}}});
    f.push_back({"a label is its symbol and title side by side",
                 label("Go", "star"),
                 {100, 100},
                 {{"", {27.5, 40, 45, 20}}, {"/label/0", {27.5, 41.5, 17, 17}}, {"/label/1", {52.5, 40, 20, 20}}}});
    f.push_back({"a link is laid out as its label",
                 link("roamlet://x", text("ab").padding(5)),
                 {100, 100},
                 {{"", {35, 35, 30, 30}}, {"/label", {35, 35, 30, 30}}}});
    f.push_back({"a bare symbol sits against text like text",
                 vstack({systemImage("globe"), text("a")}),
                 {100, 100},
                 {{"", {41.5, 31.5, 17, 37}}, {"/1", {45, 48.5, 10, 20}}}});
    f.push_back({"a background view is offered the size of the view and centred on it",
                 text("ab").background(circle().frame(10, 10)),
                 {20, 20},
                 {{"", {0, 0, 20, 20}}, {"/background", {5, 5, 10, 10}}}});
    f.push_back({"horizontal stack: 8 points between views, aligned at the top",
                 hstack({text("a"), color(Color::black()).frame(10, 40)}, VerticalAlignment::Top),
                 {100, 100},
                 {{"/0", {36, 30, 10, 20}}, {"/1", {54, 30, 10, 40}}}});
    f.push_back({"clips, rotations and shadows change no frame",
                 vstack({text("a")
                             .clipShape(ShapeGeometry::circle())
                             .rotationEffect(Angle::fromDegrees(30))
                             .shadow(Color::black(), 5, 0, 3),
                         text("b")}),
                 {100, 100},
                 {{"/0", {45, 30, 10, 20}}, {"/1", {45, 50, 10, 20}}}});
    return f;
}

void expectNear(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.width, want.width, tolerance);
    EXPECT_NEAR(got.height, want.height, tolerance);
}

TEST(LayoutFixtures, Frames) {
    const testing::FakeTextMeasurer measurer;
    for (const auto& fx : fixtures()) {
        SCOPED_TRACE(fx.name);
        const auto frames = layoutFrames(fx.tree, fx.canvas, measurer);
        for (const auto& e : fx.frames) {
            SCOPED_TRACE("node \"" + e.path + "\"" + (e.content ? " (content)" : ""));
            const auto it = std::find_if(frames.begin(), frames.end(), [&](const NodeFrame& n) { return n.path == e.path; });
            ASSERT_NE(it, frames.end());
            expectNear(e.content ? it->content : it->frame, e.frame);
        }
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LayoutFixtures, DecodedPicturesTakeTheirPixelSizeUntilResizable) {
    const testing::FakeTextMeasurer measurer;
    const auto picture = imaging::Image::fromData(readFile(ROAMLET_TESTDATA_DIR "/pngsuite/basn2c08.png"));
    ASSERT_TRUE(picture.has_value());
    struct Case {
        const char* name;
        View tree;
        Rect content;
    };
    const Case cases[] = {
        {"fixed size, centred in a smaller frame", image(*picture).frame(10, 10), {-11, -11, 32, 32}},
        {"resizable takes the frame", image(*picture).resizable().frame(10, 10), {0, 0, 10, 10}},
        {"an empty picture is 0 x 0", image(imaging::Image()).frame(10, 10), {5, 5, 0, 0}},
        {"an empty resizable picture takes what it is offered", image(imaging::Image()).resizable().frame(10, 10),
         {0, 0, 10, 10}},
        {"aspect fill of a square picture", image(*picture).resizable().aspectRatio(std::nullopt, ContentMode::Fill).frame(10, 20),
         {-5, -5, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frames = layoutFrames(c.tree, {10, 10}, measurer);
        ASSERT_FALSE(frames.empty());
        expectNear(frames.front().content, c.content);
    }
}

}  // namespace
}  // namespace platform::toolkit
