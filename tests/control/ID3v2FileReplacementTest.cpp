// The tag writer's replacement of the file: what another program does to the file meanwhile,
// the file's attributes, names of any length, and what a killed write leaves.
#include "control/writer/ID3v2TagWriter.h"
#include "tests/control/ID3v2WriterTestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace tagtest;
using namespace writertest;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::TempDir;

namespace {

struct ScopedCheckpointHook {
    explicit ScopedCheckpointHook(control::ID3v2WriteCheckpointHook hook) {
        control::SetID3v2WriteCheckpointHook(std::move(hook));
    }
    ~ScopedCheckpointHook() { control::SetID3v2WriteCheckpointHook({}); }
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Bytes OldFile(size_t audioFrames) {
    return Cat({ID3v2Tag(3, TextFrame("TIT2", 0, Text("Old title"), SizeStyle::Plain)),
                MpegAudio(audioFrames)});
}

// Whether the folder's file system makes unnamed temporary files; where it does not, the
// writer falls back to a short hidden name that a killed write leaves behind.
bool MakesUnnamedFiles(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(ID3v2FileReplacementTest, AChangeByAnotherProgramDuringTheWriteIsKept) {
    struct Case {
        const char* name;
        std::string command; // run with the file's path appended, in the middle of the copy
    } cases[] = {
        {"an append", "printf more >>"},
        {"an edit in place", "printf X | dd bs=1 seek=5000 conv=notrunc status=none of="},
        {"a replacement", "f=$(mktemp) && printf new > \"$f\" && mv \"$f\" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("a.mp3", OldFile(60));
        // The change must fall in a later tick of the file system's clock than the file's
        // creation, as any real edit does.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Bytes changed;
        ScopedCheckpointHook hook([&](unsigned checkpoint) {
            if (checkpoint != 5)
                return;
            ASSERT_EQ(0, RunCommand(c.command + Quoted(path)));
            changed = ReadFileBytes(path);
        });
        EXPECT_FALSE(Write(path, SampleTexts()));
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed, ReadFileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FolderEntries(dir.path()));
    }
}

// A POSIX access ACL as the kernel stores it: version 2, then (tag, permissions, id) entries.
Bytes AccessAcl(uint32_t namedUser) {
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    } entries[] = {
        {0x01, 6, ~0u},       // owner rw-
        {0x02, 6, namedUser}, // named user rw-
        {0x04, 4, ~0u},       // group r--
        {0x10, 6, ~0u},       // mask rw-
        {0x20, 0, ~0u},       // others ---
    };
    Bytes bytes = {2, 0, 0, 0};
    auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    for (const Entry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

Bytes Attribute(const std::string& path, const char* name) {
    Bytes value(4096);
    const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<size_t>(size));
    return value;
}

TEST(ID3v2FileReplacementTest, ExtendedAttributesAndTheAclSurviveAndTheModeStays) {
    TempDir dir;
    const std::string path = dir.Write("a.mp3", OldFile(4));
    const Bytes acl = AccessAcl(4321);
    const std::string comment = "from the file manager";
    if (::setxattr(path.c_str(), "user.xdg.comment", comment.data(), comment.size(), 0) != 0 ||
        ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no extended attributes or ACLs here: " << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(0, ::stat(path.c_str(), &before));

    ASSERT_TRUE(Write(path, SampleTexts()));
    struct stat after {};
    ASSERT_EQ(0, ::stat(path.c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino); // really a new file
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_EQ(Text(comment), Attribute(path, "user.xdg.comment"));
    EXPECT_EQ(acl, Attribute(path, "system.posix_acl_access"));
}

TEST(ID3v2FileReplacementTest, AFifoIsRefusedAtOnce) {
    TempDir dir;
    const std::string path = dir.path() + "/a.mp3";
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644));
    EXPECT_FALSE(Write(path, SampleTexts()));
    EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FolderEntries(dir.path()));
}

TEST(ID3v2FileReplacementTest, NamesOfAnyLengthAreWritten) {
    for (size_t length : {5u, 200u, 248u, 255u}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const std::string name = std::string(length - 4, 'n') + ".mp3";
        const std::string path = dir.Write(name, OldFile(3));
        EXPECT_TRUE(Write(path, SampleTexts()));
        EXPECT_EQ(std::vector<std::string>{name}, FolderEntries(dir.path()));
    }
}

// Runs a write of the sample texts in a child process and kills it after the delay (never,
// when negative); how long the child lived.
std::chrono::microseconds WriteInChild(const std::string& path, std::chrono::microseconds delay) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(Write(path, SampleTexts()) ? 0 : 1);
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

TEST(ID3v2FileReplacementTest, AKillAtRandomMomentsLeavesNothingButTheOldOrTheNewFile) {
    const Bytes old = OldFile(300); // about 30 copy blocks with their pauses
    Bytes fresh;
    std::chrono::microseconds whole{};
    {
        TempDir dir;
        const std::string path = dir.Write("a.mp3", old);
        whole = WriteInChild(path, std::chrono::microseconds(-1));
        fresh = ReadFileBytes(path);
        ASSERT_NE(old, fresh);
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Kills from the start to well past the end of a whole write, however busy the machine.
    std::uniform_int_distribution<long> delay(0, 3 * whole.count());
    int oldSeen = 0, freshSeen = 0;
    for (int run = 0; run < 40; ++run) {
        TempDir dir;
        const std::string path = dir.Write("a.mp3", old);
        WriteInChild(path, std::chrono::microseconds(delay(random)));
        const Bytes after = ReadFileBytes(path);
        ASSERT_TRUE(after == old || after == fresh) << "run " << run;
        (after == old ? oldSeen : freshSeen)++;
        // A name is left only by a kill between naming the finished temporary file and the
        // rename, and then it holds the whole new file.
        const bool unnamed = MakesUnnamedFiles(dir.path());
        std::vector<std::string> entries = FolderEntries(dir.path());
        std::erase_if(entries, [&](const std::string& n) {
            return n.rfind(".tagwrite-", 0) == 0 &&
                   (!unnamed || ReadFileBytes(dir.path() + "/" + n) == fresh);
        });
        EXPECT_EQ(std::vector<std::string>{"a.mp3"}, entries) << "run " << run;
    }
    // Both outcomes occurred, so the kills did strike during writes.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(freshSeen, 0);
}

} // namespace
