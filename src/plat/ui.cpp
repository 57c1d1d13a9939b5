// The headless implementation of the ui services: the user is not there to answer, so every
// message is recorded where a later reader will find it.
#include "plat/ui.h"

#include "plat/enc.h"
#include "plat/lang.h"
#include "plat/note.h"

#include <cstdio>
#include <mutex>
#include <string>

const char* const g_ui_app_title = "velmor-batch";

namespace {

std::string one_line(const char* text, const char* caption)
{
    std::string line;
    if (caption && *caption) {
        line = caption;
        line += ": ";
    }
    line += text ? text : "";
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return line;
}

void emit(const std::string& line)
{
    static std::mutex lock;
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string shown = enc_to_utf8(line.c_str());
        std::fprintf(stderr, "%s\n", shown.c_str());
        std::fflush(stderr);
    }
    plat_note(line.c_str());
}

}  // namespace

void ui_message_box(const char* text, const char* caption)
{
    emit(one_line(text, caption));
}

void ui_alarm_box(const char* body, const char* alarm)
{
    ui_message_box(body, alarm);
}

int ui_ask_yes_no(const char* text, const char* caption)
{
    emit(one_line(text, caption) + lang_text(" -> No", " -> いいえ"));
    return 0;
}

// Nobody listens and nothing is shown.
void ui_play_sound(const char*, int) {}

void ui_stop_sound() {}

void ui_status_text(const char*) {}

void ui_refresh(int) {}

void ui_panel_draw_group(int) {}

void ui_panel_draw_cell(int, const char*, int) {}
