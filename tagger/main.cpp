#include "platform/ComResult.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "shared-ui/QtFileDialogSink.h"
#include "shared-ui/QtMessageBoxSink.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/TaggerDesktopEntry.h"
#include "tagger/commands/PathText.h"
#include "viewer/CSonoprobeCtrl.h"
#include "viewer/ComponentRegistration.h"

#include <QApplication>

#include <clocale>
#include <filesystem>
#include <sys/stat.h>

namespace {

// A folder named on the command line (a file manager passes one) is listed instead of the last
// one; a file stands for its folder. The name's bytes are kept as they are.
QString StartFolder(int argc, char** argv) {
    if (argc < 2)
        return QString();
    std::string given = argv[1];
    struct stat status {};
    if (given.empty() || ::stat(given.c_str(), &status) != 0)
        return QString();
    if (given.front() != '/')
        given = std::filesystem::current_path().string() + '/' + given;
    if (!S_ISDIR(status.st_mode))
        given.erase(given.rfind('/'));
    if (given.empty() || given.back() != '/')
        given += '/';
    return tagger::PathText::FromPath(given);
}

int RunMainWindow(const QApplication& application, int argc, char** argv) {
    viewer::CSonoprobeCtrl control;
    if (!control.IsCreated()) {
        platform::ShowMessage(u"Cannot create the Sonoprobe component!\n" +
                                  platform::HResultText(control.CreationResult()),
                              u"ERROR!", platform::MB_OK | platform::MB_ICONERROR);
        return 1;
    }
    tagger::CTrackwrightDlg window(control, tagger::TaggerSettings());
    window.Initialize(StartFolder(argc, argv));
    window.ShowAsStored();
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    QApplication application(argc, argv);
    sharedui::QtMessageBoxSink messageBoxes;
    sharedui::QtFileDialogSink fileDialogs;
    // There is no installer: the control is registered from the library beside the program
    // when it is not, as the viewer does, and unregistered at the end by the process that did.
    viewer::ComponentRegistration& registration = viewer::ComponentRegistration::ForProgram();
    registration.CheckRegistration();
    tagger::TaggerDesktopEntry::Refresh(platform::ProgramPath());
    const int status = RunMainWindow(application, argc, argv);
    registration.UnregisterAtExit();
    return status;
}
