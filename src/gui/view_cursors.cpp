// The cursors of the view's mouse modes: pictures in res/cursors/ (XPM, compiled in), each made
// into a cursor once, with the hot spot that the picture's header names.
#include "gui/view_canvas.h"

#include "view/view_input.h"

#include <wx/cursor.h>
#include <wx/image.h>

#include <cstdio>
#include <map>

namespace {

#include "../../res/cursors/238.xpm"
#include "../../res/cursors/240.xpm"
#include "../../res/cursors/241.xpm"
#include "../../res/cursors/243.xpm"
#include "../../res/cursors/245.xpm"
#include "../../res/cursors/246.xpm"
#include "../../res/cursors/247.xpm"
#include "../../res/cursors/248.xpm"
#include "../../res/cursors/249.xpm"
#include "../../res/cursors/250.xpm"
#include "../../res/cursors/251.xpm"
#include "../../res/cursors/252.xpm"
#include "../../res/cursors/253.xpm"
#include "../../res/cursors/254.xpm"
#include "../../res/cursors/257.xpm"
#include "../../res/cursors/258.xpm"
#include "../../res/cursors/265.xpm"
#include "../../res/cursors/266.xpm"

// Pairs a resource number with its compiled-in XPM text; view_cursor walks the table of these once
// and turns each picture into a cursor under that number.
struct CursorPicture {
    int id;
    const char* const* xpm;
};

// Each number that view_mode_cursor returns needs a row here, otherwise view_cursor falls back to
// the arrow.
const CursorPicture kPictures[] = {
    {238, cursor_238_xpm},
    {240, cursor_240_xpm},
    {241, cursor_241_xpm},
    {243, cursor_243_xpm},
    {245, cursor_245_xpm},
    {246, cursor_246_xpm},
    {247, cursor_247_xpm},
    {248, cursor_248_xpm},
    {249, cursor_249_xpm},
    {250, cursor_250_xpm},
    {251, cursor_251_xpm},
    {252, cursor_252_xpm},
    {253, cursor_253_xpm},
    {254, cursor_254_xpm},
    {257, cursor_257_xpm},
    {258, cursor_258_xpm},
    {265, cursor_265_xpm},
    {266, cursor_266_xpm},
};

wxCursor make_cursor(const char* const* xpm)
{
    wxImage image(xpm);
    int w, h, colours, chars, hx = 0, hy = 0;
    // The hot spot is the optional fifth and sixth number of the XPM header: "32 32 3 1 8 8"
    // yields 6 and sets it to 8, 8, while "32 32 3 1" yields 4 and sets none. The options must be
    // on the image before the cursor is built from it.
    if (std::sscanf(xpm[0], "%d %d %d %d %d %d", &w, &h, &colours, &chars, &hx, &hy) == 6) {
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hx);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hy);
    }
    return wxCursor(image);
}

} // namespace

const wxCursor& view_cursor(int id)
{
    static std::map<int, wxCursor> cursors;
    // Filled on the first call rather than at program start, as cursors need the toolkit running.
    // Later calls add nothing, so returned references stay valid.
    if (cursors.empty()) {
        cursors[0] = wxCursor(wxCURSOR_ARROW);
        for (const CursorPicture& p : kPictures)
            cursors[p.id] = make_cursor(p.xpm);
    }
    auto it = cursors.find(id);
    return it == cursors.end() ? cursors[0] : it->second;
}

int view_mode_cursor(int mode)
{
    switch (mode) {
    case VIEW_MODE_MEASURE: return 248;
    case VIEW_MODE_2: return 249;
    case VIEW_MODE_3: return 241;
    case VIEW_MODE_MARK: return 246;
    case VIEW_MODE_PIECE_1:
    // The button decides here, not the mode: a right click during selection flips g_piece_select
    // from 1 to 2, and so 265 to 266; tool_release zeroes it, giving 240.
    case VIEW_MODE_PIECE_2: return g_piece_select == 1 ? 265 : g_piece_select == 2 ? 266 : 240;
    case VIEW_MODE_ROTATE: return 247;
    case 12: return 243;
    case 13: return 245;
    case VIEW_MODE_PANEL: return 257;
    default: return 240;
    }
}
