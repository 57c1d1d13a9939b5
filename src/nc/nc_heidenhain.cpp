// The Heidenhain conversational dialect inside the word loop: TOOL CALL, the line and arc
// words (L, LP, C, CC, CP), the cycle definition and call, PLANE, CALL PGM, BEGIN/END
// PGM, the RL/RR/R0 compensation words, DR+/DR-, F MAX, the Q cycle parameters and the
// polar PA/PR words.
#include <cmath>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/tool_select.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_dialect.h"
#include "nc/nc_post.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

// Code of the cycle last defined. It outlives the block and drills nothing until
// nc_heid_cycle_call copies it to g_cycle_code; 0 means that no cycle is defined.
int g_heid_cycle = 0;
// Indexed by the Q number itself; nc_heid_q_word refuses numbers from NC_HEID_Q_PARAMS up before
// it stores.
double g_heid_q_params[NC_HEID_Q_PARAMS] = {};
// Taken from Q206. At 0 or below, a cycle call leaves g_feed as it is.
double g_heid_cycle_feed = 0.0;
// Indexed by axis and kept from block to block, so one CC line serves the arcs and polar moves
// that follow until another pole is given.
double g_heid_pole[3] = {};
int g_heid_pole_line = 0;
int g_heid_polar = 0;
double g_heid_polar_start_angle = 0.0;
double g_heid_polar_angle = 0.0;
double g_heid_polar_start_radius = 0.0;
double g_heid_polar_radius = 0.0;
// Set to 1 once a DR word has fixed the direction of this block's arc; cleared at each block
// start.
int g_heid_dr = 0;

static bool heid() { return g_product == 11; }

static void skip_blanks(const char* t, int* cur)
{
    while (t[*cur] == ' ' || t[*cur] == '\t')
        (*cur)++;
}

// The length of the first of two spellings at the cursor (with and without the inner blank).
static int phrase_len(const char* t, int cur, const char* spaced, const char* joined)
{
    if (nc_phrase_at(t, cur, spaced))
        return static_cast<int>(std::strlen(spaced));
    if (nc_phrase_at(t, cur, joined))
        return static_cast<int>(std::strlen(joined));
    return 0;
}

// The tool-change steps shared by TOOL CALL and the Siemens T=.
void nc_dialect_tool_change(int tool)
{
    // The number and the seen flag are set even for a tool that is then refused; only
    // g_next_tool_no waits for the range check. A negative g_max_tool switches the upper limit
    // off.
    g_block_tool_no = tool;
    g_block_t_seen = 1;
    if (tool < 0 || (g_max_tool >= 0 && tool > g_max_tool)) {
        nc_warn(lang_text("tool %d is not in the tool table", "工具 %d は工具テーブルにありません"), tool);
        return;
    }
    g_next_tool_no = tool;
    if (g_machine_def.tool_change_position_given) {
        nc_tool_change_check();
        if (g_atc_move_legs >= 1)
            nc_ref_point_return();
    }
}

static bool tool_call(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (nc_phrase_at(t, *cur, "TOOL DEF")) {
        // Only prepares a tool in the magazine.
        b->done = 1;
        return true;
    }
    int len = phrase_len(t, *cur, "TOOL CALL", "TOOLCALL");
    if (len == 0)
        return false;
    b->done = 1;
    *cur += len;
    skip_blanks(t, cur);
    int n = 0;
    nc_read_word_int(cur, t, &n);
    // The reader leaves no other sign of a missing number: n would stay 0, the same as a plain
    // TOOL CALL 0.
    if (nc_value_was_empty()) {
        nc_warn(lang_text("TOOL CALL without a tool number is ignored",
                          "工具番号のない TOOL CALL は無視します"));
        return true;
    }
    // The tail ends at the block end (the ";" comment is not part of it).
    char tail[NC_BLOCK_SIZE];
    // A cursor beyond the block end would give a negative length, which the cast to size_t would
    // turn into a huge copy.
    int tail_len = b->end - *cur;
    if (tail_len < 0)
        tail_len = 0;
    std::memcpy(tail, t + *cur, static_cast<size_t>(tail_len));
    tail[tail_len] = 0;
    // Read ahead of the tool change below, and from a copy, so that the comment after the block
    // end is not taken for tool data.
    nc_read_tool_call_tail(tail);
    // A TOOL CALL is the tool change itself: there is no M6 after it.
    g_mcode = 6;
    nc_dialect_tool_change(n);
    return true;
}

