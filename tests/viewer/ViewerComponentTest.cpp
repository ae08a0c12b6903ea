// The viewer program with the component: registration at start and removal at exit, a missing
// library, and console reports made through the dispatch interface.
#include "control/analysis/AnalysisDriver.h"
#include "control/interface/SonoprobeCtrlIds.h"
#include "platform/CodePage.h"
#include "platform/ComActivation.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"
#include "viewer/ConsoleReporter.h"
#include "viewer/ShellVerbs.h"
#include "viewer/TextReport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// BinDir holds the built programs and libraries; Samples ends in a slash so a file name can be
// appended to it directly.
const std::string BinDir = SONO_BIN_DIR;
const std::string Samples = std::string(SONO_SOURCE_DIR) + "/samples/";

// Each test gets its own config home, a working folder the program runs in, and a separate folder
// for the stderr capture, so that file never turns up among the names a "*" pattern matches in the
// working folder.
class ViewerComponentTest : public ::testing::Test {
  protected:
    testsupport::ScopedConfigHome home;
    testsupport::TempDir dir;
    testsupport::TempDir outputs;

    // Runs the program from the working folder, so relative patterns such as '*.wav' resolve
    // there. DISPLAY and WAYLAND_DISPLAY are set empty for the run. Arguments go into the shell
    // line as given, so callers quote them themselves. Standard output comes back through
    // RunCommand into out, and the exit status is returned.
    int Run(const std::string& program, const std::string& arguments, std::string* out,
            std::string* err) {
        const std::string errFile = outputs.path() + "/stderr";
        int status =
            testsupport::RunCommand("cd '" + dir.path() + "' && DISPLAY= WAYLAND_DISPLAY= '" +
                                        program + "' " + arguments + " 2>'" + errFile + "'",
                                    out);
        // The redirected file is read only after the command has finished, so err holds the whole
        // of stderr.
        testsupport::Bytes bytes = testsupport::ReadFileBytes(errFile);
        err->assign(bytes.begin(), bytes.end());
        return status;
    }
    // Looks up the component's class key under the classes root; the tests use it to see whether a
    // run left the registration behind.
    static bool ClassKeyExists() {
        return Registry::KeyExists(Hive::ClassesRoot, ClassKey(control::CLSID_SonoprobeCtrl));
    }
    // Copies each sample flat into the working folder under its own file name, so patterns and
    // bare names in the arguments can match them.
    void CopySamples() {
        for (const auto& entry : fs::directory_iterator(Samples))
            fs::copy_file(entry.path(), dir.path() + "/" + entry.path().filename().string());
    }
};

// The report that console mode writes for one path, made by the analysis directly.
std::string DirectReport(const std::u16string& path) {
    // Runs the same analysis the component runs, then formats its fields with the console's field
    // and line delimiters. Each report gets a trailing newline, so the reports for a folder joined
    // in order should equal the program's whole stdout.
    control::AnalysisRecord record;
    record.FilePath = path;
    record.Result = control::AnalyseFile(record);
    viewer::AudioFileFields fields{path,
                                   record.FileName,
                                   record.FileSize,
                                   record.Title,
                                   record.Artist,
                                   record.Album,
                                   record.Genre,
                                   record.Year,
                                   record.Comment,
                                   record.TrackNum,
                                   record.SamplingRate,
                                   record.Codec,
                                   record.Channels,
                                   record.Bitrate,
                                   record.AdditionalInfo,
                                   record.Length,
                                   record.LastError};
    std::u16string report;
    viewer::BuildTextReport(fields, viewer::FieldDelimiter(), viewer::LineDelimiter(), report);
    return ToLocaleCharset(report) + "\n";
}

} // namespace

TEST_F(ViewerComponentTest, UnregisteredControlIsRegisteredForTheRunAndRemovedAtExit) {
    CopySamples();
    // The test means something only if the component starts out unregistered, so it stops here if
    // it is registered.
    ASSERT_FALSE(ClassKeyExists());
    std::string out, err;
    // The single quotes stop the shell from expanding '*.wav', so the program expands it in the
    // working folder; tone.flac is a literal name.
    EXPECT_EQ(0, Run(BinDir + "/Sonoprobe", "-a '*.wav' tone.flac", &out, &err));
    EXPECT_EQ("", err);
    EXPECT_NE(std::string::npos, out.find("File      : mono-22050.wav\n"));
    EXPECT_NE(std::string::npos, out.find("File      : tone.flac\n"));
    EXPECT_FALSE(ClassKeyExists());
    // After exit, both the class key and the ProgID key are gone.
    EXPECT_FALSE(Registry::KeyExists(Hive::ClassesRoot, u"SONOPROBECTRL.SonoprobeCtrlCtrl.1"));
    // The shell verbs stay.
    const std::u16string command =
        u"\"" + Utf8ToUtf16(fs::canonical(BinDir + "/Sonoprobe").string()) + u"\" \"%1\"";
    EXPECT_EQ(RegistryValue(command),
              Registry::GetValue(Hive::ClassesRoot,
                                 u"SystemFileAssociations\\.mp3\\Shell\\Sonoprobe\\command", u""));
    // A copy run from its build folder writes no desktop entry for the user.
    EXPECT_FALSE(fs::exists(viewer::ShellVerbs::DesktopEntryPath()));
}

