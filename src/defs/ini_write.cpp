/*
 * Turns the settings held in globals into key texts and stores them one key at a time through
 * plat_profile_write_string. ini_write_settings first resolves the target with ini_path_for_write,
 * which may copy the file and redirect g_ini_path, then passes one Writer through the placement,
 * colour and work-shape steps. A failed key does not stop the later ones; it sets a flag that
 * yields a single log line at the end. The ini_format functions build their texts in the caller's
 * buffer and cut what does not fit.
 */
#include "defs/ini_write.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "defs/colors.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "plat/file.h"
#include "plat/ini.h"
#include "plat/path.h"

namespace {

// Collects the outcome of every key written, so that one run-log line can tell that the
// settings file kept its old content.
struct Writer {
    // Borrowed: points at the global g_ini_path, not at a copy.
    const char* path;
    bool failed = false;

    void text(const char* section, const char* key, const char* value) {
        if (!plat_profile_write_string(path, section, key, value)) failed = true;
    }
    void integer(const char* section, const char* key, int32_t v) {
        text(section, key, std::to_string(v).c_str());
    }
    void color(const char* key, uint32_t c) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "(%d,%d,%d)", color_red(c), color_green(c),
                      color_blue(c));
        text("Define", key, buf);
    }
    // One decimal is kept, so 0.34 is stored as "0.3".
    void alpha(const char* key, float a) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%3.1f", double(a));
        text("Define", key, buf);
    }
    // Any value other than 1 is stored as PEN COLOR.
    void mode(const char* key, int32_t m) { text("Define", key, m == 1 ? "SPECIFIED" : "PEN COLOR"); }
};

// Appends text to out (size bytes), never past its end.
void append(char* out, size_t size, const char* text) {
    // The length comes from strlen, so out must already be terminated; the formatters therefore
    // clear out[0] first. With size 8 and 5 characters used, 2 more fit beside the terminator;
    // with 7 used, nothing is added.
    size_t used = std::strlen(out);
    if (used + 1 >= size) return;
    std::snprintf(out + used, size - used, "%s", text);
}

void append_number(char* out, size_t size, double v) {
    // The longest number text is 24 characters, such as -1.2345678901234567e+300, so this buffer
    // never cuts one.
    char buf[64];
    ini_format_number(v, buf, sizeof buf);
    append(out, size, buf);
}

// The numbers separated by ",".
void append_numbers(char* out, size_t size, const double* v, int count) {
    for (int i = 0; i < count; ++i) {
        if (i) append(out, size, ",");
        append_number(out, size, v[i]);
    }
}

void write_placement(Writer& w, const WindowPlacement* window) {
    Settings& s = g_settings;
    // The switch is written whether on or off, so that turning it off is kept too.
    w.integer("Save", "DISPLAY", s.save_display);
    if (s.save_display == 1 && window && !window->minimised) {
        // The file holds origin and extent, not corners: top 100 and bottom 900 give HEIGHT 800.
        // g_settings takes the same numbers.
        s.window_x = window->left;
        s.window_y = window->top;
        s.window_height = window->bottom - window->top;
        s.window_wide = window->right - window->left;
        w.integer("Save", "SHOW", window->show);
        w.integer("Save", "X", s.window_x);
        w.integer("Save", "Y", s.window_y);
        w.integer("Save", "HEIGHT", s.window_height);
        w.integer("Save", "WIDE", s.window_wide);
        w.integer("Save", "SCREENS", window->screens);
    }
    // The pane switches depend neither on DISPLAY nor on having a window.
    w.integer("Save", "VIEW_P", g_cmd_menu_shown);
    w.integer("Save", "VIEW_T", g_tool_pane_shown);
}

