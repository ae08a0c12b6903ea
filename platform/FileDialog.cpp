/*
 * Holds one process-wide dialog sink behind a mutex; SetFileDialogSink swaps it, and AskFileName
 * calls a copy taken under the lock.
 */
#include "platform/FileDialog.h"

#include <mutex>

namespace platform {
namespace {

std::mutex sinkMutex;
FileDialogSink& CurrentSink() {
    static FileDialogSink sink;
    return sink;
}

} // namespace

std::optional<std::u16string> AskFileName(const FileDialogRequest& request) {
    FileDialogSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = CurrentSink();
    }
    if (!sink)
        return std::nullopt;
    // Called outside the lock, so a sink may itself install another sink without deadlocking.
    return sink(request);
}

FileDialogSink SetFileDialogSink(FileDialogSink sink) {
    std::lock_guard lock(sinkMutex);
    FileDialogSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

} // namespace platform
