// The temporary working file lives in a shared directory: it is created
// exclusively and every later open must find the very file that was made.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/host.h"
#include "set_fixture.h"

namespace {

TEST_F(SetTest, TheTemporaryFileIsNeverOpenedThroughAPlantedEntry) {
    // The file as its first open made it, which every later open must find.
    host_private_file made;
    auto open_working = [&](const char *name, const char *mode) { return host_open_private(name, mode, &made); };
    // The links and the FIFO are POSIX's; the rest holds on Windows too.
    if (!on_windows) {
        std::string planted = tmp + "/planted", victim = root + "/victim";
        write_file(victim, "keep");
        ASSERT_EQ(make_symlink(victim, planted), 0);
        EXPECT_EQ(open_working(planted.c_str(), "wb"), nullptr);  // never through a symlink
        EXPECT_EQ(read_file(victim), "keep");
    }

    std::string name = tmp + "/_-_2";
    host_file *f = open_working(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(host_write("data", 4, f), 4u);
    EXPECT_EQ(host_close(f), 0);
    f = open_working(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    host_close(f);

    // Swapped for another file, or for a symlink to ours: refused.
    ASSERT_EQ(rename(name.c_str(), (tmp + "/ours").c_str()), 0);
    write_file(name, "theirs");
    EXPECT_EQ(open_working(name.c_str(), "wb"), nullptr);
    EXPECT_EQ(open_working(name.c_str(), "rb"), nullptr);
    EXPECT_EQ(read_file(name), "theirs");
    unlink(name.c_str());
    if (!on_windows) {
        ASSERT_EQ(make_symlink((tmp + "/ours"), name), 0);
        EXPECT_EQ(open_working(name.c_str(), "wb"), nullptr);
        unlink(name.c_str());
    }

    // Our own file back in its place is accepted again, and truncated.
    ASSERT_EQ(rename((tmp + "/ours").c_str(), name.c_str()), 0);
    f = open_working(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    host_close(f);
    EXPECT_EQ(read_file(name), "");

    // Each entry is staged over the one before: longer, shorter, the same
    // length, nothing. The file then holds that entry alone, and reading it
    // back gives that entry and then the end.
    for (std::string entry : {"a longer entry", "short", "equal", "EQUAL", "", "again"}) {
        f = open_working(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(host_write(entry.data(), entry.size(), f), entry.size());
        ASSERT_EQ(host_close(f), 0);
        EXPECT_EQ(read_file(name), entry);
        f = open_working(name.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[64];
        EXPECT_EQ(host_read(buffer, sizeof buffer, f), entry.size());
        EXPECT_EQ(std::string(buffer, entry.size()), entry);
        EXPECT_EQ(host_read(buffer, sizeof buffer, f), 0u);
        host_close(f);
    }

    // Swapped for a FIFO: refused at once. A reopen that waited for a writer
    // or a reader would never come back: the alarm ends the test instead.
    if (on_windows) return;
    ASSERT_EQ(rename(name.c_str(), (tmp + "/ours").c_str()), 0);
    ASSERT_EQ(make_fifo(name), 0);
    set_alarm(20);
    EXPECT_EQ(open_working(name.c_str(), "rb"), nullptr);
    EXPECT_EQ(open_working(name.c_str(), "wb"), nullptr);
    set_alarm(0);
}

}  // namespace
