// A line for the run log from below the module that owns it.
//
// The platform layer has things to record (messages shown headless, ambiguous file names) but
// sits under the run log module (defs/log.h); that module installs its writer here. Before it
// does, notes are dropped.
#pragma once

typedef void (*PlatNoteFn)(const char* text);
void plat_set_note_writer(PlatNoteFn fn);
// Writes text (cp932, no newline) as one entry of the run log.
void plat_note(const char* text);
