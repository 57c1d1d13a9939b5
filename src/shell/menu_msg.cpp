#include "shell/menu_msg.h"

#include "defs/lang.h"
#include "defs/log.h"
#include "defs/util.h"
#include "plat/enc.h"
#include "plat/path.h"
#include "plat/textio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

FILE* g_message_file;

char g_cmd_menu_labels[MENU_LABEL_COUNT][MENU_LABEL_SIZE];

namespace {

// The Japanese labels as UTF-8; made cp932 once, before anything reads them.
const char* const LABELS_JA[MENU_LABEL_COUNT] = {
    "メニュー", "初期(&R)", "最大(&F)", "ｽﾞｰﾑ(&Z)", "拡大(&W)", "縮小(&S)", "第１(&1)", "第２(&2)",
    "第３(&3)", "第４(&4)", "-15 (&5)", "+15 (&6)", "後ろ(&7)", " XZ (&8)", " YZ (&9)", " XY (&0)",
    "上側(&U)", "下側(&D)", "描画(&P)", "遠近(&@)", "戻す(&C)", "保存(&B)",
};

void set_japanese_labels()
{
    for (int i = 0; i < MENU_LABEL_COUNT; i++)
        std::snprintf(g_cmd_menu_labels[i], MENU_LABEL_SIZE, "%s", enc_sjis(LABELS_JA[i]));
}

const bool s_labels_set = [] {
    set_japanese_labels();
    return true;
}();

// The dimension labels that change with the language.
const char* const DIM_LABELS[][2] = {
    {"直径", "Dia "}, {"角Ｒ", "C-r "}, {"Ｅ幅", "E-w "}, {"Ｆ高", "F-h "}, {"底角", "BotA"},
    {"側角", "SidA"}, {"有効", " H  "}, {"突出", "Len "}, {"軸径", " Ra "}, {"首下", " Lu "},
    {"Tp-L", " Lt "}, {"Ｓ径", " Ds "}, {"内高", " Hi "}, {"上径", " Du "}, {"厚み", " Th "},
    {"下Ｒ", "Crl "}, {"上Ｒ", "Cru "},
};

// The English texts of the message file that comes with the program, in menu order, for a file
// that cannot be used: the seven menus' titles, each followed by its items (a nested menu's
// title, then its items).
const char* const MENU_TEXTS_EN[] = {
    "NC Data(&N)", "Select(&S)", "Select and Define Best-fitting Work(&W)", "Report Output(&V)",
    "Edit in Editor(&E)", "Exit(&X)",
    "Work(&W)", "Load ZEV,DMF,STL,...(&L)", "Define by 2 Points(&D)",
    "Define by Workpiece Origin(&W)", "Define Cylinder(&U)", "Delete/Ignore/Enable(&N)",
    "Save ZEV,STL,...(&S)", "Rotate(&R)", "Move(&M)", "Offset(&O)", "Cut by XYZ Values(&Z)",
    "Paint All(&A)", "Strip Paint(&C)", "Strip Pen Colour(&E)", "Basic Model(&B)",
    "Paint Difference(&F)", "Load Vice Model (STL)(&V)",
    "Cutting(&R)", "Real Cutting(&R)", "Skip Cutting(&S)", "Cut and Show Result(&T or F5)",
    "Rotary Moves in Real Mode(&A)", "Rapid Moves in Real Mode(&0)", "Path Display(&P or F6)",
    "Path without Rotary Interpolation(&D or F7)", "Optional Block Skip(&B)", "Stop Position(&N)",
    "Stop at M00(&M) Normal", "Stop at M01 too(&O) Optional Stop", "Single Block(&S)",
    "Stop at Defined Positions(&D) from the CTL File", "Non-stop(&N)",
    "Cutting Interference Check(&I)", "Structure Interference Check(&M)",
    "Tool Centre Point Control(&C)", "Normal(&N)", "Forced Type 1(&1)", "Forced Type 2(&2)",
    "Control Point Coordinates(&X)", "Tool Radius Offsets(&K)", "Tool Length Offsets(&L)",
    "Workpiece Coordinate Systems(&W)", "Movie Settings(&V)",
    "Definition Files(&T)", "Tool Table(&T) Edit:F2", "Controller Definition(&C) Edit:F3",
    "Machine Definition(&M) Edit:F4",
    "Display(&P)", "Command Menu(&M)", "Tool Display Pane(&T)", "Path Points(&C)",
    "Coordinate Axes(&O)", "Colours(&W)", "Display ON/OFF/Transparency(&P)", "Perspective(&@)",
    "Options(&O)", "Pitch (Accuracy)(&P)", "Start-up State(&I)",
    "Help(&H)", "Help(&H or F1)", "Home Page(&G)", "Version/Environment(&V)",
};

// The command menu's English title and the four bytes of each button's text.
const char* const LABELS_EN[MENU_LABEL_COUNT] = {
    "Menu", "Init", "Max", "Zoom", "In", "Out", "1st", "2nd", "3rd", "4th", "-15",
    "+15", "Back", " XZ", " YZ", " XY", "Top", "Btm", "Draw", "Pers", "Undo", "Save",
};

}  // namespace

