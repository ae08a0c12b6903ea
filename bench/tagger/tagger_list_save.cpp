// Times the tagger's main window on a folder, in one process, offscreen:
//   tagger_list_save list FOLDER        listing until the last row has been painted
//   tagger_list_save save FOLDER COUNT  writing one changed field on the first COUNT rows,
//                                       less the pause the save makes before each row
// Prints "<what> <milliseconds> ms, <rows> rows, peak <KiB> KiB".
#include "shared-ui/QtMessageBoxSink.h"
#include "tagger/CMyEditGrid.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/FileListColumns.h"
#include "viewer/CSonoprobeCtrl.h"
#include "viewer/ComponentRegistration.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double PauseMilliseconds = 100.0;

long PeakKibibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::string(argv[1]) == "save" && argc < 4)) {
        std::fprintf(stderr, "usage: %s list FOLDER | save FOLDER COUNT\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    QString folder = QString::fromLocal8Bit(argv[2]);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    sharedui::QtMessageBoxSink messageBoxes;
    viewer::ComponentRegistration::ForProgram().CheckRegistration();
    viewer::CSonoprobeCtrl control;
    if (!control.IsCreated()) {
        std::fprintf(stderr, "the component cannot be created\n");
        return 1;
    }
    tagger::CTrackwrightDlg window(control, tagger::TaggerSettings(u"TrackwrightBench"));
    window.resize(1200, 800);
    tagger::CMyEditGrid& grid = window.Grid();

    if (mode == "list") {
        const auto start = Clock::now();
        window.Initialize(folder);
        window.show();
        grid.scrollToBottom();
        window.repaint();
        grid.viewport()->repaint();
        const double elapsed = Milliseconds(Clock::now() - start);
        std::printf("list %.1f ms, %d rows, peak %ld KiB\n", elapsed, grid.rowCount(),
                    PeakKibibytes());
        return grid.rowCount() > 0 ? 0 : 1;
    }

    window.Initialize(folder);
    window.show();
    const int count = std::min(std::atoi(argv[3]), grid.rowCount());
    for (int row = 0; row < count; ++row) {
        grid.SetCellText(row, tagger::FileListColumns::Artist, QStringLiteral("Saved Artist"));
        window.MarkRow(row);
    }
    const auto start = Clock::now();
    window.SaveAllMarked();
    const double elapsed = Milliseconds(Clock::now() - start) - PauseMilliseconds * count;
    std::printf("save %.1f ms, %d rows, peak %ld KiB\n", elapsed, count, PeakKibibytes());
    return window.HasMarkedRows() ? 1 : 0;
}
