/*
 * Supplies facts about the system: the OS name and codes, memory figures, the processor count and
 * the program's version. One path turns Windows version numbers into a base code and then, through
 * the release tables, into a name, working from its arguments alone. The other reads the running
 * Linux system from /etc and /proc. They do not meet here: sys_build_os_name sets constant codes
 * and takes the name from the system.
 */
#include "shell/sys_env.h"

#include "ext/script_state.h"
#include "plat/proc.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

int g_os_build;
char g_os_name[68];
char g_os_sp_text[8] = "     ";

namespace {

struct Release {
    int build;
    const char* name;
};

// Builds are matched exactly, so one that lies between two rows has no release name.
const Release WIN10[] = {
    {10240, "1507"}, {10586, "1511"}, {14393, "1607"}, {15063, "1703"}, {16299, "1709"},
    {17134, "1803"}, {17763, "1809"}, {18363, "1909"}, {19041, "2004"}, {19042, "20H2"},
    {19043, "21H1"}, {19044, "21H2"}, {19045, "22H2"},
};
const Release WIN11[] = {
    {21996, "PREV"}, {22000, "21H2"}, {22621, "22H2"}, {22631, "23H2"}, {26100, "24H2"},
};
const Release SERVER[] = {
    {17763, "Server 2019"},        {18363, "Server,version1909"}, {19041, "Server,version2004"},
    {19042, "Server,version20H2"}, {20348, "Server 2022 21H2"},
};

// An unlisted build leaves out empty, which sys_os_name_for tests to fall back on the build
// number. No size is passed, so out must hold the longest name in the table with its terminator.
template <size_t N>
void lookup(const Release (&table)[N], int build, char* out)
{
    out[0] = 0;
    for (const Release& r : table) {
        if (r.build == build)
            std::strcpy(out, r.name);
    }
}

// The system's own name: PRETTY_NAME of os-release, else the kernel's.
std::string system_name()
{
    std::ifstream f("/etc/os-release");
    std::string line;
    while (std::getline(f, line)) {
        // rfind from position 0 matches only at the start of the line; 12 below is the length of
        // this prefix.
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            std::string v = line.substr(12);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    std::ifstream k("/proc/sys/kernel/osrelease");
    std::string release;
    std::getline(k, release);
    return "Linux " + release;
}

// The key includes the colon, as in "MemTotal:", because names are read up to the next white
// space. The result is 0 when the key is not found or the file does not open.
double meminfo_kb(const char* key)
{
    std::ifstream f("/proc/meminfo");
    std::string name;
    double value = 0.0;
    std::string unit;
    while (f >> name >> value) {
        // Drops the unit after the number, so that the next read starts at a name.
        std::getline(f, unit);
        if (name == key)
            return value;
    }
    return 0.0;
}

}  // namespace

void sys_win10_release(int build, char* out)
{
    lookup(WIN10, build, out);
}

void sys_win11_release(int build, char* out)
{
    lookup(WIN11, build, out);
}

// A server adds 1 to the code: 10.0 build 14393 gives 70, or 71 for a server, and from build 17763
// on it is 75 or 76. A major version below 10 other than 6 gives 0.
int sys_os_base_code(int major, int minor, int build, int server)
{
    int s = server ? 1 : 0;
    if (major == 10)
        return (minor == 0 && build < 17763) ? 70 + s : 75 + s;
    if (major > 10)
        return 75 + s;
    if (major != 6)
        return 0;
    switch (minor) {
    case 0: return 40 + s;
    case 1: return 50 + s;
    case 2: return 60 + s;
    case 3: return 65 + s;
    default: return 75 + s;
    }
}

// Base 75 with build 22631 gives "11 Ver 23H2", the unlisted build 20000 gives "10 Build20000",
// and build 0 gives just "10". A base without a case gives an empty name, and a long name is cut
// to out_size.
void sys_os_name_for(int base, int build, char* out, int out_size)
{
    char release[32];
    std::string name;
    switch (base) {
    case 40: name = "Vista"; break;
    case 41: name = "Server 2008"; break;
    case 50: name = "7"; break;
    case 51: name = "Server 2008 R2"; break;
    case 60: name = "8"; break;
    case 61: name = "Server 2012"; break;
    case 65: name = "8.1"; break;
    case 66: name = "Server 2012(R2)"; break;
    case 71: name = "Server 2016"; break;
    case 76:
        lookup(SERVER, build, release);
        if (release[0]) {
            name = release;
        } else {
            char b[32];
            std::snprintf(b, sizeof b, "Server Build%d", build);
            name = b;
        }
        break;
    case 70:
    case 75: {
        // The build alone tells 11 from 10, since both can arrive as base 75.
        bool eleven = build >= 21996;
        name = eleven ? "11" : "10";
        (eleven ? sys_win11_release : sys_win10_release)(build, release);
        if (release[0]) {
            name += " Ver ";
            name += release;
        } else if (build != 0) {
            char b[32];
            std::snprintf(b, sizeof b, " Build%d", build);
            name += b;
        }
        break;
    }
    default: break;
    }
    std::snprintf(out, out_size, "%s", name.c_str());
}

// The write to name is bounded by the size of g_os_name, not by a parameter, so a caller's buffer
// must be at least that large.
void sys_build_os_name(int* code, int* build, char* name, char* sp)
{
    *code = 275;
    *build = 19041;
    std::snprintf(name, sizeof g_os_name, "%s", system_name().c_str());
    std::strcpy(sp, "     ");
}

void sys_memory_status(double* phys_total, double* phys_free, double* swap_total,
                       double* swap_free, double* virt_total, double* virt_free)
{
    *phys_total = meminfo_kb("MemTotal:");
    *phys_free = meminfo_kb("MemAvailable:");
    *swap_total = meminfo_kb("SwapTotal:");
    *swap_free = meminfo_kb("SwapFree:");
    *virt_total = meminfo_kb("VmallocTotal:");
    *virt_free = *virt_total - meminfo_kb("VmallocUsed:");
}

const char* sys_version_number()
{
    // The build passes the project's version (CMakeLists.txt).
    return VELMOR_VERSION;
}

void sys_get_processor_info(int* count, int* type, int* level, int* revision)
{
    // The standard library may return 0 here when the count is unknown; 1 is reported then.
    unsigned n = std::thread::hardware_concurrency();
    *count = n ? int(n) : 1;
    *type = *level = *revision = 0;
}

void sys_set_ideal_processor(int processor_count)
{
    // Pins only to an index within 0 to processor_count - 1; a negative index or a single
    // processor leaves the thread unpinned.
    if (g_ideal_processor >= 0 && processor_count >= 2 && processor_count > g_ideal_processor)
        proc_pin_thread(g_ideal_processor);
}

int g_update_key_kind = 0;

void sys_find_update_key(char* suffix)
{
    g_update_key_kind = 0;
    suffix[0] = 0;
}
