/*
 * Turns mouse, wheel, timer and key events into changes of the view's global state, without
 * drawing. Wheel zoom and picking go through view/view_nav.h; code that changes an angle here
 * calls view_update_angle_trig afterwards, because panning reads the cached sines and cosines.
 * g_view_changed asks for the redraw. The zoom box runs through begin, press, track and release,
 * and the scene reads its corners meanwhile.
 */
#include "view/view_input.h"

#include "defs/mach.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "view/fixed_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"

#include <cstdlib>

int g_mouse_mode = VIEW_MODE_ROTATE;
int g_view_dragging = 0;
int g_view_ctrl_held = 0;
int g_view_rbutton_held = 0;
int g_mouse_move_switch = 1;
int g_wheel_reverse = 0;
int g_view_wheel_active = 0;
uint32_t g_view_wheel_tick = 0;
int g_view_popup_open = 0;
int g_piece_select = 0;
int g_spin_anim_step = 0;
int g_view_focus_seen = 0;
int g_view_tool_flag = 0;
int g_view_keys_held = 0;

int g_view_zoom_box = 0;
int g_view_zoom_box_corner = 0;
int g_view_zoom_box_px[4] = {0, 0, 0, 0};
double g_view_zoom_box_ndc[4] = {0.0, 0.0, 0.0, 0.0};

int view_mode_of_command(int id)
{
    switch (id) {
    case 250: return VIEW_MODE_MEASURE;
    case 251: return VIEW_MODE_2;
    case 252: return VIEW_MODE_3;
    case 253: return VIEW_MODE_MARK;
    case 254: return VIEW_MODE_NC_LINE;
    case 255: return VIEW_MODE_6;
    case 256: return VIEW_MODE_7;
    case 248: return VIEW_MODE_PIECE_1;
    case 249: return VIEW_MODE_PIECE_2;
    case 257: return VIEW_MODE_ROTATE;
    case 261: return VIEW_MODE_PANEL;
    default: return 0;
    }
}

void view_apply_settings()
{
    const Settings& s = g_settings;
    g_tool_display = s.tool_display;
    g_machine_display = s.machine_display;
    g_work_display = s.work_display;
    g_base_display = s.base_display;
    // A non-zero mesh mode becomes style 1, which view_render_scene draws without lighting.
    g_work_display_style = s.mesh_mode ? 1 : 0;
    g_view_home_azimuth = s.view_azimuth_start;
    g_view_home_tilt = s.view_tilt_start;
    g_zoom_rate = s.expand_rate;
    g_mouse_move_switch = s.move_switch;
    g_wheel_reverse = s.wheel_zoom;
    view_update_angle_trig();
}

// Wheel and continuous motion

int view_wheel_notches(int delta)
{
    // The division truncates towards zero, so a fine wheel's delta of 60 gives 0 and is raised to
    // one notch, while 300 gives 2.
    int n = delta / 120;
    if (n == 0)
        n = delta > 0 ? 1 : -1;
    return g_wheel_reverse ? -n : n;
}

int view_wheel(int delta, uint32_t tick)
{
    int n = view_wheel_notches(delta);
    // view_zoom_step takes 16 bits: without the clamp 40000 notches would wrap to -25536 and zoom
    // the wrong way.
    if (n > 32767)
        n = 32767;
    if (n < -32768)
        n = -32768;
    view_zoom_step((int16_t)n);
    g_view_wheel_tick = tick;
    if (g_view_wheel_active)
        return 0;
    g_view_wheel_active = 1;
    return 1;
}

int view_wheel_timer(uint32_t tick)
{
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 10 it is 26, so
    // the zoom still counts as running.
    if (tick - g_view_wheel_tick <= 50)
        return 0;
    g_view_wheel_active = 0;
    g_view_changed = 1;
    return 1;
}

int view_spin_starts(uint32_t release_tick)
{
    // A zoom or pan drag stores 0 as its time, so steps left from an earlier rotation normally
    // give a large difference and no spin.
    return g_view_spin_steps != 0 && release_tick - g_view_last_drag_time < 75;
}

