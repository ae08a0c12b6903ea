#pragma once
#include "platform/FileDialog.h"

#include <QStringList>

class QFileDialog;

namespace sharedui {

// While it lives, every file dialog of the process is Qt's own file dialog (the same on every
// desktop, and matching patterns without regard to letter case). Needs a QApplication for its
// whole life; asked on the GUI thread only.
class QtFileDialogSink {
  public:
    QtFileDialogSink();
    ~QtFileDialogSink();
    QtFileDialogSink(const QtFileDialogSink&) = delete;
    QtFileDialogSink& operator=(const QtFileDialogSink&) = delete;

    // Runs one dialog for the request.
    static std::optional<std::u16string> Ask(const platform::FileDialogRequest& request);
    // "Playlist (*.pls)|*.pls|All Files|*.*||" as Qt's name filters: "Playlist (*.pls)",
    // "All Files (*)".
    static QStringList NameFilters(const std::u16string& filter);
    // Title, mode, folder, name and filters of the dialog.
    static void Prepare(QFileDialog& dialog, const platform::FileDialogRequest& request);
    // The chosen name with the extension the request asks for when it has none: the default
    // extension, or with an empty one the first pattern's extension of the chosen filter.
    static QString WithExtension(const QString& path, const platform::FileDialogRequest& request,
                                 const QString& chosenFilter);

  private:
    platform::FileDialogSink previous_;
};

} // namespace sharedui
