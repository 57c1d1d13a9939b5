// Sounds played from memory: WAV images (PCM, 8 or 16 bits, one or two channels) sent to the
// sound system's default output device on a thread of their own, one sound at a time. Without a
// device, or with an image the device refuses, nothing is heard and nothing is reported: sounds
// are a courtesy, never a message.
#pragma once

#include <cstddef>
#include <cstdint>

// The PCM data of a WAV image.
struct PlatWav {
    int channels;          // 1 or 2
    int rate;              // frames per second
    int bits;              // 8 (unsigned) or 16 (signed little-endian)
    const uint8_t* data;   // the samples, inside the image
    size_t size;           // bytes of samples, whole frames only
};

// Reads the "fmt " and "data" chunks of a RIFF WAVE image; false for anything else (a damaged
// or truncated image, a compressed format, more than two channels).
bool plat_wav_parse(const uint8_t* image, size_t size, PlatWav* out);

// Plays the image; the samples are copied, so the caller may free the image at once. A sound
// that is playing is stopped first. wait: returns when the sound has played. False when the
// image is not a playable WAV, or (waiting) when no device could be opened.
bool plat_sound_play(const uint8_t* image, size_t size, int wait);
// Stops the sound that is playing, if any, and returns when it has stopped.
void plat_sound_stop();
