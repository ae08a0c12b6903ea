/*
 * Checks the public registry functions against real hive files kept in a temporary configuration
 * folder that ScopedConfigHome sets up for each test. Values of every kind are written with
 * SetValue and read back with GetValue. The hive text is also read directly, to check its layout
 * and permissions and that parsing it and writing it with ToText reproduce it exactly. Other tests
 * change the file behind the functions' backs, feed damaged or hostile text to
 * RegistryHive::Parse, and fork several processes that write at the same time. Each test starts
 * from an empty folder, so no test depends on another test's hive.
 */
#include "platform/Registry.h"
#include "platform/CodePage.h"
#include "platform/RegistryHive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Hive;
using platform::RegistryHive;
using platform::RegistryValue;
namespace Registry = platform::Registry;
using testsupport::ScopedConfigHome;
using namespace std::string_literals;

namespace {

// The key most tests write to; its text appears word for word as a section header in the layout
// checks below.
const std::u16string SettingsKey = u"Software\\Orvane\\Sonoprobe\\Settings";

// Reads the hive file's bytes unchanged, so the tests compare the exact text, line endings
// included.
std::string ReadText(const std::string& path) {
    testsupport::Bytes bytes = testsupport::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Builds a string from raw code units. A u"" literal cannot spell a lone surrogate, and a string
// built from a pointer would stop at the first zero, which the Controls case needs to keep.
std::u16string Units(std::initializer_list<char16_t> units) {
    return std::u16string(units);
}

} // namespace

// Round-trips each case through SetValue and GetValue, then checks the file itself.
TEST(Registry, ValuesOfEveryKindComeBackFromTheFile) {
    ScopedConfigHome home;
    struct Case {
        std::u16string name;
        RegistryValue value;
    };
    // Names and strings chosen to break a naive text format: the empty name (the default value),
    // the dword edges, embedded quotes and backslashes, raw line breaks, a zero unit, unpaired and
    // reversed surrogates, non-ASCII text, and strings that mimic hive lines or comments.
    const std::vector<Case> cases = {
        {u"", u"the default value"},
        {u"Zero", 0u},
        {u"All bits", 0xFFFFFFFFu},
        {u"High bit", 0x80000000u},
        {u"Empty", u""},
        {u"Quotes \"and\" \\backslashes\\", u"C:\\Path\\\"quoted\"\\"},
        {u"Line\nbreaks", u"one\ntwo\r\nthree\tend\n"},
        {u"Controls", Units({1, 0x1F, 0x7F, 0})},
        {u"Unpaired surrogates", Units({u'a', 0xD800, u'b', 0xDC00})},
        {u"Low then high", Units({0xDC01, 0xD801})},
        {u"Paired surrogates", u"\U0001F3B5 music"},
        {u"Кириллица", u"Привет, мир"},
        {u"Looks like syntax", u"\\u0041 \\n dword:1 \"x\"=\"y\" [key]"},
        {u"  spaced  ", u"  leading and trailing  "},
        {u"@", u"="},
        {u"; not a comment", u"# nor this"},
    };
    // All writes come first and all reads after, so each read also shows that later rewrites of
    // the file kept the earlier values.
    for (const Case& c : cases)
        ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, SettingsKey, c.name, c.value))
            << testsupport::U8(c.name);
    for (const Case& c : cases) {
        std::optional<RegistryValue> read =
            Registry::GetValue(Hive::CurrentUser, SettingsKey, c.name);
        ASSERT_TRUE(read.has_value()) << testsupport::U8(c.name);
        EXPECT_EQ(*read, c.value) << testsupport::U8(c.name);
    }
    // Sixteen distinct names must give sixteen values. A lower count would mean two names
    // collided, for example the name "@" and the default value, which the file writes as @.
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, SettingsKey).size(), cases.size());
    std::string text = ReadText(Registry::HiveFilePath(Hive::CurrentUser));
    // No line of the written file is reported as damaged, so the writer produces only text the
    // parser accepts.
    EXPECT_EQ(RegistryHive::Parse(text).DamagedLines(), 0u);
    // The file is written afresh by every change: the text must reproduce itself.
    EXPECT_EQ(RegistryHive::Parse(text).ToText("HKEY_CURRENT_USER"), text);
}

