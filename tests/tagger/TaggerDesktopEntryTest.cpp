/*
 * Checks TaggerDesktopEntry::Refresh, which decides whether to write the user's desktop entry for
 * the tagger and writes it. Each test gets its own config home and sets XDG_DATA_DIRS, so that
 * only entries the test places are found. ShippedEntry reads the entry from the source tree. The
 * first test installs that entry under a prefix full of special characters, and the second goes
 * through a table of program locations and existing entries.
 */
#include "tagger/TaggerDesktopEntry.h"
#include "platform/DesktopEntry.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using platform::DesktopEntry;
using tagger::TaggerDesktopEntry;

namespace {

std::string ReadText(const std::string& path) {
    testsupport::Bytes bytes = testsupport::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Creates any missing parent folders first, because user and system entries are written into
// folders that may not exist yet.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// SONO_SOURCE_DIR points at the source tree, so the test uses the same entry that the package
// installs.
std::string ShippedEntry() {
    return ReadText(std::string(SONO_SOURCE_DIR) + "/data/applications/" +
                    TaggerDesktopEntry::FileName);
}

} // namespace

// The entry the package installs, as an installed copy in an awkward folder writes it for
// itself: folders as its type, the shared icon, the very program on its Exec line.
TEST(TaggerDesktopEntry, InstalledCopyOffersItselfForFolders) {
    testsupport::ScopedConfigHome home;
    testsupport::TempDir root;
    // A data directory that does not exist hides any system entry, so Refresh has to write the
    // user's own.
    testsupport::ScopedEnvironment dataDirs({{"XDG_DATA_DIRS", "/nonexistent"}});
    // The prefix holds a space, %, $, a double quote and a backslash, all of which need escaping
    // on an Exec line.
    const std::string prefix = R"(a b/50%$"\x)";
    root.Write(prefix + "/share/applications/orvane-trackwright.desktop", ShippedEntry());
    const std::string program =
        root.Write(prefix + "/libexec/sonoprobe/Trackwright", std::string("#!/bin/sh\n"));
    // The program is made executable, as an installed program would be.
    chmod(program.c_str(), 0755);

    TaggerDesktopEntry::Refresh(program);

    const std::string text = ReadText(home.dataPath() + "/applications/orvane-trackwright.desktop");
    EXPECT_EQ(0u, text.find("[Desktop Entry]\n")) << text;
    for (const char* line : {"\nName=Trackwright\n", "\nMimeType=inode/directory;\n",
                             "\nIcon=orvane-sonoprobe\n", "\nType=Application\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    // The path is quoted on the Exec line and then escaped as a value. So % is doubled, and each
    // of $, the double quote and the backslash stands behind an escaped backslash, with " %f"
    // after the closing quote.
    EXPECT_NE(std::string::npos,
              text.find(R"(/a b/50%%\\$\\"\\\\x/libexec/sonoprobe/Trackwright" %f)"))
        << text;
    // Reading the Exec line back must undo both layers of escaping and give the exact program
    // path.
    EXPECT_EQ(program, DesktopEntry::ExecProgram(text));
}

// Which copies write the user's entry: never one run from a build folder; an installed copy
// only when the entry the desktop finds first starts no working program.
TEST(TaggerDesktopEntry, OnlyAnInstalledCopyThatTheDesktopCannotStartWritesTheUsersEntry) {
    testsupport::ScopedConfigHome home;
    testsupport::TempDir root;
    const std::string system = root.path() + "/system";
    // Only the system folder under the temporary root is searched, so the system entry is under
    // the test's control in each case.
    testsupport::ScopedEnvironment dataDirs({{"XDG_DATA_DIRS", system.c_str()}});
    auto program = [&](const std::string& path) {
        const std::string written = root.Write(path, std::string("#!/bin/sh\n"));
        chmod(written.c_str(), 0755);
        return written;
    };
    // The three copies are one inside a build folder, one installed with the shipped entry in
    // opt/share/applications, and a separate working program used as the user's own choice.
    const std::string built = program("clone/build/bin/Trackwright");
    const std::string installed = program("opt/libexec/sonoprobe/Trackwright");
    const std::string other = program("other/Trackwright");
    root.Write("opt/share/applications/orvane-trackwright.desktop", ShippedEntry());
    const std::string user = DesktopEntry(TaggerDesktopEntry::FileName).UserPath();
    const std::string systemEntry = system + "/applications/orvane-trackwright.desktop";
    auto entryFor = [](const std::string& exec) {
        return "[Desktop Entry]\nType=Application\nExec=" + exec + " %f\n";
    };
    // execAfter is compared with what ExecProgram reads from the user's file after Refresh; it is
    // empty when that file is expected to stay absent or hold no Exec line.
    struct Case {
        const char* what;
        std::string programPath;
        std::string userEntry;   // "" none
        std::string systemEntry; // "" none
        std::string execAfter;   // of the user's entry; "" none
    } cases[] = {
        {"build folder, nothing found", built, "", "", ""},
        {"build folder, broken user entry", built, entryFor("/gone/Trackwright"), "",
         "/gone/Trackwright"},
        {"installed, nothing found", installed, "", "", installed},
        {"installed, the system's entry works", installed, "", entryFor(installed), ""},
        {"installed, the system's entry starts nothing", installed, "", entryFor("/gone/x"),
         installed},
        {"installed, a broken user entry hides the system's", installed, entryFor("/gone/x"),
         entryFor(installed), installed},
        {"installed, the user chose another working copy", installed, entryFor(other), "", other},
    };
    // Each case starts by removing both entries. std::remove simply fails when a file is missing,
    // so earlier cases do not leak into later ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(user.c_str());
        std::remove(systemEntry.c_str());
        if (!c.userEntry.empty())
            WriteFile(user, c.userEntry);
        if (!c.systemEntry.empty())
            WriteFile(systemEntry, c.systemEntry);
        TaggerDesktopEntry::Refresh(c.programPath);
        // For example, in "installed, the system's entry works", nothing writes the user file, so
        // the expected Exec is empty.
        EXPECT_EQ(c.execAfter, DesktopEntry::ExecProgram(ReadText(user)));
    }
}
