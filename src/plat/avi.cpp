/*
 * Writes video frames as AVI files, either as plain 24-bit pictures or through the Microsoft Video
 * 1 encoder. Opening writes headers with zeros for the sizes not yet known; each packet then adds
 * a chunk and an index entry, and finishing appends the index and patches the sizes. When a packet
 * would pass the size limit, the current file is finished and a numbered part is started. A write
 * error sets a lasting failed flag, so later packets are refused and closing reports false.
 */
#include "plat/avi.h"

#include "plat/file.h"
#include "plat/msvc.h"

#include <cerrno>
#include <cstring>

namespace {

// Byte offsets of the fields patched when a file is finished.
constexpr long RIFF_SIZE_AT = 4;
constexpr long AVIH_TOTAL_FRAMES_AT = 48;   // RIFF 12 + LIST hdrl 12 + avih 8 + 16
constexpr long STRH_LENGTH_AT = 140;        // ... + avih 56 + LIST strl 12 + strh 8 + 32
constexpr long MOVI_SIZE_AT = 216;          // headers 212, then the movi LIST size
constexpr uint32_t HEADERS_SIZE = 224;      // up to and including the 'movi' fourcc
constexpr uint32_t MOVI_FOURCC_AT = 220;
constexpr uint32_t AVIF_HASINDEX = 0x10;
constexpr uint32_t AVIIF_KEYFRAME = 0x10;

void put32(std::string& b, uint32_t v)
{
    // Lowest byte first, as RIFF requires on any host: 0x10 becomes 10 00 00 00.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
void put16(std::string& b, uint16_t v)
{
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void put_fourcc(std::string& b, const char* cc) { b.append(cc, 4); }

bool compressed(const PlatAvi& a) { return a.codec == PLAT_AVI_MSVC16; }
const char* chunk_fourcc(const PlatAvi& a) { return compressed(a) ? "00dc" : "00db"; }

std::string headers(const PlatAvi& a)
{
    std::string b;
    put_fourcc(b, "RIFF");
    put32(b, 0);
    put_fourcc(b, "AVI ");
    put_fourcc(b, "LIST");
    // Counts the bytes after this field: 4 for "hdrl", 64 for the avih chunk and 124 for the strl
    // list. The patch offsets depend on this layout, so a field added here moves them.
    put32(b, 192);
    put_fourcc(b, "hdrl");

    put_fourcc(b, "avih");
    put32(b, 56);
    // Microseconds per frame, 33333 at 30 frames per second; plat_avi_open has already refused a
    // rate of 0.
    put32(b, 1000000u / static_cast<uint32_t>(a.rate));
    put32(b, a.frame_size * static_cast<uint32_t>(a.rate));
    put32(b, 0);               // padding granularity
    put32(b, AVIF_HASINDEX);
    put32(b, 0);               // total frames
    put32(b, 0);               // initial frames
    put32(b, 1);               // streams
    put32(b, a.frame_size + 8);
    put32(b, static_cast<uint32_t>(a.width));
    put32(b, static_cast<uint32_t>(a.height));
    for (int i = 0; i < 4; ++i)
        put32(b, 0);

    put_fourcc(b, "LIST");
    // 4 for "strl", 64 for the strh chunk and 48 for the strf chunk.
    put32(b, 116);
    put_fourcc(b, "strl");
    put_fourcc(b, "strh");
    put32(b, 56);
    put_fourcc(b, "vids");
    put_fourcc(b, compressed(a) ? "MSVC" : "DIB ");
    put32(b, 0);               // flags
    put16(b, 0);               // priority
    put16(b, 0);               // language
    put32(b, 0);               // initial frames
    put32(b, 1);               // scale
    put32(b, static_cast<uint32_t>(a.rate));
    put32(b, 0);               // start
    put32(b, 0);               // length
    put32(b, a.frame_size);
    put32(b, 0xFFFFFFFFu);     // quality: default
    put32(b, 0);               // sample size: frames vary in principle
    put16(b, 0);
    put16(b, 0);
    // The frame rectangle has 16-bit fields; plat_avi_frame_size rejects sides above 65535, so
    // nothing is cut off.
    put16(b, static_cast<uint16_t>(a.width));
    put16(b, static_cast<uint16_t>(a.height));

    put_fourcc(b, "strf");
    put32(b, 40);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(a.width));
    put32(b, static_cast<uint32_t>(a.height));  // positive: rows bottom-up
    put16(b, 1);
    if (compressed(a)) {
        put16(b, 16);
        put_fourcc(b, "MSVC");
    } else {
        put16(b, 24);
        put32(b, 0);           // BI_RGB
    }
    put32(b, a.frame_size);
    for (int i = 0; i < 4; ++i)
        put32(b, 0);

    put_fourcc(b, "LIST");
    put32(b, 0);
    put_fourcc(b, "movi");
    return b;
}

bool write_all(PlatAvi* a, const void* data, size_t n)
{
    if (a->failed || std::fwrite(data, 1, n, a->file) != n) {
        a->failed = true;
        return false;
    }
    // Offsets and sizes are taken from this count, so it advances only after a complete write.
    a->file_size += n;
    return true;
}

bool patch32(FILE* f, long at, uint32_t v)
{
    std::string b;
    put32(b, v);
    // Moves the file position, so it is used only once the index has been appended.
    return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(b.data(), 1, 4, f) == 4;
}

bool start_file(PlatAvi* a, const std::string& path)
{
    a->file = plat_fopen(path.c_str(), "wb");
    if (!a->file)
        return false;
    // These fields belong to one file and start afresh for each part, while path, total_frames and
    // the failed flag carry on.
    a->current_path = path;
    a->file_count++;
    a->frames = 0;
    a->file_size = 0;
    a->index.clear();
    std::string h = headers(*a);
    return write_all(a, h.data(), h.size());
}

// Writes the index, patches the sizes and closes the current file.
bool finish_file(PlatAvi* a)
{
    // With no file open, this reports whether everything so far went well.
    if (!a->file)
        return !a->failed;
    if (!a->failed) {
        // Taken before the index is appended, since the index lies outside the movi list. One
        // 100-byte packet makes the file 332 bytes long, giving 112: 4 for the fourcc and 108 for
        // the chunk.
        uint32_t movi_size = static_cast<uint32_t>(a->file_size) - MOVI_FOURCC_AT;
        std::string idx;
        put_fourcc(idx, "idx1");
        put32(idx, a->frames * 16);
        for (const PlatAviChunk& c : a->index) {
            put_fourcc(idx, chunk_fourcc(*a));
            put32(idx, c.key ? AVIIF_KEYFRAME : 0);
            put32(idx, c.offset);
            put32(idx, c.size);
        }
        if (write_all(a, idx.data(), idx.size())) {
            bool ok = patch32(a->file, RIFF_SIZE_AT, static_cast<uint32_t>(a->file_size - 8)) &&
                      patch32(a->file, AVIH_TOTAL_FRAMES_AT, a->frames) &&
                      patch32(a->file, STRH_LENGTH_AT, a->frames) &&
                      patch32(a->file, MOVI_SIZE_AT, movi_size);
            if (!ok)
                a->failed = true;
        }
    }
    // Buffered data may reach the disk only now, so a full disk can first show up here.
    if (std::fclose(a->file) != 0)
        a->failed = true;
    a->file = nullptr;
    return !a->failed;
}

}  // namespace

uint32_t plat_avi_frame_size(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return 0;
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16. 64-bit arithmetic
    // keeps the largest sides from overflowing before the limit is tested.
    uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) / 4 * 4;
    uint64_t size = stride * static_cast<uint64_t>(height);
    return size > PLAT_AVI_SIZE_LIMIT / 2 ? 0 : static_cast<uint32_t>(size);
}

