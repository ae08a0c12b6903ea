#include "tagger/TaggerDesktopEntry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tagger::TaggerDesktopEntry;

TEST(TaggerDesktopEntry, AnInstalledCopyOffersItselfForFoldersABuildCopyLeavesTheDesktopAlone) {
    testsupport::ScopedConfigHome home;
    testsupport::TempDir prefix;
    for (const char* folder : {"/lib", "/lib/sonoprobe", "/share", "/share/applications"})
        ASSERT_EQ(mkdir((prefix.path() + folder).c_str(), 0755), 0);
    const std::string program =
        prefix.Write("lib/sonoprobe/Trackwright", std::string("#!/bin/sh\n"));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string userEntry = home.dataPath() + "/applications/" + TaggerDesktopEntry::FileName;

    TaggerDesktopEntry(program).Update();
    EXPECT_NE(access(userEntry.c_str(), F_OK), 0) << "no installed entry: a build folder's copy";

    prefix.Write(
        std::string("share/applications/") + TaggerDesktopEntry::FileName,
        std::string("[Desktop Entry]\nType=Application\nName=Trackwright\n"
                    "Exec=Trackwright %f\nTryExec=Trackwright\nMimeType=inode/directory;\n"));
    TaggerDesktopEntry(program).Update();
    const testsupport::Bytes bytes = testsupport::ReadFileBytes(userEntry);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Exec=\"" + program + "\" %f"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=inode/directory;"), std::string::npos) << text;
}

} // namespace
