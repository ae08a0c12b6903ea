// Times the tagger's main window on a folder, in one process, offscreen:
//   tagger_list_save list FOLDER        listing until the last row has been painted
//   tagger_list_save save FOLDER COUNT  writing one changed field on the first COUNT rows,
//                                       less the pauses made on purpose: 100 ms before each
//                                       row, and the writer's 1 ms after each copied 4 KiB
//                                       block of audio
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
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double RowPauseMilliseconds = 100.0;
constexpr double BlockPauseMilliseconds = 1.0;
constexpr uint64_t CopyBlockBytes = 4096;

// The blocks the writer copies behind the file's ID3v2 tag.
uint64_t CopyBlocks(const std::string& path) {
    const uint64_t size = std::filesystem::file_size(path);
    unsigned char header[10] = {};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    uint64_t tag = 0;
    if (header[0] == 'I' && header[1] == 'D' && header[2] == '3') {
        tag = 10 + ((header[6] & 0x7Fu) << 21 | (header[7] & 0x7Fu) << 14 |
                    (header[8] & 0x7Fu) << 7 | (header[9] & 0x7Fu));
        if (header[5] & 0x10)
            tag += 10;
    }
    return size > tag ? (size - tag + CopyBlockBytes - 1) / CopyBlockBytes : 0;
}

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
    double pauses = RowPauseMilliseconds * count;
    for (int row = 0; row < count; ++row) {
        grid.SetCellText(row, tagger::FileListColumns::Artist, QStringLiteral("Saved Artist"));
        window.MarkRow(row);
        const QString path = folder + grid.CellText(row, tagger::FileListColumns::FileName);
        pauses += BlockPauseMilliseconds * static_cast<double>(CopyBlocks(path.toStdString()));
    }
    const auto start = Clock::now();
    window.SaveAllMarked();
    const double elapsed = Milliseconds(Clock::now() - start) - pauses;
    std::printf("save %.1f ms, %d rows, peak %ld KiB\n", elapsed, count, PeakKibibytes());
    return window.HasMarkedRows() ? 1 : 0;
}
