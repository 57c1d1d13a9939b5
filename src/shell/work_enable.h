// State of the work's delete / ignore / enable choice: while the work is ignored the tool passes
// through it without cutting, and the checks leave it alone.
#pragma once

#include <cstdint>

// 0 available, 1 ignored, 2 delete.
extern int32_t g_work_ignore;
