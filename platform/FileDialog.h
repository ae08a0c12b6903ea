#pragma once
#include <functional>
#include <optional>
#include <string>

namespace platform {

// What a program asks of the system's file dialog.
struct FileDialogRequest {
    bool save = false; // a Save As dialog, else an Open dialog
    std::u16string initialFolder;
    // A file name, or a full path whose folder is the initial folder.
    std::u16string initialName;
    // Appended to a chosen name that has no extension. An empty text (not an absent one) asks
    // for the extension of the filter chosen in the dialog instead.
    std::optional<std::u16string> defaultExtension;
    // The filter as the class library writes it: "Description|patterns|...||", patterns joined
    // by ";".
    std::u16string filter;
    bool fileMustExist = false;
    // Asks before a Save As dialog names an existing file.
    bool confirmOverwrite = false;
};

// Answers a file dialog: the chosen full path, or nothing when it was cancelled.
using FileDialogSink = std::function<std::optional<std::u16string>(const FileDialogRequest&)>;

// Asks for a file through the installed sink. The default sink has no one to ask and answers
// as a cancelled dialog does. A GUI main() installs the Qt dialog; tests install their own.
std::optional<std::u16string> AskFileName(const FileDialogRequest& request);
// Installs a sink; an empty one restores the default. Returns the previous sink.
FileDialogSink SetFileDialogSink(FileDialogSink sink);

} // namespace platform
