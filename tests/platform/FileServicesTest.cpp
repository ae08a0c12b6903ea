/*
 * Checks four file services: the sentence built from an errno value and a path, a rename that
 * refuses to overwrite, whole-file atomic replacement, and the file-dialog hook that tests can
 * swap. Each test works in a fresh TempDir and checks results with the local Read and Exists
 * helpers rather than with the code under test. ImmutableFolder sets the immutable attribute with
 * chattr so that a replacement is forced to fail. Where the file system lacks that attribute, the
 * test is skipped.
 */
#include "platform/AtomicTextFile.h"
#include "platform/FileDialog.h"
#include "platform/FileErrorMessage.h"
#include "platform/RenameFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

using testsupport::TempDir;

namespace {

// A missing or unreadable file reads as an empty string, because the stream then yields no
// characters.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat judges a symlink by itself, so a dangling link still counts as present.
    return ::lstat(path.c_str(), &info) == 0;
}

// Makes a folder immutable for the scope: even root cannot create or rename files in it.
class ImmutableFolder {
  public:
    explicit ImmutableFolder(std::string path) : path_(std::move(path)) {
        // Success is taken from the exit status alone. Error output is discarded, so an
        // unsupported file system just leaves locked_ false.
        locked_ = testsupport::RunCommand("chattr +i '" + path_ + "' 2>/dev/null") == 0;
    }
    ~ImmutableFolder() {
        // Only a folder this object locked is unlocked again.
        if (locked_)
            testsupport::RunCommand("chattr -i '" + path_ + "'");
    }
    bool locked() const { return locked_; }

  private:
    std::string path_;
    bool locked_ = false;
};

} // namespace

TEST(FileErrorMessageTest, NamesTheFileInASentenceForEachKindOfError) {
    // Several errno values share one sentence: ENOTDIR and ENAMETOOLONG as a bad path, EACCES,
    // EPERM and EROFS as denied access. EXDEV falls to the generic sentence.
    const std::pair<int, const char16_t*> cases[] = {
        {ENOENT, u"/m/a.mp3 was not found."},
        {ENOTDIR, u"/m/a.mp3 contains an incorrect path."},
        {ENAMETOOLONG, u"/m/a.mp3 contains an incorrect path."},
        {EACCES, u"Access to /m/a.mp3 was denied."},
        {EPERM, u"Access to /m/a.mp3 was denied."},
        {EROFS, u"Access to /m/a.mp3 was denied."},
        {ENOSPC, u"Disk full while accessing /m/a.mp3."},
        {EIO, u"A hardware I/O error was reported while accessing /m/a.mp3."},
        {EXDEV, u"An unexpected error occurred while accessing /m/a.mp3."},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(std::u16string(text), platform::FileErrorMessage(error, u"/m/a.mp3"));
}

TEST(RenameWithoutReplacingTest, RenamesButNeverReplacesAnotherFile) {
    TempDir dir;
    std::string a = dir.Write("a.mp3", std::string("first"));
    std::string b = dir.Write("b.mp3", std::string("second"));
    // The result is an errno value, not an exception, and both files keep their contents.
    EXPECT_EQ(EEXIST, platform::RenameWithoutReplacing(a, b));
    EXPECT_EQ("first", Read(a));
    EXPECT_EQ("second", Read(b));

    // 0 means success; the source name is gone afterwards.
    EXPECT_EQ(0, platform::RenameWithoutReplacing(a, dir.path() + "/c.mp3"));
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ("first", Read(dir.path() + "/c.mp3"));

    // a was moved away above, so its source is now missing.
    EXPECT_EQ(ENOENT, platform::RenameWithoutReplacing(a, dir.path() + "/d.mp3"));
    // A missing target folder also gives ENOENT, and b stays where it was.
    EXPECT_EQ(ENOENT, platform::RenameWithoutReplacing(b, dir.path() + "/no/such/b.mp3"));
    EXPECT_EQ("second", Read(b));
}

TEST(AtomicReplaceTest, ReplacesTheWholeFileAndKeepsItsMode) {
    TempDir dir;
    std::string path = dir.path() + "/list.m3u";
    // A new file is created with the mode passed in.
    EXPECT_EQ(0, platform::AtomicTextFile::Replace(path, "new\n", 0644));
    EXPECT_EQ("new\n", Read(path));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
    // The existing file's 0640 is kept over the 0644 argument.
    EXPECT_EQ(0, platform::AtomicTextFile::Replace(path, "newer\n", 0644));
    EXPECT_EQ("newer\n", Read(path));
    struct stat info {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 07777);
    // ls -A also counts hidden entries, so exactly one entry means no temporary file remains.
    EXPECT_EQ(0, testsupport::RunCommand("test $(ls -A '" + dir.path() + "' | wc -l) -eq 1"))
        << "no temporary file is left behind";
}

TEST(AtomicReplaceTest, AFailureLeavesTheOldFileWhole) {
    TempDir dir;
    std::string path = dir.Write("list.pls", std::string("old content\n"));
    // Declared after dir so it is destroyed first, which unlocks the folder before TempDir removes
    // it.
    ImmutableFolder folder(dir.path());
    if (!folder.locked())
        GTEST_SKIP() << "chattr +i is not available on this file system";
    // The locked folder makes the replacement fail with EPERM, and the old text survives intact.
    EXPECT_EQ(EPERM, platform::AtomicTextFile::Replace(path, "new content\n", 0644));
    EXPECT_EQ("old content\n", Read(path));
    // Replace does not create missing folders.
    EXPECT_EQ(ENOENT,
              platform::AtomicTextFile::Replace(dir.path() + "/missing/x.pls", "text", 0644));
}

TEST(FileDialogSeamTest, DefaultCancelsAndASwappedSinkAnswers) {
    platform::FileDialogRequest request;
    request.save = true;
    request.initialName = u"/m/Album";
    request.defaultExtension = u"";
    // With no sink installed, the answer is empty, as if the dialog were cancelled.
    EXPECT_EQ(std::nullopt, platform::AskFileName(request));

    std::vector<platform::FileDialogRequest> asked;
    // SetFileDialogSink returns the sink it replaces, so the test can put it back.
    platform::FileDialogSink previous = platform::SetFileDialogSink(
        [&](const platform::FileDialogRequest& r) -> std::optional<std::u16string> {
            asked.push_back(r);
            return u"/m/Album.pls";
        });
    EXPECT_EQ(u"/m/Album.pls", platform::AskFileName(request));
    ASSERT_EQ(1u, asked.size());
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(u"/m/Album", asked[0].initialName);
    EXPECT_EQ(u"", asked[0].defaultExtension);

    // Restored before asked goes out of scope, because the lambda holds a reference to it. The
    // default cancel answer then returns.
    platform::SetFileDialogSink(previous);
    EXPECT_EQ(std::nullopt, platform::AskFileName(request));
}
