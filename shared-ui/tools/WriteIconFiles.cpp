// Writes the programs' icon as the PNG files of the hicolor icon theme, for installing:
//   WriteIconFiles <icons folder> <icon name>
// gives <folder>/hicolor/<n>x<n>/apps/<name>.png for the usual sizes. scripts/make-icons.sh
// runs it; its output is kept in data/icons/.
#include "shared-ui/ProductArt.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: WriteIconFiles <icons folder> <icon name>\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) ||
            !sharedui::ProductArt::ApplicationPixmap(size).save(folder + "/" + name + ".png")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
