// Part model files drawn into the current GL list in display units.
#include "view/parts_gl.h"

#include "plat/gl_offscreen.h"
#include "view/view_nav.h"

namespace {

void emit(const StlDrawnFacet& f, void*)
{
    const double s = g_view_scale;
    glBegin(GL_POLYGON);
    if (f.binary)
        glNormal3fv(f.normal_f);
    else
        glNormal3dv(f.normal_d);
    for (int v = 0; v < 3; ++v) {
        const double p[3] = {f.tri[3 * v] / s, f.tri[3 * v + 1] / s, f.tri[3 * v + 2] / s};
        glVertex3dv(p);
    }
    glEnd();
}

}  // namespace

void stl_draw_file(StlType type, const char* path, const double offset[3])
{
    stl_read_drawn(type, path, offset, emit, nullptr);
}
