// The sandbox of the fuzz targets: once a process is confined to a folder, no name outside it is
// found, opened, created, renamed or removed, however it is spelled, and no program starts.
// Confinement lasts for the life of the process, so the checks run in a child process.
#include "plat/compress.h"
#include "plat/file.h"
#include "plat/proc.h"
#include "plat/sandbox.h"
#include "scratch_dir.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Sandbox = ScratchDir;

int s_failures = 0;

void check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "sandbox check failed: %s\n", what.c_str());
        s_failures++;
    }
}

bool opens(const std::string& name, const char* mode)
{
    FILE* f = plat_fopen(name.c_str(), mode);
    if (f)
        std::fclose(f);
    return f != nullptr;
}

// Runs in the child: confined to dir/inside, whose sibling dir/outside holds "secret.txt".
void confined_checks(const fs::path& dir)
{
    const std::string inside = (dir / "inside").string(), outside = (dir / "outside").string();
    fs::current_path(inside);
    check(plat_sandbox_allows((outside + "/secret.txt").c_str()), "everything is allowed before");
    check(plat_sandbox_enter(inside.c_str()), "enter");
    check(plat_sandbox_active(), "active");

    check(opens("a.txt", "rb"), "a file inside, relative");
    check(opens(inside + "/a.txt", "rb"), "a file inside, absolute");
    check(opens("sub/../a.txt", "rb"), "a detour that stays inside");
    check(opens("A.TXT", "rb"), "the case-insensitive lookup inside");
    const char* escapes[] = {"../outside/secret.txt", "..\\outside\\secret.txt", "sub/../../outside/secret.txt",
                             "./../outside/SECRET.TXT", "/etc/passwd"};
    for (const char* name : escapes) {
        check(!opens(name, "rb"), std::string("read ") + name);
        check(!plat_file_exists(name), std::string("exists ") + name);
    }
    check(!opens(outside + "/secret.txt", "rb"), "read outside, absolute");

    check(opens("new.txt", "wb") && fs::exists(fs::path(inside) / "new.txt"), "a new file inside");
    check(!opens("../outside/new.txt", "wb"), "write outside");
    check(!opens("..\\outside\\new.txt", "ab"), "append outside through backslashes");
    check(!fs::exists(fs::path(outside) / "new.txt"), "nothing was made outside");
    check(!plat_mkdir("../outside/made"), "mkdir outside");
    check(!fs::exists(fs::path(outside) / "made"), "no folder outside");
    check(!plat_remove("../outside/secret.txt"), "remove outside");
    check(!plat_rename("a.txt", "../outside/moved.txt"), "rename to outside");
    check(!plat_rename("../outside/secret.txt", "stolen.txt"), "rename from outside");
    check(fs::exists(fs::path(outside) / "secret.txt") && fs::exists(fs::path(inside) / "a.txt"),
          "both files stay");
    check(!plat_replace_file("../outside/secret.txt", "x", 1), "replace outside");

    ::setenv("TMPDIR", outside.c_str(), 1);
    std::string temp;
    check(!cab_temp_file("", ".zev", &temp), "a temporary file in a system folder outside");
    ::setenv("TMPDIR", inside.c_str(), 1);
    check(cab_temp_file("", ".zev", &temp) && temp.rfind(inside, 0) == 0, "a temporary file inside");

    check(proc_run_wait({"true"}) == -1, "no program starts");
    std::_Exit(s_failures == 0 ? 0 : 1);
}

}  // namespace

TEST_F(Sandbox, NothingOutsideTheFolderIsReachable)
{
    put("inside/a.txt", "in");
    put("inside/sub/keep", "");
    put("outside/secret.txt", "out");
    EXPECT_EXIT(confined_checks(dir_), ::testing::ExitedWithCode(0), "");
    // The test process itself was never confined.
    EXPECT_FALSE(plat_sandbox_active());
    EXPECT_EQ(get("outside/secret.txt"), "out");
}
