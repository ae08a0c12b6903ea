// The viewer's registration of the control at start, its removal at exit, and creation of the
// control while another viewer process removes the registration.
#include "viewer/ComponentRegistration.h"
#include "control/interface/SonoprobeCtrlIds.h"
#include "platform/CodePage.h"
#include "platform/ComActivation.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"
#include "viewer/CSonoprobeCtrl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace platform;
using viewer::ComponentRegistration;

namespace {

const std::string BinFolder = std::string(SONO_BIN_DIR) + "/";
const std::string Samples = std::string(SONO_SOURCE_DIR) + "/samples/";

class ComponentRegistrationTest : public ::testing::Test {
  protected:
    testsupport::ScopedConfigHome home;
    testsupport::MessageBoxCapture boxes;

    static void Dispcall(const std::string& arguments) {
        ASSERT_EQ(0, testsupport::RunCommand("'" + BinFolder + "dispcall' " + arguments));
    }
    static bool ClassKeyExists() {
        return Registry::KeyExists(Hive::ClassesRoot, ClassKey(control::CLSID_SonoprobeCtrl));
    }
};

} // namespace

TEST_F(ComponentRegistrationTest, UnregisteredControlIsRegisteredAndRemovedByTheSameProcess) {
    ComponentRegistration registration(BinFolder);
    registration.CheckRegistration();
    EXPECT_TRUE(registration.RegisteredAtStart());
    EXPECT_TRUE(ComponentRegistration::IsControlRegistered());
    EXPECT_TRUE(boxes.shown().empty());
    registration.UnregisterAtExit();
    EXPECT_FALSE(ClassKeyExists());
    EXPECT_FALSE(Registry::KeyExists(Hive::ClassesRoot, u"SONOPROBECTRL.SonoprobeCtrlCtrl.1"))
        << "the library's own unregistration ran too";
}

TEST_F(ComponentRegistrationTest, ControlRegisteredBeforehandIsLeftAlone) {
    Dispcall("--register '" + BinFolder + "libSonoprobeCtrl.so'");
    // A folder without the library: nothing is loaded from it.
    testsupport::TempDir empty;
    ComponentRegistration registration(empty.path() + "/");
    registration.CheckRegistration();
    EXPECT_FALSE(registration.RegisteredAtStart());
    EXPECT_TRUE(boxes.shown().empty());
    registration.UnregisterAtExit();
    EXPECT_TRUE(ClassKeyExists());
}

TEST_F(ComponentRegistrationTest, FailuresAreShownAndTheStartGoesOn) {
    const char* zlib = "/lib/x86_64-linux-gnu/libz.so.1";
    if (!std::filesystem::exists(zlib))
        GTEST_SKIP() << "no foreign library to stand in for the component";
    // A library of that name that is no component.
    testsupport::TempDir foreign;
    std::filesystem::copy_file(zlib, foreign.path() + "/libSonoprobeCtrl.so");
    ComponentRegistration withoutEntry(foreign.path() + "/");
    withoutEntry.CheckRegistration();

    // The component itself, with a registry that cannot be written.
    testsupport::TempDir blocked;
    setenv("XDG_CONFIG_HOME", blocked.Write("file", std::string("x")).c_str(), 1);
    ComponentRegistration unwritable(BinFolder);
    unwritable.CheckRegistration();

    ASSERT_EQ(2u, boxes.shown().size());
    EXPECT_EQ(u"Cannot find <DllRegisterServer>!", boxes.shown()[0].text);
    EXPECT_EQ(u"Cannot register Sonoprobe component!\nlibSonoprobeCtrl.so", boxes.shown()[1].text);
    for (const auto& box : boxes.shown()) {
        EXPECT_EQ(u"ERROR!", box.caption);
        EXPECT_EQ(unsigned{MB_OK | MB_ICONERROR}, box.flags);
    }
    EXPECT_FALSE(withoutEntry.RegisteredAtStart());
    EXPECT_FALSE(unwritable.RegisteredAtStart());
}

