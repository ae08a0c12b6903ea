#include "tests/tagger/TaggerTestSupport.h"

#include <QApplication>

namespace taggertest {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_tagger_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* application = nullptr;
    if (!application)
        application = new QApplication(argc, argv);
}

FakeClipboard::FakeClipboard() {
    previous_ = tagger::SetClipboardService(
        tagger::ClipboardService{[this](const std::string& newText) {
                                     if (!available)
                                         return false;
                                     text = newText;
                                     return true;
                                 },
                                 [this]() -> std::optional<std::string> {
                                     if (!available)
                                         return std::nullopt;
                                     return text;
                                 }});
}

FakeClipboard::~FakeClipboard() {
    tagger::SetClipboardService(previous_);
}

} // namespace taggertest
