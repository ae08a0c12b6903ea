/*
 * Tests ShellVerbs, which registers the program as a verb on audio file types in an emulated
 * registry hive and maintains a desktop entry for the user's desktop. Refresh writes a command
 * under SystemFileAssociations for each associated extension, and also under the file type's shell
 * key when the extension names a type; unchanged commands are not rewritten. The desktop-entry
 * logic decides from the program's location and the entries it finds whether to write the user's
 * own entry, and escapes the program path for the Exec line. Each test runs inside its own scoped
 * config home.
 */
#include "viewer/ShellVerbs.h"
#include "platform/CodePage.h"
#include "platform/DesktopEntry.h"
#include "platform/Registry.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace platform;
using testsupport::U8;
using viewer::ShellVerbs;

namespace {

std::u16string Command(const std::u16string& key) {
    auto value = Registry::GetValue(Hive::ClassesRoot, key, u"");
    return value && std::holds_alternative<std::u16string>(*value)
               ? std::get<std::u16string>(*value)
               : u"<none>";
}

// Path of the per-extension command key that Refresh writes and the tests read back.
std::u16string AssociationKey(const std::u16string& extension) {
    return u"SystemFileAssociations\\" + extension + u"\\Shell\\Sonoprobe\\command";
}

// Returns 0 when stat fails. A rewrite that replaces the hive file gives it a new inode even when
// the content is the same, so the inode shows whether Refresh wrote anything.
ino_t Inode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string ReadText(const std::string& path) {
    testsupport::Bytes bytes = testsupport::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Missing parent folders are created first; the ofstream truncates any existing file.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

} // namespace

// The three extensions cover a key whose default value names a file type, a key with no default
// value, and a key with an empty default value. Only .mp3 names a type, so only mp3file gains a
// shell verb, and the root holds no other new keys.
TEST(ShellVerbs, EveryExtensionGetsTheVerbAndFileTypesGetItToo) {
    testsupport::ScopedConfigHome home;
    Registry::SetValue(Hive::ClassesRoot, u".mp3", u"", std::u16string(u"mp3file"));
    Registry::CreateKey(Hive::ClassesRoot, u".ogg"); // no file type
    Registry::SetValue(Hive::ClassesRoot, u".wav", u"", std::u16string(u""));
    // Both the program path and the %1 placeholder are quoted so that paths containing spaces each
    // stay one argument.
    const ShellVerbs verbs("/opt/sono/Sonoprobe");
    EXPECT_EQ(u"\"/opt/sono/Sonoprobe\" \"%1\"", verbs.VerbCommand());
    verbs.Refresh();
    for (const char16_t* extension : ShellVerbs::AssociatedExtensions)
        EXPECT_EQ(verbs.VerbCommand(), Command(AssociationKey(extension))) << U8(extension);
    EXPECT_EQ(verbs.VerbCommand(), Command(u"mp3file\\shell\\Sonoprobe\\command"));
    EXPECT_EQ(std::vector<std::u16string>{u"command"},
              Registry::SubKeys(Hive::ClassesRoot, u"mp3file\\shell\\Sonoprobe"));
    EXPECT_FALSE(Registry::GetValue(Hive::ClassesRoot, u"mp3file\\shell\\Sonoprobe", u""))
        << "the verb key has no value, so the shell shows its name";
    // Only the extension that names a file type got a file-type verb.
    EXPECT_EQ((std::vector<std::u16string>{u".mp3", u".ogg", u".wav", u"mp3file",
                                           u"SystemFileAssociations"}),
              Registry::SubKeys(Hive::ClassesRoot, u""));
}

// A second Refresh with nothing to change leaves the hive file's inode alone. The stored command
// is compared case-sensitively, so one whose folder differs only in letter case is replaced.
TEST(ShellVerbs, OnlyChangedCommandsAreRewritten) {
    testsupport::ScopedConfigHome home;
    const ShellVerbs verbs("/opt/sono/Sonoprobe");
    verbs.Refresh();
    const std::string hive = Registry::HiveFilePath(Hive::ClassesRoot);
    const ino_t hiveBefore = Inode(hive);
    verbs.Refresh();
    EXPECT_EQ(hiveBefore, Inode(hive)) << "nothing to change: the hive is not replaced";

    // A command that differs only in letter case is rewritten.
    Registry::SetValue(Hive::ClassesRoot, AssociationKey(u".flac"), u"",
                       std::u16string(u"\"/OPT/SONO/Sonoprobe\" \"%1\""));
    verbs.Refresh();
    EXPECT_EQ(verbs.VerbCommand(), Command(AssociationKey(u".flac")));

    // The program moved.
    const ShellVerbs moved("/home/me/bin/Sonoprobe");
    moved.Refresh();
    EXPECT_EQ(moved.VerbCommand(), Command(AssociationKey(u".wv")));
}

// DesktopEntryPath lies under the scoped data home's applications folder.
TEST(ShellVerbs, DesktopEntryOffersTheProgramForAudioTypes) {
    testsupport::ScopedConfigHome home;
    EXPECT_EQ(home.dataPath() + "/applications/orvane-sonoprobe.desktop",
              ShellVerbs::DesktopEntryPath());
    // An installed copy in a folder with the characters that the Exec line must escape: space,
    // %, $, quote and backslash.
    testsupport::TempDir root;
    // The raw string names the folder a b/50%$"\x. The expected Exec text below doubles the
    // percent sign, puts a backslash before $, the quote and the backslash, then doubles every
    // backslash, and quotes the whole path before %f.
    const std::string prefix = root.path() + R"(/a b/50%$"\x)";
    // The installed layout is modelled as a prefix holding share/applications with the project's
    // own entry and the program under libexec.
    WriteFile(
        prefix + "/share/applications/orvane-sonoprobe.desktop",
        ReadText(std::string(SONO_SOURCE_DIR) + "/data/applications/orvane-sonoprobe.desktop"));
    const std::string program = prefix + "/libexec/sonoprobe/Sonoprobe";
    WriteFile(program, "");
    const ShellVerbs verbs(program);
    EXPECT_TRUE(verbs.IsInstalledCopy());
    const std::string text = verbs.DesktopEntryText();
    EXPECT_EQ(0u, text.find("[Desktop Entry]\n"));
    EXPECT_NE(std::string::npos, text.find("\nType=Application\n"));
    EXPECT_NE(std::string::npos, text.find("\nName=Sonoprobe\n"));
    EXPECT_NE(std::string::npos, text.find("\nIcon=orvane-sonoprobe\n"));
    EXPECT_NE(std::string::npos, text.find(R"(/a b/50%%\\$\\"\\\\x/libexec/sonoprobe/Sonoprobe" %f)"))
        << text;
    for (const char* type : {"audio/mpeg;", "audio/flac;", "audio/ogg;", "audio/x-wav;",
                             "audio/ac3;", "audio/vnd.dts;", "audio/x-ape;", "audio/x-wavpack;"})
        EXPECT_NE(std::string::npos, text.find(type)) << type;
    // The desktop reads back the very program.
    EXPECT_EQ(program, platform::DesktopEntry::ExecProgram(text));
    EXPECT_EQ("Sonoprobe",
              platform::DesktopEntry::ExecProgram("[Desktop Entry]\nExec=Sonoprobe %f\n"));
    EXPECT_EQ("", platform::DesktopEntry::ExecProgram("[Other]\nExec=x\n"));
}