void nc_dialect_start_block()
{
    // Only marks that belong to a single block are cleared. The pole, the defined cycle and the Q
    // parameters stay, because later lines refer back to them.
    g_heid_pole_line = 0;
    g_heid_polar = 0;
    g_heid_dr = 0;
    g_sie_angles_given = 0;
    // A Heidenhain cycle runs once per CYCL CALL or M99; the next line drills nothing.
    if (heid())
        g_cycle_code = 80;
}

void nc_heid_cycle_call()
{
    if (g_heid_cycle == 0) {
        nc_warn(lang_text("cycle call without a defined cycle is ignored",
                          "サイクルが定義されていないサイクル呼び出しは無視します"));
        return;
    }
    // Turns the stored definition into an active cycle for this block. The axis-word flag is
    // raised because a call need not name an axis, the block's M code is dropped, and the initial
    // level is the previous position on the third plane axis.
    g_cycle_code = g_heid_cycle;
    g_cycle_repeat = 1;
    g_axis_word_seen = 1;
    g_mcode = 0;
    g_cycle_initial = g_nc_prev[g_plane_axis3];
    if (g_heid_cycle_feed > 0.0)
        g_feed = g_heid_cycle_feed;
}

static void arc_motion(int m)
{
    // C and CP pass 2 here as a starting direction, which a DR word later in the line may turn
    // into 3. Arc form 1 makes nc_heid_arc_vectors take the pole as the centre, unless a radius
    // word changes the form to 2.
    g_motion_mode = g_motion_copy = m;
    g_was_arc = 1;
    g_len_comp_dir = 1;
    g_cycle_code = 80;
    g_arc_form = 1;
}

// LP and CP: the polar values start from the pole to the current position.
static void polar_start()
{
    int a = g_plane_axis1, b = g_plane_axis2;
    g_heid_polar = 1;
    // The block starts where the last one ended, so the old target becomes the previous position
    // before nc_heid_block_end overwrites it. With the pole at 10, 20 and the position at 13, 24
    // the start radius is 5.
    g_nc_prev[a] = g_nc_target[a];
    g_nc_prev[b] = g_nc_target[b];
    nc_polar_angle(g_nc_target[a] - g_heid_pole[a], g_nc_target[b] - g_heid_pole[b], &g_heid_polar_start_radius,
                   &g_heid_polar_start_angle);
    // Start values serve as defaults: a line giving only PA keeps the radius, and one giving only
    // PR keeps the angle.
    g_heid_polar_angle = g_heid_polar_start_angle;
    g_heid_polar_radius = g_arc_end_radius = g_heid_polar_start_radius;
}

static void line_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    g_gcode_special = 1;
    g_motion_mode = g_motion_copy = 1;
    g_len_comp_dir = 1;
    g_cycle_r = 0.0;
    g_cycle_code = 80;
    if (t[*cur + 1] == 'P') {
        *cur += 2;
        polar_start();
        return;
    }
    (*cur)++;
    // M91 and M92 usually stand at the end of the line, yet they change how its coordinates are
    // meant, so the line is searched ahead of its other words. In "L Z-10 M91" the flags are set
    // before Z is read. The digit test keeps M910 from passing as M91.
    for (int i = *cur; i + 2 < b->end + 1 && t[i]; i++) {
        if (t[i] == 'M' && t[i + 1] == '9' && (t[i + 2] == '1' || t[i + 2] == '2') &&
            !(t[i + 3] >= '0' && t[i + 3] <= '9')) {
            g_gcode_special = 53;
            g_block_mach_coord = 1;
            g_mach_coord_code = t[i + 2] == '1' ? 91 : 92;
            break;
        }
    }
}

static void end_pgm(NcBlockCursor* b)
{
    b->done = 1;
    // Inside a sub-program the phrase only returns to the caller. At depth 0 it ends the input:
    // g_nc_eof stays 1 while cycle points are left, and goes to 2 with the rotary wrap reset when
    // there are none.
    if (g_subprog_depth > 0) {
        nc_return_from_sub();
        return;
    }
    g_nc_eof = 1;
    if (g_cycle_points == 0) {
        g_nc_eof = 2;
        nc_set_rotary_wrap(0);
    }
}

