#include "shell/menu_msg.h"

#include "defs/lang.h"
#include "defs/util.h"
#include "plat/enc.h"
#include "plat/path.h"

#include <cstring>
#include <string>

FILE* g_message_file;

namespace {

const char MESSAGE_FILE[] = "velmor5000.mes";

bool read_whole_line(FILE* f, std::string* line)
{
    line->clear();
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n')
            return true;
        line->push_back(char(c));
    }
    return !line->empty();
}

void copy_text(const std::string& text, char* buf)
{
    size_t n = 0;
    // Cut at a character boundary: a cp932 lead byte never ends the text without its trail.
    while (n < text.size() && n < MENU_MESSAGE_SIZE - 1) {
        size_t step = enc_is_lead_byte((unsigned char)text[n]) ? 2 : 1;
        if (n + step > MENU_MESSAGE_SIZE - 1 || n + step > text.size())
            break;
        n += step;
    }
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
}

}  // namespace

void menu_open_message_file()
{
    FILE* f = util_fopen(MESSAGE_FILE, "r");
    if (!f) {
        std::string in_prog = plat_program_dir() + MESSAGE_FILE;
        f = util_fopen(in_prog.c_str(), "r");
    }
    if (!f)
        return;
    g_message_file = f;
    g_english_ui = 1;
}

int menu_read_message(char* buf)
{
    buf[0] = 0;
    if (!g_message_file)
        return 0;
    std::string line;
    while (read_whole_line(g_message_file, &line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            std::string text = line.substr(1);
            if (!text.empty() && text.back() == ']')
                text.pop_back();
            copy_text(text, buf);
            return 1;
        }
        if (line.compare(0, 2, "  ") == 0) {
            copy_text(line.substr(2), buf);
            return 3;
        }
        if (line[0] == ' ') {
            copy_text(line.substr(1), buf);
            return 2;
        }
    }
    return 0;
}

void menu_close_message_file()
{
    if (g_message_file)
        std::fclose(g_message_file);
    g_message_file = nullptr;
}
