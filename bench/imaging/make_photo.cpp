// Writes the 12-megapixel photo-like JPEG that the image benchmarks use.
#include <cstdio>
#include <fstream>

#include "tests/imaging/Encode.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: imaging_make_photo OUT.jpg\n");
        return 2;
    }
    const std::string bytes = imaging_test::twelveMegapixelJpeg();
    std::ofstream(argv[1], std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::printf("%zu bytes\n", bytes.size());
    return 0;
}
