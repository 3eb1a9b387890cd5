#include "examples/generator/Encode.hpp"

#include <cairo.h>
#include <glib.h>
#include <turbojpeg.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace examples {
namespace {

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Only ASCII texts go into the sample files, but quotes, backslashes and control characters
// are escaped all the same so that any name stays valid JSON.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

}  // namespace

std::string pngBytes(const Surface& surface) {
    std::string out;
    cairo_surface_flush(surface.get());
    if (cairo_surface_write_to_png_stream(surface.get(), appendToString, &out) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("could not encode a PNG");
    return out;
}

std::string jpegBytes(const Surface& surface, int quality) {
    cairo_surface_flush(surface.get());
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* pixels = cairo_image_surface_get_data(surface.get());

    std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
    if (!encoder) throw std::runtime_error("could not start the JPEG encoder");
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Cairo's opaque ARGB32 words are B, G, R, X in memory on little-endian machines.
    const int format = G_BYTE_ORDER == G_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    if (tjCompress2(encoder.get(), pixels, width, stride, height, format, &jpeg, &size, TJSAMP_420, quality,
                    TJFLAG_ACCURATEDCT) != 0) {
        tjFree(jpeg);
        throw std::runtime_error(std::string("could not encode a JPEG: ") + tjGetErrorStr2(encoder.get()));
    }
    std::string out(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    return out;
}

std::string base64(std::string_view bytes) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out(encoded);
    g_free(encoded);
    return out;
}

std::string jsonStringList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        appendJsonString(out, items[i]);
    }
    return out + "]";
}

std::string jsonPairList(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out = "[";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i) out += ',';
        out += "{\"key\":";
        appendJsonString(out, pairs[i].first);
        out += ",\"value\":";
        appendJsonString(out, pairs[i].second);
        out += '}';
    }
    return out + "]";
}

}  // namespace examples
