/*
 * Builds the message for an alarm code in English and Japanese and shows it in a box or appends it
 * to the run log. alarm_show first decides between the gang-layout form, which names the layout
 * tool that hit, and the plain text from code_texts. Pieces are composed in UTF-8 and converted to
 * cp932 just before they leave for the box or the log. The texts read live state such as tool
 * numbers, line number and spindle speed, so they must be built before that state moves on.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "kin/kin_stroke.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "sim/alarm.h"
#include "sim/sim_tool.h"
#include "work/alarm_flags.h"
#include "work/cut_step.h"

namespace {

struct AlarmPair {
    const char* english;
    const char* japanese;   // UTF-8 in the source; converted with enc_sjis
};

// Indexed directly by alarm code, so the row order is fixed and row 0 is only a filler. Code 10
// has no row because its wording depends on the spindle speed.
const AlarmPair k_cut_texts[] = {
    {"", ""},
    {"The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉)"},
    {"Arbor interfered.", "工具保持具が干渉しました"},
    {"Cut in an invalid part of tool length.", "有効刃長を越えて切削しました"},
    {"Cut in an invalid part of bottom.", "内径の無効部分で切削しました"},
    {"Tool side (*tapa*) interfered.", "工具側テーパ部が干渉しました"},
    {"RAPID Interference(Too fast Feedrate).", "早送り干渉(送り速度が速すぎます)"},
    {"Too heavy Cutting. Tool was dameged.", "工具が過負荷で破損しました"},
    {"Attachment interfered", "アタッチメントが干渉しました"},
    {"Spindle Stop", "主軸回転停止中に干渉しました"},
};

// The group and partner words of a pair code, in English and Japanese; false for an unused code.
bool pair_words(int code, std::string* en, std::string* ja)
{
    static const char* const k_partners_tool[] = {"VICE", "TABLE2", "TABLE1", "TABLE"};
    for (int i = 0; i < CHECK_PAIR_COUNT; i++) {
        if (g_chk_pair_codes[i] != code)
            continue;
        // The group follows from where the pair index lies between the first indices of the
        // groups, so this chain, k_partner_of and g_chk_pair_codes must all keep the same pair
        // order.
        const char* group = i < PAIR_ARBOR_VICE ? "TOOL" : i < PAIR_HEAD2_WORK ? "ARBOR"
                          : i < PAIR_HEAD1_WORK ? "HEAD2" : i < PAIR_HEAD_WORK ? "HEAD1" : "HEAD";
        static const char* const k_partner_of[CHECK_PAIR_COUNT] = {
            "VICE", "TABLE2", "TABLE1", "TABLE", "BASIC",
            "VICE", "TABLE2", "TABLE1", "TABLE", "BASIC",
            "WORK", "VICE", "TABLE", "BASIC",
            "WORK", "VICE", "TABLE1", "TABLE", "BASIC",
            "WORK", "VICE", "TABLE2", "TABLE1", "TABLE", "BASIC"};
        const char* partner = k_partner_of[i];
        *en = std::string(group) + "vs" + partner + " interfered.";
        // Only the tool pairs before BASIC have Japanese words for the tool, and the vice pair
        // also for its partner; every other pair joins the names used in the English text.
        if (i == PAIR_TOOL_VICE)
            *ja = "工具とバイス";
        else if (i < PAIR_TOOL_BASIC)
            *ja = std::string("工具と") + k_partners_tool[i];
        else
            *ja = std::string(group) + "と" + partner;
        *ja += "が干渉しています。";
        return true;
    }
    return false;
}

// The attribute lets the compiler check the arguments against the format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    // Longer results are cut off at 511 bytes, not overrun.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

char rotary_letter(int j)
{
    // A letter of 0 means none is set; axis 0 then falls back to A and the other to B.
    char c = g_rot_letters[j];
    return c ? c : (j == 0 ? 'A' : 'B');
}

// English (first) and Japanese (second, UTF-8) text of a code; false outside the table.
bool code_texts(int code, bool for_log, std::string* en, std::string* ja)
{
    bool in_run = g_run_mode > 0;
    if (code >= 1 && code <= 9) {
        *en = k_cut_texts[code].english;
        *ja = k_cut_texts[code].japanese;
        // Outside a run the G00 wording is dropped, since the finding need not come from a
        // programmed rapid move.
        if (code == 1 && !in_run) {
            *en = "The tool was dameged.";
            *ja = "工具が干渉しました";
        }
        // While a tool change is pending, only the Japanese text is replaced. k_change is indexed
        // by code, and its empty rows 0 and 3 are never reached through this condition. A change
        // from T01 to T02 names T01, T02 and then T02 again as the tool that hit. This branch also
        // keeps the J-key hint from being added.
        if (g_tool_shift_pending && (code == 1 || code == 2 || code == 4 || code == 5)) {
            static const char* const k_change[] = {
                "", "工具交換(T%02d→T%02d)中にT%02dが干渉\n",
                "工具交換(T%02d→T%02d)中にT%02dの工具保持具が干渉しました\n", "",
                "工具交換(T%02d→T%02d)中にT%02dの内径無効部分で切削しました\n",
                "工具交換(T%02d→T%02d)中にT%02dの工具側テーパー部が干渉しました\n"};
            char buf[256];
            std::snprintf(buf, sizeof buf, k_change[code], g_prev_tool_no, g_cur_tool_no, g_cur_tool_no);
            *ja = buf;
        } else if (code == 1 && in_run && !for_log) {
            *ja += " --- Jキーで干渉位置と往復";
        }
        return true;
    }
    if (code == 10) {
        // Only the lower limit is compared, as in alarm_record_block: any speed not below it is
        // reported as too high, so the caller must already know that the speed is out of range.
        bool low = g_check_switches.spindle_values[0] > g_spindle_speed_d;
        *en = low ? "Low Spindle Speed" : "Over Spindle Speed";
        *ja = low ? "主軸回転数が指定範囲より少ないです" : "主軸回転数が指定範囲を超えています";
        return true;
    }
    if (code >= 11 && code <= 45)
        return pair_words(code, en, ja);
    // A blank start character becomes an empty string, so the message shows "()" instead of a
    // space in parentheses.
    char eor[2] = {g_eor_char == ' ' ? '\0' : g_eor_char, '\0'};
    switch (code) {
    case 91:
        *en = format("Over Stroke of %c-axis!", g_stroke_letter);
        *ja = format("%c軸の可動範囲を越えました!", g_stroke_letter);
        return true;
    case 101:
        *en = "G02/G03 IJK Error - Invalid IJK Value.";
        *ja = "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる";
        return true;
    case 102:
        *en = "Zero Feedrate!";
        *ja = "送り速度が0です!";
        return true;
    case 103:
        *en = for_log ? format("Start Code(%s) is Not Found !", eor)
                      : format("Start Code(%s) is not Fonud !", eor);
        *ja = format("開始コード(%s)が見つかりません!", eor);
        return true;
    case 104:
        *en = format("%d\"%c\" - Invalid Character!", g_code_check_column, g_code_check_char);
        *ja = format("%d文字目\"%c\" - 不正文字検出!", g_code_check_column, g_code_check_char);
        return true;
    case 105:
        *en = format("%dth - Double decimal points!", g_code_check_column);
        *ja = format("%d文字目 - 小数点重複!", g_code_check_column);
        return true;
    case 106:
        *en = format("Over Offset - Reverse Arc!(%dLine)", g_line_no);
        *ja = format("過剰オフセット - 円弧が反転!(%d行目)", g_line_no);
        return true;
    case 107:
        *en = format("Value Out of Range!(%dLine)", g_line_no);
        *ja = format("指令値が範囲外です!(%d行目)", g_line_no);
        return true;
    case 108:
    case 109: {
        // Code 108 gives index 0 and code 109 index 1 of the rotary letters.
        char letter = rotary_letter(code - 108);
        *en = format("%c-Axis Lock(%d行目)", letter, g_line_no);
        *ja = format("%c軸Lock中!(%dLine)", letter, g_line_no);
        return true;
    }
    default:
        return false;
    }
}

// cp932 form of a text built from UTF-8 pieces (the program's texts are cp932 inside).
std::string to_sjis(const std::string& utf8)
{
    std::string out;
    if (enc_utf8_to_sjis(utf8.c_str(), &out))
        return out;
    // A text that cannot be converted is passed on unchanged, so the alarm still appears.
    return utf8;
}

}  // namespace

std::string alarm_text(int code, bool for_log)
{
    std::string en, ja;
    if (!code_texts(code, for_log, &en, &ja))
        return "";
    return g_english_ui ? to_sjis(en) : to_sjis(ja);
}

void alarm_log_line(int log_only, const char* body, const char* english, const char* japanese)
{
    // Both texts must already be cp932, because nothing is converted here.
    const char* text = g_english_ui ? english : japanese;
    if (!log_only) {
        ui_alarm_box(body, text);
        return;
    }
    log_append(("(" + std::to_string(g_line_no) + ") - " + text).c_str());
}

// The first layout tool whose last cut hit something, -1 when none did.
static int first_layout_hit()
{
    // Both the list position and the tool number are checked against TOOL_LAYOUT_MAX, because the
    // number is used as an index into g_layout_results; entries out of range are skipped.
    for (int k = 0; k < g_layout_count && k <= TOOL_LAYOUT_MAX; k++) {
        int n = g_layout_tools[k];
        if (n >= 0 && n <= TOOL_LAYOUT_MAX && g_layout_results[n].code != 0)
            return n;
    }
    return -1;
}

// Codes 8 and 11-14 take the gang-layout form when the step's layout tools were cut apart from
// the current tool and the current tool (or, with none, tool 1) belongs to the layout. The
// form names the layout tool that hit; when none did, the current tool hit by itself and the
// plain text says so, where the gang form would show nothing.
static bool layout_form(int code)
{
    if (code != 8 && (code < 11 || code > 14))
        return false;
    if (g_layout_same_pos || first_layout_hit() < 0)
        return false;
    // Tool numbers above TOOL_LAYOUT_MAX, or negative ones, end as false without touching
    // g_layout_member.
    int t = g_cur_tool_no;
    if (t >= 1 && t <= TOOL_LAYOUT_MAX)
        return g_layout_member[t] != 0;
    return t == 0 && g_layout_member[1] != 0;
}

void alarm_tool_change_text(int log_only, const char* body, int code)
{
    (void)body;
    const int t = first_layout_hit();
    if (t < 0)
        return;
    int c = g_cur_tool_no, p = g_prev_tool_no;
    std::string en, ja;
    // The wording is chosen by what was going on at the hit: a tool change first, then a run, then
    // a selected tool outside a run, and last no tool at all. For T03 hit while T01 cuts, the
    // English text is "T03 interference during cutting by T01."
    if (g_layout_results[t].tool_change) {
        en = format("T%02d interference during tool change(T%02d→T%02d).\n", t, p, c);
        ja = format("工具交換(T%02d→T%02d)中にT%02dが干渉\n", p, c, t);
    } else if (g_run_mode > 0) {
        en = format("T%02d interference during cutting by T%02d.\n", t, c);
        ja = format("T%02dによる加工動作中にT%02dが干渉\n", c, t);
    } else if (c > 0) {
        en = format("T%02d interference in selecting T%02d\n", t, c);
        ja = format("T%02d選択状態でT%02dが干渉\n", c, t);
    } else {
        en = format("T%02d interference when tool isn't chosen.\n", t);
        ja = format("工具未選択状態でT%02dが干渉\n", t);
    }
    // The last choice serves code 14, and would also take any code that layout_form does not let
    // through.
    const char* cap_en = code == 8 ? "KUSHIHA interfered" : code == 11 ? "KUSHIHA and VICE interfered"
                       : code == 12 ? "KUSHIHA and TABLE2 interfered" : code == 13 ? "KUSHIHA and TABLE1 interfered"
                       : "KUSHIHA and TABLE interfered";
    const char* cap_ja = code == 8 ? "くし刃干渉" : code == 11 ? "くし刃とバイスの干渉" : code == 12 ? "くし刃とTABLE2の干渉"
                       : code == 13 ? "くし刃とTABLE1の干渉" : "くし刃とTABLEの干渉";
    std::string caption = to_sjis(g_english_ui ? cap_en : cap_ja);
    // The box shows the sentence with the caption above it, while the log gets only the caption.
    // The English sentence may hold an arrow character, so it needs the conversion as well.
    if (!log_only)
        ui_message_box(to_sjis(g_english_ui ? en : ja).c_str(), caption.c_str());
    else
        log_append(("(" + std::to_string(g_line_no) + ") - " + caption).c_str());
}

void alarm_show(int log_only, const char* body, int code)
{
    // Must come before the plain text, since codes 8 and 11-14 have a text in both forms.
    if (layout_form(code)) {
        alarm_tool_change_text(log_only, body, code);
        return;
    }
    std::string en, ja;
    if (!code_texts(code, log_only != 0, &en, &ja))
        return;
    // Both languages are converted and handed over; alarm_log_line picks one by the interface
    // language.
    alarm_log_line(log_only, body, to_sjis(en).c_str(), to_sjis(ja).c_str());
}

void alarm_show_interference()
{
    int code = 1;
    for (int i = 0; i < CHECK_PAIR_COUNT; i++) {
        // Settings are not consulted here, so a raised pair is named even if its check neither
        // breaks nor pauses.
        if (g_chk_pair_flags[i]) {
            code = g_chk_pair_codes[i];
            break;
        }
    }
    alarm_show(0, g_nc_path, code);
}