// Pins the on-disk layout: one file per hive, sections in brackets, quoted names, dwords as eight
// lowercase hex digits (10 becomes 0000000a) and @ for the default value.
TEST(Registry, HivesArePlainTextFilesUnderTheConfigFolder) {
    ScopedConfigHome home;
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, SettingsKey, u"FontSize", 10u));
    ASSERT_TRUE(
        Registry::SetValue(Hive::CurrentUser, SettingsKey, u"Console delimiter binary", u"0D0A"));
    ASSERT_TRUE(Registry::SetValue(Hive::ClassesRoot, u".mp3", u"", u"Sonoprobe.File"));

    EXPECT_EQ(Registry::HiveFilePath(Hive::CurrentUser),
              home.path() + "/Orvane/registry/current_user.reg");
    std::string user = ReadText(Registry::HiveFilePath(Hive::CurrentUser));
    // Console delimiter binary was set after FontSize but comes first in the file, so values are
    // not stored in the order they were set.
    EXPECT_NE(user.find("[Software\\Orvane\\Sonoprobe\\Settings]\n"
                        "\"Console delimiter binary\"=\"0D0A\"\n"
                        "\"FontSize\"=dword:0000000a\n"),
              std::string::npos)
        << user;
    std::string classes = ReadText(Registry::HiveFilePath(Hive::ClassesRoot));
    EXPECT_NE(classes.find("[.mp3]\n@=\"Sonoprobe.File\"\n"), std::string::npos) << classes;
    // Each hive is a separate file: the ClassesRoot value is not visible through CurrentUser.
    EXPECT_FALSE(Registry::GetValue(Hive::CurrentUser, u".mp3", u""));

    struct stat info {};
    ASSERT_EQ(stat(Registry::HiveFilePath(Hive::CurrentUser).c_str(), &info), 0);
    // Only the owner may read or write the hive: mode 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A parsed hive is kept between reads; whoever changes the file, the next read sees the change.
TEST(Registry, EveryReadSeesTheHiveAsItIsNow) {
    ScopedConfigHome home;
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, SettingsKey, u"FontSize", RegistryValue(9u)));
    // This read parses the file and keeps the result, so the later reads test that the kept copy
    // is dropped when the file changes.
    EXPECT_EQ(RegistryValue(9u), Registry::GetValue(Hive::CurrentUser, SettingsKey, u"FontSize"));
    const std::string path = Registry::HiveFilePath(Hive::CurrentUser);
    const std::string key = "[Software\\Orvane\\Sonoprobe\\Settings]\n";
    // Another program replaces the file.
    const std::string replacement = path + ".new";
    {
        std::ofstream out(replacement);
        out << key << "\"FontSize\"=dword:0000000a\n";
    }
    // rename puts a new file at the same path, as an atomic replace by another program would.
    ASSERT_EQ(0, ::rename(replacement.c_str(), path.c_str()));
    EXPECT_EQ(RegistryValue(10u), Registry::GetValue(Hive::CurrentUser, SettingsKey, u"FontSize"));
    // A person edits it in place.
    {
        // Truncating and rewriting keeps the same file rather than replacing it, so the read below
        // must notice a change to the content, not only a new file.
        std::ofstream out(path, std::ios::trunc);
        out << key << "\"FontSize\"=dword:0000000b\n\"Other\"=dword:00000001\n";
    }
    EXPECT_EQ(RegistryValue(11u), Registry::GetValue(Hive::CurrentUser, SettingsKey, u"FontSize"));
    ASSERT_EQ(0, ::unlink(path.c_str()));
    // With the file gone, the hive reads as empty rather than as the last copy that was read.
    EXPECT_FALSE(Registry::GetValue(Hive::CurrentUser, SettingsKey, u"FontSize"));
    // Another configuration folder has its own hive.
    ScopedConfigHome other;
    EXPECT_FALSE(Registry::GetValue(Hive::CurrentUser, SettingsKey, u"Other"));
}

