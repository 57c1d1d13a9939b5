// The AVI writer: the chunk tree, sizes, counts and index offsets of small files, and the series
// of files a recording becomes at the size limit; compressed recordings decoded back.
#include "plat/avi.h"

#include "../support/avi_decode.h"
#include "scratch_dir.h"

#include <cstring>
#include <vector>

namespace {

class Avi : public ScratchDir {};

uint32_t u32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t u16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A frame whose every byte tells its frame and position.
std::vector<uint8_t> frame(uint32_t size, int k)
{
    std::vector<uint8_t> f(size);
    for (uint32_t i = 0; i < size; i++)
        f[i] = uint8_t(k * 50 + i);
    return f;
}

// Checks one finished file of `frames` frames of 5 x 3 pixels (stride 16, 48 bytes) whose first
// frame is number first_frame; rate in frames per second.
void check_file(const std::string& b, uint32_t frames, int first_frame, uint32_t rate)
{
    const uint32_t fs = 48;
    ASSERT_EQ(b.size(), 224u + frames * (8 + fs) + 8 + 16 * frames);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 4), "AVI ");
    EXPECT_EQ(b.substr(12, 4), "LIST");
    EXPECT_EQ(u32(b, 16), 192u);
    EXPECT_EQ(b.substr(20, 4), "hdrl");
    // avih
    EXPECT_EQ(b.substr(24, 4), "avih");
    EXPECT_EQ(u32(b, 28), 56u);
    EXPECT_EQ(u32(b, 32), 1000000u / rate);
    EXPECT_EQ(u32(b, 44), 0x10u);        // AVIF_HASINDEX
    EXPECT_EQ(u32(b, 48), frames);       // total frames
    EXPECT_EQ(u32(b, 56), 1u);           // streams
    EXPECT_EQ(u32(b, 64), 5u);
    EXPECT_EQ(u32(b, 68), 3u);
    // strl / strh
    EXPECT_EQ(b.substr(88, 4), "LIST");
    EXPECT_EQ(u32(b, 92), 116u);
    EXPECT_EQ(b.substr(96, 4), "strl");
    EXPECT_EQ(b.substr(100, 4), "strh");
    EXPECT_EQ(u32(b, 104), 56u);
    EXPECT_EQ(b.substr(108, 4), "vids");
    EXPECT_EQ(u32(b, 128), 1u);          // scale
    EXPECT_EQ(u32(b, 132), rate);
    EXPECT_EQ(u32(b, 136), 0u);          // start
    EXPECT_EQ(u32(b, 140), frames);      // length
    EXPECT_EQ(u16(b, 160), 5u);          // frame rectangle right, bottom
    EXPECT_EQ(u16(b, 162), 3u);
    // strf: BITMAPINFOHEADER
    EXPECT_EQ(b.substr(164, 4), "strf");
    EXPECT_EQ(u32(b, 168), 40u);
    EXPECT_EQ(u32(b, 172), 40u);
    EXPECT_EQ(u32(b, 176), 5u);
    EXPECT_EQ(u32(b, 180), 3u);          // positive height: bottom-up rows
    EXPECT_EQ(u16(b, 184), 1u);          // planes
    EXPECT_EQ(u16(b, 186), 24u);         // bits
    EXPECT_EQ(u32(b, 188), 0u);          // BI_RGB
    EXPECT_EQ(u32(b, 192), fs);          // image size
    // movi
    EXPECT_EQ(b.substr(212, 4), "LIST");
    EXPECT_EQ(u32(b, 216), 4 + frames * (8 + fs));
    EXPECT_EQ(b.substr(220, 4), "movi");
    for (uint32_t k = 0; k < frames; k++) {
        size_t at = 224 + k * (8 + fs);
        EXPECT_EQ(b.substr(at, 4), "00db");
        EXPECT_EQ(u32(b, at + 4), fs);
        std::vector<uint8_t> want = frame(fs, first_frame + int(k));
        EXPECT_EQ(std::memcmp(b.data() + at + 8, want.data(), fs), 0) << k;
    }
    // idx1: offsets from the 'movi' fourcc
    size_t idx = 224 + frames * (8 + fs);
    EXPECT_EQ(b.substr(idx, 4), "idx1");
    EXPECT_EQ(u32(b, idx + 4), 16 * frames);
    for (uint32_t k = 0; k < frames; k++) {
        size_t e = idx + 8 + 16 * k;
        EXPECT_EQ(b.substr(e, 4), "00db");
        EXPECT_EQ(u32(b, e + 4), 0x10u);  // AVIIF_KEYFRAME
        EXPECT_EQ(u32(b, e + 8), 4 + k * (8 + fs));
        EXPECT_EQ(u32(b, e + 12), fs);
        EXPECT_EQ(b.substr(220 + u32(b, e + 8), 4), "00db");
    }
}

}  // namespace

