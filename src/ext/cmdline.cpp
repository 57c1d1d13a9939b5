/*
 * Turns a command line into requests and paths held in global variables. script_parse_command_line
 * walks the text once, handing words that begin with '-' to parse_option and others to parse_file;
 * both move the shared pointer past what they read. When the line has ended, check_consistency
 * withdraws the requests that cannot go together. Refused words are counted and shown at once,
 * while withdrawn requests are collected for script_say_withdrawn. The argument parsers for stock,
 * save and difference can also be called from outside, and the STL items they leave behind wait
 * until script_apply_stl_read_items hands them over.
 */
#include "ext/cmdline.h"

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/script_state.h"
#include "models/place.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/ui.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Rises with each refused word. script_parse_command_line compares it before and after an option
// to learn whether the rest of that word must be skipped, so a refusal that does not raise it
// leaves the rest to be parsed.
int g_cmdline_errors;
// Requests that were well formed but cannot be carried out, each as "option: reason". They do not
// count as errors.
std::vector<std::string> g_cmdline_withdrawn;

namespace {

// Bounds the joined text that parse_file tries as an NC name with blanks, as well as a single file
// word.
constexpr size_t TOKEN_LIMIT = 1023;
// Characters without the terminator, so a buffer given to store_path must hold at least 256 bytes.
constexpr size_t PATH_LIMIT = 255;
// The tallest panel font that still draws.
constexpr int FONT_HEIGHT_LIMIT = 72;

// Only the first file of each kind on the line counts.
bool s_file_seen[6];

const char* caption()
{
    return lang_text("Command line", "コマンドライン");
}

// The count goes up before the box is shown; every refusal that should make the main loop drop the
// rest of a word has to raise it.
void cmdline_problem(const std::string& text)
{
    g_cmdline_errors++;
    ui_message_box(text.c_str(), caption());
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Stops at the end of the text too, because the terminator is no blank.
void skip_blanks(const char** p)
{
    while (is_blank(**p))
        (*p)++;
}

bool ends_with_ci(const std::string& s, const char* suffix)
{
    // The size test comes first because the tail pointer would otherwise start before the string.
    size_t n = std::strlen(suffix);
    return s.size() >= n && enc_stricmp(s.c_str() + s.size() - n, suffix) == 0;
}

// A name that fails this test gets ".ZEV" appended by the stock and save parsers: "part" becomes
// "part.ZEV" and "part.txt" becomes "part.txt.ZEV".
bool has_stock_suffix(const std::string& s)
{
    return ends_with_ci(s, ".ZEV") || ends_with_ci(s, ".DMF") || ends_with_ci(s, ".DMEZ") ||
           ends_with_ci(s, ".DMFZ") || ends_with_ci(s, ".STL");
}

// Reads a name: quoted to the closing quote, else up to a blank or one of stops.
std::string read_name(const char** p, const char* stops, bool* quoted)
{
    // On return p stands just behind the name or its closing quote, so that a following "+X" or
    // ",W" is left for the caller.
    std::string name;
    *quoted = **p == '"';
    if (*quoted) {
        (*p)++;
        // The stop characters have no force inside quotes, so a quoted name may hold commas and
        // blanks. Without a closing quote the name runs to the end of the line.
        while (**p && **p != '"')
            name += *(*p)++;
        if (**p == '"')
            (*p)++;
        return name;
    }
    // The end of the text is tested before strchr, which would otherwise find the terminator of
    // stops and report a match. With empty stops only a blank or the end closes the name.
    while (**p && !is_blank(**p) && !std::strchr(stops, **p))
        name += *(*p)++;
    return name;
}

// "+X" .. "-Z" at p: 1..3 with the sign; 0 when none.
int orientation_at(const char* p)
{
    // The cast matters for bytes above 127, as in Japanese names: a negative char is outside what
    // isalpha accepts.
    if ((p[0] != '+' && p[0] != '-') || !p[1] || !std::isalpha((unsigned char)p[1]))
        return 0;
    char c = char(std::toupper((unsigned char)p[1]));
    int axis = c == 'X' ? 1 : c == 'Y' ? 2 : 3;
    // The sign carries the direction, so "-Y" gives -2 and 0 stays free to mean that there is no
    // orientation.
    return p[0] == '-' ? -axis : axis;
}

// Refuses a name that would not fit and then leaves the target as it was; callers set their
// "given" flags only after a true result where the flag depends on the name.
bool store_path(const std::string& name, char* target, const char* what)
{
    if (name.size() > PATH_LIMIT) {
        cmdline_problem(std::string(what) + lang_text(" name longer than 255 characters: skipped",
                                                      " の名前が255文字を超えるので読み飛ばします"));
        return false;
    }
    std::strcpy(target, name.c_str());
    return true;
}

void file_name_missing(const char* option)
{
    cmdline_problem(std::string(option) + lang_text(": file name missing", ": ファイル名がありません"));
}

// Moves p over the blanks to an option's file name. A word that begins with '-' is an option
// wherever it stands, never the file of the option before it ("-O -D(0,0,-10,50,40,0)" would
// write "-D(0.ZEV" and lose the box): the option is refused as one without its file, and p stays
// before the blanks, so that the word is read as the option it is.
bool to_file_name(const char** p, const char* option)
{
    const char* name = *p;
    skip_blanks(&name);
    // The test looks at the first character as written, so a file whose name does begin with '-'
    // can still be given in quotes.
    if (*name == 0 || *name == '-') {
        file_name_missing(option);
        return false;
    }
    *p = name;
    return true;
}

// Reads the file argument of an option, appending suffix when the name lacks it.
bool option_file(const char** p, const char* suffix, char* target, const char* what)
{
    if (!to_file_name(p, what))
        return false;
    bool quoted;
    std::string name = read_name(p, "", &quoted);
    // After to_file_name has found a character, an empty name can only come from a quote with
    // nothing behind it or from empty quotes.
    if (name.empty()) {
        file_name_missing(what);
        return false;
    }
    // The suffix is compared without regard to case: for ".CTL", "a.ctl" stays as it is and "a"
    // becomes "a.CTL".
    if (!ends_with_ci(name, suffix))
        name += suffix;
    return store_path(name, target, what);
}

// Reads up to count numbers "n1,n2,..." inside parentheses starting at p ('(' expected unless
// open is false). Returns how many were read; -1 when the layout is broken or a value is no
// finite number ("nan", "inf", "1e400"), which no stock, pitch, point or window can take.
int read_numbers(const char** p, double* out, int count, bool open = true)
{
    // The output may be partly filled when -1 is returned, which is why the callers read into
    // local arrays and copy to the globals only after their checks.
    skip_blanks(p);
    if (open) {
        if (**p != '(')
            return -1;
        (*p)++;
    }
    int n = 0;
    while (n < count) {
        skip_blanks(p);
        char* end;
        double v = std::strtod(*p, &end);
        // strtod leaves end at the start when it finds no number, which refuses "(1,,2)" at the
        // second comma.
        if (end == *p || !std::isfinite(v))
            return -1;
        out[n++] = v;
        *p = end;
        skip_blanks(p);
        if (**p == ',') {
            (*p)++;
            continue;
        }
        break;
    }
    // A number too many is caught here: reading "(1,2,3,4)" with a count of 3 consumes the third
    // comma and then meets '4' instead of ')'. Too few numbers are no error here; the smaller
    // count is returned for the caller to judge.
    if (**p != ')')
        return -1;
    (*p)++;
    return n;
}

// Without digits the result is 0 and p stops after the blanks, so "-G" alone stores 0 and the next
// word is still read normally.
int read_int(const char** p)
{
    skip_blanks(p);
    char* end;
    long v = std::strtol(*p, &end, 10);
    *p = end;
    return int(v);
}

// Nothing is stored until all six numbers have passed, so a refused box leaves an earlier stock
// definition in force.
void parse_box(const char** p)
{
    double v[6];
    if (read_numbers(p, v, 6) != 6) {
        cmdline_problem(lang_text("-D: a box needs six numbers (x1,y1,z1,x2,y2,z2)",
                                  "-D: 直方体には数値が6つ必要です (x1,y1,z1,x2,y2,z2)"));
        return;
    }
    static const char* const reversed[3] = {
        "The maximum and the minimum of X value are reversed.",
        "The maximum and the minimum of Y value are reversed.",
        "The maximum and the minimum of Z value are reversed.",
    };
    static const char* const reversed_ja[3] = {
        "X値の最大最小が逆転しています", "Y値の最大最小が逆転しています",
        "Z値の最大最小が逆転しています",
    };
    for (int i = 0; i < 3; i++) {
        // Equal bounds are refused as well as reversed ones: "(0,0,0,10,0,5)" fails at Y because 0
        // is not below 0.
        if (!(v[i] < v[i + 3])) {
            g_cmdline_errors++;
            ui_message_box(g_english_ui ? reversed[i] : enc_sjis(reversed_ja[i]), "-D");
            return;
        }
    }
    std::memcpy(g_cmd_box, v, sizeof v);
    // The kind tells which definition applies: 0 a stock file, 1 this box, 3 a cylinder.
    g_work_def_kind = 1;
    // Emptying the path drops an earlier stock file and also lets a later stock file on the line
    // replace this box, since parse_file takes one only while the path is empty.
    g_stock_path[0] = 0;
    g_auto_load_work = 1;
}

// The axis must be 0 to 2, as it indexes "XYZ". The values are three coordinates, then length,
// outer radius and inner radius.
void parse_cylinder(const char** p, int axis)
{
    double v[6];
    if (read_numbers(p, v, 6) != 6) {
        cmdline_problem("-D" + std::string(1, "XYZ"[axis]) +
                        lang_text(": a cylinder needs six numbers", ": 円柱には数値が6つ必要です"));
        return;
    }
    // A negative length runs from the base the other way.
    if (!(v[3] != 0.0) || !(v[4] > 0.0) || !(v[5] >= 0.0) || !(v[5] < v[4])) {
        cmdline_problem("-D" + std::string(1, "XYZ"[axis]) +
                        lang_text(": the cylinder's length must not be 0, its outer radius must be positive and "
                                  "its inner radius below the outer",
                                  ": 円柱の長さは0以外、外半径は正、内半径は外半径未満にしてください"));
        return;
    }
    // An inner radius of 0 is accepted: "(0,0,0,-50,20,0)" passes with length -50 and outer radius
    // 20.
    std::memcpy(g_cmd_cylinder, v, sizeof v);
    g_cmd_cylinder_axis = axis;
    g_work_def_kind = 3;
    g_stock_path[0] = 0;
    g_auto_load_work = 1;
}

// Reads an optional M before the parenthesis, so "-SM(1,2,3)" stores the machine flag 1 with a
// count of 3.
void parse_start(const char** p)
{
    skip_blanks(p);
    int machine = 0;
    if (**p == 'M' || **p == 'm') {
        machine = 1;
        (*p)++;
    }
    // Zeroed so that a start point of three numbers stores 0 for the last two rather than
    // leftovers; g_cmd_start_count still tells the two forms apart.
    double v[5] = {};
    int n = read_numbers(p, v, 5);
    if (n != 3 && n != 5) {
        cmdline_problem(lang_text("-S: a start point needs three or five numbers (x,y,z) or (x,y,z,a,b)",
                                  "-S: 開始点には数値が3つか5つ必要です (x,y,z) または (x,y,z,a,b)"));
        return;
    }
    std::memcpy(g_cmd_start_pos, v, sizeof v);
    g_cmd_start_count = n;
    g_cmd_start_machine = machine;
    g_cmd_start_given = 1;
}

void parse_pitch(const char** p)
{
    double v[2];
    if (read_numbers(p, v, 2) != 2) {
        cmdline_problem(lang_text("-P: pitches need two numbers (w,m)",
                                  "-P: ピッチには数値が2つ必要です (w,m)"));
        return;
    }
    // A zero pitch would make the grid and the step counts infinite.
    if (!(v[0] > 0.0) || !(v[1] >= 0.0)) {
        cmdline_problem(lang_text("-P: the work pitch must be above 0 and the move pitch not below 0",
                                  "-P: 被切削材の精度は0より大きく、移動ピッチは0以上にしてください"));
        return;
    }
    // The values go both to the g_cmd_ pair, which records what the line asked for, and to the
    // working pair; the two must be set together.
    g_cmd_work_pitch = v[0];
    g_cmd_move_pitch = v[1];
    g_work_pitch = v[0];
    g_move_pitch = v[1];
}

// Accepts one form for each option: P and C set the paint mode, nC and AC the pen to strip. The
// two are separate variables, so "-XPP -XP3C" asks for both.
void parse_paint(const char** p)
{
    skip_blanks(p);
    char c = char(std::toupper((unsigned char)**p));
    if (c == 'P') {
        g_auto_paint = 1;
        (*p)++;
    } else if (c == 'C') {
        g_auto_paint = 2;
        (*p)++;
    } else if (c == 'A' && std::toupper((unsigned char)(*p)[1]) == 'C') {
        g_auto_paint_pen = 16;
        *p += 2;
    } else if (std::isdigit((unsigned char)c)) {
        int pen = 0;
        // Digits are gathered before the letter is looked at, so "12C" gives (1*10)+2 = 12. The
        // checks below then refuse "17C", "0C" and a bare "12".
        while (std::isdigit((unsigned char)**p))
            pen = pen * 10 + (*(*p)++ - '0');
        // Pen 16 stands for every pen, as AC does.
        if (std::toupper((unsigned char)**p) != 'C' || pen < 1 || pen > 16) {
            cmdline_problem(lang_text("-XP: a pen to strip is 1 to 16 followed by C (16C or AC strips every pen)",
                                      "-XP: はがすペンは1から16の後に C (16C か AC で全てのペン)"));
            return;
        }
        (*p)++;
        g_auto_paint_pen = pen;
    } else {
        cmdline_problem(lang_text("-XP: P, C, nC or AC expected",
                                  "-XP: P、C、nC、AC のどれかを指定してください"));
        return;
    }
    // Reached only by an accepted form, because each refusal above has returned; a refused one
    // therefore leaves windows and messages as they were.
    g_no_window_updates = 1;
    g_batch_quiet = 1;
}

// Handles what follows "-X": a digit chooses the cut mode, a letter a batch operation. The batch
// letters set request flags only, and check_consistency later decides whether they may take the
// place of the cut.
void parse_x(const char** p)
{
    char c = char(std::toupper((unsigned char)**p));
    if (c >= '1' && c <= '6') {
        int mode = c - '0';
        (*p)++;
        // The suffixes are read in a fixed order, 0 and then N. "-X30N" gives mode 3, keeps the
        // work and sets the silent flag.
        g_auto_cut_mode = mode;
        if (**p == '0') {
            g_auto_keep_work = 1;
            (*p)++;
        }
        // N is consumed in every mode, though it sets a flag just in 3, 4 and 5, so that it is not
        // left over as a file name.
        if (**p == 'n' || **p == 'N') {
            if (mode == 3 || mode == 4)
                g_auto_silent = 1;
            else if (mode == 5)
                g_auto_no_interference_view = 1;
            (*p)++;
        }
        if (mode >= 5)
            g_auto_batch_end = 1;
        if (mode == 6) {
            g_no_window_updates = 1;
            g_batch_quiet = 1;
        }
        return;
    }
    // "-X" that ends the line: the end of the text stays where it is.
    if (!c) {
        cmdline_problem(lang_text("unknown option -X", "不明なオプション -X"));
        return;
    }
    (*p)++;
    if (c == 'M') {
        skip_blanks(p);
        double v[3];
        // The opening parenthesis may be left out, the closing one may not, because read_numbers
        // requires it in both cases.
        int n = read_numbers(p, v, 3, **p == '(');
        if (n != 3) {
            cmdline_problem(lang_text("-XM: a move needs three numbers (x,y,z)",
                                      "-XM: 移動には数値が3つ必要です (x,y,z)"));
            return;
        }
        std::memcpy(g_auto_move_vector, v, sizeof v);
        g_auto_move = 1;
        g_batch_quiet = 1;
    } else if (c == 'R') {
        skip_blanks(p);
        char a = char(std::toupper((unsigned char)**p));
        // The axis letter is optional: "-XRY90" sets axis 1 and angle 90, while "-XR90" keeps the
        // axis already held in g_auto_rotate_axis.
        if (a == 'X' || a == 'Y' || a == 'Z') {
            g_auto_rotate_axis = a - 'X';
            (*p)++;
        }
        char* end;
        double angle = std::strtod(*p, &end);
        // strtod accepts "nan" and "inf" as numbers and turns "1e400" into infinity, so a
        // successful read is not enough.
        if (end == *p || !std::isfinite(angle)) {
            cmdline_problem(lang_text("-XR: an angle is expected", "-XR: 角度を指定してください"));
            return;
        }
        *p = end;
        g_auto_rotate_angle = angle;
        g_auto_rotate = 1;
        g_batch_quiet = 1;
    } else if (c == 'P') {
        parse_paint(p);
    } else if (c == 'D') {
        skip_blanks(p);
        std::string arg;
        // The argument is copied out as one word because script_parse_diff_arg judges its text up
        // to the terminator; the rest of the line would count as unread text.
        while (**p && !is_blank(**p))
            arg += *(*p)++;
        const int rc = script_parse_diff_arg(arg.c_str());
        // Tested before the general failure below, which would otherwise pick one of the two
        // layout messages by its sign.
        if (rc == DIFF_ARG_NOT_FINITE) {
            cmdline_problem(std::string("-XD: ") + script_diff_not_finite_text() + arg);
            return;
        }
        // With a positive result the request has already been stored in g_diff_request, but the
        // operation is not switched on because g_auto_diff is set only further down.
        if (rc != 0) {
            cmdline_problem(rc < 0 ? lang_text("-XD: the margin must be followed by H or N",
                                               "-XD: 余裕量の後には H か N が必要です")
                                   : lang_text("-XD: text after [+|-]margin H|N [P|pen][K][,offset] is not "
                                               "understood",
                                               "-XD: [+|-]margin H|N [P|pen][K][,offset] の後の文字が読めません"));
            return;
        }
        g_auto_diff = 1;
        g_no_window_updates = 1;
        g_batch_quiet = 1;
    } else {
        cmdline_problem(lang_text("unknown option -X", "不明なオプション -X") + std::string(1, c));
    }
}

// Taller fonts lose their text in the toolkit's renderer (menus and panel come out blank), so
// such a height is refused; it is no error of the line, whose other words still count.
void parse_font_height(const char** p)
{
    const int height = read_int(p);
    // Just the upper end is limited; a refused height leaves g_panel_font_height untouched.
    if (height <= FONT_HEIGHT_LIMIT) {
        g_panel_font_height = height;
        return;
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  lang_text("-F %d: a panel font height above %d pixels cannot be drawn; the default height "
                            "13 is used",
                            "-F %d: %d ピクセルを超えるパネルの文字の高さは描けないので、既定の高さ13を使います"),
                  height, FONT_HEIGHT_LIMIT);
    // stderr gets the text converted to UTF-8, while the log receives it unconverted.
    std::fprintf(stderr, "%s\n", enc_to_utf8(text).c_str());
    std::fflush(stderr);
    log_entry(text);
}

// Expects p just behind the '-'. Each case consumes its own letters and argument, and whatever it
// leaves is read by the main loop as the next word, so "-N-G2" works as two options.
void parse_option(const char** p)
{
    char c = char(std::toupper((unsigned char)**p));
    if (!c)
        return;
    (*p)++;
    switch (c) {
    case 'I':
        // The C must follow at once. A settings file whose name begins with c therefore needs a
        // blank or a quote before it: "-I cell" reads cell.INI, while "-Icell" reads ell.CTC as
        // the other kind.
        if (std::toupper((unsigned char)**p) == 'C') {
            (*p)++;
            option_file(p, ".CTC", g_ctc_path, "-IC");
        } else {
            if (option_file(p, ".INI", g_cmd_ini_name, "-I"))
                g_cmd_ini_given = 1;
        }
        break;
    case 'T': {
        if (!to_file_name(p, "-T"))
            break;
        bool quoted;
        // The comma ends the name so that a tool number can follow: "-T tools,5" stores
        // "tools.TTL" and the number 5.
        std::string name = read_name(p, ",", &quoted);
        if (name.empty()) {
            file_name_missing("-T");
            break;
        }
        if (!ends_with_ci(name, ".TTL"))
            name += ".TTL";
        store_path(name, g_ttl_path, "-T");
        if (**p == ',') {
            (*p)++;
            g_cmdline_tool_no = read_int(p);
        }
        break;
    }
    case 'C':
        option_file(p, ".CTL", g_ctl_path, "-C");
        break;
    case 'M':
        option_file(p, ".MTL", g_mtl_path, "-M");
        break;
    case 'O':
        // to_file_name has to go first, as script_parse_save_arg does not skip blanks and would
        // find an empty name there.
        if (to_file_name(p, "-O"))
            script_parse_save_arg(p, g_save_path);
        break;
    case 'K':
        if (to_file_name(p, "-K"))
            script_parse_work_arg(p, g_basic_model_path, 2);
        break;
    case 'D': {
        char a = char(std::toupper((unsigned char)**p));
        // An axis letter directly behind D means a cylinder, so a stock named "xpart" must be set
        // apart as "-D xpart".
        if (a == 'X' || a == 'Y' || a == 'Z') {
            (*p)++;
            parse_cylinder(p, a - 'X');
            break;
        }
        // Looks ahead on a copy: '(' after the blanks means a box, else a file name follows and
        // to_file_name must see the blanks itself to leave them in place on refusal.
        const char* box = *p;
        skip_blanks(&box);
        if (*box == '(') {
            *p = box;
            parse_box(p);
        } else if (to_file_name(p, "-D")) {
            script_parse_work_arg(p, g_stock_path, 1);
        }
        break;
    }
    case 'S':
        parse_start(p);
        break;
    case 'P':
        parse_pitch(p);
        break;
    case 'G':
        g_ideal_processor = read_int(p);
        break;
    case 'F':
        parse_font_height(p);
        break;
    case 'N':
        g_no_menu = 1;
        break;
    case '(': {
        double v[4];
        // The opening parenthesis was already consumed as the option letter, hence the false.
        if (read_numbers(p, v, 4, false) != 4) {
            cmdline_problem(lang_text("-(: a window needs four numbers x,y,w,h)",
                                      "-(: ウィンドウには数値が4つ必要です x,y,w,h)"));
            break;
        }
        // The conversion cuts off fractions toward zero, so 100.9 becomes 100.
        for (int i = 0; i < 4; i++)
            g_cmd_window_rect[i] = int(v[i]);
        g_cmd_window_given = 1;
        break;
    }
    case 'V': {
        char v = char(std::toupper((unsigned char)**p));
        if (v == '5' || v == '6') {
            g_auto_verify = v - '0';
            (*p)++;
        } else if (v == 'A') {
            // Sets a flag of its own and leaves g_auto_verify alone, so "-VA" can stand beside
            // "-V5".
            g_auto_verify_after = 1;
            (*p)++;
        } else {
            // Nothing is consumed here: the character just looked at belongs to whatever follows.
            g_auto_verify = 1;
        }
        break;
    }
    case 'X':
        parse_x(p);
        break;
    default:
        cmdline_problem(lang_text("unknown option -", "不明なオプション -") + std::string(1, c));
        break;
    }
}

// A file token: sorted by its suffix.
void parse_file(const char** p)
{
    // Takes the word as a table file, a script, a stock or, when no suffix matches, as NC data.
    // The order of the tests matters, since the NC branch takes any name left over.
    bool quoted;
    std::string name = read_name(p, "", &quoted);
    if (name.size() > TOKEN_LIMIT) {
        cmdline_problem(lang_text("a command-line token longer than 1023 characters: skipped",
                                  "1023文字を超えるコマンドラインの語を読み飛ばします"));
        return;
    }
    int orientation = 0;
    // With quotes the orientation stands behind the closing quote, as in "my part.stl" followed by
    // -Z, and so is not part of the name.
    if (quoted) {
        orientation = orientation_at(*p);
        if (orientation)
            *p += 2;
    } else if (name.size() > 6 && orientation_at(name.c_str() + name.size() - 2) &&
               ends_with_ci(name.substr(0, name.size() - 2), ".STL")) {
        // More than six characters leaves at least one before ".stl" and the two of the
        // orientation: "x.stl-Z" gives -3 and the name "x.stl". Requiring .STL keeps names such as
        // "run-a" whole.
        orientation = orientation_at(name.c_str() + name.size() - 2);
        name.resize(name.size() - 2);
    }
    // "/X6" is an option where the program came from; here '/' starts an absolute name.
    if (!quoted && name.size() >= 2 && name[0] == '/' && std::isalpha((unsigned char)name[1]) &&
        name.find('/', 1) == std::string::npos && name.find('.') == std::string::npos &&
        !plat_file_exists(name.c_str())) {
        // Only a word with one slash, no dot and no file behind it gets here: "/X6" is refused,
        // while "/data/part" and "/part.nc" go on as file names.
        cmdline_problem(name + lang_text(": options start with '-' (a '/' starts an absolute file name)",
                                         ": オプションは '-' で始めます ('/' は絶対パスのファイル名を始めます)"));
        return;
    }
    // Refused before the sorting, where the unknown suffix would make the shortcut count as NC
    // data.
    if (ends_with_ci(name, ".lnk")) {
        cmdline_problem(name + lang_text(": shortcut files are not supported here; give the file itself",
                                         ": ショートカットファイルは使えません。ファイルそのものを指定してください"));
        return;
    }
    struct Kind {
        const char* suffix;
        char* target;
    };
    // The position in this table is also the index into s_file_seen, and 0 and 5 are tested below
    // for settings and script, so reordering or adding entries means changing those as well.
    const Kind kinds[] = {
        {".INI", g_cmd_ini_name}, {".CTC", g_ctc_path}, {".TTL", g_ttl_path},
        {".CTL", g_ctl_path},     {".MTL", g_mtl_path}, {".MAC", g_script_path},
    };
    for (int i = 0; i < 6; i++) {
        if (!ends_with_ci(name, kinds[i].suffix))
            continue;
        // Later files of the same kind are dropped without a message. Options such as -C do not
        // set this mark, so a bare file behind one still replaces its path.
        if (s_file_seen[i])
            return;
        if (!store_path(name, kinds[i].target, kinds[i].suffix))
            return;
        // Marked only after the path was stored, so a name refused for its length does not block
        // the next file of its kind.
        s_file_seen[i] = true;
        if (i == 0)
            g_cmd_ini_given = 1;
        if (i == 5) {
            g_script_pending = 1;
            g_auto_requested = 1;
        }
        return;
    }
    if (has_stock_suffix(name)) {
        // The first stock file wins because the path is then no longer empty. An orientation is
        // written only when given, leaving the current value otherwise.
        if (g_stock_path[0] == 0 && store_path(name, g_stock_path, lang_text("stock", "被切削材"))) {
            g_auto_load_work = 1;
            g_work_def_kind = 0;
            if (orientation)
                g_stock_orientation = orientation;
        }
        return;
    }
    // NC data. An unquoted name with blanks arrives in pieces: extend it to the next blank until
    // a file opens. When none does, the name as written stays selected, so that the selection
    // reports it, and the rest of the line is parsed as usual.
    if (g_nc_path[0] != 0)
        return;
    // For the unquoted words my part.nc, "my" is tried first; if no such file exists, "my part.nc"
    // is tried, and p moves past the second word only when that one does.
    std::string found = name;
    if (!quoted && !plat_file_exists(name.c_str())) {
        const char* q = *p;
        std::string longer = name;
        while (*q) {
            // The blanks are copied as they stand, so a name with two blanks in a row can still
            // match.
            while (is_blank(*q))
                longer += *q++;
            while (*q && !is_blank(*q))
                longer += *q++;
            if (longer.size() > TOKEN_LIMIT)
                break;
            // The shortest extension that exists is taken; later words are not tried once a file
            // is found.
            if (plat_file_exists(longer.c_str())) {
                found = longer;
                *p = q;
                break;
            }
        }
    }
    if (found.size() > PATH_LIMIT) {
        cmdline_problem(lang_text("NC file name longer than 255 characters: skipped",
                                  "NC ファイルの名前が255文字を超えるので読み飛ばします"));
        return;
    }
    std::strcpy(g_nc_path, found.c_str());
    g_auto_select_nc = 1;
}

void withdraw(const std::string& request, const char* why)
{
    g_cmdline_withdrawn.push_back(request + ": " + why);
}

// Reads the mode at the time of the call, so it has to be used before the mode is set to 0. The
// same holds for batch_options and its flags.
std::string cut_option()
{
    return "-X" + std::to_string(g_auto_cut_mode.load());
}

std::string save_option()
{
    return std::string("-O ") + g_save_path;
}

// The batch operations given, as their options.
std::string batch_options()
{
    std::string given;
    const std::pair<bool, const char*> ops[] = {{g_auto_move != 0, "-XM"},
                                                {g_auto_rotate != 0, "-XR"},
                                                {g_auto_paint || g_auto_paint_pen, "-XP"},
                                                {g_auto_diff != 0, "-XD"},
                                                {g_auto_settings_batch != 0,
                                                 lang_text("the settings' batch request",
                                                           "設定ファイルの一括処理")}};
    // Joins the names with commas, so a move and a pen strip give "-XM, -XP".
    for (const auto& [on, name] : ops) {
        if (on)
            given += (given.empty() ? "" : ", ") + std::string(name);
    }
    return given;
}

// Works on the finished line and changes the flags from top to bottom, each step relying on the
// ones before: first cuts without a program, then batch operations, then saves, then verification.
void check_consistency()
{
    if (g_nc_path[0] == 0 && g_auto_cut_mode > 0) {
        withdraw(cut_option(), lang_text("not run: no NC file was given",
                                         "実行しません: NC ファイルの指定がありません"));
        // From here the line counts as one without a cut. With "-X3 part.stl -O out" the cut is
        // withdrawn, and the save then goes ahead from the stock alone.
        g_auto_cut_mode = 0;
    }
    bool batch = g_auto_settings_batch || g_auto_move || g_auto_rotate || g_auto_paint ||
                 g_auto_paint_pen || g_auto_diff;
    if (batch) {
        // Both ends are needed, a stock to work on and a place to save it; with either one missing
        // the whole batch is withdrawn, not just one operation.
        if (!g_auto_load_work || !g_auto_save_work) {
            withdraw(batch_options(), lang_text("not done: a batch operation needs a stock and -O",
                                                "実行しません: 一括処理には被切削材と -O が必要です"));
            g_auto_settings_batch = g_auto_move = g_auto_rotate = g_auto_paint = 0;
            g_auto_paint_pen = g_auto_diff = 0;
            // Cleared so that the checks for a line without a batch below still run; that is why
            // they are no else branch of this one.
            batch = false;
        } else {
            if (g_auto_cut_mode > 0)
                withdraw(cut_option(), lang_text("not run: a batch operation (-XM, -XR, -XP, -XD) takes the place of the cut",
                                                 "実行しません: 一括処理 (-XM, -XR, -XP, -XD) を切削の代わりに行います"));
            g_auto_cut_mode = 0;
            // The program is no longer selected either, so a line with a batch and an NC file
            // handles the stock alone.
            g_auto_select_nc = 0;
        }
    }
    if (!batch) {
        if (g_auto_cut_mode == 0) {
            bool nc = g_auto_select_nc != 0;
            bool stock = g_auto_load_work != 0;
            // Without a cut a save needs exactly one source: an NC file or a stock. With both or
            // neither it is withdrawn below, with a reason that fits the case.
            if (g_auto_save_work && nc != stock) {
                g_no_window_updates = 1;
                g_batch_quiet = 1;
            } else if (g_auto_save_work) {
                const char* why =
                    nc ? lang_text("not written: without a cut (-X2 to -X6) a save takes an NC file or a stock, "
                                   "not both",
                                   "保存しません: 切削 (-X2 から -X6) なしの保存は NC ファイルか被切削材の"
                                   "どちらか一方だけから行います")
                    : g_script_pending
                        ? lang_text("not written: a command script saves with SAVE_WORK",
                                    "保存しません: コマンドスクリプトは SAVE_WORK で保存します")
                        : lang_text("not written: neither an NC file nor a stock was given",
                                    "保存しません: NC ファイルも被切削材も指定されていません");
                withdraw(save_option(), why);
                g_auto_save_work = 0;
            }
        } else if (g_auto_cut_mode == 1 && g_auto_save_work) {
            withdraw(save_option(),
                     lang_text("not written: -X1 selects the program and sizes the stock; it does not cut",
                               "保存しません: -X1 はプログラムを選び被切削材の大きさを決めるだけで、切削しません"));
            g_auto_save_work = 0;
        }
    }
    // Uses the mode left by the steps above. With a cut, "-V5" and "-V6" fall back to plain
    // verification; without one, 6 runs quietly with no window updates.
    if (g_auto_cut_mode >= 1) {
        if (g_auto_verify > 1)
            g_auto_verify = 1;
    } else if (g_auto_verify == 6) {
        g_no_window_updates = 1;
        g_batch_quiet = 1;
    }
    // Comes last because the flags may have been cleared above: a request that was withdrawn must
    // not count as one.
    if (g_auto_load_work || g_auto_select_nc || batch || g_script_pending)
        g_auto_requested = 1;
}

}  // namespace

// Kept apart from the parsing so that the caller chooses when the messages appear. The list is not
// emptied here; the next script_parse_command_line does that.
void script_say_withdrawn()
{
    for (const std::string& request : g_cmdline_withdrawn)
        ui_message_box(request.c_str(), caption());
}

// Rebuilds one line from separate arguments, adding quotes where read_name would otherwise stop at
// a blank inside a name.
std::string script_join_args(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& a : args) {
        if (!line.empty())
            line += ' ';
        // Numbers in parentheses may hold blanks: the option parsers read across them.
        bool blank = a.find_first_of(" \t") != std::string::npos && a[0] != '(';
        // An option whose argument holds blanks is quoted after its letters.
        if (blank && a[0] == '-') {
            // The quote must come after the option letters, where the file name begins: "-Omy
            // part" becomes -O"my part", and "-ICmy cell" becomes -IC"my cell". The three-letter
            // case has to agree with parse_option.
            size_t k = a.size() > 2 && std::toupper((unsigned char)a[1]) == 'I' &&
                               std::toupper((unsigned char)a[2]) == 'C'
                           ? 3
                           : 2;
            line += a.substr(0, k) + '"' + a.substr(k) + '"';
        } else if (blank) {
            line += '"' + a + '"';
        } else {
            line += a;
        }
    }
    return line;
}

