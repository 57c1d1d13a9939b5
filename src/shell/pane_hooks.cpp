#include "shell/pane_hooks.h"

void pane_build_columns() {}
