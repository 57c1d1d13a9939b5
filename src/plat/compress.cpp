/*
 * Packs and unpacks whole files block by block as an LZMS container, and makes temporary files.
 * Both directions first ask the cached codec probe, then open the source, build or check the
 * 24-byte header, and stream the blocks into a staged output that replaces the target only on
 * commit. A return before the commit drops the staged file through its destructor.
 */
#include "plat/compress.h"

#include "plat/file.h"

#include "plat/path.h"
#include "plat/sandbox.h"

#include <unistd.h>
#include <wimlib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t CAB_MAGIC[4] = {0x0A, 0x51, 0xE5, 0xC0};
constexpr int CAB_HEADER_SIZE = 24;
constexpr int CAB_ALGORITHM_LZMS = 5;
// The Compression API cuts the input into blocks of at most 64 MiB; its own output uses one block
// for anything smaller, which is what readers elsewhere have been seen to accept.
constexpr uint64_t CAB_MAX_BLOCK = 64u << 20;
// LZMS compressor level: the default level takes seconds per MiB on large blocks for a few per
// cent of size; 20 keeps saves quick.
constexpr unsigned CAB_LEVEL = 20;

// -1 until cab_load has tested the codec, then 0 or 1 for the rest of the run.
int g_cab_module = -1;

struct FileCloser {
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Writes the low n bytes of v, lowest first: the header size 24 in 2 bytes becomes 0x18, 0x00.
void put_le(uint8_t* p, uint64_t v, int n)
{
    for (int i = 0; i < n; i++)
        p[i] = uint8_t(v >> (8 * i));
}

// Starts at the highest byte so that each shift makes room for the next lower one: 0x18, 0x00
// reads back as 24.
uint64_t get_le(const uint8_t* p, int n)
{
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; i--)
        v = (v << 8) | p[i];
    return v;
}

// Byte 6 is left out because it holds this very check, so the result is the same before and after
// it is stored. The other header bytes must be final before the call.
uint8_t header_check(const uint8_t* h)
{
    uLong crc = crc32(0L, h, 6);
    crc = crc32(crc, h + 7, CAB_HEADER_SIZE - 7);
    return uint8_t(crc & 0xFF);
}

bool read_exact(FILE* f, void* buf, size_t n)
{
    return n == 0 || std::fread(buf, 1, n, f) == n;
}

bool write_exact(FILE* f, const void* buf, size_t n)
{
    return n == 0 || std::fwrite(buf, 1, n, f) == n;
}

// The output side: a staged file (plat/file.h) that commit() puts in the target's place and
// that is dropped on every other road.
struct Output {
    PlatStagedFile staged;

    ~Output() { plat_stage_abandon(&staged); }
    bool open(const char* target) { return plat_stage_open(target, false, &staged); }
    FILE* file() const { return staged.file; }
    bool commit() { return plat_stage_commit(&staged); }
};

FILE* open_source(const char* source)
{
    return plat_fopen(source, "rb");
}

}  // namespace

int cab_load()
{
    if (g_cab_module != -1)
        return g_cab_module;
    // Creating both halves with a small 64 KiB block is the whole test; a half that was made is
    // freed even when the other could not be.
    struct wimlib_compressor* c = nullptr;
    struct wimlib_decompressor* d = nullptr;
    bool ok = wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, 1 << 16, CAB_LEVEL, &c) == 0 &&
              wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, 1 << 16, &d) == 0;
    if (c)
        wimlib_free_compressor(c);
    if (d)
        wimlib_free_decompressor(d);
    g_cab_module = ok ? 1 : 0;
    return g_cab_module;
}

int cab_is_compressed(const char* path)
{
    FilePtr f(open_source(path));
    if (!f)
        return 0;
    uint8_t head[8];
    size_t n = std::fread(head, 1, sizeof head, f.get());
    return n > 0 && head[0] == 0x0A ? 1 : 0;
}

