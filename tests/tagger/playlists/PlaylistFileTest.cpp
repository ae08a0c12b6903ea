/*
 * Tests PlaylistFile::Read and PlaylistFile::Write on real files in a temporary folder. Read is
 * expected to take UTF-8, fall back to the ANSI code page for bytes that are not UTF-8, and stop
 * at the first zero byte. It should also turn CR LF into LF and report that it did so. Write is
 * expected to produce UTF-8 and put CR LF back when the content says so.
 */
#include "tagger/playlists/PlaylistFile.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using tagger::PlaylistFile;

namespace {

// Returns the raw bytes without conversion, so the checks see exactly what Write left on disk.
std::string Read(const std::string& path) {
    testsupport::Bytes bytes = testsupport::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(PlaylistFileTest, ReadsUtf8OrOlderAnsiTextUpToAZeroByte) {
    testsupport::ScopedEnvironment westernLocale{{"LC_ALL", "C"}}; // ANSI code page 1252
    testsupport::TempDir dir;
    const std::tuple<std::string, std::u16string, bool> cases[] = {
        {"#EXTM3U\nТрек.mp3\n", u"#EXTM3U\nТрек.mp3\n", false},
        {"[playlist]\r\nFile1=caf\xE9.mp3\r\n", u"[playlist]\nFile1=café.mp3\n", true},
        {std::string("a.mp3\n\0garbage", 15), u"a.mp3\n", false},
        {"", u"", false},
    };
    // Every case rewrites the same list.m3u, so each Read sees only that case's bytes.
    for (const auto& [bytes, text, crLf] : cases) {
        std::optional<PlaylistFile::Content> content =
            PlaylistFile::Read(dir.Write("list.m3u", bytes));
        ASSERT_TRUE(content);
        EXPECT_EQ(text, content->text);
        EXPECT_EQ(crLf, content->crLf);
    }
    // Neither a missing file nor a folder yields empty content; both give no content at all.
    EXPECT_FALSE(PlaylistFile::Read(dir.path() + "/missing.m3u"));
    EXPECT_FALSE(PlaylistFile::Read(dir.path()));
}

TEST(PlaylistFileTest, WritesUtf8WithTheFilesOwnLineEnds) {
    testsupport::TempDir dir;
    std::string path = dir.Write("list.pls", std::string("[playlist]\r\nFile1=a.mp3\r\n"));
    std::optional<PlaylistFile::Content> content = PlaylistFile::Read(path);
    ASSERT_TRUE(content);
    content->text += u"Title1=Песня\n";
    // 0 means success. The LF added with the new line comes back as CR LF because Read set crLf.
    EXPECT_EQ(0, PlaylistFile::Write(path, *content));
    EXPECT_EQ("[playlist]\r\nFile1=a.mp3\r\nTitle1=Песня\r\n", Read(path));

    EXPECT_EQ(0, PlaylistFile::Write(path, {u"#EXTM3U\nb.mp3\n", false}));
    EXPECT_EQ("#EXTM3U\nb.mp3\n", Read(path));
    // A nonzero result is expected because the parent folder does not exist.
    EXPECT_NE(0, PlaylistFile::Write(dir.path() + "/missing/x.m3u", {u"x", false}));
}