TEST(Registry, KeysAndNamesIgnoreAsciiCase) {
    ScopedConfigHome home;
    ASSERT_TRUE(Registry::CreateKey(Hive::CurrentUser, u"Software\\Orvane"));
    // Both writes name the key created above, plus a new child, in other cases. The second write
    // overwrites the first rather than adding a value.
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, u"SOFTWARE\\ORVANE\\App", u"Value", 1u));
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, u"software\\orvane\\APP", u"VALUE", 2u));

    EXPECT_EQ(Registry::GetValue(Hive::CurrentUser, u"Software\\Orvane\\app", u"value"),
              RegistryValue(2u));
    // One value, one key: the later writes found the earlier ones and kept their spelling.
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, u"software\\orvane\\app"),
              std::vector<std::u16string>{u"Value"});
    // The spellings kept are those of the first writes: Software from CreateKey, and App and Value
    // from the first SetValue.
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, u""), std::vector<std::u16string>{u"Software"});
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, u"SOFTWARE\\orvane"),
              std::vector<std::u16string>{u"App"});
    // Only ASCII letters fold.
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, u"Ключ", u"", 1u));
    // Cyrillic capitals are not folded, so this differently cased key does not exist.
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, u"КЛЮЧ"));
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, u"Ключ"));
}

TEST(Registry, SubKeysValueNamesAndDeleteKeyTree) {
    ScopedConfigHome home;
    // Creating A\B\C\D leaves A, A\B and A\B\C existing only as parents. AB and A! share A's first
    // letter, to show that keys are matched by whole path parts and not by text prefix.
    for (const char16_t* key : {u"A\\B\\C\\D", u"A\\b2", u"AB", u"A!", u"A\\B\\C2"})
        ASSERT_TRUE(Registry::CreateKey(Hive::CurrentUser, key));
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, u"A\\B", u"x", u"1"));
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, u"A\\B", u"y", 2u));

    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, u"a\\b\\c")); // a parent only
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, u"A\\B\\C\\D\\E"));
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, u"a"),
              (std::vector<std::u16string>{u"B", u"b2"}));
    // Only the first part of each path counts here, so A appears once even though several paths
    // start with it.
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, u""),
              (std::vector<std::u16string>{u"A", u"A!", u"AB"}));
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, u"a\\B"),
              (std::vector<std::u16string>{u"x", u"y"}));
    EXPECT_TRUE(Registry::SubKeys(Hive::CurrentUser, u"Missing").empty());

    // Names match without regard to ASCII case, so X deletes x. A second delete, or a delete under
    // a missing key, gives false.
    EXPECT_TRUE(Registry::DeleteValue(Hive::CurrentUser, u"A\\B", u"X"));
    EXPECT_FALSE(Registry::DeleteValue(Hive::CurrentUser, u"A\\B", u"X"));
    EXPECT_FALSE(Registry::DeleteValue(Hive::CurrentUser, u"Missing", u"y"));

    // Removes A\B with all its descendants and values. A\b2 starts with the same letters but is a
    // sibling, so it stays.
    EXPECT_TRUE(Registry::DeleteKeyTree(Hive::CurrentUser, u"a\\b"));
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, u"A\\B"));
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, u"A\\B\\C\\D"));
    EXPECT_FALSE(Registry::GetValue(Hive::CurrentUser, u"A\\B", u"y"));
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, u"A\\b2"));
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, u"AB"));
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, u"A!"));
    EXPECT_FALSE(Registry::DeleteKeyTree(Hive::CurrentUser, u"A\\B"));
    // The empty path names the hive root, which cannot be deleted as a tree.
    EXPECT_FALSE(Registry::DeleteKeyTree(Hive::CurrentUser, u""));
    // A key that exists only as a parent goes with its children.
    EXPECT_TRUE(Registry::DeleteKeyTree(Hive::CurrentUser, u"A"));
    // Only the keys that were not under A remain.
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, u""),
              (std::vector<std::u16string>{u"A!", u"AB"}));
}

// Every function refuses key paths that cannot be stored, and refused writes create no file.
TEST(Registry, RefusesKeyPathsItCannotStore) {
    ScopedConfigHome home;
    // 512 parts is the most that is accepted; the list below has one more part and is refused.
    std::u16string deepest;
    for (int level = 0; level < 512; ++level)
        deepest += level ? u"\\k" : u"k";
    // Refused in turn: an empty part, a leading separator, a trailing separator, a line feed, a
    // lone surrogate, a 256-unit part and 513 parts.
    const std::vector<std::u16string> invalid = {
        u"a\\\\b",        u"\\a", u"a\\", u"a\nb", Units({u'a', 0xD800}), std::u16string(256, u'k'),
        deepest + u"\\k",
    };
    for (const std::u16string& key : invalid) {
        EXPECT_FALSE(Registry::SetValue(Hive::CurrentUser, key, u"v", 1u)) << testsupport::U8(key);
        EXPECT_FALSE(Registry::CreateKey(Hive::CurrentUser, key)) << testsupport::U8(key);
        EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, key)) << testsupport::U8(key);
    }
    // None of the refused calls created the hive file.
    EXPECT_FALSE(std::filesystem::exists(Registry::HiveFilePath(Hive::CurrentUser)));
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, deepest, u"v", 1u));
    // 255 units in one part are still accepted, one fewer than the refused 256.
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, std::u16string(255, u'k'), u"v", 2u));
    EXPECT_EQ(Registry::GetValue(Hive::CurrentUser, deepest, u"v"), RegistryValue(1u));
}

