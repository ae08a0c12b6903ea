#pragma once
#include <optional>
#include <string>

namespace viewer {

// Whether a window can open at all, asked before the window system's libraries load: without
// a display they would abort the process instead of returning.
class DisplayProbe {
  public:
    // Why no window can open ("DISPLAY is not set", "cannot connect to display :5"); nothing
    // when a display answers, or when the window system is not one this probe knows, which then
    // decides for itself.
    static std::optional<std::string> MissingDisplay();
};

} // namespace viewer
