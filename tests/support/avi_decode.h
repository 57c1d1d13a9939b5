// Reads a written AVI file back as a player would: its picture size and codec from the headers,
// its frames through the legacy index, each compressed frame decoded by libavcodec's own
// Microsoft Video 1 decoder into RGB 5-5-5 pixels, rows top-down.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct AviIndexEntry {
    std::string fourcc;
    uint32_t flags, offset, size;
};

struct AviContents {
    int width = 0, height = 0;
    std::string handler;                    // strh's handler fourcc
    std::vector<AviIndexEntry> index;
    std::vector<std::vector<uint16_t>> pictures;  // decoded, one per index entry
    bool decoded = false;                   // every packet decoded
};

inline uint32_t avi_u32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The file's bytes read back; the pictures are decoded when its codec is 'MSVC'.
inline AviContents avi_decode(const std::string& b)
{
    AviContents c;
    if (b.size() < 224)
        return c;
    c.width = int(avi_u32(b, 176));
    c.height = int(avi_u32(b, 180));
    c.handler = b.substr(112, 4);
    const size_t movi = 220;
    size_t idx = 212 + 8 + avi_u32(b, 216);
    if (idx + 8 > b.size() || b.substr(idx, 4) != "idx1")
        return c;
    for (size_t e = idx + 8; e + 16 <= idx + 8 + avi_u32(b, idx + 4); e += 16)
        c.index.push_back({b.substr(e, 4), avi_u32(b, e + 4), avi_u32(b, e + 8), avi_u32(b, e + 12)});
    if (c.handler != "MSVC")
        return c;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MSVIDEO1);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = c.width;
    ctx->height = c.height;
    ctx->bits_per_coded_sample = 16;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    c.decoded = avcodec_open2(ctx, codec, nullptr) == 0;
    for (const AviIndexEntry& e : c.index) {
        const size_t at = movi + e.offset;
        if (!c.decoded || at + 8 + e.size > b.size() || b.substr(at, 4) != e.fourcc ||
            avi_u32(b, at + 4) != e.size) {
            c.decoded = false;
            break;
        }
        av_new_packet(pkt, int(e.size));
        std::memcpy(pkt->data, b.data() + at + 8, e.size);
        if (e.flags & 0x10)
            pkt->flags |= AV_PKT_FLAG_KEY;
        c.decoded = avcodec_send_packet(ctx, pkt) == 0 && avcodec_receive_frame(ctx, frame) == 0 &&
                    frame->format == AV_PIX_FMT_RGB555;
        av_packet_unref(pkt);
        if (!c.decoded)
            break;
        // The top bit is no colour (RGB 5-5-5 leaves it unused; the decoder passes it on).
        std::vector<uint16_t> pic(size_t(c.width) * size_t(c.height));
        for (int y = 0; y < c.height; y++) {
            const auto* row = reinterpret_cast<const uint16_t*>(
                frame->data[0] + size_t(y) * size_t(frame->linesize[0]));
            for (int x = 0; x < c.width; x++)
                pic[size_t(y) * size_t(c.width) + size_t(x)] = row[x] & 0x7FFF;
        }
        c.pictures.push_back(std::move(pic));
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return c;
}

// A colour as RGB 5-5-5, red highest.
inline uint16_t avi_rgb555(int r, int g, int b)
{
    return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}
