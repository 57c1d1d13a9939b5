// State of the work's delete / ignore / enable choice: while the work is ignored the tool passes
// through it without cutting, and the checks leave it alone. The shell sets it; the cut at a
// pose and the interference checks read it.
#pragma once

#include <cstdint>

// 0 available, 1 ignored, 2 delete.
extern int32_t g_work_ignore;
