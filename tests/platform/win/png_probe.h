// Reads back the icons the tests get: standard Base64 of a PNG, decoded with
// gdk-pixbuf into its size and its pixels.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include "base/base64.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testenv {

struct Picture {
    std::string format;   // "png", ...
    int width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 4>> rgba;   // row by row

    std::array<std::uint8_t, 4> at(int x, int y) const { return rgba[static_cast<std::size_t>(y) * width + x]; }
};

// None when the text is not Base64 or the bytes are not a picture.
inline std::optional<Picture> decode_picture_base64(const std::string& text) {
    const auto bytes = base64::decode(text);
    if (!bytes) return std::nullopt;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(),
                                            nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr);
    std::optional<Picture> out;
    GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pb) {
        Picture p;
        if (GdkPixbufFormat* f = gdk_pixbuf_loader_get_format(loader)) {
            gchar* name = gdk_pixbuf_format_get_name(f);
            p.format = name;
            g_free(name);
        }
        p.width = gdk_pixbuf_get_width(pb);
        p.height = gdk_pixbuf_get_height(pb);
        const int channels = gdk_pixbuf_get_n_channels(pb);
        const int stride = gdk_pixbuf_get_rowstride(pb);
        const guchar* px = gdk_pixbuf_read_pixels(pb);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const guchar* c = px + y * stride + x * channels;
                p.rgba.push_back({c[0], c[1], c[2], static_cast<std::uint8_t>(channels == 4 ? c[3] : 255)});
            }
        out = std::move(p);
    } else if (!ok) {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return out;
}

// Writes a PNG of one colour (tests' own icons).
inline bool write_solid_png(const std::string& path, int width, int height, std::array<std::uint8_t, 4> rgba) {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!pb) return false;
    gdk_pixbuf_fill(pb, (guint32(rgba[0]) << 24) | (guint32(rgba[1]) << 16) | (guint32(rgba[2]) << 8) | rgba[3]);
    const bool ok = gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pb);
    return ok;
}

}  // namespace testenv