// The desktop entry the user's desktop sees: a copy run from a build folder writes none; an
// installed copy writes the user's own only when the entry the desktop finds first starts no
// working program.
TEST(ShellVerbs, OnlyAnInstalledCopyThatTheDesktopCannotStartWritesTheUsersEntry) {
    // Each case sets up a user entry and a system entry, runs Refresh for one copy of the program,
    // and reads which program the user's entry names afterwards.
    testsupport::ScopedConfigHome home;
    testsupport::TempDir root;
    const std::string system = root.path() + "/system";
    testsupport::ScopedEnvironment dataDirs({{"XDG_DATA_DIRS", system.c_str()}});
    // Creates an executable shell script under the temporary root and returns its absolute path,
    // so an Exec line naming it starts a working program.
    auto program = [&](const std::string& path) {
        root.Write(path, std::string("#!/bin/sh\n"));
        chmod((root.path() + "/" + path).c_str(), 0755);
        return root.path() + "/" + path;
    };
    const std::string built = program("clone/build/bin/Sonoprobe");
    const std::string installed = program("opt/libexec/sonoprobe/Sonoprobe");
    const std::string other = program("other/Sonoprobe");
    const std::string user = ShellVerbs::DesktopEntryPath();
    // The system entry lives in the only folder listed in XDG_DATA_DIRS, while the user's entry
    // lives under the scoped data home.
    const std::string systemEntry = system + "/applications/orvane-sonoprobe.desktop";
    auto entryFor = [](const std::string& exec) {
        return "[Desktop Entry]\nType=Application\nExec=" + exec + " %f\n";
    };
    // An entry for the installed copy sits in its own share folder for every case, so only the
    // user and system entries vary.
    root.Write("opt/share/applications/orvane-sonoprobe.desktop", entryFor("Sonoprobe"));
    // A copy in a build folder never writes an entry, not even over a broken one. An installed
    // copy writes its own when nothing is found, when the system entry names a missing program, or
    // when a broken user entry hides a working system entry. It keeps a user entry that names
    // another working program, including a bare name found through PATH.
    struct Case {
        const char* what;
        std::string programPath;
        std::string userEntry;   // "" none
        std::string systemEntry; // "" none
        std::string execAfter;   // of the user's entry; "" none
    } cases[] = {
        {"build folder, nothing found", built, "", "", ""},
        {"build folder, broken user entry", built, entryFor("/gone/Sonoprobe"), "",
         "/gone/Sonoprobe"},
        {"installed, nothing found", installed, "", "", installed},
        {"installed, the system's entry works", installed, "", entryFor(installed), ""},
        {"installed, the system's entry starts nothing", installed, "", entryFor("/gone/x"),
         installed},
        {"installed, a broken user entry hides the system's", installed, entryFor("/gone/x"),
         entryFor(installed), installed},
        {"installed, the user chose another working copy", installed, entryFor(other), "", other},
        {"installed, a bare name found in PATH", installed, entryFor("sh"), "", "sh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both entries are removed before each case so that no case sees the files of the one
        // before; removing a missing file just fails.
        std::remove(user.c_str());
        std::remove(systemEntry.c_str());
        if (!c.userEntry.empty())
            WriteFile(user, c.userEntry);
        if (!c.systemEntry.empty())
            WriteFile(systemEntry, c.systemEntry);
        // A temporary ShellVerbs is enough, because Refresh finishes all its writing within the
        // call.
        ShellVerbs(c.programPath).Refresh();
        // Reading a missing user entry gives an empty Exec, which the rows write as "".
        EXPECT_EQ(c.execAfter, platform::DesktopEntry::ExecProgram(ReadText(user)));
    }
}

// XDG_DATA_HOME is used only when it is absolute. A relative or empty value falls back to
// HOME/.local/share, and with no HOME the path is empty.
TEST(ShellVerbs, OnlyAnAbsoluteDataHomeCounts) {
    testsupport::ScopedConfigHome home;
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ("/home/someone/.local/share/applications/orvane-sonoprobe.desktop",
              ShellVerbs::DesktopEntryPath());
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ("/home/someone/.local/share/applications/orvane-sonoprobe.desktop",
              ShellVerbs::DesktopEntryPath());
    unsetenv("HOME");
    EXPECT_EQ("", ShellVerbs::DesktopEntryPath()) << "nowhere to write: no entry";
    // HOME is restored only if it was set before; otherwise it stays unset.
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
}
