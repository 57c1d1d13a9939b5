/*
 * Draws OpenGL into frame buffer objects in memory and copies the pixels out to the caller's
 * buffer. One path needs no window: it opens a surfaceless EGL context, kept with its frame in a
 * single global state, and the caller then draws and reads. The other borrows the context already
 * current, draws through a callback into a temporary frame and puts the caller's buffer bindings
 * back. Both share the same steps for making, reading and deleting buffers, and these act on
 * whichever context is current.
 */
#include "plat/gl_offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace {

// Frame buffer object entry points: core since GL 3.0, so they are looked up at run time rather
// than taken from the 1.1 link library.
struct FboApi {
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
    PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
    PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
    PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;
};

// A frame buffer object with its colour and depth buffers.
struct FrameBuffer {
    GLuint fbo = 0;
    GLuint colour_rb = 0;
    GLuint depth_rb = 0;
    int width = 0;
    int height = 0;
};

// The context decides whether the state counts as open. The display outlives it: closing resets
// context and frame only, so a later open finds the display initialised.
struct Offscreen {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    FboApi fbo_api{};
    FrameBuffer frame;
    char error[200] = "";
};

Offscreen g_off;

const int kMaxSide = 16384;

// Keeps the text for gl_offscreen_error, cut to fit the array, and returns false so that a failing
// step can return it directly.
bool fail(const char* what)
{
    std::snprintf(g_off.error, sizeof g_off.error, "%s", what);
    return false;
}

template <class T> bool lookup(T* out, const char* name)
{
    *out = reinterpret_cast<T>(eglGetProcAddress(name));
    return *out != nullptr;
}

// Stops at the first missing name, leaving the rest of the table null, so the table may be called
// through only after true.
bool load_fbo_api(FboApi* a)
{
    return lookup(&a->gen_framebuffers, "glGenFramebuffers") &&
           lookup(&a->delete_framebuffers, "glDeleteFramebuffers") &&
           lookup(&a->bind_framebuffer, "glBindFramebuffer") &&
           lookup(&a->gen_renderbuffers, "glGenRenderbuffers") &&
           lookup(&a->delete_renderbuffers, "glDeleteRenderbuffers") &&
           lookup(&a->bind_renderbuffer, "glBindRenderbuffer") &&
           lookup(&a->renderbuffer_storage, "glRenderbufferStorage") &&
           lookup(&a->framebuffer_renderbuffer, "glFramebufferRenderbuffer") &&
           lookup(&a->check_framebuffer_status, "glCheckFramebufferStatus");
}

// Leaves the new context current on the calling thread. On failure the context may already exist;
// gl_offscreen_open then cleans up through gl_offscreen_close.
bool create_context()
{
    // Asked without a display, EGL lists its client extensions, or returns null where it cannot do
    // so.
    const char* client_ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!client_ext || !std::strstr(client_ext, "EGL_MESA_platform_surfaceless"))
        return fail("EGL has no surfaceless platform (Mesa's EGL is needed)");
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display)
        return fail("eglGetPlatformDisplayEXT is missing");
    EGLDisplay dpy = g_off.display;
    if (dpy == EGL_NO_DISPLAY) {
        dpy = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (dpy == EGL_NO_DISPLAY)
            return fail("no surfaceless EGL display");
        EGLint major = 0, minor = 0;
        if (!eglInitialize(dpy, &major, &minor))
            return fail("eglInitialize failed");
        // Stored only once initialised, so a display that failed to start is asked for again at
        // the next open.
        g_off.display = dpy;
    }
    const char* ext = eglQueryString(dpy, EGL_EXTENSIONS);
    if (!ext || !std::strstr(ext, "EGL_KHR_surfaceless_context"))
        return fail("EGL display cannot make a context current without a surface");
    // The bound API is per-thread state that starts as OpenGL ES, and it decides what
    // eglCreateContext makes, so this has to come first.
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail("EGL has no desktop OpenGL");

    // Without a surface type EGL would look for window configurations. The pbuffer bit only steers
    // the choice: no pbuffer is made, and drawing goes to the frame buffer object.
    const EGLint config_attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                   EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                   EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint n = 0;
    // EGL reports success even when nothing matches, hence the test of the count.
    if (!eglChooseConfig(dpy, config_attrs, &config, 1, &n) || n < 1)
        return fail("no EGL configuration for desktop OpenGL");
    const EGLint ctx_attrs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    g_off.context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctx_attrs);
    if (g_off.context == EGL_NO_CONTEXT)
        return fail("no OpenGL compatibility context");
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, g_off.context))
        return fail("the OpenGL context cannot be made current");
    if (!load_fbo_api(&g_off.fbo_api))
        return fail("frame buffer objects are not available");
    return true;
}

// Needs the context that owns the buffers to be current. Takes a half-made frame as well, and for
// an empty one calls no entry point, so closing works even when load_fbo_api left the table
// incomplete.
void delete_buffers(const FboApi& a, FrameBuffer* f)
{
    if (f->fbo) {
        a.bind_framebuffer(GL_FRAMEBUFFER, 0);
        a.delete_framebuffers(1, &f->fbo);
    }
    if (f->colour_rb)
        a.delete_renderbuffers(1, &f->colour_rb);
    if (f->depth_rb)
        a.delete_renderbuffers(1, &f->depth_rb);
    *f = FrameBuffer{};
}

