// The sound effects: the files of the "wav" folder read into memory once at start-up (only
// while sounds are on) and played from there, plus the program's own "SystemHand" sound for
// the system's error sound.
#include "gui/frame.h"

#include "defs/util.h"
#include "plat/path.h"
#include "plat/sound.h"
#include "plat/ui.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

int g_sound_on = 0;

namespace {

// Slots 1-20 in their order, then the error sound.
const char* const SOUND_FILES[] = {
    "aircut1.wav",  "cutting1.wav", "grinder1.wav", "grinder2.wav", "grindoff.wav",
    "hake.wav",     "hera1.wav",    "hera2.wav",    "heraoku.wav",  "kanoku.wav",
    "paper.wav",    "paperoku.wav", "pi.wav",       "pokin.wav",    "toolchg.wav",
    "press.wav",    "touch.wav",    "welding.wav",  "weldoku.wav",  "workset.wav",
    "SystemHand.wav",
};
constexpr int SOUND_COUNT = int(sizeof SOUND_FILES / sizeof SOUND_FILES[0]);

std::vector<uint8_t> s_sounds[SOUND_COUNT];  // empty: the file was not found
bool s_sounds_loaded = false;
std::mutex s_count_lock;
std::map<std::string, int> s_requests;

// The first of: "wav/" + name in the current folder, the name alone, the program folder's
// "wav/" + name, the program folder + name.
bool read_sound(const char* name, std::vector<uint8_t>* out)
{
    const std::string prog = plat_program_dir();
    const std::string tries[] = {std::string("wav/") + name, name, prog + "wav/" + name,
                                 prog + name};
    for (const std::string& path : tries) {
        FILE* f = util_fopen(path.c_str(), "rb");
        if (!f)
            continue;
        std::vector<uint8_t> data;
        uint8_t buf[8192];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            data.insert(data.end(), buf, buf + n);
        std::fclose(f);
        *out = std::move(data);
        return true;
    }
    return false;
}

int slot_of(const char* name)
{
    std::string file = name;
    if (file == "SystemHand")
        file += ".wav";
    for (int i = 0; i < SOUND_COUNT; i++) {
        if (file == SOUND_FILES[i])
            return i;
    }
    return -1;
}

}  // namespace

void ui_sounds_load()
{
    if (!g_sound_on || s_sounds_loaded)
        return;
    s_sounds_loaded = true;
    for (int i = 0; i < SOUND_COUNT; i++)
        read_sound(SOUND_FILES[i], &s_sounds[i]);
}

void ui_sounds_free()
{
    if (!s_sounds_loaded)
        return;
    plat_sound_stop();
    for (auto& s : s_sounds)
        s.clear();
    s_sounds_loaded = false;
}

int frame_sound_requests(const char* name)
{
    std::lock_guard<std::mutex> guard(s_count_lock);
    auto it = s_requests.find(name);
    return it == s_requests.end() ? 0 : it->second;
}

void ui_play_sound(const char* name, int wait)
{
    if (!g_sound_on || !name)
        return;
    {
        std::lock_guard<std::mutex> guard(s_count_lock);
        s_requests[name]++;
    }
    const int slot = slot_of(name);
    if (slot < 0 || s_sounds[slot].empty())
        return;
    plat_sound_play(s_sounds[slot].data(), s_sounds[slot].size(), wait);
}

void ui_stop_sound()
{
    if (g_sound_on)
        plat_sound_stop();
}
