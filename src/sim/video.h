// Video recording of a run: the 3D view as an AVI file (plat/avi.h), compressed with Microsoft
// Video 1 (plat/msvc.h) or, when the codec refuses the view's size, in uncompressed 24-bit
// frames; one frame whenever the window redraws the view for the run and something worth
// seeing changed, by the recording options.
//
// The window side opens the recording at the start of a run that is not quiet when a frame
// timing is chosen (g_avi_settings > 0), adds a frame at each redraw of the run's handshake, when
// the run pauses and when it ends after a stop, and closes it at the end of the run. All three
// run on the thread that owns the view's GL context (the GUI thread, or the batch thread that
// drew the offscreen view), so the recording state needs no lock; open it before the worker
// starts. When the file cannot be opened the run goes on without video.
#pragma once

#include <cstdint>

// Frame timings (the "Movie" dialog); g_avi_settings is their sum, recording is on above 0.
extern int32_t g_avi_on_tool;        // a frame when the tool changed
extern int32_t g_avi_on_axis;        // a frame when the tool axis changed
extern int32_t g_avi_on_block;       // a frame when the NC line changed
extern int32_t g_avi_every_update;   // a frame at every redraw
extern int32_t g_avi_settings;
// Naming after the NC file and keeping the panes are the settings "NAME MODE" and
// "LAP DIALOG" (g_settings.video_name_mode, g_settings.video_lap_dialog).

// The names of the video: the NC file's title (at most 64 characters) cut after its first '.'
// with "AVI" appended ("part.rev2.nc" -> "part.AVI"; "part" -> "part.AVI") when from_nc is set
// and an NC file is chosen, else "VELMOR.AVI".
enum { AVI_NAME_SIZE = 72 };
void avi_make_file_name(char out[AVI_NAME_SIZE], int from_nc);

// Starts the recording at the view's read-back size: the file in the video folder ("Target_
// VIDEOdir", or the NC file's folder when it is empty), replacing one of that name; 1 frame per
// second, 5 when a frame is due at every line or update. Returns 0, or -1 when nothing is
// recorded (no view size, a name too long, the file not created).
int avi_open();
// Adds the current view as a frame when one is due (nothing when not recording). A view
// resized since the start is scaled to the size the recording started with.
void avi_add_frame();
// Ends the recording (nothing when not recording).
void avi_close();

// Whether a recording is open, and the frames written so far.
bool avi_recording();
uint32_t avi_frame_count();
