// PNG images of the 3D view.
//
// The view window, the save-image command and the batch image road read the frame back from
// OpenGL (bottom row first, three bytes a pixel) and hand it here; the file is a plain 8-bit RGB
// PNG, top row first, without interlace or extra chunks.
#pragma once

#include <cstdint>

// Writes `height` rows of `width` RGB pixels, rows `stride` bytes apart, bottom row first in
// `rgb`, as a PNG at `path`. Nonzero on success; 0 when the image is empty (0 x 0 or a stride
// shorter than a row), the file cannot be opened, or the PNG library reports an error. A failed
// write leaves the file that was there as it was (the image goes to a new file beside it, renamed
// over it when complete) and no file of its own behind.
int png_save_rgb_image(const char* path, const uint8_t* rgb, int64_t stride, int width, int height);
