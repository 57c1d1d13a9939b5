#include "shell/menu_msg.h"

#include "defs/lang.h"
#include "defs/util.h"
#include "plat/enc.h"
#include "plat/path.h"

#include <cstdio>
#include <cstring>
#include <string>

FILE* g_message_file;

char g_cmd_menu_labels[MENU_LABEL_COUNT][MENU_LABEL_SIZE];

namespace {

// The Japanese labels as UTF-8; made cp932 once, before anything reads them.
const char* const LABELS_JA[MENU_LABEL_COUNT] = {
    "メニュー", "初期(&R)", "最大(&F)", "ｽﾞｰﾑ(&Z)", "拡大(&W)", "縮小(&S)", "第１(&1)", "第２(&2)",
    "第３(&3)", "第４(&4)", "-15 (&5)", "+15 (&6)", "後ろ(&7)", " XZ (&8)", " YZ (&9)", " XY (&0)",
    "上側(&U)", "下側(&D)", "描画(&P)", "遠近(&@)", "戻す(&C)", "保存(&B)",
};

const bool s_labels_set = [] {
    for (int i = 0; i < MENU_LABEL_COUNT; i++)
        std::snprintf(g_cmd_menu_labels[i], MENU_LABEL_SIZE, "%s", enc_sjis(LABELS_JA[i]));
    return true;
}();

// The dimension labels that change with the language.
const char* const DIM_LABELS[][2] = {
    {"直径", "Dia "}, {"角Ｒ", "C-r "}, {"Ｅ幅", "E-w "}, {"Ｆ高", "F-h "}, {"底角", "BotA"},
    {"側角", "SidA"}, {"有効", " H  "}, {"突出", "Len "}, {"軸径", " Ra "}, {"首下", " Lu "},
    {"Tp-L", " Lt "}, {"Ｓ径", " Ds "}, {"内高", " Hi "}, {"上径", " Du "}, {"厚み", " Th "},
    {"下Ｒ", "Crl "}, {"上Ｒ", "Cru "},
};

}  // namespace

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

int menu_read_label(char* buf)
{
    buf[0] = 0;
    if (!g_message_file)
        return 0;
    std::string line;
    while (read_whole_line(g_message_file, &line)) {
        if (line.empty() || line[0] == '#' || line[0] == '\r')
            continue;
        if (line.back() == '\r')
            line.pop_back();
        copy_text(line, buf);
        return 1;
    }
    return 0;
}

void menu_translate_labels(const char* last_text)
{
    (void)s_labels_set;
    char line[MENU_MESSAGE_SIZE];
    std::snprintf(line, sizeof line, "%s", last_text ? last_text : "");
    for (int i = 0; i < MENU_LABEL_COUNT; i++) {
        char next[MENU_MESSAGE_SIZE];
        if (menu_read_label(next))
            std::memcpy(line, next, sizeof line);
        if (i == 0) {
            std::snprintf(g_cmd_menu_labels[0], MENU_LABEL_SIZE, "%s", line);
            continue;
        }
        // Four bytes of text over the field's text; the mnemonic after them stays.
        bool ended = false;
        for (int k = 0; k < 4; k++) {
            ended = ended || line[k] == 0;
            g_cmd_menu_labels[i][k] = ended ? ' ' : line[k];
        }
    }
}

const char* menu_tool_dim_label(const char* label)
{
    if (!g_english_ui || !label)
        return label;
    for (const auto& pair : DIM_LABELS) {
        if (std::strcmp(label, enc_sjis(pair[0])) == 0)
            return pair[1];
    }
    return label;
}

void menu_close_message_file()
{
    if (g_message_file)
        std::fclose(g_message_file);
    g_message_file = nullptr;
}
