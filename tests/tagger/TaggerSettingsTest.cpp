/*
 * Checks that the settings object stores values in the registry under the program's key, with one
 * subkey per section and each value in its own type. It also checks that reads fall back to the
 * given default without creating any key, and that the column-width helpers share one "Columns
 * Width" subkey. Each test uses a ScopedConfigHome, so the registry it writes belongs to that
 * test.
 */
#include "tagger/TaggerSettings.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using platform::Hive;
using tagger::TaggerSettings;

TEST(TaggerSettings, ValuesLiveUnderTheProgramsKeyWithTheirTypes) {
    testsupport::ScopedConfigHome home;
    TaggerSettings settings(u"Trackwright");
    // An int is written as a 32-bit number and a string as text, so the reads at 25 and 26 need
    // std::get of exactly uint32_t and u16string.
    settings.WriteInt(TaggerSettings::SettingsSection, u"TagsCodepage", 1251);
    settings.WriteString(TaggerSettings::SettingsSection, u"Last Path", u"/music/Rock/");

    // The section name becomes a subkey under the program's key, joined with backslashes.
    const std::u16string key = u"Software\\Orvane\\Trackwright\\Settings";
    auto codePage = platform::Registry::GetValue(Hive::CurrentUser, key, u"TagsCodepage");
    auto lastPath = platform::Registry::GetValue(Hive::CurrentUser, key, u"Last Path");
    ASSERT_TRUE(codePage && lastPath);
    EXPECT_EQ(std::get<uint32_t>(*codePage), 1251u);
    EXPECT_EQ(std::get<std::u16string>(*lastPath), u"/music/Rock/");
    // The section and value names are given here in lower case, yet they find what was written, so
    // lookups ignore case.
    EXPECT_EQ(settings.ReadInt(u"settings", u"tagscodepage", 0), 1251);
    EXPECT_EQ(settings.ReadString(TaggerSettings::SettingsSection, u"Last Path", u""),
              u"/music/Rock/");
}

TEST(TaggerSettings, MissingValuesGiveTheDefaultsAndReadingWritesNothing) {
    testsupport::ScopedConfigHome home;
    TaggerSettings settings(u"Trackwright");
    EXPECT_EQ(settings.ReadInt(TaggerSettings::SettingsSection, u"Num of Digits", 2), 2);
    EXPECT_EQ(settings.ReadString(TaggerSettings::SettingsSection, u"Last Playlist", u"Album"),
              u"Album");
    // A column that was never written gives its default width, here 250 for column 9.
    EXPECT_EQ(settings.ReadColumnWidth(9, 250), 250);
    // Reading the defaults above must not create even the program's key.
    EXPECT_FALSE(
        platform::Registry::KeyExists(Hive::CurrentUser, u"Software\\Orvane\\Trackwright"));
}

TEST(TaggerSettings, ColumnWidthsAreWrittenToColumnsWidthAndReadFromColumnsWidth) {
    testsupport::ScopedConfigHome home;
    TaggerSettings settings(u"Trackwright");
    settings.WriteColumnWidth(3, 321);
    // Written with the capital W; one key whatever the spelling.
    const auto subKeys =
        platform::Registry::SubKeys(Hive::CurrentUser, u"Software\\Orvane\\Trackwright");
    ASSERT_EQ(subKeys.size(), 1u);
    EXPECT_EQ(subKeys[0], u"Columns Width");
    EXPECT_EQ(settings.ReadColumnWidth(3, 200), 321);
    // Column 3 is stored as a value named "3", so the generic int reader finds it when given the
    // subkey name.
    EXPECT_EQ(settings.ReadInt(u"Columns width", u"3", 0), 321);
    EXPECT_EQ(settings.ReadColumnWidth(4, 200), 200);
}

TEST(TaggerSettings, TheApplicationNameIsTheProgramsFileName) {
    // Built with no name, the settings take their name from the program's file name. For this test
    // binary that is test_tagger_gui.
    EXPECT_EQ(TaggerSettings().ApplicationName(), u"test_tagger_gui");
}

} // namespace