std::string plat_avi_part_name(const std::string& path, int k)
{
    if (k <= 1)
        return path;
    size_t sep = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    // A dot in a folder name is not an extension: "run.1/clip" becomes "run.1/clip_002", and
    // "out/clip.avi" becomes "out/clip_002.avi".
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        dot = path.size();
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%03d", k);
    return path.substr(0, dot) + suffix + path.substr(dot);
}

bool plat_avi_open(PlatAvi* a, const char* path, int width, int height, int rate, int codec)
{
    *a = PlatAvi{};
    a->codec = codec;
    a->frame_size = plat_avi_frame_size(width, height);
    // Microsoft Video 1 codes 4 x 4 blocks of 16-bit pixels.
    if (compressed(*a) && a->frame_size)
        a->frame_size = width % 4 || height % 4 ? 0 : uint32_t(width) * uint32_t(height) * 2;
    // A size of 0 stands for refused dimensions, including sides that are no multiple of 4 when
    // the codec is used.
    if (a->frame_size == 0 || rate < 1 || rate > 1000) {
        errno = EINVAL;
        return false;
    }
    a->path = path;
    a->width = width;
    a->height = height;
    a->rate = rate;
    if (compressed(*a)) {
        a->encoder = plat_msvc_open(width, height);
        if (!a->encoder) {
            errno = EINVAL;
            return false;
        }
    }
    // Comes after the fields above are set, because the headers are built from them; on failure
    // the close also releases the encoder.
    if (!start_file(a, a->path)) {
        plat_avi_close(a);
        return false;
    }
    return true;
}

