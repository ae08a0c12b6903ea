/*
 * Keeps the program's shell verb and desktop entry pointing at the running program. Refresh runs
 * one registry transaction in which, for each associated extension, UpdateCommandKey compares the
 * command key's default value with VerbCommand. It writes that value only when it is absent or
 * different. The desktop-entry methods hand the fixed entry name and the program path to
 * platform::DesktopEntry.
 */
#include "viewer/ShellVerbs.h"

#include "platform/CodePage.h"
#include "platform/DesktopEntry.h"
#include "platform/PathEncoding.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"

namespace viewer {
namespace {

using platform::Hive;

// The key's default (empty-named) value, or null when it is absent or not a string.
const std::u16string* DefaultString(const platform::RegistryHive& model,
                                    const std::u16string& key) {
    const platform::RegistryValue* value = model.Find(key, u"");
    return value ? std::get_if<std::u16string>(value) : nullptr;
}

} // namespace

std::u16string ShellVerbs::VerbCommand() const {
    // A program at /usr/bin/prog gives "/usr/bin/prog" "%1", quotes included.
    return u"\"" + platform::PathToWide(programPath_) + u"\" \"%1\"";
}

void ShellVerbs::Refresh() const {
    // One pass over the hive; it is rewritten only when a verb changed.
    platform::Registry::Transact(Hive::ClassesRoot, [this](platform::RegistryHive& model) {
        for (const char16_t* extension : AssociatedExtensions)
            RefreshExtension(model, extension);
        return true;
    });
    platform::DesktopEntry(DesktopEntryName).OfferInstalledProgram(programPath_);
}

void ShellVerbs::RefreshExtension(platform::RegistryHive& model,
                                  const std::u16string& extension) const {
    // The extension's default value names its file type. A verb goes under that type only when one
    // is named, and always under the extension's system association key.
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
    return platform::DesktopEntry(DesktopEntryName).InstalledPath(programPath_);
}

bool ShellVerbs::IsInstalledCopy() const {
    return platform::DesktopEntry(DesktopEntryName).IsInstalled(programPath_);
}

std::string ShellVerbs::DesktopEntryText() const {
    return platform::DesktopEntry(DesktopEntryName).InstalledTextFor(programPath_);
}

} // namespace viewer