static void call_pgm(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    b->done = 1;
    skip_blanks(t, cur);
    // The name runs to the line end or the ";" of a comment.
    int end = b->end;
    // The block end may stand on the last character of the name; one step on makes it the place
    // just past the name, as the trimming and the length below expect.
    if (t[end] != 0 && t[end] != '\n' && t[end] != ';')
        end++;
    while (end > *cur && (t[end - 1] == ' ' || t[end - 1] == '\t' || t[end - 1] == '\r'))
        end--;
    int len = end > *cur ? end - *cur : 0;
    // The buffer also holds the closing NUL, so the longest name is one character shorter than the
    // buffer. This must be tested before the copy.
    if (len >= NC_SUBPROG_NAME) {
        nc_warn(lang_text("sub-program name longer than %d characters is ignored",
                          "%d文字を超えるサブプログラム名は無視します"), NC_SUBPROG_NAME - 1);
        return;
    }
    char name[NC_SUBPROG_NAME];
    std::memcpy(name, t + *cur, static_cast<size_t>(len));
    name[len] = 0;
    if (name[0] == 0) {
        nc_warn(lang_text("CALL PGM without a program name is ignored",
                          "プログラム名のない CALL PGM は無視します"));
        return;
    }
    nc_call_by_name(name, 1);
}

// Phrases of functions this interpreter does not follow: the line is reported and skipped,
// since its moves would otherwise be guesses.
static bool unsupported(NcBlockCursor* b, int cur)
{
    // The first match is the one named in the warning, so "CALL LBL" has to stand before the bare
    // "CALL", which catches the other calls.
    static const char* const phrases[] = {"APPR", "DEP", "CR", "CT", "RND", "CHF", "FN", "FK", "FL",
                                          "FC",   "FPOL", "FSELECT", "FUNCTION", "CALL LBL", "CALL"};
    const char* t = b->text;
    for (const char* p : phrases) {
        if (!nc_phrase_at(t, cur, p))
            continue;
        nc_warn(lang_text("%s is not supported; the line is ignored",
                          "%s は使えないので、この行は無視します"), p);
        b->done = 1;
        return true;
    }
    return false;
}

// Returns true when the phrase was dealt with, and false with the cursor unmoved so that the word
// can be read in another way. The order matters: CALL PGM must be tried before unsupported(),
// whose list ends with a bare CALL. Setting b->done drops the rest of the line; phrases that leave
// it alone let the following words be read.
static bool heid_phrase(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    char c = t[*cur];
    int len;
    if ((len = phrase_len(t, *cur, "CALL PGM", "CALLPGM")) > 0) {
        *cur += len;
        call_pgm(b, cur);
        return true;
    }
    if ((len = phrase_len(t, *cur, "CYCL DEF", "CYCLDEF")) > 0) {
        *cur += len;
        b->done = 1;
        // The copy starts at the same first character as the block, so the cursor is valid in
        // both, and it stops at b->end to keep a comment out of the cycle definition.
        char line[NC_BLOCK_SIZE];
        int n = b->end > 0 ? b->end : 0;
        std::memcpy(line, t, static_cast<size_t>(n));
        line[n] = 0;
        nc_exec_cycl_def(cur, line);
        return true;
    }
    if ((len = phrase_len(t, *cur, "CYCL CALL", "CYCLCALL")) > 0) {
        *cur += len;
        nc_heid_cycle_call();
        return true;
    }
    if (nc_phrase_at(t, *cur, "LBL") || nc_phrase_at(t, *cur, "STOP") || nc_phrase_at(t, *cur, "BLK")) {
        // A label, a programmed stop, the blank form: nothing moves.
        b->done = 1;
        return true;
    }
    if ((len = phrase_len(t, *cur, "BEGIN PGM", "BEGINPGM")) > 0) {
        g_in_data = 1;
        b->done = 1;
        return true;
    }
    if ((len = phrase_len(t, *cur, "END PGM", "ENDPGM")) > 0) {
        end_pgm(b);
        return true;
    }
    if (unsupported(b, *cur))
        return true;
    if (c == 'C' && t[*cur + 1] == 'C') {
        *cur += 2;
        // A CC without coordinates takes the current position as the pole. Centre words on the
        // line replace the two plane axes later, in nc_heid_block_end.
        for (int i = 0; i < 3; i++)
            g_heid_pole[i] = g_nc_target[i];
        g_heid_pole_line = 1;
        g_heid_polar_start_angle = 0.0;
        return true;
    }
    if (c == 'C' && t[*cur + 1] == 'P') {
        *cur += 2;
        arc_motion(2);
        polar_start();
        return true;
    }
    // Only a blank or an axis letter after C makes it an arc. "C+90" falls through to false and
    // stays an ordinary C word.
    if (c == 'C' && (t[*cur + 1] == ' ' || t[*cur + 1] == '\t' || t[*cur + 1] == 'X' || t[*cur + 1] == 'Y' ||
                     t[*cur + 1] == 'Z')) {
        (*cur)++;
        arc_motion(2);
        return true;
    }
    if (c == 'L') {
        line_word(b, cur);
        return true;
    }
    return false;
}

