// The text and drawing libraries open at the program's first call into them: until then the
// process has not loaded them, and the first calls (from any thread, with arguments in every
// kind of register) arrive as they were made. ctest runs each case in a process of its own.
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <barrier>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool loaded(const std::string& soname) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(soname) != std::string::npos;
}

TEST(GraphicsLibraries, OpenAtTheFirstCallWithItsArgumentsIntact) {
    if (loaded("libcairo.so")) GTEST_SKIP() << "another case in this process opened them already";
    EXPECT_FALSE(loaded("libpango-1.0.so"));

    // Six floating-point arguments after a pointer: the vector registers must survive.
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1.5, -2.0, 3.25, 4.0, -5.5, 6e10);
    EXPECT_TRUE(loaded("libcairo.so"));
    EXPECT_TRUE(loaded("libpango-1.0.so"));
    EXPECT_EQ(m.xx, 1.5);
    EXPECT_EQ(m.yx, -2.0);
    EXPECT_EQ(m.xy, 3.25);
    EXPECT_EQ(m.yy, 4.0);
    EXPECT_EQ(m.x0, -5.5);
    EXPECT_EQ(m.y0, 6e10);
}

TEST(GraphicsLibraries, FirstCallsFromManyThreadsAtOnce) {
    constexpr int threads = 8;
    std::barrier start(threads);
    std::vector<int> widths(threads), heights(threads);
    std::vector<std::string> families(threads);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&, i] {
            start.arrive_and_wait();
            // Integer arguments, and a string through another library of the set.
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10 + i, 20 + i);
            widths[i] = cairo_image_surface_get_width(surface);
            heights[i] = cairo_image_surface_get_height(surface);
            cairo_surface_destroy(surface);
            const std::string wanted = "Family" + std::to_string(i) + " 12";
            PangoFontDescription* font = pango_font_description_from_string(wanted.c_str());
            families[i] = pango_font_description_get_family(font);
            pango_font_description_free(font);
        });
    }
    for (auto& t : running) t.join();
    for (int i = 0; i < threads; ++i) {
        EXPECT_EQ(widths[i], 10 + i);
        EXPECT_EQ(heights[i], 20 + i);
        EXPECT_EQ(families[i], "Family" + std::to_string(i));
    }
}

}  // namespace