// Reads a model name with its comma items, for the stock when kind is 1 and for the basic model
// otherwise. cur must stand on the name itself, and it is moved forward even when the result is
// false.
bool script_parse_work_arg(const char** cur, char* target, int kind)
{
    const char** p = cur;
    bool quoted;
    std::string name = read_name(p, ",", &quoted);
    // An empty name would become the hidden file ".ZEV".
    if (name.empty()) {
        file_name_missing(kind == 1 ? "-D" : "-K");
        return false;
    }
    int orientation = 0;
    if (quoted) {
        orientation = orientation_at(*p);
        if (orientation)
            *p += 2;
    } else if ((**p == '+' || **p == '-') && orientation_at(*p)) {
        orientation = orientation_at(*p);
        *p += 2;
    } else if (name.size() > 6 && orientation_at(name.c_str() + name.size() - 2) &&
               ends_with_ci(name.substr(0, name.size() - 2), ".STL")) {
        // In "part.stl-Y,W" the name ends at the comma as "part.stl-Y"; this gives -2 and leaves
        // "part.stl". It must precede the suffix test below, which would append ".ZEV" to the
        // longer form.
        orientation = orientation_at(name.c_str() + name.size() - 2);
        name.resize(name.size() - 2);
    }
    if (!has_stock_suffix(name))
        name += ".ZEV";
    // A name that is too long does not end the reading at once: the items are still consumed, so
    // that p ends up behind them before false is returned.
    bool ok = store_path(name, target, kind == 1 ? "-D" : "-K");
    // Items until a blank or the end.
    while (**p == ',') {
        (*p)++;
        char c = char(std::toupper((unsigned char)**p));
        if (c == 'W') {
            (*p)++;
            (kind == 1 ? g_stock_coord_letter : g_basic_coord_letter) = 'W';
        } else if (c == 'M') {
            (*p)++;
            // M has two meanings: followed by an axis letter it is a mirror plane, so "MX10"
            // mirrors at X 10, and alone it is the coordinate letter.
            char a = char(std::toupper((unsigned char)**p));
            if (a == 'X' || a == 'Y' || a == 'Z') {
                const char* item = *p - 1;
                (*p)++;
                char* end;
                // Without a number strtod gives 0 and does not move, so "MX" puts the plane at 0.
                double v = std::strtod(*p, &end);
                *p = end;
                // A plane that is no number would cast every vertex of the model nowhere.
                if (!std::isfinite(v)) {
                    cmdline_problem(std::string(kind == 1 ? "-D" : "-K") +
                                    lang_text(": a mirror plane must be a finite number: ",
                                              ": ミラー面は有限の数値でなければなりません: ") +
                                    std::string(item, *p));
                    break;
                }
                g_stock_mirror[a - 'X'] = v;
                g_stock_mirror_on[a - 'X'] = 1;
            } else {
                (kind == 1 ? g_stock_coord_letter : g_basic_coord_letter) = 'M';
            }
        } else if (c == 'S') {
            (*p)++;
            // Mode 2 takes the factors from g_scale_xyz when the items are applied, mode 1 uses
            // those written here. "S" alone and "S(1,2,3)" stay at mode 2.
            double centre[3] = {}, factors[3] = {1.0, 1.0, 1.0};
            int mode = 2;
            if (**p == '(') {
                if (read_numbers(p, centre, 3) != 3) {
                    cmdline_problem(lang_text("scale S(cx,cy,cz): three numbers expected",
                                              "拡大縮小 S(cx,cy,cz): 数値が3つ必要です"));
                    break;
                }
                // Factors can only follow a centre, because the first parenthesis is read as the
                // centre: "S(0,0,0)(1,1,2)" doubles Z.
                if (**p == '(') {
                    if (read_numbers(p, factors, 3) != 3) {
                        cmdline_problem(lang_text("scale (sx,sy,sz): three numbers expected",
                                                  "拡大縮小 (sx,sy,sz): 数値が3つ必要です"));
                        break;
                    }
                    mode = 1;
                }
            }
            char* end;
            double s = std::strtod(*p, &end);
            if (end != *p) {
                // A single number sets all three axes and replaces factors given in parentheses:
                // "S(0,0,5)2" scales by 2 about Z 5.
                factors[0] = factors[1] = factors[2] = s;
                mode = 1;
                *p = end;
            }
            std::memcpy(g_stock_scale_centre, centre, sizeof centre);
            std::memcpy(g_stock_scale, factors, sizeof factors);
            g_stock_scale_mode = mode;
        } else {
            // An unknown item is passed over without a message up to the next comma, blank or end.
            while (**p && **p != ',' && !is_blank(**p))
                (*p)++;
        }
    }
    if (!ok)
        return false;
    // The load request is made only for a stock whose name was stored; a basic model just gets its
    // title renewed.
    if (kind == 1) {
        g_auto_load_work = 1;
        g_work_def_kind = 0;
        if (orientation)
            g_stock_orientation = orientation;
    } else {
        script_keep_basic_model_title();
    }
    return true;
}