namespace {

const char MESSAGE_FILE[] = "velmor5000.mes";
// The name the message file was opened by, to name it when it cannot be used.
std::string s_message_path;
// A text taken from the file held bytes that are not text in its encoding (cp932): control
// characters or byte sequences that are no characters.
bool s_bytes_not_text = false;

void check_text(const std::string& line)
{
    std::string utf8;
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            s_bytes_not_text = true;
    if (!enc_sjis_to_utf8(line.c_str(), &utf8))
        s_bytes_not_text = true;
}

// A field's four bytes of text from a label line, the mnemonic after them kept.
void put_label(int field, const char* line)
{
    bool ended = false;
    for (int k = 0; k < 4; k++) {
        ended = ended || line[k] == 0;
        g_cmd_menu_labels[field][k] = ended ? ' ' : line[k];
    }
}

bool read_whole_line(FILE* f, std::string* line)
{
    line->clear();
    int c;
    while ((c = plat_text_getc(f)) != EOF) {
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
    // The labels are the Japanese ones until the message file, found now, replaces them.
    set_japanese_labels();
    FILE* f = util_fopen(MESSAGE_FILE, "r");
    if (!f) {
        s_message_path = plat_program_dir() + MESSAGE_FILE;
        f = util_fopen(s_message_path.c_str(), "r");
    } else {
        s_message_path = MESSAGE_FILE;
    }
    if (!f)
        return;
    g_message_file = f;
    g_english_ui = 1;
    s_bytes_not_text = false;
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
            check_text(text);
            copy_text(text, buf);
            return 1;
        }
        if (line.compare(0, 2, "  ") == 0) {
            check_text(line.substr(2));
            copy_text(line.substr(2), buf);
            return 3;
        }
        if (line[0] == ' ') {
            check_text(line.substr(1));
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
        check_text(line);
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
            // The first label keeps what its slot holds; the line's rest is cut off.
            const size_t n = std::min(std::strlen(line), size_t(MENU_LABEL_SIZE - 1));
            std::memcpy(g_cmd_menu_labels[0], line, n);
            g_cmd_menu_labels[0][n] = 0;
            continue;
        }
        put_label(i, line);
    }
}

std::vector<std::string> menu_read_translation(size_t count)
{
    std::vector<std::string> texts;
    char text[MENU_MESSAGE_SIZE] = "";
    bool empty = false;
    for (size_t i = 0; i < count; i++) {
        char next[MENU_MESSAGE_SIZE];
        if (menu_read_message(next))
            std::memcpy(text, next, sizeof text);
        empty = empty || text[0] == 0;
        texts.emplace_back(text);
    }
    menu_translate_labels(text);
    empty = empty || g_cmd_menu_labels[0][0] == 0;
    menu_close_message_file();
    if (!empty && !s_bytes_not_text)
        return texts;
    // A menu without texts cannot be used and garbage is no text to show: the file is named,
    // and the texts built into the program take its place.
    const std::string what = s_message_path +
                             (empty ? ": a menu text is empty"
                                    : ": it holds bytes that are not Shift-JIS text") +
                             "; the built-in English texts are used instead";
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(stderr);
    log_entry(what.c_str());
    texts.clear();
    for (size_t i = 0; i < count; i++)
        texts.emplace_back(MENU_TEXTS_EN[std::min(i, std::size(MENU_TEXTS_EN) - 1)]);
    std::snprintf(g_cmd_menu_labels[0], MENU_LABEL_SIZE, "%s", LABELS_EN[0]);
    for (int i = 1; i < MENU_LABEL_COUNT; i++)
        put_label(i, LABELS_EN[i]);
    return texts;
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