TEST_F(ViewerComponentTest, ControlRegisteredBeforehandStaysRegistered) {
    // Registers the component through dispcall before the run; without this the test would match
    // the one above.
    ASSERT_EQ(0, testsupport::RunCommand("'" + BinDir + "/dispcall' --register '" + BinDir +
                                         "/libSonoprobeCtrl.so'"));
    // The in-process server path is read before the run so it can be compared with the value after
    // the run.
    const auto before = Registry::GetValue(
        Hive::ClassesRoot, ClassKey(control::CLSID_SonoprobeCtrl) + u"\\InprocServer32", u"");
    std::string out, err;
    EXPECT_EQ(0, Run(BinDir + "/Sonoprobe", "-a '" + Samples + "tone.dts'", &out, &err));
    EXPECT_NE(std::string::npos, out.find("File      : tone.dts\n"));
    EXPECT_EQ(before, Registry::GetValue(
                          Hive::ClassesRoot,
                          ClassKey(control::CLSID_SonoprobeCtrl) + u"\\InprocServer32", u""));
}

// The copied folder holds only the program and its platform library, so loading
// libSonoprobeCtrl.so has to fail.
TEST_F(ViewerComponentTest, MissingLibraryIsReportedAndTheStartGoesOn) {
    // The program and its platform library without the component beside them.
    testsupport::TempDir programFolder;
    for (const char* file : {"Sonoprobe", "libSonoprobePlatform.so"})
        fs::copy_file(BinDir + "/" + file, programFolder.path() + "/" + file);
    std::string out, err;
    // Exit status 1 with nothing on stdout. The load error must be at offset 0 of stderr, and the
    // creation failure can come later.
    EXPECT_EQ(1,
              Run(programFolder.path() + "/Sonoprobe", "-a '" + Samples + "tone.ogg'", &out, &err));
    EXPECT_EQ(0u, err.find("ERROR!: Cannot load library\nlibSonoprobeCtrl.so\n")) << err;
    EXPECT_NE(std::string::npos, err.find("Cannot create the Sonoprobe component!")) << err;
    EXPECT_EQ("", out);
    // The start went on: the verbs of the moved program were written.
    EXPECT_TRUE(Registry::KeyExists(Hive::ClassesRoot,
                                    u"SystemFileAssociations\\.ogg\\Shell\\Sonoprobe\\command"));
}

TEST_F(ViewerComponentTest, ConsoleReportsThroughTheComponentEqualTheDirectAnalysis) {
    CopySamples();
    // Adds files that should fail analysis: 20 bytes of 'x', an empty file, 300 zero bytes under
    // an upper-case extension, a bare "ID3" header, and a folder named like an audio file.
    dir.Write("junk.wav", std::string(20, 'x'));
    dir.Write("empty.wav", std::string());
    dir.Write("Track.MP2", std::string(300, '\0'));
    dir.Write("short.mp3", std::string("ID3"));
    fs::create_directory(dir.path() + "/folder.ogg");
    const std::string pattern = dir.path() + "/*";
    std::string out, err;
    // Some files cannot be analysed: the status says so.
    ASSERT_EQ(1, Run(BinDir + "/Sonoprobe", "-a '" + pattern + "'", &out, &err));

    // Created after the run, so it captures only the message boxes raised by the direct analyses
    // below. Each box becomes a "caption: text" line, which is what the program is expected to
    // have written to stderr.
    testsupport::MessageBoxCapture boxes;
    std::string expected;
    // ListMatches supplies the names in the order console mode reports them, so the joined direct
    // reports can be compared with stdout as a whole.
    for (const std::string& name : viewer::ConsoleReporter::ListMatches(dir.path() + "/", "*"))
        expected += DirectReport(Utf8ToUtf16(dir.path() + "/" + name));
    std::string expectedErrors;
    for (const auto& box : boxes.shown())
        expectedErrors += testsupport::U8(box.caption + u": " + box.text) + "\n";
    EXPECT_EQ(expected, out);
    EXPECT_EQ(expectedErrors, err);
    // With fewer than three boxes, the equality on stderr could hold without covering the failure
    // cases.
    EXPECT_GE(boxes.shown().size(), 3u) << "the failures were part of the comparison";
}
