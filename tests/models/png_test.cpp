#include "models/png.h"
#include "png_decode.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string png_path(const char* name)
{
    static const TempDir dir("velmor_png");
    return dir.file(name);
}

} // namespace

TEST(PngSave, FlipsRowsAndWritesPlainRgbHeader)
{
    // Bottom row (first in the buffer) red, top row blue; stride padded to 8 bytes.
    const int stride = 8;
    std::vector<uint8_t> buf(2 * stride, 0xEE);
    for (int x = 0; x < 2; ++x) {
        uint8_t* red = &buf[x * 3];
        red[0] = 255, red[1] = 0, red[2] = 0;
        uint8_t* blue = &buf[stride + x * 3];
        blue[0] = 0, blue[1] = 0, blue[2] = 255;
    }
    std::string path = png_path("flip.png");
    ASSERT_NE(png_save_rgb_image(path.c_str(), buf.data(), stride, 2, 2), 0);
    DecodedPng d = png_decode_file(path.c_str());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 2u);
    EXPECT_EQ(d.height, 2u);
    EXPECT_EQ(d.bit_depth, 8);
    EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(d.interlace, PNG_INTERLACE_NONE);
    for (uint32_t x = 0; x < 2; ++x) {
        const uint8_t* top = d.pixel(x, 0);
        const uint8_t* bottom = d.pixel(x, 1);
        EXPECT_EQ(top[0], 0); EXPECT_EQ(top[1], 0); EXPECT_EQ(top[2], 255);
        EXPECT_EQ(bottom[0], 255); EXPECT_EQ(bottom[1], 0); EXPECT_EQ(bottom[2], 0);
    }
}

TEST(PngSave, RefusesWhatCannotBeWrittenWithoutAbortOrFile)
{
    std::vector<uint8_t> pixels(3 * 4, 0);
    struct Case { const char* name; int64_t stride; int w, h; };
    const Case cases[] = {
        {"zero.png", 0, 0, 0},       // minimised window: 0 x 0
        {"zero_w.png", 12, 0, 4},
        {"neg_h.png", 12, 4, -1},
        {"short_stride.png", 5, 2, 2}, // stride shorter than a row
    };
    for (const Case& c : cases) {
        std::string path = png_path(c.name);
        EXPECT_EQ(png_save_rgb_image(path.c_str(), pixels.data(), c.stride, c.w, c.h), 0) << c.name;
        EXPECT_FALSE(fs::exists(path)) << c.name;
    }
    EXPECT_EQ(png_save_rgb_image("/nonexistent-dir/x/y.png", pixels.data(), 3, 1, 1), 0);
}

TEST(PngSave, LibraryErrorBecomesFailure)
{
    // Wider than the PNG library accepts: its error handler must turn into a failed save.
    const int width = 2000000;
    std::vector<uint8_t> row((size_t)width * 3, 7);
    std::string path = png_path("too_wide.png");
    EXPECT_EQ(png_save_rgb_image(path.c_str(), row.data(), (int64_t)width * 3, width, 1), 0);
    EXPECT_FALSE(fs::exists(path));
}

TEST(PngSave, AFailedSaveLeavesThePictureThatWasThere)
{
    // A save that fails (here the library refuses the width; a full disk fails the same way)
    // keeps the older picture byte for byte, and a link keeps the file it points to.
    const TempDir dir("velmor_png_keep");
    const std::string old_pic = "older picture";
    auto put = [](const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    auto get = [](const std::string& path) {
        std::string bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[256];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                bytes.append(buf, n);
            std::fclose(f);
        }
        return bytes;
    };
    put(dir.file("pic.png"), old_pic);
    put(dir.file("old.png"), old_pic);
    ASSERT_EQ(symlink("old.png", dir.file("link.png").c_str()), 0);
    const int width = 2000000;
    std::vector<uint8_t> row((size_t)width * 3, 7);
    for (const char* name : {"pic.png", "link.png"}) {
        EXPECT_EQ(png_save_rgb_image(dir.file(name).c_str(), row.data(), (int64_t)width * 3, width, 1), 0);
        EXPECT_EQ(get(dir.file(name)), old_pic) << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir.file("link.png")));
    EXPECT_EQ(get(dir.file("old.png")), old_pic);
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        entries += e.path().filename().string().find(".part-") == std::string::npos ? 1 : 100;
    EXPECT_EQ(entries, 3u);  // no temporary left behind
    // A picture that is written through the link replaces the file it points to; the link stays.
    std::vector<uint8_t> pixel = {1, 2, 3};
    ASSERT_NE(png_save_rgb_image(dir.file("link.png").c_str(), pixel.data(), 3, 1, 1), 0);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.png")));
    EXPECT_TRUE(png_decode_file(dir.file("old.png").c_str()).ok);
}
