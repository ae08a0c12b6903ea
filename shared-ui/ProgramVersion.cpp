#include "shared-ui/ProgramVersion.h"

#include "shared-ui/ElfSectionReader.h"
#include "shared-ui/VersionResource.h"

#include <cstdio>

namespace sharedui {

std::string ProgramFileVersion(const std::string& programPath) {
    std::optional<std::string> block = ElfSectionReader::Read(programPath, ".sono_version");
    if (!block)
        return {};
    std::optional<VersionResource> resource = VersionResource::Parse(*block);
    if (!resource || resource->Translations().empty())
        return {};
    // The string table of the first translation: language and code page as eight hex digits.
    const VersionResource::Translation& first = resource->Translations().front();
    char table[9];
    std::snprintf(table, sizeof table, "%04x%04x", first.language, first.codePage);
    return resource->QueryString(table, "FileVersion").value_or(std::string());
}

} // namespace sharedui
