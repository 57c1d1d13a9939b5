// The view's picture leaving the program: a bitmap on the clipboard, "tmp.png" (Ctrl+P) and the
// image of the save-image command, all read from the view the user sees.
#include "gui/view_canvas.h"

#include "models/png.h"
#include "shell/cmd_handlers.h"
#include "shell/run_window.h"
#include "view/view_scene.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The view's pixels as RGB, bottom row first, rows g_readback_size.stride apart.
bool read_rgb(std::vector<uint8_t>* rgb)
{
    if (g_readback_size.width <= 0 || g_readback_size.height <= 0)
        return false;
    rgb->assign((size_t)g_readback_size.image_size, 0);
    return gl_read_pixels(VIEW_READ_RGB, rgb->data());
}

int save_window_image(const char* path)
{
    if (!g_view_wnd || !g_view_wnd->context || !g_view_wnd->IsShownOnScreen())
        return -1;
    std::vector<uint8_t> rgb;
    if (!read_rgb(&rgb))
        return 0;
    return png_save_rgb_image(path, rgb.data(), g_readback_size.stride, g_readback_size.width,
                              g_readback_size.height);
}

// In the window the save-image command writes what the view shows.
const int reg_image = [] {
    g_view_image_writer = save_window_image;
    return 1;
}();

} // namespace

bool view_copy_to_clipboard()
{
    std::vector<uint8_t> rgb;
    if (!read_rgb(&rgb))
        return false;
    const int w = g_readback_size.width, h = g_readback_size.height;
    wxImage image(w, h, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < h; ++y)
        std::memcpy(out + (size_t)y * w * 3, rgb.data() + (size_t)(h - 1 - y) * g_readback_size.stride, (size_t)w * 3);
    // The toolkit hands bitmaps to other programs as PNG.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxTheClipboard->Open())
        return false;
    wxTheClipboard->Clear();
    const bool ok = wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
    wxTheClipboard->Close();
    return ok;
}

const char* view_save_png()
{
    static char written[16];
    std::vector<uint8_t> rgb;
    written[0] = 0;
    if (!read_rgb(&rgb))
        return written;
    for (int k = 0; k <= 9; ++k) {
        char name[16];
        if (k == 0)
            std::snprintf(name, sizeof name, "tmp.png");
        else
            std::snprintf(name, sizeof name, "tmp%d.png", k);
        if (png_save_rgb_image(name, rgb.data(), g_readback_size.stride, g_readback_size.width,
                               g_readback_size.height)) {
            std::snprintf(written, sizeof written, "%s", name);
            if (g_run_open_result)
                g_run_open_result(written);
            break;
        }
    }
    return written;
}