TEST_F(Avi, ThreeFramesGiveTheChunkTreeWithSizesCountsAndIndex)
{
    PlatAvi avi;
    ASSERT_TRUE(plat_avi_open(&avi, at("v.AVI").c_str(), 5, 3, 5));
    EXPECT_EQ(avi.frame_size, 48u);
    for (int k = 0; k < 3; k++)
        ASSERT_TRUE(plat_avi_write_frame(&avi, frame(48, k).data()));
    ASSERT_TRUE(plat_avi_close(&avi));
    EXPECT_EQ(avi.total_frames, 3u);
    check_file(get("v.AVI"), 3, 0, 5);
}

TEST_F(Avi, AnEmptyRecordingIsAValidFileWithoutFrames)
{
    PlatAvi avi;
    ASSERT_TRUE(plat_avi_open(&avi, at("e.AVI").c_str(), 5, 3, 1));
    ASSERT_TRUE(plat_avi_close(&avi));
    check_file(get("e.AVI"), 0, 0, 1);
}

TEST_F(Avi, ARecordingPastTheSizeLimitContinuesInNumberedFiles)
{
    // Two frames make a 376-byte file, three 448: at a limit of 400, files hold two frames.
    put("r_002.AVI", "left from an earlier recording");
    PlatAvi avi;
    ASSERT_TRUE(plat_avi_open(&avi, at("r.AVI").c_str(), 5, 3, 1));
    avi.size_limit = 400;
    for (int k = 0; k < 5; k++)
        ASSERT_TRUE(plat_avi_write_frame(&avi, frame(48, k).data())) << k;
    ASSERT_TRUE(plat_avi_close(&avi));
    EXPECT_EQ(avi.total_frames, 5u);
    EXPECT_EQ(avi.file_count, 3);
    check_file(get("r.AVI"), 2, 0, 1);
    check_file(get("r_002.AVI"), 2, 2, 1);
    check_file(get("r_003.AVI"), 1, 4, 1);
    EXPECT_LE(get("r.AVI").size(), 400u);
}

TEST_F(Avi, RefusedSizesAndFolders)
{
    PlatAvi avi;
    EXPECT_FALSE(plat_avi_open(&avi, at("a.AVI").c_str(), 0, 3, 1));
    EXPECT_FALSE(plat_avi_open(&avi, at("a.AVI").c_str(), 5, 3, 0));
    EXPECT_FALSE(plat_avi_open(&avi, at("no/such/a.AVI").c_str(), 5, 3, 1));
    EXPECT_FALSE(plat_avi_write_frame(&avi, frame(48, 0).data()));
    EXPECT_TRUE(plat_avi_close(&avi));
    EXPECT_EQ(plat_avi_frame_size(5, 3), 48u);
    EXPECT_EQ(plat_avi_frame_size(4, 2), 24u);
    EXPECT_EQ(plat_avi_frame_size(1, 1), 4u);
    EXPECT_EQ(plat_avi_frame_size(-1, 2), 0u);
    // Microsoft Video 1 takes sizes in steps of 4 only.
    EXPECT_FALSE(plat_avi_open(&avi, at("m.AVI").c_str(), 6, 4, 1, PLAT_AVI_MSVC16));
    EXPECT_FALSE(plat_avi_open(&avi, at("m.AVI").c_str(), 8, 3, 1, PLAT_AVI_MSVC16));
    EXPECT_FALSE(fs::exists(dir_ / "m.AVI"));
}

