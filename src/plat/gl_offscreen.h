// Offscreen OpenGL for runs without a display server, and the program's one gate to the GL
// and GLU headers.
//
// The view code (view/) draws with OpenGL 1.1 and GLU; it includes this header instead of the
// system ones. Batch runs and tests have no window: they draw into a frame buffer object of an
// EGL context made on Mesa's surfaceless platform (software rendering, no X or Wayland), with
// the compatibility profile so that display lists, lighting and stipple work as on a window.
// One offscreen context exists per process; it is used by one thread at a time, which makes it
// current before drawing and releases it afterwards, as the window's context is.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdint>
#include <functional>

// Creating and sizing the offscreen target

// Makes the context (once per process) and a colour and depth frame buffer of width x height
// pixels, and leaves the context current on the calling thread with that buffer bound. A later
// call with another size resizes the buffer. False, with a reason in gl_offscreen_error(), when
// there is no EGL, no surfaceless platform or no compatibility context, or the size is not
// 1..16384 on both axes.
bool gl_offscreen_open(int width, int height);

// Releases the frame buffer and the context with all its display lists. The EGL display stays
// initialised until the process ends.
void gl_offscreen_close();

// Whether a context exists, and the size of its frame buffer (0 x 0 when none).
bool gl_offscreen_is_open();
int gl_offscreen_width();
int gl_offscreen_height();

// Current-context handling

// Makes the context current on the calling thread with the frame buffer bound; false when no
// context exists.
bool gl_offscreen_make_current();
void gl_offscreen_release();

// Read-back

// Reads the whole frame buffer, bottom row first, in GL_RGB or GL_BGR order into buf, whose rows
// are `stride` bytes apart (at least 3 x width; the pack alignment is set to match). False when no
// context exists or the stride is too small.
bool gl_offscreen_read(unsigned format, uint8_t* buf, int64_t stride);

// A frame drawn by draw() into a frame buffer of its own, width x height, on whatever context is
// current on the calling thread (a window's), read as gl_offscreen_read reads, the context's own
// buffers bound again afterwards. A window without a back buffer reads its picture so: its front
// buffer is the screen, which other windows may cover. False when the context has no frame
// buffer objects or the size or stride does not fit.
bool gl_read_drawn_frame(int width, int height, const std::function<void()>& draw, unsigned format,
                         uint8_t* buf, int64_t stride);

// Text of the last failure of gl_offscreen_open.
const char* gl_offscreen_error();
