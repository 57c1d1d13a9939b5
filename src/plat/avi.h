// A small RIFF AVI 1.0 writer: one video stream, either of uncompressed 24-bit frames (BI_RGB,
// rows bottom-up in B G R order, each row padded to 4 bytes) or of the packets of the Microsoft
// Video 1 compressor (plat/msvc.h: 16 bits), every frame a key frame, with the legacy index idx1
// that every player reads.
//
//   RIFF 'AVI '
//     LIST 'hdrl'
//       avih (56)          microseconds per frame, AVIF_HASINDEX, total frames*, 1 stream, size
//       LIST 'strl'
//         strh (56)        'vids', 'DIB ' or 'MSVC', scale 1, rate = frames per second, length*
//         strf (40)        BITMAPINFOHEADER: 40, width, height, 1 plane, 24 bits and BI_RGB or
//                          16 bits and 'MSVC', image size
//     LIST 'movi'
//       '00db' chunks      one per raw frame, image size bytes
//       '00dc' chunks      one per compressed frame, its packet's size (a pad byte after an odd one)
//     idx1                 16 bytes per frame: its fourcc, AVIIF_KEYFRAME for a key frame,
//                          offset from 'movi', size
//   (* and the RIFF and movi sizes are written when the file is finished)
//
// An AVI 1.0 file must stay below 1 GiB: a frame that would carry the file past the size limit
// finishes the file and starts the next one, named "<stem>_002<ext>", "<stem>_003<ext>" ...
// beside the first, so a long recording becomes a series of files that each play on their own
// (every frame being a key frame, each file decodes from its first frame).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PlatMsvc;

constexpr uint64_t PLAT_AVI_SIZE_LIMIT = uint64_t(1) << 30;

enum PlatAviCodec { PLAT_AVI_RAW24 = 0, PLAT_AVI_MSVC16 = 1 };

// One frame's entry of the index.
struct PlatAviChunk {
    uint32_t offset;               // from the 'movi' fourcc
    uint32_t size;                 // the packet's bytes, without a pad byte
    bool key;
};

struct PlatAvi {
    FILE* file = nullptr;          // the file being written, null when none is open
    std::string path;              // the first file's name
    std::string current_path;      // the file being written
    int width = 0, height = 0;
    int rate = 1;                  // frames per second
    int codec = PLAT_AVI_RAW24;
    uint32_t frame_size = 0;       // bytes of one uncompressed frame (raw: row stride x height;
                                   // compressed: 2 x width x height)
    uint32_t frames = 0;           // frames in the current file
    uint32_t total_frames = 0;     // frames of the whole recording
    int file_count = 0;            // files started so far
    uint64_t size_limit = PLAT_AVI_SIZE_LIMIT;  // largest size of one file
    uint64_t file_size = 0;        // bytes written to the current file
    std::vector<PlatAviChunk> index;  // the current file's frames
    bool failed = false;           // a write failed: nothing more is written
    PlatMsvc* encoder = nullptr;   // the compressor of PLAT_AVI_MSVC16 pictures
    std::vector<uint8_t> packet;   // its last packet
};

// Bytes of a frame of width x height: (3 x width rounded up to 4) x height; 0 when either is not
// positive or the frame would not fit a chunk.
uint32_t plat_avi_frame_size(int width, int height);

// Creates (replacing) the file at path and writes its headers for frames of the codec. False
// when the size is not positive, the rate not 1..1000, the codec refuses the size (for
// PLAT_AVI_MSVC16 it must be a multiple of 4), or the file cannot be created (errno set).
bool plat_avi_open(PlatAvi* avi, const char* path, int width, int height, int rate,
                   int codec = PLAT_AVI_RAW24);
// Appends a picture in B G R order whose rows run bottom-up, stride bytes apart, rows rows in
// all: raw, the first frame_size bytes (a key frame); compressed, its top width x height pixels
// as the codec's packet (a key frame). False (and the recording marked failed) when a write or
// the codec fails.
bool plat_avi_write_picture(PlatAvi* avi, const uint8_t* bgr, int stride, int rows);
// Appends a raw frame of frame_size bytes (a key frame).
bool plat_avi_write_frame(PlatAvi* avi, const uint8_t* pixels);
// Appends a frame's packet of size bytes, starting the next file first when this one would pass
// the size limit. False (and the recording marked failed) when a write fails.
bool plat_avi_write_packet(PlatAvi* avi, const uint8_t* data, uint32_t size, bool key);
// Finishes the current file (index and sizes), closes it and ends the codec. False when any
// write failed.
bool plat_avi_close(PlatAvi* avi);

// The name of file number k (1-based) of a recording whose first file is path.
std::string plat_avi_part_name(const std::string& path, int k);
