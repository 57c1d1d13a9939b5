// What the definition readers ask of the information panel: rebuilding its column table
// from the current definitions after the machine definition was read.
#pragma once

void pane_build_columns();
