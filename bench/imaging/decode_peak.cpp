// Reads one picture file and draws it once at the size given, so that /usr/bin/time -v can
// report the peak memory of the whole process.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>

#include "platform/imaging/Image.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: imaging_decode_peak FILE WIDTH HEIGHT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    auto image = platform::imaging::Image::adoptData(std::move(bytes));
    if (!image) {
        std::fprintf(stderr, "not a picture: %s\n", argv[1]);
        return 1;
    }
    const auto pixels = image->pixels(std::atoi(argv[2]), std::atoi(argv[3]));
    if (!pixels) {
        std::fprintf(stderr, "could not draw %s\n", argv[1]);
        return 1;
    }
    std::printf("%dx%d picture drawn at %dx%d; keeps %zu bytes\n", image->width(), image->height(), pixels->width,
                pixels->height, image->retainedBytes());
    return 0;
}