// Compressed packets go in '00dc' chunks of their own sizes (a pad byte after an odd one) under
// the MSVC stream and picture headers; each index entry's key flag follows its packet.
TEST_F(Avi, CompressedPacketsKeepTheirSizesAndKeyFlags)
{
    PlatAvi avi;
    ASSERT_TRUE(plat_avi_open(&avi, at("c.AVI").c_str(), 8, 4, 5, PLAT_AVI_MSVC16));
    EXPECT_EQ(avi.frame_size, 64u);  // 8 x 4 pixels of 16 bits
    const uint8_t key[7] = {1, 2, 3, 4, 5, 6, 7}, delta[4] = {9, 8, 7, 6};
    ASSERT_TRUE(plat_avi_write_packet(&avi, key, 7, true));
    ASSERT_TRUE(plat_avi_write_packet(&avi, delta, 4, false));
    ASSERT_TRUE(plat_avi_close(&avi));
    const std::string b = get("c.AVI");
    ASSERT_EQ(b.size(), 224u + (8 + 7 + 1) + (8 + 4) + 8 + 2 * 16);
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(u32(b, 48), 2u);           // total frames
    EXPECT_EQ(b.substr(112, 4), "MSVC");  // strh handler
    EXPECT_EQ(u32(b, 140), 2u);          // length
    EXPECT_EQ(u32(b, 176), 8u);
    EXPECT_EQ(u32(b, 180), 4u);
    EXPECT_EQ(u16(b, 186), 16u);         // bits
    EXPECT_EQ(b.substr(188, 4), "MSVC");  // compression
    EXPECT_EQ(u32(b, 192), 64u);         // image size
    EXPECT_EQ(u32(b, 216), 4u + 16 + 12);
    EXPECT_EQ(b.substr(224, 4), "00dc");
    EXPECT_EQ(u32(b, 228), 7u);
    EXPECT_EQ(b.substr(232, 8), std::string("\1\2\3\4\5\6\7\0", 8));
    EXPECT_EQ(b.substr(240, 4), "00dc");
    EXPECT_EQ(u32(b, 244), 4u);
    EXPECT_EQ(b.substr(252, 4), "idx1");
    EXPECT_EQ(u32(b, 256), 32u);
    const uint32_t want[2][3] = {{0x10, 4, 7}, {0, 20, 4}};
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(b.substr(260 + 16 * k, 4), "00dc");
        for (int f = 0; f < 3; f++)
            EXPECT_EQ(u32(b, 264 + 16 * k + 4 * f), want[k][f]) << k << " " << f;
    }
}

// Pictures written through the codec decode back with libavcodec's own decoder: each 4 x 4
// block in its colour at 5 bits a channel, the top row first. Every picture is a key frame (a
// delta frame keeps faint specks of the pictures before it), so past the size limit every file of
// the series decodes on its own.
TEST_F(Avi, CompressedPicturesDecodeBackAndEachIsAKeyFrame)
{
    constexpr int W = 16, H = 8, STRIDE = 48;
    // R G B.
    const uint8_t ground[3] = {200, 40, 10}, square[3] = {40, 220, 90};
    // Picture k: a 4 x 4 square at the top, four pixels further right in each picture.
    auto in_square = [](int k, int x, int y_top) { return y_top < 4 && x / 4 == k % 4; };
    auto picture = [&](int k) {
        std::vector<uint8_t> bgr(STRIDE * H);
        for (int y_top = 0; y_top < H; y_top++)
            for (int x = 0; x < W; x++) {
                const uint8_t* c = in_square(k, x, y_top) ? square : ground;
                uint8_t* p = &bgr[(H - 1 - y_top) * STRIDE + 3 * x];  // rows bottom-up
                p[0] = c[2], p[1] = c[1], p[2] = c[0];
            }
        return bgr;
    };
    PlatAvi avi;
    ASSERT_TRUE(plat_avi_open(&avi, at("m.AVI").c_str(), W, H, 5, PLAT_AVI_MSVC16));
    avi.size_limit = 360;
    constexpr int N = 12;
    for (int k = 0; k < N; k++)
        ASSERT_TRUE(plat_avi_write_picture(&avi, picture(k).data(), STRIDE, H)) << k;
    ASSERT_TRUE(plat_avi_close(&avi));
    EXPECT_EQ(avi.total_frames, uint32_t(N));
    ASSERT_GE(avi.file_count, 2);
    int k = 0;
    int deltas = 0;
    for (int file = 1; file <= avi.file_count; file++) {
        const std::string name = "m" + (file > 1 ? "_00" + std::to_string(file) : "") + ".AVI";
        const AviContents c = avi_decode(get(name));
        ASSERT_TRUE(c.decoded) << name;
        EXPECT_EQ(c.width, W);
        EXPECT_EQ(c.height, H);
        EXPECT_LE(get(name).size(), 360u) << name;
        ASSERT_FALSE(c.index.empty());
        EXPECT_EQ(c.index[0].flags, 0x10u) << name;
        for (size_t i = 0; i < c.pictures.size(); i++, k++) {
            deltas += c.index[i].flags == 0;
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++) {
                    const uint8_t* rgb = in_square(k, x, y) ? square : ground;
                    ASSERT_EQ(c.pictures[i][y * W + x], avi_rgb555(rgb[0], rgb[1], rgb[2]))
                        << name << " picture " << k << " at " << x << "," << y;
                }
        }
    }
    EXPECT_EQ(k, N);
    EXPECT_EQ(deltas, 0);
}

