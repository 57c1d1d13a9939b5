/*
 * Forwards notes through one replaceable function pointer.
 */
#include "plat/note.h"

#include <atomic>

namespace {
std::atomic<PlatNoteFn> s_writer{nullptr};
}

void plat_set_note_writer(PlatNoteFn fn)
{
    s_writer.store(fn);
}

void plat_note(const char* text)
{
    // Loaded once, so the pointer tested is the one called.
    if (PlatNoteFn fn = s_writer.load())
        fn(text ? text : "");
}