// Another viewer that registered the control ends and removes the registration after this one
// found it; or the registration names a library that is gone. The control still comes from the
// library beside the program, and this process registers nothing it would later remove.
TEST_F(ComponentRegistrationTest, CreationSucceedsWhateverBecameOfTheRegistration) {
    Dispcall("--register '" + BinFolder + "libSonoprobeCtrl.so'");
    ComponentRegistration registration(BinFolder);
    registration.CheckRegistration();
    ASSERT_FALSE(registration.RegisteredAtStart());
    for (const char* change : {"removed", "library gone"}) {
        SCOPED_TRACE(change);
        if (std::string(change) == "removed")
            Dispcall("--unregister '" + BinFolder + "libSonoprobeCtrl.so'");
        else
            Registry::SetValue(Hive::ClassesRoot,
                               ClassKey(control::CLSID_SonoprobeCtrl) + u"\\InprocServer32", u"",
                               std::u16string(u"/nonexistent/libSonoprobeCtrl.so"));
        ComPtr<IDispatch> direct;
        ASSERT_TRUE(FAILED(CoCreateInstance(control::CLSID_SonoprobeCtrl, nullptr, IID_IDispatch,
                                            direct.ReceiveVoid())));

        ComPtr<IDispatch> control;
        ASSERT_EQ(S_OK, registration.CreateControl(control));
        viewer::CSonoprobeCtrl binding(control);
        binding.SetFilePath(platform::Utf8ToUtf16(Samples + "tone.ac3"));
        EXPECT_EQ(u"tone.ac3", binding.GetFileName());
        EXPECT_FALSE(registration.RegisteredAtStart());
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// A run removes at exit only the registration it wrote: not one that the user, or another run,
// made after it.
TEST_F(ComponentRegistrationTest, RegistrationMadeAgainMeanwhileIsKept) {
    ComponentRegistration first(BinFolder);
    first.CheckRegistration();
    ASSERT_TRUE(first.RegisteredAtStart());
    Dispcall("--register '" + BinFolder + "libSonoprobeCtrl.so'");
    first.UnregisterAtExit();
    EXPECT_TRUE(ComponentRegistration::IsControlRegistered()) << "the user's registration";

    Dispcall("--unregister '" + BinFolder + "libSonoprobeCtrl.so'");
    ComponentRegistration earlier(BinFolder);
    earlier.CheckRegistration();
    ASSERT_TRUE(earlier.RegisteredAtStart());
    Dispcall("--unregister '" + BinFolder + "libSonoprobeCtrl.so'");
    ComponentRegistration later(BinFolder);
    later.CheckRegistration();
    ASSERT_TRUE(later.RegisteredAtStart());
    earlier.UnregisterAtExit();
    EXPECT_TRUE(ComponentRegistration::IsControlRegistered()) << "the later run's registration";
    later.UnregisterAtExit();
    EXPECT_FALSE(ClassKeyExists());
    EXPECT_TRUE(boxes.shown().empty());
}

// Viewers started at once from an unregistered start, while the registration is removed and
// made again beside them: every run creates its control and reports.
TEST_F(ComponentRegistrationTest, ConcurrentRunsAllReportWhileTheRegistrationChanges) {
    const std::string library = " '" + BinFolder + "libSonoprobeCtrl.so' >/dev/null 2>&1";
    std::atomic<bool> running{true};
    std::thread user([&] {
        for (int i = 0; running.load(); ++i)
            testsupport::RunCommand("'" + BinFolder + "dispcall' " +
                                    (i % 2 == 0 ? "--register" : "--unregister") + library);
    });
    constexpr int Rounds = 3;
    constexpr int RunsAtOnce = 8;
    testsupport::TempDir out;
    std::string script;
    for (int round = 0; round < Rounds; ++round) {
        for (int run = 0; run < RunsAtOnce; ++run) {
            const std::string name = out.path() + "/" + std::to_string(round * RunsAtOnce + run);
            script += "('" + BinFolder + "Sonoprobe' -a '" + Samples + "tone.ac3' >'" + name +
                      ".out' 2>'" + name + ".err'; echo $? >'" + name + ".rc') & ";
        }
        script += "wait; ";
    }
    testsupport::RunCommand(script);
    running = false;
    user.join();

    for (int run = 0; run < Rounds * RunsAtOnce; ++run) {
        SCOPED_TRACE(run);
        const std::string name = out.path() + "/" + std::to_string(run);
        auto text = [](const std::string& path) {
            testsupport::Bytes bytes = testsupport::ReadFileBytes(path);
            return std::string(bytes.begin(), bytes.end());
        };
        EXPECT_EQ("0\n", text(name + ".rc"));
        EXPECT_NE(std::string::npos, text(name + ".out").find("File      : tone.ac3"));
        EXPECT_NE(std::string::npos, text(name + ".out").find("AC3 Dolby Digital"));
        EXPECT_EQ("", text(name + ".err"));
    }
}
