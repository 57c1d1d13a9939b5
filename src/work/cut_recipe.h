// The special tool recipes of the per-line cut: T-THROW (type 7), RADIUS (type 9) and tools
// with a concave corner (a negative corner radius field). Each cuts a line in several passes;
// a pass builds a range list from the tool parts and cuts it before the next pass is built.
// Called only by the per-line cut (work/dexel_cut.h), whose line machinery they share.
#pragma once

struct CutLine;

void dexel_recipe_tthrow(CutLine* line);
// In the CHIP-W measure mode this also raises g_need_radius_height line by line (the views
// are then cut on one thread).
void dexel_recipe_radius(CutLine* line);
void dexel_recipe_concave(CutLine* line);
