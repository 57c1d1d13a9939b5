// Test helper: decodes a PNG file into top-first RGB rows with its header fields.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// Reads a PNG twice: the low-level pass takes the header fields as stored, then the simplified API
// converts the pixels to RGB. ok turns true only after the second pass, so header fields may be
// filled while it is false.
struct DecodedPng {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    std::vector<uint8_t> rgb; // top row first, 3 bytes a pixel, no padding

    // Needs x < width, y < height and a filled rgb; at width 2, pixel (1, 1) starts at byte (1 * 2
    // + 1) * 3 = 9.
    const uint8_t* pixel(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline DecodedPng png_decode_file(const char* path)
{
    DecodedPng d;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return d;
    // Header fields through the low-level API.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng errors in the header calls below jump back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return d;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    d.width = png_get_image_width(png, info);
    d.height = png_get_image_height(png, info);
    d.bit_depth = png_get_bit_depth(png, info);
    d.colour_type = png_get_color_type(png, info);
    d.interlace = png_get_interlace_type(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    if (!png_image_begin_read_from_file(&img, path))
        return d;
    // Set between begin and finish, since PNG_IMAGE_SIZE depends on it.
    img.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(img));
    d.ok = png_image_finish_read(&img, nullptr, d.rgb.data(), 0, nullptr) != 0;
    return d;
}