void write_colors(Writer& w) {
    const Settings& s = g_settings;
    const ColorSet& c = g_colors;
    w.integer("Save", "WORK COLOR", s.save_work_color);
    if (s.save_work_color == 1) {
        w.color("WORK COLOR", c.pen[0]);
        // pen[0] has gone out as WORK COLOR, so the numbered keys run from PEN1 to COLOR_PEN_COUNT
        // - 1.
        for (int i = 1; i < COLOR_PEN_COUNT; ++i) {
            std::string key = "PEN" + std::to_string(i) + " COLOR";
            w.color(key.c_str(), c.pen[i]);
        }
        w.color("PENKI COLOR", c.penki);
        w.color("BASE COLOR", c.base);
    }
    w.integer("Save", "TOOL COLOR", s.save_tool_color);
    if (s.save_tool_color == 1) {
        w.mode("TOOL-TOP COLOR MODE", s.tool_top_color_mode);
        w.color("TOOL-TOP COLOR", c.tool_top);
        w.color("TOOL-SIDE COLOR", c.tool_side);
        w.color("ARBOR COLOR", c.arbor);
    }
    w.integer("Save", "MACHINE COLOR", s.save_machine_color);
    if (s.save_machine_color == 1) {
        w.color("HEAD(*) COLOR", c.head_1axis);
        w.color("HEAD(**) COLOR", c.head_2axis);
        w.color("HEAD COLOR", c.head);
        w.color("HEAD1 COLOR", c.head1);
        w.color("HEAD2 COLOR", c.head2);
        w.color("TABLE(*) COLOR", c.table_1axis);
        w.color("TABLE COLOR", c.table);
        w.color("TABLE1 COLOR", c.table1);
        w.color("TABLE2 COLOR", c.table2);
        w.color("VICE COLOR", c.vice);
        w.color("BASIC COLOR", c.basic);
    }
    w.integer("Save", "LINE COLOR", s.save_line_color);
    // Any non-zero switch writes this group, while the other groups need exactly 1.
    if (s.save_line_color != 0) {
        w.mode("TOP-PATH COLOR MODE", s.top_path_color_mode);
        w.color("TOP-PATH COLOR", c.top_path);
        w.color("TOP-PATH2 COLOR", c.top_path2);
        w.color("CONSTRUCTION COLOR", c.construction);
    }
    w.integer("Save", "BACKGROUND", s.save_background);
    if (s.save_background == 1) w.color("BACKGROUND", c.background);

    // Each alpha follows the switch of its colour group and has none of its own.
    if (s.save_work_color == 1) w.alpha("WORK ALPHA", g_alpha_settings.work);
    if (s.save_tool_color == 1) w.alpha("TOOL ALPHA", g_alpha_settings.tool);
    if (s.save_machine_color == 1) w.alpha("MACHINE ALPHA", g_alpha_settings.machine);
}

}  // namespace

void ini_format_number(double v, char* out, size_t size) {
    if (size == 0) return;
    // Range first: converting a value outside the 32-bit range is undefined.
    if (v >= -2147483648.0 && v <= 2147483647.0 && v == double(int32_t(v))) {
        std::snprintf(out, size, "%d", int32_t(v));
        return;
    }
    // The largest double takes 317 characters in "%f" (sign, 309 digits, point, 6 decimals), so
    // the text is whole and n is its true length.
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%f", v);
    // 123456789012.5 gives 19 characters and stays in "%f" form; 1234567890123.5 gives 20 and is
    // written by "%.17g" instead.
    if (n < 0 || n > 19) {
        // Cut to 19 characters the text would read back as another number; the shortest
        // exact form reads back as this one.
        std::snprintf(out, size, "%.17g", v);
        return;
    }
    while (n > 0 && buf[n - 1] == '0') buf[--n] = '\0';
    // The point stops the stripping, so zeros of the whole part survive: 2.500000 becomes "2.5",
    // and 3000000000, too big for the integer branch, becomes "3000000000." with its point.
    std::snprintf(out, size, "%s", buf);
}

void ini_format_initial_size(char* out, size_t size) {
    if (size == 0) return;
    const Settings& s = g_settings;
    const double v[6] = {s.box_min[0], s.box_min[1], s.box_min[2],
                         s.box_max[0], s.box_max[1], s.box_max[2]};
    out[0] = '\0';
    append(out, size, "(");
    append_numbers(out, size, v, 6);
    append(out, size, ")");
}

