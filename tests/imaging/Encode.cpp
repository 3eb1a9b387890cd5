#include "tests/imaging/Encode.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
#include <libheif/heif.h>
#include <spng.h>
#include <webp/encode.h>

namespace imaging_test {

Rgba solid(int width, int height, std::uint32_t rgba) { return halves(width, height, rgba, rgba); }

Rgba halves(int width, int height, std::uint32_t left, std::uint32_t right) {
    Rgba p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = x < width / 2 ? left : right;
            std::uint8_t* px = p.at(x, y);
            px[0] = static_cast<std::uint8_t>(c >> 24);
            px[1] = static_cast<std::uint8_t>(c >> 16);
            px[2] = static_cast<std::uint8_t>(c >> 8);
            px[3] = static_cast<std::uint8_t>(c);
        }
    }
    return p;
}

void photoRow(int width, int height, int y, std::uint8_t* rgb) {
    std::uint32_t noise = 2166136261u ^ static_cast<std::uint32_t>(y) * 16777619u;
    for (int x = 0; x < width; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        const double texture = 24 * std::sin(x * 0.11 + 7 * std::sin(y * 0.013)) * std::cos(y * 0.07 + u * 9);
        const int n = static_cast<int>(noise >> 27) - 16;
        auto channel = [&](double base) {
            return static_cast<std::uint8_t>(std::clamp(base + texture + n, 0.0, 255.0));
        };
        rgb[x * 3 + 0] = channel(60 + 150 * u);
        rgb[x * 3 + 1] = channel(90 + 120 * v);
        rgb[x * 3 + 2] = channel(200 - 140 * u * v);
    }
}

Rgba photo(int width, int height) {
    Rgba p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        photoRow(width, height, y, rgb.data());
        for (int x = 0; x < width; ++x) {
            std::copy_n(&rgb[static_cast<std::size_t>(x) * 3], 3, p.at(x, y));
            p.at(x, y)[3] = 255;
        }
    }
    return p;
}

std::string encodeJpeg(int width, int height, const RowSource& rows, int quality, int orientation,
                       bool progressive) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (orientation > 0) {
        // Little-endian TIFF with one IFD entry: Orientation (0x0112), SHORT, count 1.
        const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0,
                                      1, 0, 0, 0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0, 0};
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        rows(static_cast<int>(cinfo.next_scanline), row.data());
        JSAMPROW r[] = {row.data()};
        jpeg_write_scanlines(&cinfo, r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string encodeJpeg(const Rgba& picture, int quality, int orientation, bool progressive) {
    return encodeJpeg(
        picture.width, picture.height,
        [&](int y, std::uint8_t* rgb) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* px = &picture.data[(static_cast<std::size_t>(y) * picture.width + x) * 4];
                rgb[x * 3] = px[0], rgb[x * 3 + 1] = px[1], rgb[x * 3 + 2] = px[2];
            }
        },
        quality, orientation, progressive);
}

std::string toProgressive(const std::string& jpeg) {
    jpeg_decompress_struct in{};
    jpeg_compress_struct out{};
    jpeg_error_mgr inErrors{}, outErrors{};
    in.err = jpeg_std_error(&inErrors);
    out.err = jpeg_std_error(&outErrors);
    jpeg_create_decompress(&in);
    jpeg_create_compress(&out);
    jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&out, &buffer, &size);
    jpeg_copy_critical_parameters(&in, &out);
    jpeg_simple_progression(&out);
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    jpeg_finish_decompress(&in);
    jpeg_destroy_compress(&out);
    jpeg_destroy_decompress(&in);
    std::string result(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return result;
}

std::string encodeJpegSamples(int width, int height, const std::vector<std::uint8_t>& pixelSamples) {
    const int components = static_cast<int>(pixelSamples.size());
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), pixelSamples.begin(), pixelSamples.end());
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r[] = {row.data()};
        jpeg_write_scanlines(&cinfo, r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string encodePng(const Rgba& picture, bool interlaced) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(picture.width);
    ihdr.height = static_cast<std::uint32_t>(picture.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    ihdr.interlace_method = interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    spng_set_ihdr(ctx, &ihdr);
    std::string out;
    if (spng_encode_image(ctx, picture.data.data(), picture.data.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        std::size_t size = 0;
        int error = 0;
        void* buffer = spng_get_png_buffer(ctx, &size, &error);
        if (buffer) out.assign(static_cast<const char*>(buffer), size);
        std::free(buffer);
    }
    spng_ctx_free(ctx);
    return out;
}

std::string encodeWebp(const Rgba& picture, bool lossless) {
    std::uint8_t* buffer = nullptr;
    const std::size_t size =
        lossless ? WebPEncodeLosslessRGBA(picture.data.data(), picture.width, picture.height, picture.width * 4, &buffer)
                 : WebPEncodeRGBA(picture.data.data(), picture.width, picture.height, picture.width * 4, 90.f, &buffer);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    WebPFree(buffer);
    return out;
}

std::string encodeHeif(const Rgba& picture, int thumbnailSide) {
    if (!heif_have_encoder_for_format(heif_compression_HEVC)) return {};
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    std::string out;
    heif_image* image = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(picture.width, picture.height, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image)
                .code == heif_error_Ok) {
        heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height, 8);
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < picture.height; ++y)
            std::copy_n(&picture.data[static_cast<std::size_t>(y) * picture.width * 4], picture.width * 4,
                        plane + static_cast<std::size_t>(y) * stride);
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_encoder_set_parameter(encoder, "preset", "ultrafast");
        heif_writer writer{};
        writer.writer_api_version = 1;
        writer.write = [](heif_context*, const void* data, size_t size, void* user) {
            static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
        };
        heif_image_handle* handle = nullptr;
        if (heif_context_encode_image(ctx, image, encoder, nullptr, &handle).code == heif_error_Ok) {
            if (thumbnailSide > 0) {
                heif_image_handle* thumbnail = nullptr;
                heif_context_encode_thumbnail(ctx, image, handle, encoder, nullptr, thumbnailSide, &thumbnail);
                if (thumbnail) heif_image_handle_release(thumbnail);
            }
            heif_context_write(ctx, &writer, &out);
        }
        if (handle) heif_image_handle_release(handle);
    }
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
    return out;
}

std::string twelveMegapixelJpeg() {
    constexpr int w = 4000, h = 3000;
    return encodeJpeg(w, h, [](int y, std::uint8_t* rgb) { photoRow(w, h, y, rgb); }, 92);
}

std::string toBase64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = 0;
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

}  // namespace imaging_test

// x265, behind libheif's encoder, keeps a few static allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