namespace {

// Whether a packet of size bytes carries the current file past the size limit, with its chunk
// header, a pad byte after an odd size, its index entry and the index header.
bool starts_next_file(const PlatAvi* a, uint32_t size)
{
    const uint64_t after = a->file_size + 8 + size + size % 2 + 8 + 16ull * (a->frames + 1);
    // An empty file takes its first packet whatever the size; otherwise a packet above the limit
    // would never find a place.
    return a->frames > 0 && after > a->size_limit;
}

}  // namespace

bool plat_avi_write_packet(PlatAvi* a, const uint8_t* data, uint32_t size, bool key)
{
    if (!a->file || a->failed)
        return false;
    if (starts_next_file(a, size)) {
        if (!finish_file(a) || !start_file(a, plat_avi_part_name(a->path, a->file_count + 1))) {
            a->failed = true;
            return false;
        }
    }
    // The offset counts from the "movi" fourcc to the chunk header, so it must be taken before the
    // header is written; the first packet gets 224 - 220 = 4. If a write below fails, the entry
    // does no harm, as a failed file gets no index.
    a->index.push_back({static_cast<uint32_t>(a->file_size) - MOVI_FOURCC_AT, size, key});
    std::string head;
    put_fourcc(head, chunk_fourcc(*a));
    // Holds the size without the pad byte, which only keeps the next chunk on an even offset.
    put32(head, size);
    const char pad = 0;
    if (!write_all(a, head.data(), head.size()) || !write_all(a, data, size) ||
        (size % 2 && !write_all(a, &pad, 1)))
        return false;
    a->frames++;
    a->total_frames++;
    return true;
}

bool plat_avi_write_frame(PlatAvi* a, const uint8_t* pixels)
{
    // Reads exactly frame_size bytes from pixels and does not encode them.
    return plat_avi_write_packet(a, pixels, a->frame_size, true);
}

bool plat_avi_write_picture(PlatAvi* a, const uint8_t* bgr, int stride, int rows)
{
    if (!a->file || a->failed)
        return false;
    // Without the codec the picture is written as it stands and stride and rows are not used, so
    // bgr must already have its rows bottom-up and padded to 4 bytes.
    if (!compressed(*a))
        return plat_avi_write_frame(a, bgr);
    if (!plat_msvc_encode(a->encoder, bgr, stride, rows, &a->packet)) {
        a->failed = true;
        return false;
    }
    return plat_avi_write_packet(a, a->packet.data(), uint32_t(a->packet.size()), true);
}

bool plat_avi_close(PlatAvi* a)
{
    // The result also covers failures of earlier writes, so a caller can learn here that the video
    // is incomplete.
    bool ok = finish_file(a);
    a->index.clear();
    plat_msvc_close(a->encoder);
    a->encoder = nullptr;
    a->packet.clear();
    return ok;
}
