#pragma once

namespace tagger {

// The caption of the tagger's own message boxes: the program's name, as the class library
// gives every message box of an application.
inline constexpr char16_t ProgramCaption[] = u"Trackwright";

} // namespace tagger
