// A small RIFF AVI 1.0 writer: one video stream of uncompressed 24-bit frames (BI_RGB, rows
// bottom-up in B G R order, each row padded to 4 bytes), every frame a key frame, with the
// legacy index idx1 that every player reads.
//
//   RIFF 'AVI '
//     LIST 'hdrl'
//       avih (56)          microseconds per frame, AVIF_HASINDEX, total frames*, 1 stream, size
//       LIST 'strl'
//         strh (56)        'vids', 'DIB ', scale 1, rate = frames per second, length*
//         strf (40)        BITMAPINFOHEADER: 40, width, height, 1 plane, 24 bits, BI_RGB, image size
//     LIST 'movi'
//       '00db' chunks      one per frame, image size bytes
//     idx1                 16 bytes per frame: '00db', AVIIF_KEYFRAME, offset from 'movi', size
//   (* and the RIFF and movi sizes are written when the file is finished)
//
// An AVI 1.0 file must stay below 1 GiB: a frame that would carry the file past the size limit
// finishes the file and starts the next one, named "<stem>_002<ext>", "<stem>_003<ext>" ...
// beside the first, so a long recording becomes a series of files that each play on their own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr uint64_t PLAT_AVI_SIZE_LIMIT = uint64_t(1) << 30;

struct PlatAvi {
    FILE* file = nullptr;          // the file being written, null when none is open
    std::string path;              // the first file's name
    std::string current_path;      // the file being written
    int width = 0, height = 0;
    int rate = 1;                  // frames per second
    uint32_t frame_size = 0;       // bytes of one frame (row stride x height)
    uint32_t frames = 0;           // frames in the current file
    uint32_t total_frames = 0;     // frames of the whole recording
    int file_count = 0;            // files started so far
    uint64_t size_limit = PLAT_AVI_SIZE_LIMIT;  // largest size of one file
    uint64_t file_size = 0;        // bytes written to the current file
    std::vector<uint32_t> offsets; // frame chunk offsets from the 'movi' fourcc
    bool failed = false;           // a write failed: nothing more is written
};

// Bytes of a frame of width x height: (3 x width rounded up to 4) x height; 0 when either is not
// positive or the frame would not fit a chunk.
uint32_t plat_avi_frame_size(int width, int height);

// Creates (replacing) the file at path and writes its headers. False when the size is not
// positive, the rate not 1..1000, or the file cannot be created (errno set).
bool plat_avi_open(PlatAvi* avi, const char* path, int width, int height, int rate);
// Appends a frame of frame_size bytes, starting the next file first when this one would pass the
// size limit. False (and the recording marked failed) when a write fails.
bool plat_avi_write_frame(PlatAvi* avi, const uint8_t* pixels);
// Finishes the current file (index and sizes) and closes it. False when any write failed.
bool plat_avi_close(PlatAvi* avi);

// The name of file number k (1-based) of a recording whose first file is path.
std::string plat_avi_part_name(const std::string& path, int k);
