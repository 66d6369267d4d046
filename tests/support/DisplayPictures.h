// Pictures of the screen for the live window tests: the layer's PNG and the
// display's window dump (xwd), read as 0xRRGGBB pixels to compare.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace livedisplay {

// A picture as 0xRRGGBB pixels.
struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Writes the part of a picture of width x height at (x0, y0) as a PNG file
// (what lies outside the picture black); false when it cannot be written.
inline bool WritePNG(const ScreenPicture& p, int x0, int y0, int width, int height, const std::string& path) {
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x0 + x >= 0 && y0 + y >= 0 && x0 + x < p.width && y0 + y < p.height;
            reinterpret_cast<uint32_t*>(data + std::size_t(y) * std::size_t(stride))[x] =
                inside ? p.at(x0 + x, y0 + y) : 0;
        }
    cairo_surface_mark_dirty(img);
    const bool written = cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(img);
    return written;
}

inline bool ReadPNG(const std::string& path, ScreenPicture* p) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    p->width = cairo_image_surface_get_width(s);
    p->height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    p->pixels.resize(std::size_t(p->width) * std::size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x)
            p->pixels[std::size_t(y) * std::size_t(p->width) + std::size_t(x)] =
                reinterpret_cast<const uint32_t*>(data + std::size_t(y) * std::size_t(stride))[x] & 0xFFFFFF;
    cairo_surface_destroy(s);
    return true;
}

inline uint32_t BigEndian32(const unsigned char* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

inline int MaskShift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Reads an X window dump (XWD version 7, a true-colour ZPixmap of 24 or 32
// bits per pixel, as xwd writes one of a 24-bit display).
inline bool ReadXWD(const std::string& path, ScreenPicture* p, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 100) return *why = "the dump is too short", false;
    uint32_t h[25];
    for (int k = 0; k < 25; ++k) h[k] = BigEndian32(b + 4 * k);
    const uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5], byteOrder = h[7],
                   bitsPerPixel = h[11], bytesPerLine = h[12], redMask = h[14], greenMask = h[15],
                   blueMask = h[16], ncolors = h[19];
    if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24))
        return *why = "not a true-colour dump of 24 or 32 bits per pixel", false;
    const uint64_t start = uint64_t(headerSize) + uint64_t(ncolors) * 12;
    if (width > 10000 || height > 10000 || bytesPerLine < width * (bitsPerPixel / 8) ||
        start + uint64_t(bytesPerLine) * height > bytes.size())
        return *why = "the dump's sizes do not fit its length", false;
    p->width = int(width);
    p->height = int(height);
    p->pixels.assign(std::size_t(width) * height, 0);
    const int step = int(bitsPerPixel / 8);
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = b + start + uint64_t(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* px = row + x * uint32_t(step);
            uint32_t v = 0;
            for (int k = 0; k < step; ++k)
                v |= uint32_t(px[k]) << (byteOrder == 0 ? 8 * k : 8 * (step - 1 - k));
            const uint32_t r = (v & redMask) >> MaskShift(redMask), g = (v & greenMask) >> MaskShift(greenMask),
                           bl = (v & blueMask) >> MaskShift(blueMask);
            p->pixels[std::size_t(y) * width + x] = (r << 16) | (g << 8) | bl;
        }
    }
    return true;
}

}  // namespace livedisplay
