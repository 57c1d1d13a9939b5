#include "shell/pane_hooks.h"

void pane_build_columns() {}

#include <cstdio>

#include "defs/tool.h"
#include "plat/enc.h"
#include "defs/lang.h"

void ui_tool_kind_name(const ToolDef* tool, char* out)
{
    const char* en = "Other Tool";
    const char* ja = "その他の工具";
    if (!tool || !tool->defined) {
        en = "No Tool";
        ja = "工具無し";
    } else if (tool->name && tool->name[0]) {
        std::snprintf(out, 64, "%s", tool->name);
        return;
    } else {
        switch (tool->type) {
        case TOOL_BALL: en = "Ball End mill"; ja = "ボールエンドミル"; break;
        case TOOL_FLAT: en = "Flat End mill"; ja = "フラットエンドミル"; break;
        case TOOL_BULL: en = "Bull End mill"; ja = "ブルエンドミル"; break;
        case TOOL_TAPERBALL: en = "Taper Ball End mill"; ja = "テーパーボールエンドミル"; break;
        case TOOL_VERTICAL: en = "Vertical Mill"; ja = "バーティカルミル"; break;
        case TOOL_OVAL:
            if (tool->corner_radius > tool->diameter / 2.0f) {
                en = "Oval-R Mill";
                ja = "複合楕円ミル";
            } else {
                en = "Oval Mill";
                ja = "オーバルミル";
            }
            break;
        case TOOL_TTHROW: en = "T-Throw"; ja = "Tスロー"; break;
        case TOOL_RADIUS: en = "Radius Mill"; ja = "ラジアスミル"; break;
        case TOOL_KEGAKI: en = "Kegaki Tool"; ja = "ケガキ工具"; break;
        case TOOL_OUTLINE: en = ja = "Import Dxf"; break;
        case TOOL_STL: en = ja = "Import Tool"; break;
        default: break;
        }
    }
    std::snprintf(out, 64, "%s", g_english_ui ? en : enc_sjis(ja));
}
