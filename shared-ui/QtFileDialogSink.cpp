/*
 * Serves the platform's file dialog requests with a non-native QFileDialog. Constructing the sink
 * installs Ask as the sink and keeps the one before it, which the destructor puts back, so sinks
 * must be destroyed in the reverse order of their creation. NameFilters turns a
 * "description|patterns" filter string into Qt name filters, Prepare sets the dialog up from the
 * request, and Ask runs the dialog until a name is accepted or the dialog is cancelled. A save
 * first gets its default extension added and only then asks before replacing an existing file.
 */
#include "shared-ui/QtFileDialogSink.h"

#include "platform/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace sharedui {
namespace {

QString Qt(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Splits on semicolons and joins with spaces, the form Qt expects: "*.mp3;*.*" becomes "*.mp3 *".
QString Patterns(const QString& patterns) {
    QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
    // "*.*" means every file, with or without a dot in its name.
    for (QString& pattern : list)
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
    return list.join(u' ');
}

// A description that already shows its patterns in brackets loses them: Qt reads the last
// bracketed part as the patterns.
QString Description(const QString& text) {
    // Drops trailing space and a final bracketed group without brackets inside it: "Playlist
    // (*.pls)" becomes "Playlist".
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
    QString description = text;
    description.remove(shownPatterns);
    return description;
}

// The extension of the first pattern of a Qt name filter: "pls" of "Playlist (*.pls)", "dat" of
// "Album.dat file (Album.dat)", none of "All Files (*)".
QString FilterExtension(const QString& filter) {
    qsizetype open = filter.lastIndexOf(u'(');
    if (open < 0)
        return {};
    // Takes the text after the last '(', drops its last character (the ')'), and keeps the first
    // pattern: "(*.pls *.m3u)" gives "*.pls".
    QString first = filter.mid(open + 1).chopped(1).section(u' ', 0, 0);
    qsizetype dot = first.lastIndexOf(u'.');
    QString extension = dot < 0 ? QString() : first.mid(dot + 1);
    // An extension with a wildcard is no extension, so a filter such as "Any (*.m?u)" adds
    // nothing.
    return extension.contains(u'*') || extension.contains(u'?') ? QString() : extension;
}

bool Exists(const QString& path) {
    return QFileInfo::exists(path);
}

bool ReplaceConfirmed(const QString& path) {
    std::u16string text = (QFileInfo(path).fileName() +
                           QStringLiteral(" already exists.\nDo you want to replace it?"))
                              .toStdU16String();
    // The second button, No, is the default, so pressing Enter does not replace the file.
    return platform::ShowMessage(text, u"Confirm Save As",
                                 platform::MB_YESNO | platform::MB_ICONEXCLAMATION |
                                     platform::MB_DEFBUTTON2) == platform::IDYES;
}

} // namespace

QtFileDialogSink::QtFileDialogSink() {
    previous_ = platform::SetFileDialogSink(&Ask);
}

QtFileDialogSink::~QtFileDialogSink() {
    platform::SetFileDialogSink(previous_);
}

QStringList QtFileDialogSink::NameFilters(const std::u16string& filter) {
    // Parts come in description and pattern pairs; a last part without a partner is ignored.
    QStringList parts = Qt(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // An empty description ends the list, so "A|*.a||B|*.b" gives only the first filter.
        if (parts[i].isEmpty())
            break;
        filters << Description(parts[i]) + QStringLiteral(" (") + Patterns(parts[i + 1]) + u')';
    }
    return filters;
}

void QtFileDialogSink::Prepare(QFileDialog& dialog, const platform::FileDialogRequest& request) {
    dialog.setWindowTitle(request.save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The question comes after the extension is added, for the name that is really written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(NameFilters(request.filter));
    if (!request.initialFolder.empty())
        dialog.setDirectory(Qt(request.initialFolder));
    if (!request.initialName.empty()) {
        QFileInfo initial(Qt(request.initialName));
        // An absolute initial name sets the folder itself, overriding initialFolder.
        if (initial.isAbsolute())
            dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
}

QString QtFileDialogSink::WithExtension(const QString& path,
                                        const platform::FileDialogRequest& request,
                                        const QString& chosenFilter) {
    // Nothing is added when no default extension was asked for or the name already has one;
    // "song.old" counts as having one.
    if (!request.defaultExtension || !QFileInfo(path).suffix().isEmpty())
        return path;
    QString extension = Qt(*request.defaultExtension);
    // An empty default extension means the extension of the filter the user chose.
    if (extension.isEmpty())
        extension = FilterExtension(chosenFilter);
    return extension.isEmpty() ? path : path + u'.' + extension;
}

std::optional<std::u16string> QtFileDialogSink::Ask(const platform::FileDialogRequest& request) {
    QFileDialog dialog;
    Prepare(dialog, request);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        QString chosen =
            WithExtension(dialog.selectedFiles().front(), request, dialog.selectedNameFilter());
        // Declining the replace shows the same dialog again, still set up as the user left it.
        if (request.save && request.confirmOverwrite && Exists(chosen) && !ReplaceConfirmed(chosen))
            continue;
        return chosen.toStdU16String();
    }
}

} // namespace sharedui