void view_spin_tick()
{
    // Each tick repeats the whole last drag step: 4 stored steps turn the view by 10 degrees.
    double step = g_view_spin_steps * 2.5;
    double* angle = &g_view_tilt;
    if (g_view_spin_axis == 1) {
        angle = &g_view_azimuth;
        // The stored steps follow the pointer, so upside down the azimuth needs the same reversal
        // as in view_mouse_drag, or the spin would run against the drag.
        if (g_view_tilt > 180.0)
            step = -step;
    }
    *angle += step;
    if (step < 0.0 && *angle < 0.0)
        *angle += 360.0;
    if (step > 0.0 && *angle >= 360.0)
        *angle -= 360.0;
    view_update_angle_trig();
    g_view_rotated = 1;
    g_view_changed = 1;
}

int view_spin_anim_wanted(int running, int run_mode, int spins)
{
    // A start needs run mode 1, a rotary table and spins. Once running, a rotary table goes on in
    // other run modes as long as spins holds.
    const bool rotary_table = g_rot_type == 2 || g_rot_type == 3;
    int wanted;
    if (!running)
        wanted = run_mode == 1 && rotary_table && spins;
    else
        wanted = (rotary_table && spins) || (run_mode == 1 && !rotary_table);
    // rotary_angles adds 10 degrees per step, so a counter left standing would keep the work
    // turned after the stop.
    if (!wanted)
        g_spin_anim_step = 0;
    return wanted;
}

void view_spin_anim_tick()
{
    if (++g_spin_anim_step >= 36)
        g_spin_anim_step = 0;
}

// Zoom box

void view_zoom_box_begin()
{
    g_view_zoom_box = 1;
    g_view_zoom_box_corner = 0;
}

void view_zoom_box_press(int x, int y)
{
    g_view_zoom_box_corner = 1;
    g_view_zoom_box_px[0] = g_view_zoom_box_px[2] = x;
    g_view_zoom_box_px[1] = g_view_zoom_box_px[3] = y;
    // No band until the pointer moves (equal corners draw nothing).
    for (double& c : g_view_zoom_box_ndc)
        c = 0.0;
}

int view_zoom_box_track(int x, int y, int width, int height)
{
    int* px = g_view_zoom_box_px;
    px[2] = x;
    px[3] = y;
    // Maps pixels to -1..1 with y turned upwards: in an 800 x 600 view, pixel (200, 150) becomes
    // (-0.5, 0.5). Without a positive size the earlier values stay.
    if (width > 0 && height > 0)
        for (int k = 0; k < 4; k += 2) {
            g_view_zoom_box_ndc[k] = 2.0 * px[k] / width - 1.0;
            g_view_zoom_box_ndc[k + 1] = 1.0 - 2.0 * px[k + 1] / height;
        }
    const bool right = px[2] > px[0], below = px[3] > px[1];
    if (right)
        return below ? 252 : 253;
    return below ? 254 : 251;
}

// Uses the smaller ratio so that the whole box remains visible: in an 800 x 600 view a 100 x 200
// box gives 8 and 3, and the zoom is multiplied by 3.
int view_zoom_box_release(int x, int y, int width, int height)
{
    int* px = g_view_zoom_box_px;
    px[2] = x;
    px[3] = y;
    const int bw = std::abs(px[2] - px[0]), bh = std::abs(px[3] - px[1]);
    if (bw <= 4 || bh <= 4)
        return 0;
    // Must come before the zoom changes, because the pan fallback converts pixels with the current
    // zoom.
    view_pick_point((px[0] + px[2]) / 2, (px[1] + px[3]) / 2, 1, g_view_centre);
    // The ratios are compared as whole numbers, the zoom takes the exact one.
    if (width / bw <= height / bh)
        g_view_zoom *= (double)width / bw;
    else
        g_view_zoom *= (double)height / bh;
    g_view_zoom_box = 0;
    g_view_zoom_box_corner = 0;
    g_view_changed = 1;
    return 1;
}

