#include "platform/ComResult.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "shared-ui/QtFileDialogSink.h"
#include "shared-ui/QtMessageBoxSink.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/TaggerDesktopEntry.h"
#include "viewer/CSonoprobeCtrl.h"
#include "viewer/ComponentRegistration.h"

#include <QApplication>
#include <QFileInfo>

#include <clocale>

namespace {

// A folder named on the command line (a file manager passes one) is listed instead of the last
// one; a file stands for its folder.
QString StartFolder(const QStringList& arguments) {
    if (arguments.size() < 2)
        return QString();
    const QFileInfo given(arguments.at(1));
    if (!given.exists())
        return QString();
    const QString folder = given.isDir() ? given.absoluteFilePath() : given.absolutePath();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

int RunMainWindow(const QApplication& application) {
    viewer::CSonoprobeCtrl control;
    if (!control.IsCreated()) {
        platform::ShowMessage(u"Cannot create the Sonoprobe component!\n" +
                                  platform::HResultText(control.CreationResult()),
                              u"ERROR!", platform::MB_OK | platform::MB_ICONERROR);
        return 1;
    }
    tagger::CTrackwrightDlg window(control, tagger::TaggerSettings());
    window.Initialize(StartFolder(application.arguments()));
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
    const int status = RunMainWindow(application);
    registration.UnregisterAtExit();
    return status;
}
