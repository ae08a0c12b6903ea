/*
 * Checks how file names, which are raw bytes, become UTF-16 text and back. Valid UTF-8 decodes
 * normally. Each byte that cannot be decoded becomes a lone low surrogate carrying that byte, so
 * WideToPath can rebuild the exact name, while display and locale output show the replacement
 * character instead. Further tests check that such names open, that quotes are stripped from a
 * path only when needed, and that readers refuse a FIFO rather than blocking on it.
 */
#include "platform/PathEncoding.h"
#include "platform/AtomicTextFile.h"
#include "platform/CodePage.h"
#include "platform/InputFile.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>

using platform::PathToWide;
using platform::WideToPath;
using testsupport::TempDir;

TEST(PathEncoding, UndecodableBytesBecomeLoneSurrogatesAndComeBack) {
    struct Case {
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"/music/a.mp3", u"/music/a.mp3"},
        {"/m\xC3\xBCsik/\xE6\x97\xA5.mp3", u"/müsik/日.mp3"},
        {"\xF0\x9F\x8E\xB5", u"🎵"},
        {"caf\xE9.mp3", u"caf\xDCE9.mp3"},       // Latin-1 é
        {"\xC3", u"\xDCC3"},                     // cut sequence at the end
        {"\xC3(", u"\xDCC3("},                   // cut sequence before ASCII
        {"\xC0\xAF", u"\xDCC0\xDCAF"},           // overlong "/"
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"}, // an encoded surrogate is no UTF-8
        {"\xF5\x80\x80\x80", u"\xDCF5\xDC80\xDC80\xDC80"},
        {"\x80\xBF", u"\xDC80\xDCBF"}, // lone continuation bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // An escaped byte becomes 0xDC00 plus the byte, e.g. 0xE9 gives U+DCE9. Every byte of a
        // rejected sequence is escaped, as the overlong and surrogate cases show, while a
        // following ASCII byte is decoded normally.
        EXPECT_EQ(c.wide, PathToWide(c.bytes));
        EXPECT_EQ(c.bytes, WideToPath(PathToWide(c.bytes)));
    }
    // The fixed seed makes the 2000 random names the same on every run.
    std::mt19937 random(17);
    for (int round = 0; round < 2000; ++round) {
        // Each name is 0 to 11 bytes long.
        std::string bytes(random() % 12, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() % 2 ? 0x80 + random() % 0x80 : random() % 0x100);
        // ASSERT stops at the first name that does not come back unchanged.
        ASSERT_EQ(bytes, WideToPath(PathToWide(bytes)));
    }
}

TEST(PathEncoding, ShownToAPersonAnUndecodableByteIsTheReplacementCharacter) {
    // Locale output turns the escaped byte into the replacement character, which is the three
    // UTF-8 bytes EF BF BD.
    EXPECT_EQ("caf\xEF\xBF\xBD.mp3", platform::ToLocaleCharset(PathToWide("caf\xE9.mp3")));
    // In the same name, the valid two-byte é is decoded while the lone 0xE9 is replaced.
    EXPECT_EQ(u"caf\uFFFD \u00E9.mp3",
              platform::PathForDisplay(PathToWide("caf\xE9 \xC3\xA9.mp3")));
    // A lone surrogate that no name gave cannot become a byte of a name.
    EXPECT_EQ("a\xEF\xBF\xBD", WideToPath(u"a\xD800"));
}

TEST(PathEncoding, AFileWithALatin1NameOpensThroughItsWidePath) {
    TempDir dir;
    const std::string path = dir.Write("caf\xE9.mp3", testsupport::Bytes(100, 7));
    platform::InputFile file;
    // The round trip through UTF-16 must reach the same file, which holds 100 bytes of the value
    // 7.
    ASSERT_TRUE(file.Open(WideToPath(PathToWide(path))));
    EXPECT_EQ(100u, file.GetLength());
}

TEST(PathEncoding, QuotesAreRemovedOnlyWhenThePathAsGivenDoesNotExist) {
    TempDir dir;
    const std::u16string folder = PathToWide(dir.path()) + u"/";
    // This file name really contains quotes, so the path that includes them exists.
    dir.Write("say \"hi\".mp3", "x");
    dir.Write("plain.mp3", "x");
    struct Case {
        std::u16string given;
        std::u16string used;
    } cases[] = {
        {folder + u"say \"hi\".mp3", folder + u"say \"hi\".mp3"},
        {u"\"" + folder + u"plain.mp3\"", folder + u"plain.mp3"},
        {u"\"" + folder + u"missing.mp3\"", folder + u"missing.mp3"},
        {folder + u"plain.mp3", folder + u"plain.mp3"},
        {u"\"\"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::U8(c.given));
        // A path that exists is used as given. Surrounding quotes are removed otherwise, even when
        // the unquoted path is missing too. A bare pair of quotes becomes empty.
        EXPECT_EQ(c.used, platform::PathAsGivenOrUnquoted(c.given));
    }
}

// A FIFO opened for reading waits for a writer: every reader of the platform layer must refuse
// it at once instead.
TEST(RegularFiles, AFifoIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string fifo = testsupport::MakeFifo(dir, "x.mp3");
    // The expected value is a present answer of false: Open returned and refused the FIFO.
    EXPECT_EQ(std::optional<bool>(false), testsupport::AnswerWithin(10, [&] {
                  platform::InputFile file;
                  return file.Open(fifo);
              }));
    EXPECT_EQ(std::optional<bool>(true), testsupport::AnswerWithin(10, [&] {
                  // Both a read and an update of a FIFO must fail.
                  return !platform::AtomicTextFile::Read(fifo) &&
                         !platform::AtomicTextFile::Update(
                             fifo, [](const std::string*) { return std::string("a"); }, 0600);
              }));
}

TEST(RegularFiles, AFifoInPlaceOfTheHiveOrTheIniReadsAsMissing) {
    testsupport::ScopedConfigHome home;
    TempDir dir;
    // The hive file is replaced by a FIFO once its folder exists.
    const std::string hive = platform::Registry::HiveFilePath(platform::Hive::CurrentUser);
    std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
    ASSERT_EQ(0, ::mkfifo(hive.c_str(), 0600));
    const std::string ini = testsupport::MakeFifo(dir, "Sonoprobe.ini");
    EXPECT_EQ(std::optional<bool>(true), testsupport::AnswerWithin(10, [&] {
                  // Reads fall back to their defaults and the write fails, for the hive and for
                  // the INI file alike.
                  platform::Profile profile(u"Orvane", u"Sonoprobe");
                  return profile.GetProfileInt(u"Settings", u"FontSize", 9) == 9 &&
                         !profile.WriteProfileInt(u"Settings", u"FontSize", 10) &&
                         platform::GetPrivateProfileInt(u"Settings", u"FontSize", 9, ini) == 9;
              }));
}
