#pragma once
#include <string>

namespace tagger {

// The tagger's settings: HKEY_CURRENT_USER\Software\Orvane\<application name>\<section>, one
// value per key, integers as 32-bit numbers and strings as strings. A missing section or key
// reads as the default; reading never writes.
class TaggerSettings {
  public:
    static constexpr char16_t Company[] = u"Orvane";
    static constexpr char16_t SettingsSection[] = u"Settings";
    static constexpr char16_t FindReplaceSection[] = u"Find and Replace";
    static constexpr char16_t ShowTextSection[] = u"Show Text";

    // The application name is the running program's file name.
    TaggerSettings();
    explicit TaggerSettings(std::u16string applicationName);

    int ReadInt(const std::u16string& section, const std::u16string& key, int defaultValue) const;
    void WriteInt(const std::u16string& section, const std::u16string& key, int value) const;
    std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                              const std::u16string& defaultValue) const;
    void WriteString(const std::u16string& section, const std::u16string& key,
                     const std::u16string& value) const;

    // Column widths are read from "Columns width" and written to "Columns Width": section
    // names ignore letter case, so both are the same key.
    int ReadColumnWidth(int column, int defaultWidth) const;
    void WriteColumnWidth(int column, int width) const;

    const std::u16string& ApplicationName() const { return application_; }

  private:
    std::u16string application_;
};

} // namespace tagger
