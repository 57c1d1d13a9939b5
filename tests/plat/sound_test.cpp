// WAV images for the sound player: what is taken from them and what is refused.
#include "plat/sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}

void put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void tag(std::vector<uint8_t>& v, const char* t)
{
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(t[i]));
}

// A RIFF WAVE image: an optional odd-sized chunk before "fmt ", then "data" of n bytes.
std::vector<uint8_t> wav(int channels, int rate, int bits, uint32_t n, int format = 1,
                         bool odd_chunk = false)
{
    std::vector<uint8_t> body;
    tag(body, "WAVE");
    if (odd_chunk) {
        tag(body, "LIST");
        put32(body, 3);
        tag(body, "abc");  // three bytes and the pad byte
    }
    tag(body, "fmt ");
    put32(body, 16);
    put16(body, uint16_t(format));
    put16(body, uint16_t(channels));
    put32(body, uint32_t(rate));
    put32(body, uint32_t(rate * channels * bits / 8));
    put16(body, uint16_t(channels * bits / 8));
    put16(body, uint16_t(bits));
    tag(body, "data");
    put32(body, n);
    for (uint32_t i = 0; i < n; i++)
        body.push_back(uint8_t(i));
    std::vector<uint8_t> image;
    tag(image, "RIFF");
    put32(image, uint32_t(body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

TEST(Wav, FormatAndSamples)
{
    const auto image = wav(2, 22050, 16, 10, 1, true);
    PlatWav w;
    ASSERT_TRUE(plat_wav_parse(image.data(), image.size(), &w));
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 22050);
    EXPECT_EQ(w.bits, 16);
    // Two whole frames of four bytes; the two bytes of a broken frame are left out.
    EXPECT_EQ(w.size, 8u);
    EXPECT_EQ(w.data[0], 0);
    EXPECT_EQ(w.data[7], 7);
}

TEST(Wav, RefusedImages)
{
    const auto good = wav(1, 11025, 8, 100);
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    std::vector<uint8_t> not_riff = good;
    not_riff[0] = 'X';
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", not_riff},
        {"data shorter than it says", truncated},
        {"compressed", wav(1, 11025, 8, 100, 2)},
        {"three channels", wav(3, 11025, 16, 100)},
        {"24 bits", wav(1, 11025, 24, 99)},
        {"rate 0", wav(1, 0, 8, 100)},
    };
    for (const Case& c : cases) {
        PlatWav w;
        EXPECT_FALSE(plat_wav_parse(c.image.data(), c.image.size(), &w)) << c.what;
        EXPECT_FALSE(plat_sound_play(c.image.data(), c.image.size(), 1)) << c.what;
    }
}

// Without a sound device (the test machines have none) playing is silent and never blocks.
TEST(Wav, PlayingWithoutDeviceIsSilent)
{
    const auto image = wav(1, 8000, 8, 80);
    plat_sound_play(image.data(), image.size(), 0);
    plat_sound_play(image.data(), image.size(), 1);
    plat_sound_stop();
    SUCCEED();
}

}  // namespace
