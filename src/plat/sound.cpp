#include "plat/sound.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// The sound system reports a missing device on stderr by itself; sounds stay silent instead.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

struct Player {
    std::mutex lock;             // one start or stop at a time
    std::thread thread;
    std::atomic<int> stop{0};
    std::atomic<uint64_t> started{0};   // sounds started, and the last of them that ended
    std::atomic<uint64_t> ended{0};
    std::atomic<int> last_opened{0};    // the device of the last sound could be opened
};

// Never destroyed: a sound may still be finishing while the program exits.
Player& player()
{
    static Player* p = new Player;
    return *p;
}

bool play_now(const PlatWav& wav, const std::vector<uint8_t>& samples, const std::atomic<int>& stop)
{
    static const bool quieted = (snd_lib_error_set_handler(quiet_alsa), true);
    (void)quieted;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return false;
    const snd_pcm_format_t format = wav.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(wav.channels),
                           unsigned(wav.rate), 1, 100000) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    const size_t frame = size_t(wav.channels) * size_t(wav.bits / 8);
    size_t frames = samples.size() / frame;
    const uint8_t* p = samples.data();
    while (frames > 0 && !stop.load()) {
        // Small pieces, so that a stop is heard within a few milliseconds.
        snd_pcm_uframes_t n = frames < 1024 ? frames : 1024;
        snd_pcm_sframes_t done = snd_pcm_writei(pcm, p, n);
        if (done < 0)
            done = snd_pcm_recover(pcm, int(done), 1);
        if (done < 0)
            break;
        p += size_t(done) * frame;
        frames -= size_t(done);
    }
    if (stop.load())
        snd_pcm_drop(pcm);
    else
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return true;
}

void stop_locked(Player& pl)
{
    if (pl.thread.joinable()) {
        pl.stop = 1;
        pl.thread.join();
    }
    pl.stop = 0;
}

}  // namespace

bool plat_wav_parse(const uint8_t* image, size_t size, PlatWav* out)
{
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0)
        return false;
    bool have_format = false;
    PlatWav w = {};
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = image + at;
        const size_t length = le32(chunk + 4);
        const size_t body = at + 8;
        if (length > size - body)
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || le16(chunk + 8) != 1)
                return false;
            w.channels = le16(chunk + 10);
            w.rate = int(le32(chunk + 12));
            w.bits = le16(chunk + 22);
            if ((w.channels != 1 && w.channels != 2) || (w.bits != 8 && w.bits != 16) ||
                w.rate < 1000 || w.rate > 192000)
                return false;
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format)
                return false;
            const size_t frame = size_t(w.channels) * size_t(w.bits / 8);
            w.data = image + body;
            w.size = length - length % frame;
            *out = w;
            return true;
        }
        // Chunks are padded to an even length.
        at = body + length + (length & 1);
    }
    return false;
}

bool plat_sound_play(const uint8_t* image, size_t size, int wait)
{
    PlatWav wav;
    if (!plat_wav_parse(image, size, &wav))
        return false;
    auto samples = std::make_shared<std::vector<uint8_t>>(wav.data, wav.data + wav.size);
    Player& pl = player();
    uint64_t mine;
    {
        std::lock_guard<std::mutex> guard(pl.lock);
        stop_locked(pl);
        mine = ++pl.started;
        pl.thread = std::thread([wav, samples, mine, &pl] {
            pl.last_opened = play_now(wav, *samples, pl.stop) ? 1 : 0;
            pl.ended = mine;
        });
    }
    if (!wait)
        return true;
    // Waiting outside the lock: a stop from another thread ends the wait as it ends the sound.
    while (pl.ended.load() < mine && pl.started.load() == mine)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pl.started.load() == mine && pl.last_opened.load() != 0;
}

void plat_sound_stop()
{
    Player& pl = player();
    std::lock_guard<std::mutex> guard(pl.lock);
    stop_locked(pl);
}
