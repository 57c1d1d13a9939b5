#include "plat/msvc.h"

#include <algorithm>

struct PlatMsvc {
    int width = 0, height = 0;
};

namespace {

// Errors are sums of squared differences over the three 5-bit channels of the block's pixels. A
// block within ONE_COLOUR_ERROR of its mean colour is filled with it (about one step of one
// channel a pixel: a smooth shade turns into flat blocks, which the eye does not catch in a
// moving picture); a block that two colours draw within TWO_COLOUR_ERROR keeps two, and only the
// others are tried with two colours a quarter.
constexpr int ONE_COLOUR_ERROR = 16;
constexpr int TWO_COLOUR_ERROR = 48;

struct Rgb {
    int c[3];
};

int distance(const Rgb& a, const Rgb& b)
{
    const int r = a.c[0] - b.c[0], g = a.c[1] - b.c[1], l = a.c[2] - b.c[2];
    return r * r + g * g + l * l;
}

uint16_t word(const Rgb& p)
{
    return uint16_t(p.c[0] << 10 | p.c[1] << 5 | p.c[2]);
}

// The mean colour of the pixels whose flag (bit i of mask) equals want, rounded.
Rgb mean_of(const Rgb* px, const int* at, int n, unsigned mask, bool want)
{
    int sum[3] = {}, count = 0;
    for (int i = 0; i < n; i++) {
        if (((mask >> i & 1) != 0) != want)
            continue;
        for (int k = 0; k < 3; k++)
            sum[k] += px[at[i]].c[k];
        count++;
    }
    Rgb m{};
    for (int k = 0; k < 3; k++)
        m.c[k] = count ? (2 * sum[k] + count) / (2 * count) : 0;
    return m;
}

// Two colours for n pixels (px[at[i]]): the pixel farthest from the mean and the one farthest
// from it start two groups, every pixel joins the nearer, and the groups' means, twice. mask:
// bit i set for the pixels of the first colour. Returns the error.
int two_colours(const Rgb* px, const int* at, int n, Rgb* first, Rgb* second, unsigned* mask)
{
    const Rgb mean = mean_of(px, at, n, 0, false);
    int a = 0, b = 0;
    for (int i = 1; i < n; i++)
        if (distance(px[at[i]], mean) > distance(px[at[a]], mean))
            a = i;
    for (int i = 1; i < n; i++)
        if (distance(px[at[i]], px[at[a]]) > distance(px[at[b]], px[at[a]]))
            b = i;
    *first = px[at[a]];
    *second = px[at[b]];
    int error = 0;
    for (int round = 0; round < 2; round++) {
        *mask = 0;
        error = 0;
        for (int i = 0; i < n; i++) {
            const int to_first = distance(px[at[i]], *first), to_second = distance(px[at[i]], *second);
            if (to_first <= to_second)
                *mask |= 1u << i;
            error += std::min(to_first, to_second);
        }
        if (*mask == 0 || *mask == (1u << n) - 1)
            return error;
        *first = mean_of(px, at, n, *mask, true);
        *second = mean_of(px, at, n, *mask, false);
    }
    error = 0;
    for (int i = 0; i < n; i++)
        error += distance(px[at[i]], (*mask >> i & 1) ? *first : *second);
    return error;
}

void put16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(uint8_t(v & 0xFF));
    out->push_back(uint8_t(v >> 8));
}

// The pixels of a block in the order of its flags: the bottom row first, each from the left.
constexpr int WHOLE[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int QUARTERS[4][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}, {8, 9, 12, 13}, {10, 11, 14, 15}};

void encode_block(const Rgb* px, std::vector<uint8_t>* out)
{
    const Rgb mean = mean_of(px, WHOLE, 16, 0, false);
    int flat_error = 0;
    for (int i = 0; i < 16; i++)
        flat_error += distance(px[i], mean);
    const uint16_t mean_word = word(mean);
    // Red 1 would make the one-colour word a skip code.
    if (flat_error <= ONE_COLOUR_ERROR && mean.c[0] != 1) {
        put16(out, uint16_t(0x8000 | mean_word));
        return;
    }
    // Red 1 within the error: the mean twice, every pixel the second.
    Rgb first = mean, second = mean;
    unsigned mask = 0;
    int two_error = flat_error;
    if (flat_error > ONE_COLOUR_ERROR)
        two_error = two_colours(px, WHOLE, 16, &first, &second, &mask);
    if (two_error > TWO_COLOUR_ERROR) {
        Rgb colours[8];
        unsigned masks[4];
        int error = 0;
        for (int q = 0; q < 4; q++)
            error += two_colours(px, QUARTERS[q], 4, &colours[2 * q], &colours[2 * q + 1], &masks[q]);
        if (error < two_error) {
            // The top right pixel's flag is the word's top bit: it must be clear.
            if (masks[3] & 8) {
                std::swap(colours[6], colours[7]);
                masks[3] ^= 15;
            }
            unsigned flags = 0;
            for (int q = 0; q < 4; q++)
                for (int i = 0; i < 4; i++)
                    flags |= (masks[q] >> i & 1) << QUARTERS[q][i];
            put16(out, uint16_t(flags));
            put16(out, uint16_t(0x8000 | word(colours[0])));
            for (int k = 1; k < 8; k++)
                put16(out, word(colours[k]));
            return;
        }
    }
    if (mask & 0x8000) {
        std::swap(first, second);
        mask ^= 0xFFFF;
    }
    put16(out, uint16_t(mask));
    put16(out, word(first));
    put16(out, word(second));
}

}  // namespace

PlatMsvc* plat_msvc_open(int width, int height)
{
    if (width < 4 || height < 4 || width % 4 || height % 4)
        return nullptr;
    auto* enc = new PlatMsvc;
    enc->width = width;
    enc->height = height;
    return enc;
}

bool plat_msvc_encode(PlatMsvc* enc, const uint8_t* bgr, int stride, int rows,
                      std::vector<uint8_t>* packet)
{
    if (rows < enc->height || stride < 3 * enc->width)
        return false;
    packet->clear();
    packet->reserve(size_t(enc->width) * size_t(enc->height) / 4);
    // The picture's top rows are the last ones in memory; the bottom row of blocks comes first.
    const size_t bottom = size_t(rows - enc->height);
    Rgb px[16];
    for (int by = 0; by < enc->height; by += 4)
        for (int bx = 0; bx < enc->width; bx += 4) {
            for (int r = 0; r < 4; r++) {
                const uint8_t* src = bgr + (bottom + size_t(by + r)) * size_t(stride) + 3 * size_t(bx);
                for (int x = 0; x < 4; x++, src += 3)
                    px[4 * r + x] = Rgb{{src[2] >> 3, src[1] >> 3, src[0] >> 3}};
            }
            encode_block(px, packet);
        }
    put16(packet, 0);
    return true;
}

void plat_msvc_close(PlatMsvc* enc)
{
    delete enc;
}
