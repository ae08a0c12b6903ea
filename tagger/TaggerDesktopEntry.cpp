/*
 * Passes the program path to the platform desktop entry named FileName, which offers the installed
 * program.
 */
#include "tagger/TaggerDesktopEntry.h"

#include "platform/DesktopEntry.h"

namespace tagger {

void TaggerDesktopEntry::Refresh(const std::string& programPath) {
    platform::DesktopEntry(FileName).OfferInstalledProgram(programPath);
}

} // namespace tagger
