// The Microsoft Video 1 compressor ("MSVC", 16-bit colour in 4 x 4 blocks) that AVI recordings
// are written with. It takes pictures whose width and height are multiples of 4 and gives one
// packet per picture, each a key frame that stands alone.
//
// A packet codes the blocks from the bottom row of blocks up, each row from the left, every
// block in one of three forms (16-bit words, little-endian; colours RGB 5-5-5, red highest):
//
//   one colour     the colour with its top bit set (the word's high byte 0x80 or above). A high
//                  byte of 0x84 to 0x87 reads as a skip code, so a colour whose red is 1 is
//                  written in the two-colour form instead.
//   two colours    a word of 16 flags, one a pixel from the bottom row up, each row from the
//                  left (set: the first colour), then the two colours, the first with its top
//                  bit clear. The last flag (the top right pixel) must be clear, or the high byte
//                  would not read below 0x80.
//   eight colours  the flags, then two colours for each 2 x 2 quarter (bottom left, bottom right,
//                  top left, top right), the first with its top bit set.
//
// The packet ends with a zero word. Each block takes the form with the fewest bytes whose
// error stays small, so a frame is coded in a few milliseconds.
#pragma once

#include <cstdint>
#include <vector>

struct PlatMsvc;

// An encoder for pictures of width x height pixels; null when the size is not a positive
// multiple of 4.
PlatMsvc* plat_msvc_open(int width, int height);
// Encodes the top width x height pixels of a picture in B G R order whose rows run bottom-up
// (as the view's pixels are read back), stride bytes apart, rows rows in all (at least the
// encoder's height). False when the picture is smaller than the encoder's size.
bool plat_msvc_encode(PlatMsvc* enc, const uint8_t* bgr, int stride, int rows,
                      std::vector<uint8_t>* packet);
void plat_msvc_close(PlatMsvc* enc);