int cab_compress_file(const char* source, const char* target)
{
    if (cab_load() != 1)
        return CAB_NO_CODEC;
    FilePtr in(open_source(source));
    if (!in || std::fseek(in.get(), 0, SEEK_END) != 0)
        return CAB_SOURCE_FAILED;
    long long end = ftello(in.get());
    if (end < 0 || std::fseek(in.get(), 0, SEEK_SET) != 0)
        return CAB_SOURCE_FAILED;
    uint64_t total = uint64_t(end);
    // An empty source gets block size 1, since the reader refuses 0, and yields a header with no
    // blocks. A source of 100,000,000 bytes gets blocks of 67,108,864 bytes, the last holding
    // 32,891,136.
    uint64_t block = total < CAB_MAX_BLOCK ? (total ? total : 1) : CAB_MAX_BLOCK;

    Output out;
    if (!out.open(target))
        return CAB_TARGET_FAILED;
    uint8_t header[CAB_HEADER_SIZE] = {};
    std::memcpy(header, CAB_MAGIC, 4);
    put_le(header + 4, CAB_HEADER_SIZE, 2);
    header[7] = CAB_ALGORITHM_LZMS;
    put_le(header + 8, total, 8);
    put_le(header + 16, block, 4);
    // Computed last, because it covers the fields set above.
    header[6] = header_check(header);
    if (!write_exact(out.file(), header, sizeof header))
        return CAB_TARGET_FAILED;

    struct wimlib_compressor* c = nullptr;
    if (wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, block, CAB_LEVEL, &c) != 0)
        return CAB_SOURCE_FAILED;
    std::vector<uint8_t> plain(block), packed(block);
    bool read = true, written = true;
    for (uint64_t done = 0; read && written && done < total; ) {
        size_t n = size_t(total - done < block ? total - done : block);
        read = read_exact(in.get(), plain.data(), n);
        if (!read)
            break;
        // A block that does not shrink is stored as it is.
        size_t m = wimlib_compress(plain.data(), n, packed.data(), n - 1, c);
        // m is 0 when the packed form needs more than n - 1 bytes. A packed size is therefore
        // below n, and a size equal to n can mark a stored block for the reader.
        const uint8_t* payload = m ? packed.data() : plain.data();
        size_t size = m ? m : n;
        uint8_t len[4];
        put_le(len, size, 4);
        written = write_exact(out.file(), len, 4) && write_exact(out.file(), payload, size);
        done += n;
    }
    wimlib_free_compressor(c);
    if (!read)
        return CAB_SOURCE_FAILED;
    return written && out.commit() ? CAB_OK : CAB_TARGET_FAILED;
}

int cab_decompress_file(const char* source, const char* target)
{
    if (cab_load() != 1)
        return CAB_NO_CODEC;
    FilePtr in(open_source(source));
    if (!in)
        return CAB_SOURCE_FAILED;
    uint8_t header[CAB_HEADER_SIZE];
    // The lengths below are used only after magic, header size, check and algorithm agree.
    if (!read_exact(in.get(), header, sizeof header) || std::memcmp(header, CAB_MAGIC, 4) != 0 ||
        get_le(header + 4, 2) != CAB_HEADER_SIZE || header[6] != header_check(header) ||
        header[7] != CAB_ALGORITHM_LZMS) {
        std::printf("Cannot decompress data: %d.\n", 1);
        return CAB_SOURCE_FAILED;
    }
    uint64_t total = get_le(header + 8, 8);
    uint64_t block = get_le(header + 16, 4);
    // Bounds the two buffers allocated below and keeps a size of 0 from stalling the loop, which
    // advances by at most one block a turn.
    if (block == 0 || block > CAB_MAX_BLOCK) {
        std::printf("Cannot decompress data: %d.\n", 2);
        return CAB_SOURCE_FAILED;
    }
    Output out;
    if (!out.open(target))
        return CAB_TARGET_FAILED;
    struct wimlib_decompressor* d = nullptr;
    if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, block, &d) != 0)
        return CAB_SOURCE_FAILED;
    std::vector<uint8_t> packed(block), plain(block);
    // A block that cannot be written (a full folder) says nothing of the source's data.
    bool ok = true, written = true;
    for (uint64_t done = 0; ok && written && done < total; ) {
        size_t n = size_t(total - done < block ? total - done : block);
        uint8_t len[4];
        ok = read_exact(in.get(), len, 4);
        size_t size = ok ? size_t(get_le(len, 4)) : 0;
        // A payload longer than the block's plain size is refused before it is read, so it cannot
        // overflow packed, which holds one full block.
        ok = ok && size > 0 && size <= n && read_exact(in.get(), packed.data(), size);
        if (ok && size == n)
            std::memcpy(plain.data(), packed.data(), n);
        else if (ok)
            ok = wimlib_decompress(packed.data(), size, plain.data(), n, d) == 0;
        // A bad block is not written and leaves written true, so that the failure is reported as
        // the source's.
        written = !ok || write_exact(out.file(), plain.data(), n);
        done += n;
    }
    wimlib_free_decompressor(d);
    if (!written)
        return CAB_TARGET_FAILED;
    // The last block ends the container: bytes after it were added to it.
    if (!ok || std::fgetc(in.get()) != EOF) {
        std::printf("Cannot decompress data: %d.\n", 3);
        return CAB_SOURCE_FAILED;
    }
    return out.commit() ? CAB_OK : CAB_TARGET_FAILED;
}

std::string cab_temp_folder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

bool cab_temp_file(const char* folder, const char* suffix, std::string* out)
{
    std::string dir;
    if (folder && *folder) {
        if (!plat_resolve_existing(folder, &dir))
            return false;
    } else {
        dir = cab_temp_folder();
    }
    // Tested on the folder the file will really be made in, before anything is created.
    if (!plat_sandbox_allows(dir.c_str()))
        return false;
    if (dir.back() != '/')
        dir += '/';
    std::string name = dir + "velmor-XXXXXX" + suffix;
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    // mkstemps replaces the six X's in buf to make a unique name and creates the file; the suffix
    // length tells it where they lie. The descriptor is closed at once, as callers get only the
    // name.
    int fd = ::mkstemps(buf.data(), int(std::strlen(suffix)));
    if (fd < 0)
        return false;
    ::close(fd);
    *out = buf.data();
    return true;
}