// Each form of a block decodes back exactly where its colours suffice: one colour, one colour
// whose red is 1 (its one-colour word would read as a skip code), two colours with the first in
// the top right pixel (whose flag must be clear), two colours a quarter with the first of its
// quarter there, and a block that keeps one colour's bottom half and another's top.
TEST_F(Avi, EveryFormOfABlockDecodesBack)
{
    constexpr int W = 20, H = 4, STRIDE = 60;
    const uint8_t grey[3] = {96, 96, 96}, red1[3] = {8, 200, 40}, blue[3] = {16, 40, 248},
                  yellow[3] = {240, 232, 8}, green[3] = {24, 176, 64}, white[3] = {248, 248, 248};
    // The colour of a pixel, x across the five blocks, y_top from the top row.
    auto colour = [&](int x, int y_top) -> const uint8_t* {
        const int b = x / 4, bx = x % 4;
        switch (b) {
        case 0: return grey;
        case 1: return red1;
        case 2: return bx == 3 && y_top == 0 ? blue : yellow;
        case 3: {
            const bool top = y_top < 2, right = bx >= 2;
            const uint8_t* pair[4][2] = {{grey, blue}, {yellow, green}, {red1, white}, {blue, yellow}};
            const int q = (top ? 2 : 0) + (right ? 1 : 0);
            return pair[q][(bx + y_top) % 2];
        }
        default: return y_top < 2 ? white : green;
        }
    };
    std::vector<uint8_t> bgr(STRIDE * H);
    for (int y_top = 0; y_top < H; y_top++)
        for (int x = 0; x < W; x++) {
            const uint8_t* c = colour(x, y_top);
            uint8_t* p = &bgr[size_t((H - 1 - y_top) * STRIDE + 3 * x)];  // rows bottom-up
            p[0] = c[2], p[1] = c[1], p[2] = c[0];
        }
    PlatAvi avi;
    ASSERT_TRUE(plat_avi_open(&avi, at("forms.AVI").c_str(), W, H, 1, PLAT_AVI_MSVC16));
    ASSERT_TRUE(plat_avi_write_picture(&avi, bgr.data(), STRIDE, H));
    ASSERT_TRUE(plat_avi_close(&avi));
    const AviContents c = avi_decode(get("forms.AVI"));
    ASSERT_TRUE(c.decoded);
    ASSERT_EQ(c.pictures.size(), 1u);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const uint8_t* rgb = colour(x, y);
            EXPECT_EQ(c.pictures[0][size_t(y * W + x)], avi_rgb555(rgb[0], rgb[1], rgb[2]))
                << "block " << x / 4 << " at " << x % 4 << "," << y;
        }
}

TEST_F(Avi, PartNamesGoBeforeTheExtension)
{
    EXPECT_EQ(plat_avi_part_name("/a/b/part.AVI", 1), "/a/b/part.AVI");
    EXPECT_EQ(plat_avi_part_name("/a/b/part.AVI", 2), "/a/b/part_002.AVI");
    EXPECT_EQ(plat_avi_part_name("/a.b/part", 12), "/a.b/part_012");
}
