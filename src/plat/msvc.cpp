#include "plat/msvc.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

struct PlatMsvc {
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int64_t pts = 0;
};

namespace {

// RGB 5-5-5 in a little-endian 16-bit word, red highest.
uint16_t rgb555(const uint8_t* bgr)
{
    return uint16_t((bgr[2] >> 3) << 10 | (bgr[1] >> 3) << 5 | bgr[0] >> 3);
}

}  // namespace

PlatMsvc* plat_msvc_open(int width, int height, int rate)
{
    if (width < 4 || height < 4 || width % 4 || height % 4 || rate < 1)
        return nullptr;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
    if (!codec)
        return nullptr;
    // The library's own messages would go to stderr; a refusal is answered here.
    av_log_set_level(AV_LOG_QUIET);
    auto* enc = new PlatMsvc;
    enc->ctx = avcodec_alloc_context3(codec);
    enc->frame = av_frame_alloc();
    enc->packet = av_packet_alloc();
    if (enc->ctx && enc->frame && enc->packet) {
        enc->ctx->width = width;
        enc->ctx->height = height;
        enc->ctx->pix_fmt = AV_PIX_FMT_RGB555LE;
        enc->ctx->time_base = AVRational{1, rate};
        // Every picture a key frame (the encoder makes one once the pictures since the last
        // reach this count): a delta frame keeps faint specks of the blocks it leaves out
        // until the next key frame.
        enc->ctx->keyint_min = 0;
        enc->frame->format = AV_PIX_FMT_RGB555LE;
        enc->frame->width = width;
        enc->frame->height = height;
        if (avcodec_open2(enc->ctx, codec, nullptr) == 0 && av_frame_get_buffer(enc->frame, 0) == 0)
            return enc;
    }
    plat_msvc_close(enc);
    return nullptr;
}

bool plat_msvc_encode(PlatMsvc* enc, const uint8_t* bgr, int stride, int rows,
                      std::vector<uint8_t>* packet, bool* key)
{
    AVFrame* f = enc->frame;
    if (rows < f->height || stride < 3 * f->width || av_frame_make_writable(f) != 0)
        return false;
    // The encoder takes rows top-down and writes the bottom-up rows of an AVI picture itself.
    for (int y = 0; y < f->height; y++) {
        const uint8_t* src = bgr + size_t(rows - 1 - y) * size_t(stride);
        auto* dst = reinterpret_cast<uint16_t*>(f->data[0] + size_t(y) * size_t(f->linesize[0]));
        for (int x = 0; x < f->width; x++)
            dst[x] = rgb555(src + 3 * x);
    }
    f->pts = enc->pts++;
    if (avcodec_send_frame(enc->ctx, f) != 0 || avcodec_receive_packet(enc->ctx, enc->packet) != 0)
        return false;
    packet->assign(enc->packet->data, enc->packet->data + enc->packet->size);
    *key = (enc->packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(enc->packet);
    return true;
}

void plat_msvc_close(PlatMsvc* enc)
{
    if (!enc)
        return;
    avcodec_free_context(&enc->ctx);
    av_frame_free(&enc->frame);
    av_packet_free(&enc->packet);
    delete enc;
}