// Hands the mirror and scale items over to the STL reader's options once and clears them, so that
// they do not carry over to the next model.
void script_apply_stl_read_items()
{
    StlReadOptions& o = g_stl_read_options;
    for (int i = 0; i < 3; i++) {
        if (g_stock_mirror_on[i]) {
            o.mirror_on[i] = 1;
            o.mirror_plane[i] = g_stock_mirror[i];
        }
        g_stock_mirror_on[i] = 0;
    }
    if (g_stock_scale_mode != 0) {
        // The factors of mode 2 are looked up here and not while parsing, so a change of
        // g_scale_xyz in between counts.
        const double* factors = g_stock_scale_mode == 2 ? g_scale_xyz : g_stock_scale;
        for (int i = 0; i < 3; i++) {
            // A factor of 1 leaves the axis alone; 0 or no number would flatten the mesh.
            const double f = factors[i];
            // Each axis is decided by itself: factors (1,1,2) switch on Z only, while X and Y are
            // stored as 1.
            o.scale_on[i] = f != 1.0 && f != 0.0 && std::isfinite(f);
            o.scale[i] = o.scale_on[i] ? f : 1.0;
            o.scale_centre[i] = g_stock_scale_centre[i];
        }
    }
    g_stock_scale_mode = 0;
}

