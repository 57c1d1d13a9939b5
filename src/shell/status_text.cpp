/*
 * Builds the caption and the status-bar texts from the global state on each call and caches
 * nothing here. The caption joins file titles, the run mode and the check letters; the status
 * texts test their states in a fixed order and return the first that applies. ui_status_script
 * also clears the hold or end state it reports, so a call can use up a message and must not be
 * made just to look.
 */
#include "shell/status_text.h"

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/script_state.h"
#include "kin/kin_chain.h"
#include "nc/nc_dialect.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/path.h"
#include "shell/cmd_state.h"
#include "sim/prog.h"
#include "sim/run_control.h"

#include <cstdio>
#include <cstring>

namespace {

// The file name of a path, with or without its extension.
std::string title(const char* path, bool with_extension)
{
    // A path without a separator is taken whole as the name.
    const char* sep = plat_last_separator(path);
    std::string name = sep ? sep + 1 : path;
    if (!with_extension) {
        // Only the last dot counts: "a.b.ttl" becomes "a.b".
        size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.resize(dot);
    }
    return name;
}

char letter(int value, const char* letters)
{
    // letters holds the letters for 0, 1, 2, 3 and for any other value.
    return value >= 0 && value <= 3 ? letters[value] : letters[4];
}

}  // namespace

// Each setting has its own letter string, so one value can read differently by place: the settings
// 2, 1, 0, 1 give "SONO".
std::string ui_check_letters()
{
    std::string s;
    s += letter(g_check_switches.interference, "NYSSS");
    s += letter(g_check_switches.arbor_check_mode, "NOCYS");
    s += letter(g_check_switches.cut_length_mode, "NOYSS");
    s += letter(g_check_switches.cut_chip_mode, "NOYSS");
    return s;
}

std::string ui_caption_text()
{
    std::string s = g_machine_name;
    s += " - ";
    s += g_nc_selected >= 1 ? title(g_nc_path, true) : lang_text("Not Selected", "NCデータ未選択");
    if (g_work_path[0]) {
        s += "/";
        s += title(g_work_path, true);
    }
    s += "(" + title(g_ttl_path, false) + "," + title(g_ctl_path, false) + "," +
         title(g_mtl_path, false) + ")";
    char mode[64] = "";
    // Any mode other than 1 to 3 leaves the buffer empty, which lets the progress text take its
    // place below.
    switch (g_run_mode.load()) {
    case 1:
        std::snprintf(mode, sizeof mode, "%s%d", lang_text("Cutting : Real:", "加工 : 実切削:"),
                      g_real_step_every.load());
        break;
    case 2:
        std::snprintf(mode, sizeof mode, "%s%d", lang_text("Cutting : Skip:", "加工 : スキップ:"),
                      g_skip_line_every.load());
        break;
    case 3:
        std::snprintf(mode, sizeof mode, "%s", lang_text("Cutting : Result", "加工 : 結果表示"));
        break;
    }
    if (mode[0])
        s += std::string(" - ") + mode;
    else if (!prog_percent_text().empty())
        s += " - " + prog_percent_text();
    s += lang_text("Check-", " 干渉チェック-");
    s += ui_check_letters();
    if (s.size() > 1023)
        s.resize(1023);
    return s;
}

std::string ui_status_work_coords()
{
    int index = g_work_offset_index;
    char buf[64];
    if (index == 0)
        return lang_text("No Workpiece", "座標系なし");
    // With g_product at 0 the index is mapped to a code: 1 to 6 read G54 to G59, and from 7 on the
    // count restarts, so 8 reads P2. Otherwise the plain index is shown.
    if (g_product != 0)
        std::snprintf(buf, sizeof buf, lang_text("Workpiece%d", "座標系%d"), index);
    else if (index >= 7)
        std::snprintf(buf, sizeof buf, lang_text("Workpiece(P%d)", "座標系(P%d)"), index - 6);
    else
        std::snprintf(buf, sizeof buf, lang_text("Workpiece(G5%d)", "座標系(G5%d)"), index + 3);
    return buf;
}

// If several modes are on, the first one tested wins: g_tcp_mode 1 or 2 hides the tilted plane,
// which hides rotation, then polar, then cylindrical. A new mode must be placed with this order in
// mind.
std::string ui_status_machining_mode()
{
    bool osp = g_is_osp != 0;
    if (g_tcp_mode == 1)
        return g_is_siemens ? lang_text("TCL(AXIS-ROT)", "先端点制御(AXIS-ROT)")
                            : lang_text("TCL TYPE1", "先端点制御タイプ1");
    if (g_tcp_mode == 2) {
        if (!g_is_siemens)
            return lang_text("TCL TYPE2", "先端点制御タイプ2");
        // With the angles off the text is VECTOR whatever g_orient_kind holds, so the kind is
        // looked at only after this test.
        if (!g_sie_angles_on)
            return lang_text("TCL(VECTOR)", "先端点制御(VECTOR)");
        // The tool orientation by angles, by their kind.
        switch (g_orient_kind) {
        case 0:
            return lang_text("TCL(EULER)", "先端点制御(EULER)");
        case 1:
            return lang_text("TCL(RPY)", "先端点制御(RPY)");
        case 2:
            return lang_text("TCL(RPY2)", "先端点制御(RPY2)");
        default:
            return lang_text("TCL TYPE2", "先端点制御タイプ2");
        }
    }
    if (g_tilt_plane_on == 1)
        return lang_text("Work Plane", "傾斜面加工");
    if (g_rot_state == 1 || g_rot_state == 2)
        return g_english_ui ? "Coordinate Rotation" : osp ? enc_sjis("傾斜加工") : enc_sjis("3次元座標変換");
    if (g_polar_state == 1)
        return g_english_ui ? "Polar Coordinate" : osp ? enc_sjis("座標変換(G137)") : enc_sjis("極座標補間");
    if (g_cyl_state == 1) {
        // The sign of the plane does not matter: 18 and -18 both count as Z-C, and any other plane
        // reads as C-Z.
        bool zc = g_plane == 18 || g_plane == -18;
        if (g_english_ui)
            return zc ? "Cylindrical(Z-C)" : "Cylindrical(C-Z)";
        if (osp)
            return zc ? enc_sjis("側面創成加工(内面選択)") : enc_sjis("側面創成加工(外面選択)");
        return zc ? enc_sjis("円筒補間(ZC)") : enc_sjis("円筒補間(CZ)");
    }
    return lang_text("Normal", "通常加工モード");
}

std::string ui_status_script()
{
    // script_copy_line is given no size, so the buffer has to be as large as g_script_line.
    char line[sizeof g_script_line];
    script_copy_line(line);
    if (g_script_running.load())
        return std::string(lang_text("Runnning MAC:", "マクロ実行中:")) + line;
    // A hold is reported before an end, and the end state then stays for the next call. While the
    // window is not updated neither is cleared, so the message waits until it can be seen.
    if (g_script_hold.load() >= 1 && !g_no_window_updates.load()) {
        g_script_hold = 0;
        return std::string(lang_text("Break Macro:", "マクロ中断:")) + line;
    }
    if (g_script_end_state && !g_no_window_updates.load()) {
        g_script_end_state = 0;
        return lang_text("Complete Macro", "マクロ正常終了");
    }
    return "";
}
