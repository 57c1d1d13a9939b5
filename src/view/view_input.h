// What the view window's mouse, wheel, timers and keys do to the view, without the window: the
// input state of the window (mouse mode, drag, zoom box, wheel zoom, spin animation) and the
// navigation steps the events trigger. The window (gui/view_*) turns toolkit events into these
// calls and repaints; the scene (view/view_scene.h) reads the zoom box and the spin counter.
//
// GUI thread only.
#pragma once

#include <cstdint>

// Mouse modes (g_mouse_mode) and the commands that choose them (the mouse-tool popup and the
// main window's menus). Modes 2, 3, 6 and 7 only show their cursor.
enum ViewMouseMode {
    VIEW_MODE_MEASURE = 1,     // 250
    VIEW_MODE_2 = 2,           // 251
    VIEW_MODE_3 = 3,           // 252
    VIEW_MODE_MARK = 4,        // 253: the click plays its sound on release
    VIEW_MODE_NC_LINE = 5,     // 254: the NC line that cut the picked point
    VIEW_MODE_6 = 6,           // 255
    VIEW_MODE_7 = 7,           // 256
    VIEW_MODE_PIECE_1 = 8,     // 248
    VIEW_MODE_PIECE_2 = 9,     // 249
    VIEW_MODE_ROTATE = 11,     // 257 (12 zoom and 13 pan are entered from it)
    VIEW_MODE_PANEL = 14,      // 261: a drawing action of the information panel
};

// The mode a mouse-mode command chooses; 0 for any other identifier (258 to 260 among them).
int view_mode_of_command(int id);

// Input state of the window.
extern int g_mouse_mode;            // the current mouse tool, 11 at start
extern int g_view_dragging;         // a navigation drag with the left button is under way
extern int g_view_ctrl_held;        // Ctrl went down while the view had the keys
extern int g_view_rbutton_held;     // the right button is down
extern int g_mouse_move_switch;     // "MOVE SWITCH": 1 RBUTTONDOWN, 0 RBUTTONCLICK
extern int g_wheel_reverse;         // "WHEEL ZOOM" = "REVERSE"
extern int g_view_wheel_active;     // a wheel zoom is in progress (timer 4 runs)
extern uint32_t g_view_wheel_tick;  // tick of the last wheel notch
extern int g_view_popup_open;       // the mouse-tool popup was just opened
extern int g_piece_select;          // piece selection of modes 8 and 9: 0 none, 1 or 2
extern int g_spin_anim_step;        // 0..35: the rotary-table spin animation (timer 7)
extern int g_view_focus_seen;       // the view received the focus
extern int g_view_tool_flag;        // mode 4: a click waits for its release sound
extern int g_view_keys_held;        // mode 14: the view ignores keys until the action ends

// The zoom box: mode from 'Z' to a release with a box larger than 4 x 4 pixels; the corners in
// client pixels (x0, y0 first, x1, y1 second) and, for the scene, in normalised device
// coordinates.
extern int g_view_zoom_box;
extern int g_view_zoom_box_corner;
extern int g_view_zoom_box_px[4];
extern double g_view_zoom_box_ndc[4];

// The view's state from the settings ("TOOL DISPLAY", "MACHINE DISPLAY", "WORK DISPLAY", "BASE
// DISPLAY", "MESH MODE", "ANGLE-A", "ANGLE-B", "EXPAND RATE", "MOVE SWITCH", "WHEEL ZOOM"):
// called once the settings are read, before the view is first drawn.
void view_apply_settings();

// Wheel and continuous motion

// Zoom notches of a wheel delta: delta / 120, at least one notch of its sign (a delta of 0
// counts as -1), inverted by g_wheel_reverse.
int view_wheel_notches(int delta);
// One wheel event at tick: zooms by its notches and starts the wheel zoom; returns 1 when the
// window must start timer 4 (no wheel zoom was in progress).
int view_wheel(int delta, uint32_t tick);
// Timer 4 at tick: 1 when the wheel zoom has ended (more than 50 ms since the last notch): the
// window stops the timer and repaints.
int view_wheel_timer(uint32_t tick);
// Whether a rotating drag released at tick goes on spinning: it made rotation steps and the
// button came up less than 75 ms after its last movement.
int view_spin_starts(uint32_t release_tick);
// Timer 2: the stored steps of the last drag applied once more to their angle.
void view_spin_tick();
// Timer 7 at a paint: 1 when the spin animation runs (start or keep it), 0 when it stops (the
// counter is then 0). running: the timer runs now; run_mode: the run's mode; spins: a table of
// lathe type or a continuous rotation turns the work.
int view_spin_anim_wanted(int running, int run_mode, int spins);
// Timer 7: the next step of the animation, 0 after 35.
void view_spin_anim_tick();

// Zoom box

// Starts the zoom-box mode.
void view_zoom_box_begin();
// The first corner.
void view_zoom_box_press(int x, int y);
// The second corner while the button is held, in a view of width x height pixels; returns the
// cursor of the quadrant (251 to 254).
int view_zoom_box_track(int x, int y, int width, int height);
// The release at (x, y): with a box wider and higher than 4 pixels the box centre becomes the
// rotation centre (moving the view when nothing is picked there), the zoom grows by the
// smaller of the two size ratios and the mode ends: returns 1. A smaller box keeps the mode
// and its first corner: returns 0.
int view_zoom_box_release(int x, int y, int width, int height);

// Keys

// View presets of the keys '1' to '9' and '0'. Whether the key changes the view: keys 8, 9 and 0
// change nothing when the view already has their angles, unless Ctrl was pressed before
// (g_view_ctrl_held); any other character changes nothing either.
int view_preset_applies(int key);
// Sets the azimuth (and tilt) of the key; a held Ctrl is cleared with the zoom back at its start.
// The window first centres the view on the work point under the pointer.
void view_preset(int key, int shift);
// D (+1) and U (-1): the tilt by 10 degrees.
void view_tilt_step(int sign);
// T (tool), Q (machine), A (work), ^ (basic model): the display state one down, 2 -> 1 -> 0 ->
// 2; a see-through state with a transparency of 0.0 or 1.0 is shown opaque instead (the tool
// with 0.0 is hidden). Returns the new state; -1 for another key.
int view_step_display(int key);