void script_keep_basic_model_title()
{
    const char* path = g_basic_model_path;
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    // The later separator counts, so a path that mixes both kinds still gives its last part.
    const char* title = slash > back ? slash : back;
    title = title ? title + 1 : path;
    // At most 64 bytes and the terminator are written, so the precision and the 65 must change
    // together.
    std::snprintf(g_basic_model_title, 65, "%.64s", title);
}

bool script_parse_save_arg(const char** cur, char* target)
{
    const char** p = cur;
    bool quoted;
    // Unlike in script_parse_work_arg, a double quote also ends an unquoted name here.
    std::string name = read_name(p, ",\"", &quoted);
    if (name.empty()) {
        file_name_missing("-O");
        return false;
    }
    if (!has_stock_suffix(name))
        name += ".ZEV";
    // The format is 1 for a name that is not STL and 2 for STL; the items b and b2 turn it into 3
    // and 4.
    int format = ends_with_ci(name, ".STL") ? 2 : 1;
    while (**p == ',') {
        (*p)++;
        if (**p == 'W' || **p == 'w' || **p == 'M' || **p == 'm') {
            g_save_coord_letter = std::toupper((unsigned char)**p);
            (*p)++;
        } else if (**p == 'b' && (*p)[1] == '2') {
            // Tested before the plain b, which would match first and leave the 2 unread.
            format = 4;
            *p += 2;
        } else if (**p == 'b') {
            format = 3;
            (*p)++;
        } else {
            while (**p && **p != ',' && !is_blank(**p) && **p != '"')
                (*p)++;
        }
    }
    // The b items mean something for STL only: "out.stl,b2" keeps 4, while "out,b2" becomes
    // "out.ZEV" with format 1.
    if (format > 2 && !ends_with_ci(name, ".STL"))
        format = 1;
    if (!store_path(name, target, "-O"))
        return false;
    // The value is both the format and the request to save, as check_consistency tests it for
    // being nonzero.
    g_auto_save_work = format;
    return true;
}

