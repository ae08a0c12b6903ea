#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tagger {

// The system clipboard as the tagger uses it: 8-bit text in, 8-bit text out. The default
// service is the desktop's clipboard through Qt; tests install their own. A service answers
// false or nothing when the clipboard cannot be had.
struct ClipboardService {
    std::function<bool(const std::string& text)> putText;
    std::function<std::optional<std::string>()> getText;
};

bool PutClipboardText(const std::string& text);
// The clipboard's text; empty text when it holds none; nothing when it cannot be had.
std::optional<std::string> GetClipboardText();
// Installs a service; an empty one restores the default. Returns the previous one.
ClipboardService SetClipboardService(ClipboardService service);

} // namespace tagger
