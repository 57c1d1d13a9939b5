// The environment the program runs on: the OS version code that other modules compare against
// (g_os_version in defs/shell_state.h: 200 + a base code), the build number, a readable OS name
// and the memory and processor figures of the version dialog.
//
// The version code keeps the Windows numbering other installations use in their files and
// plug-ins: on this system the program reports the newest code (275) and a build of 19041, so the
// rules that depend on them take their modern branch; the name is the system's own.
#pragma once

extern int g_os_build;
extern char g_os_name[68];
extern char g_os_sp_text[8];

// Fills the version code, build, name and service-pack text of this system.
void sys_build_os_name(int* code, int* build, char* name, char* sp);
// The base code for a Windows version (major, minor, build, server product) as the version table
// gives it: 70/71 for 10.0 below build 17763, 75/76 from there on, 65/66 for 6.3, ...; 0 unknown.
int sys_os_base_code(int major, int minor, int build, int server);
// The name text of a base code and build ("10 Ver 22H2", "11 Ver 23H2", "Server 2022 21H2", ...).
void sys_os_name_for(int base, int build, char* out, int out_size);
// The release suffix of a Windows 10 or 11 build ("22H2"; out holds 8 bytes); empty when the
// build is not listed.
void sys_win10_release(int build, char* out);
void sys_win11_release(int build, char* out);
// Total and available physical memory, total and available swap ("page file"), total and
// available virtual address space, in KB.
void sys_memory_status(double* phys_total, double* phys_free, double* swap_total,
                       double* swap_free, double* virt_total, double* virt_free);
// The build's version number, which the version dialog shows after its "Version" label.
const char* sys_version_number();
// Number of processors, type, level and revision (the last three 0 where not known).
void sys_get_processor_info(int* count, int* type, int* level, int* revision);
// The window's thread kept on the processor the command line named (-G n), when the machine has
// more than one and n is one of them. This system has no hint of a preferred processor: the
// thread is pinned to it, and the simulation worker takes every processor again.
void sys_set_ideal_processor(int processor_count);

// The kind of update key of old Windows versions (1 2000, 2 XP, 3 Server 2003) and the suffix it
// appends to the name. This system has no such keys: kind 0 and an empty suffix.
extern int g_update_key_kind;
void sys_find_update_key(char* suffix);
