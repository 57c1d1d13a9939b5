// The Microsoft Video 1 compressor ("MSVC", 16-bit colour in 4 x 4 blocks) that AVI recordings
// are written with, through libavcodec's msvideo1 encoder. It takes pictures whose width and
// height are multiples of 4 and gives one packet per picture, each a key frame that stands
// alone.
#pragma once

#include <cstdint>
#include <vector>

struct PlatMsvc;

// An encoder for pictures of width x height pixels at rate pictures per second; null when the
// codec refuses them (a size that is not a positive multiple of 4, no encoder in libavcodec).
PlatMsvc* plat_msvc_open(int width, int height, int rate);
// Encodes the top width x height pixels of a picture in B G R order whose rows run bottom-up
// (as the view's pixels are read back), stride bytes apart, rows rows in all (at least the
// encoder's height). False when the encoder fails.
bool plat_msvc_encode(PlatMsvc* enc, const uint8_t* bgr, int stride, int rows,
                      std::vector<uint8_t>* packet, bool* key);
void plat_msvc_close(PlatMsvc* enc);