bool nc_heid_r_word(NcBlockCursor* b, int* cur)
{
    if (!heid())
        return false;
    const char* t = b->text;
    char n = t[*cur + 1];
    if (n == 'L' || n == 'R') {
        *cur += 2;
        int side = n == 'L' ? 1 : -1;
        // On a plane with a negative sign left and right change places. With diameter 10 and a
        // TOOL CALL allowance of 0.5 the radius is 5.5, so RL gives an offset of +5.5 on a
        // positive plane and -5.5 on a negative one.
        if (g_plane < 0)
            side = -side;
        g_comp_side = side;
        float radius = static_cast<float>(g_cur_tool.diameter * 0.5 + g_tool_call_dr);
        g_radius_offset = radius * static_cast<float>(side);
        // Only state 0 moves to 1, so repeating RL or RR while compensation is on does not start
        // it again.
        if (g_comp_state == 0)
            g_comp_state = 1;
        return true;
    }
    // A digit or point after the 0 makes this a radius value, such as R0.5, which must not cancel
    // the compensation.
    if (n == '0' && !((t[*cur + 2] >= '0' && t[*cur + 2] <= '9') || t[*cur + 2] == '.')) {
        *cur += 2;
        g_comp_side = 0;
        // R0 with no compensation in state 1 leaves the state alone, so it may stand on line after
        // line.
        if (g_comp_state == 1)
            g_comp_state = 2;
        return true;
    }
    (*cur)++;
    double v;
    nc_read_value(cur, t, &v);
    // The value is read in any case to move the cursor on, but it only becomes an arc radius when
    // g_gcode_special is 2 or 3.
    if (g_gcode_special == 2 || g_gcode_special == 3) {
        g_arc_form = 2;
        g_arc_radius = v;
    }
    return true;
}

bool nc_heid_p_word(NcBlockCursor* b, int* cur)
{
    if (!heid())
        return false;
    const char* t = b->text;
    if (nc_phrase_at(t, *cur + 1, "LANE") && (t[*cur + 5] == ' ' || t[*cur + 5] == '\t')) {
        *cur += 5;
        b->done = 1;
        char line[NC_BLOCK_SIZE];
        int n = b->end > 0 ? b->end : 0;
        std::memcpy(line, t, static_cast<size_t>(n));
        line[n] = 0;
        nc_exec_plane(cur, line);
        return true;
    }
    char n = t[*cur + 1];
    // PA and PR count only after LP or CP has run polar_start in the same block; otherwise the P
    // is tried as a cycle parameter below.
    if (g_heid_polar && (n == 'A' || n == 'R')) {
        *cur += 2;
        double v;
        nc_read_value(cur, t, &v);
        if (n == 'A')
            g_heid_polar_angle = v;
        else
            g_heid_polar_radius = g_arc_end_radius = v;
        return true;
    }
    // With no cycle active (code 80) and none defined, P is left to the caller.
    if (g_cycle_code != 80 || g_heid_cycle != 0) {
        (*cur)++;
        nc_read_cycle_param(cur, t);
        return true;
    }
    return false;
}

bool nc_heid_q_word(NcBlockCursor* b, int* cur)
{
    if (!heid() || g_tcp_mode == 2)
        return false;
    const char* t = b->text;
    (*cur)++;
    int n = 0;
    int k = *cur;
    // The limit stops the loop before n can overflow: n is below 100000 when the last digit is
    // added, so it stays under 1000000.
    while (t[k] >= '0' && t[k] <= '9' && n < 100000)
        n = n * 10 + (t[k++] - '0');
    if (k == *cur)
        return true;
    int after = k;
    skip_blanks(t, &after);
    // A Q word without "=" assigns nothing and is only stepped over.
    if (t[after] != '=') {
        *cur = k;
        return true;
    }
    *cur = after + 1;
    skip_blanks(t, cur);
    double v;
    nc_read_value(cur, t, &v);
    // A value that is no plain number, such as another Q, ends the line here; reading on would
    // take parts of the expression for words.
    if (nc_value_was_empty()) {
        nc_warn(lang_text("Q%d: only plain numbers are taken, not expressions",
                          "Q%d: 数値だけを使い、式は使えません"), n);
        b->done = 1;
        return true;
    }
    if (n >= NC_HEID_Q_PARAMS) {
        nc_warn(lang_text("Q%d: no such parameter", "Q%d: そのパラメータはありません"), n);
        return true;
    }
    // Each value is kept by number, and a few also go straight to the variable the cycle uses:
    // after Q206=150 the next cycle call sets g_feed to 150. Q339 acts only while a datum cycle is
    // waiting for its number.
    g_heid_q_params[n] = v;
    if (n == 202)
        g_cycle_q = v;
    else if (n == 206)
        g_heid_cycle_feed = v;
    else if (n == 211)
        g_dwell = v;
    else if (n == 339 && nc_heid_datum_pending())
        nc_heid_datum_number(v);
    return true;
}

