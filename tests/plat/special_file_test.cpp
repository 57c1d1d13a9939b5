// Names that are no regular file (a FIFO, a device, a link to one) are never opened: the open of a
// FIFO waits for its other end and a device such as /dev/zero reads without end. Every open of
// the program goes through plat_fopen, so none of its readers or writers can hang on one.
#include "plat/file.h"
#include "scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

using SpecialFiles = ScratchDir;

TEST_F(SpecialFiles, AreRefusedInEveryModeWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(at("pipe.ttl").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", at("zero.ini").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", at("null.log").c_str()), 0);
    put("plain.txt", "text\n");
    for (const char* name : {"pipe.ttl", "zero.ini", "null.log"}) {
        for (const char* mode : {"r", "rb", "w", "wb", "a", "r+"}) {
            errno = 0;
            FILE* f = plat_fopen(at(name).c_str(), mode);
            EXPECT_EQ(f, nullptr) << name << " " << mode;
            EXPECT_EQ(errno, ENODEV) << name << " " << mode;
            if (f)
                std::fclose(f);
        }
        EXPECT_TRUE(plat_is_special_file(at(name).c_str())) << name;
        std::string data = "kept";
        EXPECT_FALSE(plat_read_file(at(name).c_str(), &data)) << name;
        EXPECT_EQ(data, "kept");
        EXPECT_FALSE(plat_replace_file(at(name).c_str(), "x", 1)) << name;
        PlatStagedFile staged;
        EXPECT_FALSE(plat_stage_open(at(name).c_str(), false, &staged)) << name;
        EXPECT_EQ(errno, ENODEV) << name;
    }
    // The FIFO is still a FIFO, the links still links: nothing was put in their place.
    struct stat st;
    ASSERT_EQ(::lstat(at("pipe.ttl").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(at("null.log").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // A folder stays a folder; a regular file still opens.
    errno = 0;
    EXPECT_EQ(plat_fopen(dir_.string().c_str(), "r"), nullptr);
    EXPECT_EQ(errno, EISDIR);
    FILE* f = plat_fopen(at("plain.txt").c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("more\n", f);
    std::fclose(f);
    EXPECT_EQ(get("plain.txt"), "text\nmore\n");
}

}  // namespace
