#include "tagger/TaggerDesktopEntry.h"

#include "platform/AtomicTextFile.h"
#include "platform/DesktopEntry.h"

namespace tagger {

TaggerDesktopEntry::TaggerDesktopEntry(std::string programPath)
    : programPath_(std::move(programPath)) {}

std::string TaggerDesktopEntry::InstalledEntryPath() const {
    const std::string folder = programPath_.substr(0, programPath_.rfind('/') + 1);
    return folder + "../../share/applications/" + FileName;
}

void TaggerDesktopEntry::Update() const {
    const std::optional<std::string> installed =
        platform::AtomicTextFile::Read(InstalledEntryPath());
    if (!installed)
        return;
    const platform::DesktopEntry entry(FileName);
    const std::optional<std::string> found = entry.FirstFound();
    if (found && platform::DesktopEntry::StartsWorkingProgram(*found))
        return;
    entry.WriteUserEntry(platform::DesktopEntry::WithProgram(*installed, programPath_));
}

} // namespace tagger