void ini_format_cylinder(char* out, size_t size) {
    if (size == 0) return;
    const Settings& s = g_settings;
    out[0] = '\0';
    // Any axis other than 0 or 1 is written as Z. Axis 1 gives a text like "Y(0,0,0,10,10,50)".
    append(out, size, s.cylinder_axis == 0 ? "X(" : s.cylinder_axis == 1 ? "Y(" : "Z(");
    append_numbers(out, size, s.cylinder, 6);
    append(out, size, ")");
}

void ini_format_initial_size2(char* out, size_t size) {
    if (size == 0) return;
    // Columns stand for align -1, 0 and 1; any other align falls to CENTER. Aligns -1, 0, 1 with
    // the values 1 to 9 give "(LEFT,1,2,3,CENTER,4,5,6,TOP,7,8,9)".
    static const char* const words[3][3] = {
        {"LEFT,", "CENTER,", "RIGHT,"},
        {"FRONT,", "CENTER,", "BACK,"},
        {"BOTTOM,", "CENTER,", "TOP,"},
    };
    const Settings& s = g_settings;
    out[0] = '\0';
    append(out, size, "(");
    for (int a = 0; a < 3; ++a) {
        int32_t align = s.size2_align[a];
        append(out, size, words[a][align == -1 ? 0 : align == 1 ? 2 : 1]);
        append_numbers(out, size, s.size2_values[a], 3);
        append(out, size, a < 2 ? "," : ")");
    }
}

const char* ini_path_for_write() {
    if (!g_ini_user_path[0]) return g_ini_path;
    std::string folder = plat_full_path(g_ini_user_path);
    // Keeps the text up to the last slash. Without a slash, npos + 1 wraps to 0 and the folder
    // becomes empty.
    folder.erase(folder.rfind('/') + 1);
    bool ready = plat_make_folders(folder.c_str());
    // A user file that already exists is never copied over. When neither file exists, nothing is
    // created here and the path is still switched.
    if (ready && !plat_file_exists(g_ini_user_path) && plat_file_exists(g_ini_path)) {
        std::string data;
        ready = plat_read_file(g_ini_path, &data) &&
                plat_create_file_once(g_ini_user_path, data.data(), data.size());
    }
    if (!ready) {
        log_entry((std::string(g_ini_user_path) +
                   lang_text(": the settings file cannot be made", ": 設定ファイルを作れません")).c_str());
        return nullptr;
    }
    // Later reads and writes through g_ini_path now use the user's file. Clearing g_ini_user_path
    // makes the next call return at the top; after a failure both paths are unchanged, so the next
    // call tries again.
    std::memcpy(g_ini_path, g_ini_user_path, sizeof g_ini_path);
    g_ini_user_path[0] = '\0';
    return g_ini_path;
}

bool ini_write_key(const char* section, const char* key, const char* value) {
    const char* path = ini_path_for_write();
    return path && plat_profile_write_string(path, section, key, value);
}

void ini_write_settings(const WindowPlacement* window) {
    Writer w{ini_path_for_write()};
    // The reason has already been logged by ini_path_for_write.
    if (!w.path) return;
    write_placement(w, window);
    write_colors(w);
    // Fits the longest of the three texts: nine numbers of 24 characters plus words, commas and
    // brackets make 247.
    char buf[256];
    ini_format_initial_size(buf, sizeof buf);
    w.text("DMEdata", "INITIAL SIZE", buf);
    ini_format_initial_size2(buf, sizeof buf);
    w.text("DMEdata", "INITIAL SIZE2", buf);
    ini_format_cylinder(buf, sizeof buf);
    w.text("DMEdata", "CYLINDER", buf);
    if (w.failed)
        log_entry((std::string(g_ini_path) + lang_text(": settings not saved", ": 設定を保存できませんでした")).c_str());
}
