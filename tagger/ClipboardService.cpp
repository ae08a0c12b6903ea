/*
 * Sends the tagger's clipboard reads and writes through one installed service, which starts as the
 * desktop clipboard through Qt and can be swapped. Each call takes a copy of the installed service
 * under the lock and then runs that copy outside it. A service swapped in during a call therefore
 * does not affect that call.
 */
#include "tagger/ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

#include <mutex>

namespace tagger {
namespace {

// Only a QGuiApplication has a clipboard, so a console-only application or no application at all
// gives null, and the service answers false or nothing.
QClipboard* SystemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

ClipboardService DefaultService() {
    return ClipboardService{[](const std::string& text) {
                                QClipboard* clipboard = SystemClipboard();
                                if (!clipboard)
                                    return false;
                                // Latin-1 maps each byte to one character and back, so 8-bit text
                                // round-trips unchanged, but clipboard characters outside Latin-1
                                // do not survive the read.
                                clipboard->setText(QString::fromLatin1(text));
                                return true;
                            },
                            []() -> std::optional<std::string> {
                                QClipboard* clipboard = SystemClipboard();
                                if (!clipboard)
                                    return std::nullopt;
                                return clipboard->text().toLatin1().toStdString();
                            }};
}

std::mutex serviceLock;
ClipboardService& Installed() {
    // Built on first use; only Current and SetClipboardService reach it, both under the lock.
    static ClipboardService service = DefaultService();
    return service;
}

ClipboardService Current() {
    std::lock_guard lock(serviceLock);
    return Installed();
}

} // namespace

bool PutClipboardText(const std::string& text) {
    return Current().putText(text);
}

std::optional<std::string> GetClipboardText() {
    return Current().getText();
}

ClipboardService SetClipboardService(ClipboardService service) {
    std::lock_guard lock(serviceLock);
    ClipboardService previous = Installed();
    // A service lacking either function is replaced by the default, so the calls above never meet
    // an empty function.
    Installed() = service.putText && service.getText ? std::move(service) : DefaultService();
    return previous;
}

} // namespace tagger