// Keys

namespace {

// Brings an angle into 0 up to but not including 360: -10 becomes 350, 360 becomes 0.
double wrap(double a)
{
    while (a >= 360.0)
        a -= 360.0;
    while (a < 0.0)
        a += 360.0;
    return a;
}

// The angles a preset key gives; false for another key.
bool preset_angles(int key, int shift, double* az, double* tilt)
{
    *az = g_view_azimuth, *tilt = g_view_tilt;
    const double side = g_view_tilt > 180.0 ? -15.0 : 15.0;
    switch (key) {
    case '1': *az = 225.0; break;
    case '2': *az = 135.0; break;
    case '3': *az = 45.0; break;
    case '4': *az = 315.0; break;
    // Upside down the steps turn the other way, so either may leave 0..360 on either side.
    case '5': *az = wrap(*az - side); break;
    case '6': *az = wrap(*az + side); break;
    case '7':
        *az = wrap(*az + 180.0);
        if (shift)
            *tilt = wrap(*tilt + 180.0);
        break;
    case '8': *az = 0.0, *tilt = 90.0; break;
    case '9': *az = 270.0, *tilt = 90.0; break;
    case '0': *az = 0.0, *tilt = 0.0; break;
    default: return false;
    }
    return true;
}

} // namespace

int view_preset_applies(int key)
{
    double az, tilt;
    if (!preset_angles(key, 0, &az, &tilt))
        return 0;
    // The comparison is exact, which works because these keys assign literal angles. A tilt of
    // 360, which view_tilt_step can leave, still counts as different from 0.
    const bool fixed = key == '8' || key == '9' || key == '0';
    return !fixed || g_view_ctrl_held || az != g_view_azimuth || tilt != g_view_tilt;
}

void view_preset(int key, int shift)
{
    double az, tilt;
    if (!preset_angles(key, shift, &az, &tilt))
        return;
    g_view_azimuth = az;
    g_view_tilt = tilt;
    view_update_angle_trig();
    g_view_rotated = 1;
    g_view_changed = 1;
    // The held Ctrl serves one preset; clearing it lets the next key keep the zoom.
    if (g_view_ctrl_held) {
        g_view_ctrl_held = 0;
        g_view_zoom = g_view_home_zoom;
    }
}

void view_tilt_step(int sign)
{
    // Exactly 360 is kept; 355 plus 10 becomes 5, and 5 minus 10 becomes 355.
    g_view_tilt += sign * 10.0;
    if (g_view_tilt > 360.0)
        g_view_tilt -= 360.0;
    if (g_view_tilt < 0.0)
        g_view_tilt += 360.0;
    view_update_angle_trig();
    g_view_rotated = 1;
    g_view_changed = 1;
}

int view_step_display(int key)
{
    int* state;
    float alpha;
    switch (key) {
    case 'T': state = &g_tool_display, alpha = g_alpha_settings.tool; break;
    case 'Q': state = &g_machine_display, alpha = g_alpha_settings.machine; break;
    case 'A': state = &g_work_display, alpha = g_alpha_settings.work; break;
    case '^': state = &g_base_display, alpha = g_alpha_settings.base; break;
    default: return -1;
    }
    // Stepping down from 0 wraps to 2, the blended state. With an alpha of 1.0 or 0.0 blending
    // would show nothing different or nothing at all, hence the replacement.
    int s = *state - 1;
    if (s < 0) {
        s = 2;
        if (alpha == 1.0f)
            s = 1;
        else if (alpha == 0.0f)
            s = key == 'T' ? 0 : 1;
    }
    *state = s;
    if (key == 'T' && s > 0)
        g_tool_redraw = 1;
    if (key == '^' && s > 0)
        g_target_redraw = 1;
    g_view_changed = 1;
    return s;
}
