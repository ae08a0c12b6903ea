#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "shared-ui/ProgramVersion.h"
#include "viewer/CMyCommandLineInfo.h"
#include "viewer/CSonoprobeCtrl.h"
#include "viewer/ComponentRegistration.h"
#include "viewer/ConsoleReporter.h"
#include "viewer/DisplayProbe.h"
#include "viewer/ReportOutput.h"
#include "viewer/ShellVerbs.h"
#include "viewer/WindowModes.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

void WriteOut(viewer::ReportOutput& output, const std::string& text) {
    output.Write(text);
    output.Flush();
}

// Reports cut by a full disk must not pass for a complete run: one message, status 1.
int FinishOutput(viewer::ReportOutput& output, int status) {
    if (output.Flush())
        return status;
    platform::ShowMessage(u"Cannot write the reports: " +
                              platform::Utf8ToUtf16(std::strerror(output.Error())),
                          platform::Utf8ToUtf16(platform::ApplicationName()),
                          platform::MB_OK | platform::MB_ICONERROR);
    return 1;
}

// Status 1 when a report could not be made.
int RunConsoleMode(const viewer::CMyCommandLineInfo& commandLine, viewer::ReportOutput& output) {
    viewer::CSonoprobeCtrl control;
    if (!control.IsCreated()) {
        platform::ShowMessage(u"Cannot create the Sonoprobe component!\n" +
                                  platform::HResultText(control.CreationResult()),
                              u"ERROR!", platform::MB_OK | platform::MB_ICONERROR);
        return 1;
    }
    viewer::ConsoleReporter reporter(control, commandLine.RecursiveScan, output,
                                     commandLine.Format);
    for (const std::u16string& pattern : commandLine.Paths)
        reporter.WriteConsoleReports(pattern);
    reporter.Finish();
    return reporter.EveryReportMade() ? 0 : 1;
}

// The window modes run from the window module, loaded only now: console mode never pays for
// the window system's libraries.
int RunWindowModesFromModule(int argc, char** argv, const viewer::CMyCommandLineInfo& commandLine) {
    if (std::optional<std::string> missing = viewer::DisplayProbe::MissingDisplay()) {
        std::fprintf(stderr,
                     "Sonoprobe: cannot open a window: %s\n"
                     "Console reports need no display: Sonoprobe -a FILE...\n",
                     missing->c_str());
        return 1;
    }
    const std::string path = platform::ProgramFolder() + viewer::WindowModuleName;
    platform::DynamicLibrary module(path);
    auto entry = module.Find<viewer::WindowModuleEntryFunction>(viewer::WindowModuleEntry);
    if (!entry) {
        platform::ShowMessage(u"Cannot load library\n" + platform::Utf8ToUtf16(path), u"ERROR!",
                              platform::MB_OK | platform::MB_ICONERROR);
        return 1;
    }
    // The window system's libraries register exit handlers: the module stays to the end.
    module.KeepLoaded();
    return entry(argc, argv, &commandLine);
}

int RunMode(int argc, char** argv, const viewer::CMyCommandLineInfo& commandLine,
            viewer::ReportOutput& output) {
    // Console mode touches no window-system class, so it runs without a display.
    if (commandLine.ConsoleMode && !commandLine.TextOnlyMode())
        return RunConsoleMode(commandLine, output);
    return RunWindowModesFromModule(argc, argv, commandLine);
}

} // namespace

int main(int argc, char** argv) {
    // Only the character set follows the user's locale. Numbers in reports keep the C
    // locale's decimal point, whatever the locale, so that scripts can read them; grouping
    // of file sizes follows the locale through ICU.
    std::setlocale(LC_CTYPE, "");
    viewer::CMyCommandLineInfo commandLine;
    commandLine.Parse(argc, argv);
    viewer::ReportOutput output(stdout);
    // Answered before anything else runs: they change nothing and need nothing.
    if (commandLine.HelpRequested || commandLine.VersionRequested) {
        WriteOut(output,
                 commandLine.HelpRequested
                     ? platform::ToLocaleCharset(viewer::UsageText()) + "\n"
                     : "Sonoprobe " + sharedui::ProgramFileVersion(platform::ProgramPath()) + "\n");
        return FinishOutput(output, 0);
    }
    // The control is registered before anything else and unregistered last, when this
    // process was the one that registered it.
    viewer::ComponentRegistration& registration = viewer::ComponentRegistration::ForProgram();
    registration.CheckRegistration();
    viewer::ShellVerbs(platform::ProgramPath()).Refresh();
    if (commandLine.UsageRequested)
        WriteOut(output, platform::ToLocaleCharset(viewer::UsageText()) + "\n");
    const int status = FinishOutput(output, RunMode(argc, argv, commandLine, output));
    registration.UnregisterAtExit();
    return status;
}
