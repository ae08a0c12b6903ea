#include "viewer/ShellVerbs.h"

#include "platform/AtomicTextFile.h"
#include "platform/CodePage.h"
#include "platform/DesktopEntry.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"

#include <optional>
#include <unistd.h>

namespace viewer {
namespace {

using platform::Hive;

const std::u16string* DefaultString(const platform::RegistryHive& model,
                                    const std::u16string& key) {
    const platform::RegistryValue* value = model.Find(key, u"");
    return value ? std::get_if<std::u16string>(value) : nullptr;
}

} // namespace

std::u16string ShellVerbs::VerbCommand() const {
    return u"\"" + platform::Utf8ToUtf16(programPath_) + u"\" \"%1\"";
}

void ShellVerbs::Refresh() const {
    // One pass over the hive; it is rewritten only when a verb changed.
    platform::Registry::Transact(Hive::ClassesRoot, [this](platform::RegistryHive& model) {
        for (const char16_t* extension : AssociatedExtensions)
            RefreshExtension(model, extension);
        return true;
    });
    UpdateDesktopEntry();
}

void ShellVerbs::RefreshExtension(platform::RegistryHive& model,
                                  const std::u16string& extension) const {
    const std::u16string* fileType = DefaultString(model, extension);
    if (fileType && !fileType->empty())
        UpdateCommandKey(model, *fileType + u"\\shell\\Sonoprobe\\command");
    UpdateCommandKey(model,
                     u"SystemFileAssociations\\" + extension + u"\\Shell\\Sonoprobe\\command");
}

void ShellVerbs::UpdateCommandKey(platform::RegistryHive& model, const std::u16string& key) const {
    const std::u16string command = VerbCommand();
    const std::u16string* current = DefaultString(model, key);
    if (!current || *current != command)
        model.SetValue(key, u"", command);
}

std::string ShellVerbs::DesktopEntryPath() {
    return platform::DesktopEntry(DesktopEntryName).UserPath();
}

std::string ShellVerbs::InstalledEntryPath() const {
    // <prefix>/libexec/sonoprobe/Sonoprobe beside <prefix>/share/applications/.
    const std::string folder = programPath_.substr(0, programPath_.rfind('/') + 1);
    return folder + "../../share/applications/" + DesktopEntryName;
}

bool ShellVerbs::IsInstalledCopy() const {
    return ::access(InstalledEntryPath().c_str(), F_OK) == 0;
}

std::string ShellVerbs::DesktopEntryText() const {
    const std::string installed =
        platform::AtomicTextFile::Read(InstalledEntryPath()).value_or(std::string());
    return platform::DesktopEntry::WithProgram(installed, programPath_);
}

// A copy run from a build folder leaves the user's desktop alone. An installed copy offers
// itself only when the entry the desktop uses starts no working program: an installation whose
// entry the desktop already finds, or another working copy the user chose, stays as it is.
void ShellVerbs::UpdateDesktopEntry() const {
    if (!IsInstalledCopy())
        return;
    const platform::DesktopEntry entry(DesktopEntryName);
    std::optional<std::string> found = entry.FirstFound();
    if (found && platform::DesktopEntry::StartsWorkingProgram(*found))
        return;
    entry.WriteUserEntry(DesktopEntryText());
}

} // namespace viewer