// A hive damaged in many ways. Readable lines are kept, and the first write saves the original
// file beside the repaired one.
TEST(Registry, DamagedHiveKeepsWhatCanBeReadAndSavesTheRest) {
    ScopedConfigHome home;
    // The CRLF lines and the spaces around = at the end are accepted. The second [Software\Good]
    // header adds to the same key rather than replacing it.
    const std::string damaged = "garbage line\n"
                                "\"Orphan\"=dword:00000001\n"
                                "[Software\\Good]\n"
                                "\"Kept\"=dword:00000005\n"
                                "\"Too long\"=dword:123456789\n"
                                "\"Unterminated\"=\"abc\n"
                                "\"Bad escape\"=\"\\q\"\n"
                                "\"Bad UTF-8\"=\"\xC0\xAF\"\n"
                                "\"Trailing\"=\"x\" junk\n"
                                "[Bad\\\\Path]\n"
                                "\"Lost\"=\"x\"\n"
                                "\xFF\xFE\x00 binary\n"
                                "[Software\\Good]\r\n"
                                "  \"Second\" = \"y\"  \r\n"s;
    std::filesystem::create_directories(home.path() + "/Orvane/registry");
    std::string path = Registry::HiveFilePath(Hive::CurrentUser);
    {
        // Binary mode keeps the \r characters and raw bytes exactly as given.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(damaged.data(), 1, damaged.size(), file);
        std::fclose(file);
    }
    EXPECT_EQ(Registry::GetValue(Hive::CurrentUser, u"Software\\Good", u"Kept"), RegistryValue(5u));
    EXPECT_EQ(Registry::GetValue(Hive::CurrentUser, u"Software\\Good", u"Second"),
              RegistryValue(u"y"));
    // Each of these lines is refused: Orphan comes before any section, Lost sits under the refused
    // section [Bad\\Path], and the rest are malformed values.
    for (const char16_t* name : {u"Orphan", u"Too long", u"Unterminated", u"Bad escape",
                                 u"Bad UTF-8", u"Trailing", u"Lost"})
        EXPECT_FALSE(Registry::GetValue(Hive::CurrentUser, u"Software\\Good", name))
            << testsupport::U8(name);
    // Ten damaged lines: the garbage line, the binary line, the orphan, the five bad values, the
    // bad section header and Lost under it.
    EXPECT_EQ(RegistryHive::Parse(damaged).DamagedLines(), 10u);

    // The first write over a damaged hive keeps the original bytes in a .damaged file and writes a
    // clean hive holding what was readable plus the new value.
    ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, u"Software\\Good", u"New", 1u));
    EXPECT_EQ(ReadText(path + ".damaged"), damaged);
    std::string repaired = ReadText(path);
    EXPECT_EQ(RegistryHive::Parse(repaired).DamagedLines(), 0u);
    // Kept and Second come from the two Good sections and New from the write, listed by name.
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, u"Software\\Good"),
              (std::vector<std::u16string>{u"Kept", u"New", u"Second"}));
}

