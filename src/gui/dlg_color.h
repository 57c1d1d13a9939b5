// The colour dialogs of the window: the colour settings (218) and the choice of the pen colours
// that the strip command removes (219). GUI thread only.
#pragma once

#include <cstdint>

class wxWindow;

// What dialog 219 chose: the pens ticked (pens[0] is pen 1), the state of "Check All", and the
// selection number the strip command reads (16 when every pen was ticked, else 0). Cleared at
// each opening.
struct DlgStripSelection {
    uint8_t pens[15];
    int32_t all;
    int32_t selection;
};
extern DlgStripSelection g_strip_selection;

// The colour chooser the dialogs open on a colour (0x00BBGGRR): 1 with the chosen colour in
// *colour, 0 when cancelled. The toolkit's chooser, sharing 16 custom colours for the whole
// process; tests put their own chooser here.
extern int (*g_dlg_choose_colour)(wxWindow* parent, uint32_t* colour);
