// Compressed stock files: the LZMS buffer format of the Windows Compression API, read and written
// with the LZMS codec of libwim.
//
// A compressed file is one buffer-mode container over the whole plain file:
//
//   offset  size  field (little-endian)
//   0       4     magic 0A 51 E5 C0 (the first byte 0x0A is how a compressed file is recognised)
//   4       2     header size, 24
//   6       1     check: low byte of the CRC-32 of bytes 0-5 continued over bytes 7-23
//   7       1     algorithm, 5 = LZMS
//   8       8     total uncompressed size
//   16      4     block size (every block holds that much but the last, which holds the rest)
//   20      4     0
//   24      ...   per block: u32 compressed size, then the payload; a block whose compressed size
//                 equals its plain size is stored verbatim
//
// Other installations exchange these files, so the layout cannot change. The stock load and save
// commands call these functions through models/dmez.h; nothing else knows about compression.
#pragma once

#include <string>

// 1 when the codec is available, 0 when not; tested once and cached.
int cab_load();
// 1 when the file's first byte is 0x0A; an empty file or one that cannot be opened gives 0.
int cab_is_compressed(const char* path);
// Compresses (decompresses) the whole source file into target. The target is written under a
// temporary name beside it and renamed over it only when complete, so a failure leaves an
// existing target as it was. 1 on success, -1 when the codec is not available, -2 when the
// source cannot be read or is damaged (a damaged or truncated container, bytes after its last
// block), -3 when the target cannot be written (its folder missing or full): the source is not
// at fault then.
enum { CAB_OK = 1, CAB_NO_CODEC = -1, CAB_SOURCE_FAILED = -2, CAB_TARGET_FAILED = -3 };
int cab_compress_file(const char* source, const char* target);
int cab_decompress_file(const char* source, const char* target);

// The system's temporary folder ($TMPDIR when set and not empty, else /tmp), ending in '/'.
std::string cab_temp_folder();
// A new, empty file with a name no other run uses, in folder (the program's form; empty: the
// system's temporary folder), ending in suffix (e.g. ".zev"). The disk name goes to *out. The
// caller removes it on every path. False when none can be made.
bool cab_temp_file(const char* folder, const char* suffix, std::string* out);