// Parsing text that is huge or random must neither fail nor stall, and whatever is accepted must
// write back unchanged.
TEST(Registry, HostileHiveTextIsParsedSafely) {
    // A path far deeper and longer than allowed, and a huge line of brackets.
    std::string deep = "[";
    // 200000 levels, far beyond the 512 accepted, on one header line of about 400 KB.
    for (int i = 0; i < 200000; ++i)
        deep += "a\\";
    deep += "a]\n\"v\"=\"x\"\n";
    // 4 << 20 gives 4 MiB of brackets on one line, and 1 << 20 gives a 1 MiB string value, which
    // is accepted.
    RegistryHive hive =
        RegistryHive::Parse(deep + std::string(4 << 20, '[') + "\n" + "[ok]\n\"big\"=\"" +
                            std::string(1 << 20, 'x') + "\"\n");
    // Three damaged lines: the deep header, the v value under it, and the line of brackets.
    EXPECT_EQ(hive.DamagedLines(), 3u);
    EXPECT_EQ(hive.SubKeys(u""), std::vector<std::u16string>{u"ok"});
    const RegistryValue* big = hive.Find(u"ok", u"big");
    ASSERT_TRUE(big);
    EXPECT_EQ(std::get<std::u16string>(*big).size(), size_t{1} << 20);

    // A fixed seed makes a failing round come back on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string noise(static_cast<size_t>(random() % 2000), '\0');
        for (char& c : noise) // mostly syntax characters, to reach deep into the parser
            c = "[]\\\"=@:dword0123456789abcdefu\n\r\t \x80\xC3\xFF"[random() % 36];
        RegistryHive parsed = RegistryHive::Parse(noise);
        // Whatever was understood must survive a write and a read unchanged.
        std::string text = parsed.ToText("x");
        // One parse and write reaches a fixed point: text written from anything parsed reads back
        // the same.
        EXPECT_EQ(RegistryHive::Parse(text).ToText("x"), text);
        EXPECT_EQ(RegistryHive::Parse(text).DamagedLines(), 0u);
    }
}

// A directory where the hive file should be cannot be read, so reads find nothing and writes fail.
TEST(Registry, UnreadableHiveGivesNothingAndRefusesChanges) {
    ScopedConfigHome home;
    std::filesystem::create_directories(Registry::HiveFilePath(Hive::CurrentUser));
    EXPECT_FALSE(Registry::GetValue(Hive::CurrentUser, SettingsKey, u"FontSize"));
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, SettingsKey));
    EXPECT_FALSE(Registry::SetValue(Hive::CurrentUser, SettingsKey, u"FontSize", 9u));
    // The refused write neither removed nor replaced the directory.
    EXPECT_TRUE(std::filesystem::is_directory(Registry::HiveFilePath(Hive::CurrentUser)));
}

// Processes writing distinct values to one key at the same time must all find their values kept. A
// reader running meanwhile must never see a partial file.
TEST(Registry, ConcurrentWritersLoseNoValue) {
    ScopedConfigHome home;
    constexpr int Processes = 4;
    constexpr int Writes = 50;
    const std::u16string key = u"Software\\Orvane\\Race";
    auto name = [](int process, int write) {
        return u"p" + platform::Utf8ToUtf16(std::to_string(process)) + u"w" +
               platform::Utf8ToUtf16(std::to_string(write));
    };
    // A start gate: each child blocks in read until every copy of the write end is closed, so all
    // children begin together.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child closes its own copy of the write end; otherwise its read would never see
            // end of file.
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1); // returns when the parent closes its end
            bool ok = true;
            // p * 1000 + w is distinct for each pair while w stays below 1000; process 3, write 49
            // gives 3049.
            for (int w = 0; w < Writes; ++w)
                ok = Registry::SetValue(Hive::CurrentUser, key, name(p, w),
                                        static_cast<uint32_t>(p * 1000 + w)) &&
                     ok;
            // _exit ends the child without running the exit handlers it inherited from the test
            // process through fork.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Closing both ends here releases all children at once.
    close(start[0]);
    close(start[1]);

    // Meanwhile every read sees a whole hive, never a half-written one.
    size_t running = children.size();
    std::string path = Registry::HiveFilePath(Hive::CurrentUser);
    // Reads as fast as it can until every child has been reaped, to catch a file in the middle of
    // a write.
    while (running > 0) {
        std::string text = ReadText(path);
        EXPECT_EQ(RegistryHive::Parse(text).DamagedLines(), 0u);
        // A file cut off in the middle of a write would usually lack its final line feed.
        EXPECT_TRUE(text.empty() || text.back() == '\n');
        for (pid_t& child : children) {
            int status = 0;
            // WNOHANG keeps the reader looping. A reaped child is set to zero so it is not waited
            // on twice.
            if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                child = 0;
                --running;
            }
        }
    }
    // 4 × 50 = 200 distinct names, so any write lost to another process's overwrite shows up as a
    // short count.
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, key).size(), size_t{Processes * Writes});
    for (int p = 0; p < Processes; ++p)
        for (int w = 0; w < Writes; ++w)
            EXPECT_EQ(Registry::GetValue(Hive::CurrentUser, key, name(p, w)),
                      RegistryValue(static_cast<uint32_t>(p * 1000 + w)));
}