bool nc_heid_d_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (!heid() || t[*cur + 1] != 'R' || (t[*cur + 2] != '+' && t[*cur + 2] != '-'))
        return false;
    bool ccw = t[*cur + 2] == '+';
    *cur += 3;
    // The direction applies only to an arc already begun, so C or CP must come earlier in the
    // line. DR+ gives 3 on a positive plane and 2 on a negative one; elsewhere the word is just
    // stepped over.
    if (g_motion_mode == 2 || g_motion_mode == 3) {
        if (g_plane < 0)
            ccw = !ccw;
        g_motion_mode = g_motion_copy = ccw ? 3 : 2;
        g_heid_dr = 1;
    }
    return true;
}

bool nc_heid_f_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (!heid())
        return false;
    // The length includes the F itself, with or without a blank before MAX. Other F words return
    // false and are left to the caller.
    int len = nc_phrase_at(t, *cur + 1, "MAX") ? 4 : nc_phrase_at(t, *cur + 1, " MAX") ? 5 : 0;
    if (len == 0)
        return false;
    *cur += len;
    // Replaces the feed motion that L set earlier in the line by rapid motion.
    g_motion_mode = g_motion_copy = 0;
    return true;
}

void nc_heid_block_end()
{
    int a = g_plane_axis1, b = g_plane_axis2;
    // Must run after the block's words are read and before the polar end point, which needs the
    // new pole. In incremental mode the previous position is added: 20 and a word of 5 give 25.
    // Setting 2 marks the words as used, so a second pass would not add it again.
    if (g_ijk_given == 1) {
        g_heid_pole[a] = g_ijk[a] + (g_incremental ? g_nc_prev[a] : 0.0);
        g_heid_pole[b] = g_ijk[b] + (g_incremental ? g_nc_prev[b] : 0.0);
        g_ijk_given = 2;
    }
    if (!g_heid_polar)
        return;
    double c, s;
    nc_exact_cos_sin(g_heid_polar_angle, &c, &s);
    // With the pole at 10, 20, radius 5 and angle 0 the end point is 15, 20.
    double pa = g_heid_pole[a] + g_heid_polar_radius * c;
    double pb = g_heid_pole[b] + g_heid_polar_radius * s;
    // Compared with the old target, so this has to come before the target is overwritten.
    g_axis_moved[a] = pa != g_nc_target[a];
    g_axis_moved[b] = pb != g_nc_target[b];
    if (g_axis_moved[a] || g_axis_moved[b])
        g_nc_moved = 1;
    g_nc_target[a] = g_nc_last_abs[a] = pa;
    g_nc_target[b] = g_nc_last_abs[b] = pb;
}

bool nc_heid_arc_vectors(double sv[3], double ev[3])
{
    // An arc given by radius has no centre yet, so false leaves its vectors to the caller.
    if (!heid() || g_arc_form == 2)
        return false;
    int a = g_plane_axis1, b = g_plane_axis2, n = g_plane_axis3;
    g_arc_centre[a] = g_heid_pole[a];
    g_arc_centre[b] = g_heid_pole[b];
    g_arc_centre[n] = g_nc_prev[n];
    // Both vectors run from the pole: with pole 10, 10, start 15, 10 and end 10, 15 they are 5, 0
    // and 0, 5. The third component is zero, so a height change does not enter the arc's radius or
    // angle.
    sv[a] = g_nc_prev[a] - g_heid_pole[a];
    sv[b] = g_nc_prev[b] - g_heid_pole[b];
    ev[a] = g_nc_target[a] - g_heid_pole[a];
    ev[b] = g_nc_target[b] - g_heid_pole[b];
    sv[n] = ev[n] = 0.0;
    return true;
}

bool nc_dialect_phrase(NcBlockCursor* b, int* cur)
{
    // For this controller the result is final; a phrase not known here is not offered to the other
    // dialects. A Siemens miss, by contrast, goes on to the product test below.
    if (heid())
        return heid_phrase(b, cur);
    if (g_is_siemens && nc_siemens_phrase(b, cur))
        return true;
    if (g_product == 1)
        return nc_osp_phrase(b, cur);
    return false;
}

bool nc_dialect_t_phrase(NcBlockCursor* b, int* cur)
{
    if (heid())
        return tool_call(b, cur);
    if (g_is_siemens)
        return nc_siemens_t_phrase(b, cur);
    return false;
}
