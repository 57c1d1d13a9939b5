// Compressed stock files: the container layout, round trips and failures that keep the target.
#include "plat/compress.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The tests write a source file, pack and unpack it with the cab functions, and compare bytes and
// return codes. They share this one folder, made on the first call and kept until the program
// ends, so the file names differ from test to test. The path ends in a slash, so a name can be
// appended directly.
std::string temp_dir()
{
    static const TempDir dir("velmor-cab");
    return dir.path().string() + "/";
}

void write_file(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // next line can already read the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path)
{
    // A missing file and an empty one both give an empty string.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

uint64_t le(const std::string& s, size_t at, int n)
{
    uint64_t v = 0;
    // The bytes are taken from the highest down, so 18 00 gives 24. The cast keeps bytes above 127
    // from being sign-extended into the result. The range at to at + n has to lie within the
    // string.
    for (int i = n - 1; i >= 0; i--)
        v = (v << 8) | uint8_t(s[at + i]);
    return v;
}

std::string text_bytes(size_t n)
{
    std::string s;
    while (s.size() < n)
        s += "G01 X12.500 Y-3.250 F800\nG02 X20. Y0. I5. J0.\n";
    // The last repetition is cut off, so the size is exactly n.
    s.resize(n);
    return s;
}

}  // namespace

TEST(Compress, ContainerHeaderAndRoundTrip)
{
    ASSERT_EQ(cab_load(), 1);
    std::string plain = text_bytes(100000);
    std::string src = temp_dir() + "plain.zev", packed = temp_dir() + "packed.dmez",
                back = temp_dir() + "back.zev";
    write_file(src, plain);
    ASSERT_EQ(cab_compress_file(src.c_str(), packed.c_str()), 1);
    std::string c = read_file(packed);
    // A 24-byte header and the 4-byte length of the first block come before any payload. The
    // checks below index into these bytes, so the test stops here if they are missing.
    ASSERT_GT(c.size(), 28u);
    EXPECT_EQ(le(c, 0, 4), 0xC0E5510Au);
    EXPECT_EQ(le(c, 4, 2), 24u);
    EXPECT_EQ(uint8_t(c[7]), 5);
    EXPECT_EQ(le(c, 8, 8), plain.size());
    EXPECT_EQ(le(c, 16, 4), plain.size());  // one block below 64 MiB
    EXPECT_EQ(le(c, 20, 4), 0u);
    // The block length at offset 24 and the 28 bytes before the payload make up the whole file, so
    // there is one block and nothing behind it.
    EXPECT_EQ(le(c, 24, 4) + 28, c.size());
    EXPECT_LT(c.size(), plain.size() / 4);
    EXPECT_EQ(cab_is_compressed(packed.c_str()), 1);
    EXPECT_EQ(cab_is_compressed(src.c_str()), 0);
    ASSERT_EQ(cab_decompress_file(packed.c_str(), back.c_str()), 1);
    EXPECT_EQ(read_file(back), plain);
}

TEST(Compress, IncompressibleDataIsStoredAndEmptyFilesRoundTrip)
{
    // The fixed seed gives the same bytes on each run.
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& ch : noise)
        ch = char(rng());
    std::string src = temp_dir() + "noise", packed = temp_dir() + "noise.dmez",
                back = temp_dir() + "noise.back";
    write_file(src, noise);
    ASSERT_EQ(cab_compress_file(src.c_str(), packed.c_str()), 1);
    std::string c = read_file(packed);
    // A block length equal to the plain size goes with a payload that is the input itself, byte
    // for byte.
    EXPECT_EQ(le(c, 24, 4), noise.size());
    EXPECT_EQ(c.substr(28), noise);
    ASSERT_EQ(cab_decompress_file(packed.c_str(), back.c_str()), 1);
    EXPECT_EQ(read_file(back), noise);

    write_file(src, "");
    ASSERT_EQ(cab_compress_file(src.c_str(), packed.c_str()), 1);
    ASSERT_EQ(cab_decompress_file(packed.c_str(), back.c_str()), 1);
    EXPECT_EQ(read_file(back), "");
    EXPECT_EQ(cab_is_compressed(back.c_str()), 0);
    EXPECT_EQ(cab_is_compressed((temp_dir() + "absent").c_str()), 0);
}

TEST(Compress, DamagedInputFailsAndLeavesTheTargetAsItWas)
{
    std::string src = temp_dir() + "d.zev", packed = temp_dir() + "d.dmez",
                target = temp_dir() + "keep.zev";
    write_file(src, text_bytes(50000));
    ASSERT_EQ(cab_compress_file(src.c_str(), packed.c_str()), 1);
    std::string good = read_file(packed);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string bad_check = good;
    // The exclusive or with a non-zero value is certain to change the byte.
    bad_check[6] = char(bad_check[6] ^ 0x55);
    std::string bad_size = good;
    // Offset 8 is the lowest byte of the total size: 50000 ends in 50 hex, which becomes 51, so
    // the header claims 50001 bytes.
    bad_size[8] = char(bad_size[8] + 1);
    std::string garbage = good;
    // The range starts behind the 28 bytes of header and block length, so only payload is damaged
    // and the header still reads as valid.
    for (size_t i = 40; i < 80 && i < garbage.size(); i++)
        garbage[i] = char(~garbage[i]);
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 24)},
        {"bad check byte", bad_check},
        {"wrong total size", bad_size},
        {"damaged payload", garbage},
        {"plain text", "plain text, not compressed"},
        {"bytes added", good + "JUNKJUNK"},
        {"one zero byte added", good + std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        write_file(packed, c.bytes);
        // The target exists before each attempt, so a failure that truncated or removed it would
        // show.
        write_file(target, "old contents");
        EXPECT_EQ(cab_decompress_file(packed.c_str(), target.c_str()), -2) << c.what;
        EXPECT_EQ(read_file(target), "old contents") << c.what;
    }
    EXPECT_EQ(cab_compress_file((temp_dir() + "absent").c_str(), target.c_str()), -2);
    EXPECT_EQ(read_file(target), "old contents");
}

// A target that cannot be written (its folder missing) is told apart from a source that cannot
// be used: the source is not at fault.
TEST(Compress, ATargetThatCannotBeWrittenIsNoFaultOfTheSource)
{
    std::string src = temp_dir() + "t.zev", packed = temp_dir() + "t.dmez";
    write_file(src, text_bytes(50000));
    ASSERT_EQ(cab_compress_file(src.c_str(), packed.c_str()), CAB_OK);
    // This folder is never created, so no file can be opened for writing in it.
    const std::string nowhere = temp_dir() + "absent/";
    EXPECT_EQ(cab_decompress_file(packed.c_str(), (nowhere + "back.zev").c_str()), CAB_TARGET_FAILED);
    EXPECT_EQ(cab_compress_file(src.c_str(), (nowhere + "again.dmez").c_str()), CAB_TARGET_FAILED);
    // Here both sides are bad, and the source is the one reported.
    EXPECT_EQ(cab_decompress_file((temp_dir() + "absent.dmez").c_str(), (nowhere + "back.zev").c_str()),
              CAB_SOURCE_FAILED);
}

TEST(Compress, TemporaryFilesAreUnique)
{
    std::string a, b;
    ASSERT_TRUE(cab_temp_file("", ".zev", &a));
    // The first file still exists when the second is requested, so a repeated name would be a real
    // clash.
    ASSERT_TRUE(cab_temp_file("", ".zev", &b));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(a.size() - 4), ".zev");
    std::remove(a.c_str());
    std::remove(b.c_str());
}