const char* script_diff_not_finite_text()
{
    return lang_text("the margin and the offset must be finite numbers: ",
                     "余裕量とオフセットは有限の数値でなければなりません: ");
}

// Returns 0 when the whole text was read, 1 when text is left over, -1 when H or N is missing, and
// DIFF_ARG_NOT_FINITE for a bad value.
int script_parse_diff_arg(const char* text)
{
    const char* p = text;
    // Works on a copy so that a text refused below leaves the request as it was. Pen and offset
    // start from the earlier request and keep its values when not given.
    DiffRequest d = g_diff_request;
    d.area = 1;
    if (*p == '+' || *p == '-') {
        // The sign is taken off as the area and the margin is read without it: "-0.5H" gives area
        // -1 and margin 0.5.
        d.area = *p == '-' ? -1 : 1;
        p++;
    }
    char* end;
    d.margin = std::strtod(p, &end);
    p = end;
    if (*p != 'H' && *p != 'h' && *p != 'N' && *p != 'n')
        return -1;
    p++;
    d.paint = 0;
    if (*p == 'P' || *p == 'p') {
        d.paint = 1;
        p++;
    } else if (std::isdigit((unsigned char)*p)) {
        // At most two digits are taken, so "0.2H12K,1.5" means margin 0.2, pen 12, colour kept and
        // offset 1.5. A third digit stays unread and makes the result 1.
        int pen = *p++ - '0';
        if (std::isdigit((unsigned char)*p))
            pen = pen * 10 + (*p++ - '0');
        d.paint = 2;
        d.pen = pen;
    }
    d.keep_colour = 0;
    if (*p == 'K' || *p == 'k') {
        d.keep_colour = 1;
        p++;
    }
    if (*p == ',') {
        p++;
        d.offset = std::strtod(p, &end);
        d.offset_given = 1;
        p = end;
    }
    // The comparison model is grown by the margin and the painting reaches as far as the offset:
    // neither can be a value that is no number or an infinite one.
    if (!std::isfinite(d.margin) || (d.offset_given && !std::isfinite(d.offset)))
        return DIFF_ARG_NOT_FINITE;
    d.given = 1;
    g_diff_request = d;
    return *p ? 1 : 0;
}

// Resets the errors, the withdrawn requests and the marks of the files seen; paths and request
// flags from an earlier call stay and take part in this one.
void script_parse_command_line(const char* text)
{
    g_cmdline_errors = 0;
    g_cmdline_withdrawn.clear();
    for (bool& seen : s_file_seen)
        seen = false;
    // A null text is read as an empty line, which still goes through check_consistency.
    const char* p = text ? text : "";
    // Each round consumes at least one character, the '-' or the start of a file word, so the loop
    // comes to its end.
    while (*p) {
        skip_blanks(&p);
        if (!*p)
            break;
        if (*p == '-') {
            p++;
            const int errors = g_cmdline_errors;
            parse_option(&p);
            // The rest of a refused option's word is no file name of its own.
            if (g_cmdline_errors > errors) {
                // With "-Z9 a.nc" the Z is refused, the 9 is dropped here and a.nc is still read
                // as the NC file.
                while (*p && !is_blank(*p))
                    p++;
            }
        } else {
            parse_file(&p);
        }
    }
    // Runs after the last word because the order on the line is free: "-X3 part.nc" names the cut
    // before its file.
    check_consistency();
}
