// Staged files: every save and report is written whole or not at all, beside the file it
// replaces, and a name that is a link keeps its link.
#include "plat/file.h"
#include "scratch_dir.h"
#include "size_limit.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

class Staged : public ScratchDir {
protected:
    // The folder's entries: a temporary left behind shows up here.
    size_t entries(const std::string& rel = "") const
    {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir_ / rel))
            n += e.path().filename().string().find(".part-") == std::string::npos ? 1 : 100;
        return n;
    }
    bool write(const std::string& name, bool keep_old, const std::string& text)
    {
        PlatStagedFile staged;
        if (!plat_stage_open(at(name).c_str(), keep_old, &staged))
            return false;
        std::fputs(text.c_str(), staged.file);
        return plat_stage_commit(&staged);
    }
    bool is_link(const std::string& rel) const { return fs::is_symlink(dir_ / rel); }
};

TEST_F(Staged, WholeFilesBesideTheirTargetsAndLinksStay)
{
    const struct {
        const char* what;
        std::function<void()> make;
        const char* name;
        bool keep_old;
        const char* target;  // the file that holds the new text afterwards
        const char* want;
    } cases[] = {
        {"a new file", [] {}, "new.txt", false, "new.txt", "new"},
        {"a file replaced", [this] { put("old.txt", "old"); }, "old.txt", false, "old.txt", "new"},
        {"a file added to", [this] { put("log.txt", "old\n"); }, "log.txt", true, "log.txt", "old\nnew"},
        {"a new file added to", [] {}, "first.txt", true, "first.txt", "new"},
        {"a link to a file elsewhere",
         [this] {
             put("elsewhere/real.txt", "old");
             fs::create_symlink("elsewhere/real.txt", dir_ / "link.txt");
         },
         "link.txt", false, "elsewhere/real.txt", "new"},
        {"a link added to",
         [this] {
             put("elsewhere/log.txt", "old\n");
             fs::create_symlink(at("elsewhere/log.txt"), dir_ / "log.txt");
         },
         "log.txt", true, "elsewhere/log.txt", "old\nnew"},
        {"a link to a link",
         [this] {
             put("elsewhere/end.txt", "old");
             fs::create_symlink("end.txt", dir_ / "elsewhere/mid.txt");
             fs::create_symlink("elsewhere/mid.txt", dir_ / "start.txt");
         },
         "start.txt", false, "elsewhere/end.txt", "new"},
        {"a link to no file yet",
         [this] {
             fs::create_directories(dir_ / "elsewhere");
             fs::create_symlink("elsewhere/later.txt", dir_ / "soon.txt");
         },
         "soon.txt", false, "elsewhere/later.txt", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make();
        const bool link = is_link(c.name);
        ASSERT_TRUE(write(c.name, c.keep_old, "new"));
        EXPECT_EQ(get(c.target), c.want);
        EXPECT_EQ(is_link(c.name), link);
        EXPECT_LT(entries(), 100u);
        if (fs::exists(dir_ / "elsewhere")) {
            EXPECT_LT(entries("elsewhere"), 100u);
        }
    }
}

TEST_F(Staged, TheOldFileStaysWhenTheNewOneCannotBeMade)
{
    put("old.txt", "old");
    ::chmod(at("old.txt").c_str(), 0640);
    // Dropped on the way: nothing changes.
    PlatStagedFile staged;
    ASSERT_TRUE(plat_stage_open(at("old.txt").c_str(), false, &staged));
    std::fputs("half", staged.file);
    plat_stage_abandon(&staged);
    EXPECT_EQ(get("old.txt"), "old");
    EXPECT_EQ(entries(), 1u);
    // The file-size limit stops the writing, as a full disk would.
    bool written = true, added = true;
    under_file_size_limit(100, [&] {
        written = write("old.txt", false, std::string(100000, 'x'));
        added = write("old.txt", true, std::string(100, 'x'));
    });
    EXPECT_FALSE(written);
    EXPECT_FALSE(added);
    EXPECT_EQ(get("old.txt"), "old");
    EXPECT_EQ(entries(), 1u);
    // A link without end and a missing folder make nothing.
    fs::create_symlink("loop.txt", dir_ / "loop.txt");
    errno = 0;
    EXPECT_FALSE(write("loop.txt", false, "x"));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(write("none/x.txt", false, "x"));
    EXPECT_EQ(entries(), 2u);
    struct stat st;
    ASSERT_EQ(::stat(at("old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Sets or clears the immutable flag of a file, which no one, root included, may open for
// writing. False when the file system or the process's rights do not allow it.
bool set_immutable(const std::string& path, bool on)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A file that is there and cannot be opened for writing is refused before anything is staged
// and stays as it was: made read-only (0444) for a user, immutable for root, who may write a
// read-only file.
TEST_F(Staged, AFileThatCannotBeOpenedForWritingIsKept)
{
    put("ro.txt", "old");
    const std::string ro = at("ro.txt");
    ::chmod(ro.c_str(), 0444);
    const bool immutable = ::geteuid() == 0 && set_immutable(ro, true);
    if (::geteuid() == 0 && !immutable)
        GTEST_SKIP() << "root may write a read-only file, and this file system keeps no immutable flag";
    for (const bool keep_old : {false, true}) {
        PlatStagedFile staged;
        errno = 0;
        EXPECT_FALSE(plat_stage_open(ro.c_str(), keep_old, &staged));
        EXPECT_TRUE(errno == EACCES || errno == EPERM) << errno;
        EXPECT_EQ(staged.file, nullptr);
    }
    EXPECT_FALSE(plat_replace_file(ro.c_str(), "new", 3));
    if (immutable)
        set_immutable(ro, false);
    EXPECT_EQ(get("ro.txt"), "old");
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
