// Images of the work without a window: the batch road of the save-image command and of scripts.
// It draws the current frame into the offscreen context (plat/gl_offscreen.h) with the scene of
// view/view_scene.h and writes it as PNG (models/png.h).
//
// Without a window nothing has chosen the model scale and the rotation centre, so the image can
// fit the view to the work: the sphere around the work's grid box, placed, is centred and made
// to fill the shorter side of the picture with a 10 % margin, at the current view angles.
#pragma once

#include <cstdint>

struct WorkModel;

// Sets g_view_scale, g_view_centre and g_view_zoom (1.0) so that the work's placed grid box
// fits a view of the given aspect (width / height) with a margin, whatever the view angles,
// turning about the box's middle or about centre_mm (a scene point in millimetres) when given.
void view_fit_work(const WorkModel* work, double aspect, const double* centre_mm = nullptr);

// Renders the work (entry work_index of the works) into a width x height offscreen image and
// writes it as a PNG at path; fit chooses view_fit_work first. Every block is rebuilt. Returns
// 1 on success, 0 when the size is not positive, no offscreen context can be made, or the PNG
// cannot be written.
int view_save_work_image(WorkModel* work, int work_index, const char* path, int width, int height,
                         int fit);
