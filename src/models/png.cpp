#include "models/png.h"

#include <png.h>

#include "plat/file.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// libpng reports errors by calling this and never expects it to return: it jumps back to the
// setjmp of png_write_rows, which turns the error into a failed save instead of an abort.
[[noreturn]] void png_error_hook(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void png_warning_hook(png_structp, png_const_charp) {}

// The libpng calls proper. Kept apart from the caller so that no object with a destructor lives
// between setjmp and a longjmp out of libpng.
bool png_write_rows(FILE* f, png_bytep* rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_hook, png_warning_hook);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

int png_save_rgb_image(const char* path, const uint8_t* rgb, int64_t stride, int width, int height)
{
    if (!path || !rgb || width <= 0 || height <= 0 || stride < 3 * (int64_t)width)
        return 0;
    // The read-back is bottom row first; the PNG wants the top row first.
    std::vector<png_bytep> rows((size_t)height);
    for (int k = 0; k < height; ++k)
        rows[(size_t)k] = const_cast<png_bytep>(rgb + (int64_t)(height - 1 - k) * stride);
    // Staged as the stock saves are: a save that fails (a full disk) leaves the picture that was
    // there.
    PlatStagedFile out;
    if (!plat_stage_open(path, false, &out))
        return 0;
    if (!png_write_rows(out.file, rows.data(), width, height)) {
        plat_stage_abandon(&out);
        return 0;
    }
    return plat_stage_commit(&out) ? 1 : 0;
}
