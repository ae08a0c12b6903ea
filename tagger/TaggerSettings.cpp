/*
 * Wraps the platform Profile for the tagger. Each read or write builds a Profile for the company
 * and the stored application name and makes one call, so no profile object lives between calls.
 * Column widths use the column number in decimal as their key.
 */
#include "tagger/TaggerSettings.h"

#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"

namespace tagger {
namespace {

// Example: column 3 gives the key u"3".
std::u16string ColumnKey(int column) {
    return platform::Utf8ToUtf16(std::to_string(column));
}

} // namespace

// The platform's UTF-8 program name is converted once here, and every later access reuses the
// stored UTF-16 name.
TaggerSettings::TaggerSettings()
    : TaggerSettings(platform::Utf8ToUtf16(platform::ApplicationName())) {}

TaggerSettings::TaggerSettings(std::u16string applicationName)
    : application_(std::move(applicationName)) {}

int TaggerSettings::ReadInt(const std::u16string& section, const std::u16string& key,
                            int defaultValue) const {
    // A new Profile per call means this class keeps no cached values of its own.
    return platform::Profile(Company, application_).GetProfileInt(section, key, defaultValue);
}

void TaggerSettings::WriteInt(const std::u16string& section, const std::u16string& key,
                              int value) const {
    platform::Profile(Company, application_).WriteProfileInt(section, key, value);
}

std::u16string TaggerSettings::ReadString(const std::u16string& section, const std::u16string& key,
                                          const std::u16string& defaultValue) const {
    return platform::Profile(Company, application_).GetProfileString(section, key, defaultValue);
}

void TaggerSettings::WriteString(const std::u16string& section, const std::u16string& key,
                                 const std::u16string& value) const {
    platform::Profile(Company, application_).WriteProfileString(section, key, value);
}

int TaggerSettings::ReadColumnWidth(int column, int defaultWidth) const {
    return ReadInt(u"Columns width", ColumnKey(column), defaultWidth);
}

void TaggerSettings::WriteColumnWidth(int column, int width) const {
    WriteInt(u"Columns Width", ColumnKey(column), width);
}

} // namespace tagger