// Makes and binds a frame buffer of width x height on the current context; false (nothing left
// behind) when the context cannot complete one.
bool make_buffers(const FboApi& a, int width, int height, FrameBuffer* f)
{
    delete_buffers(a, f);
    a.gen_framebuffers(1, &f->fbo);
    a.bind_framebuffer(GL_FRAMEBUFFER, f->fbo);
    a.gen_renderbuffers(1, &f->colour_rb);
    a.bind_renderbuffer(GL_RENDERBUFFER, f->colour_rb);
    a.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    a.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f->colour_rb);
    a.gen_renderbuffers(1, &f->depth_rb);
    a.bind_renderbuffer(GL_RENDERBUFFER, f->depth_rb);
    a.renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    a.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f->depth_rb);
    if (a.check_framebuffer_status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        delete_buffers(a, f);
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // The size is recorded only for a complete frame; after a failure it stays 0 x 0, which no
    // valid request matches, so the next open builds again.
    f->width = width;
    f->height = height;
    return true;
}

// Reads the bound frame buffer, bottom row first, rows stride bytes apart.
bool read_rows(int width, int height, unsigned format, uint8_t* buf, int64_t stride)
{
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row by row, so that any stride the caller chose is honoured exactly.
    for (int y = 0; y < height; ++y)
        glReadPixels(0, y, width, 1, format, GL_UNSIGNED_BYTE, buf + y * stride);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return glGetError() == GL_NO_ERROR;
}

} // namespace

// Reuses the context, and the frame too if the size is unchanged; its old contents then remain. If
// only the frame fails, the context stays open and another size can be tried.
bool gl_offscreen_open(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return fail("image size out of range");
    if (g_off.context == EGL_NO_CONTEXT && !create_context()) {
        char reason[sizeof g_off.error];
        std::memcpy(reason, g_off.error, sizeof reason);
        gl_offscreen_close();
        std::memcpy(g_off.error, reason, sizeof reason);
        return false;
    }
    if (!gl_offscreen_make_current())
        return fail("the OpenGL context cannot be made current");
    if (g_off.frame.width == width && g_off.frame.height == height)
        return true;
    return make_buffers(g_off.fbo_api, width, height, &g_off.frame) ||
           fail("the offscreen frame buffer is incomplete");
}

void gl_offscreen_close()
{
    if (g_off.context != EGL_NO_CONTEXT) {
        // Buffers can be deleted only with their context current; if that fails, they go with the
        // context.
        if (eglMakeCurrent(g_off.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_off.context))
            delete_buffers(g_off.fbo_api, &g_off.frame);
        // A context that is still current would not be destroyed until it is let go.
        eglMakeCurrent(g_off.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(g_off.display, g_off.context);
        // Also resets this thread's bound API, which create_context sets again.
        eglReleaseThread();
    }
    // The display stays initialised for the life of the process: terminating it unloads Mesa's
    // driver together with the memory its code generator still holds, and a later open would
    // load it again.
    g_off.context = EGL_NO_CONTEXT;
    g_off.frame = FrameBuffer{};
}

// Tells of the context, not the frame: after a failed resize this is true while width and height
// are 0.
bool gl_offscreen_is_open() { return g_off.context != EGL_NO_CONTEXT; }
int gl_offscreen_width() { return g_off.frame.width; }
int gl_offscreen_height() { return g_off.frame.height; }

bool gl_offscreen_make_current()
{
    if (g_off.context == EGL_NO_CONTEXT)
        return false;
    if (!eglMakeCurrent(g_off.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_off.context))
        return false;
    // Drawing that follows lands in the offscreen frame even if other code bound another one.
    if (g_off.frame.fbo)
        g_off.fbo_api.bind_framebuffer(GL_FRAMEBUFFER, g_off.frame.fbo);
    return true;
}

// A context can be current on one thread at a time, so a thread must release it before another can
// take it.
void gl_offscreen_release()
{
    if (g_off.display != EGL_NO_DISPLAY)
        eglMakeCurrent(g_off.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool gl_offscreen_read(unsigned format, uint8_t* buf, int64_t stride)
{
    const FrameBuffer& f = g_off.frame;
    if (g_off.context == EGL_NO_CONTEXT || f.fbo == 0 || !buf || stride < 3 * (int64_t)f.width)
        return false;
    if (!gl_offscreen_make_current())
        return false;
    return read_rows(f.width, f.height, format, buf, stride);
}

// Needs a current context and leaves g_off alone, so failures set no error text. The callback must
// set the viewport it needs and leave the temporary frame bound, since the bound frame is what
// gets read.
bool gl_read_drawn_frame(int width, int height, const std::function<void()>& draw, unsigned format,
                         uint8_t* buf, int64_t stride)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !buf || stride < 3 * (int64_t)width)
        return false;
    FboApi api{};
    if (!load_fbo_api(&api))
        return false;
    // The caller's frame may itself be a frame buffer object, so its binding is saved rather than
    // taken to be 0.
    GLint window_fbo = 0, draw_buffer = 0, read_buffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window_fbo);
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    FrameBuffer f;
    if (!make_buffers(api, width, height, &f)) {
        glGetError();
        return false;
    }
    draw();
    const bool ok = read_rows(width, height, format, buf, stride);
    delete_buffers(api, &f);
    // Draw and read buffers belong to the bound frame buffer, so the caller's must be bound again
    // before they are restored.
    api.bind_framebuffer(GL_FRAMEBUFFER, GLuint(window_fbo));
    glDrawBuffer(GLenum(draw_buffer));
    glReadBuffer(GLenum(read_buffer));
    return ok;
}

// Holds the latest failure; a later success does not clear it.
const char* gl_offscreen_error() { return g_off.error; }
