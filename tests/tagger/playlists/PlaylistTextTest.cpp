/*
 * Tests PlaylistText, which turns PlaylistEntry rows (file, track, title, artist, duration text)
 * into the text of a PLS list, an extended M3U list or an INI-style album data file. It also
 * derives the list type from the file extension and whole seconds from a duration text. The
 * expected strings show which optional keys and lines appear for each combination of title and
 * length.
 */
#include "tagger/playlists/PlaylistText.h"

#include "platform/IniFile.h"
#include "platform/Profile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using tagger::AlbumInfo;
using tagger::PlaylistEntry;
using tagger::PlaylistText;

namespace {

// Three rows: titled with a length, titled without one, untitled with an empty length cell.
std::vector<PlaylistEntry> ThreeRows() {
    // A zero duration counts as no length, so the second row gets a title but no Length key; the
    // third has neither.
    return {
        {u"01 Intro.mp3", u"01", u"Intro", u"Band", u"00:03:25.500"},
        {u"02 Silence.mp3", u"02", u"Silence", u"Band", u"00:00:00.000"},
        {u"03 Untitled.mp3", u"03", u"", u"Band", u""},
    };
}

} // namespace

TEST(PlaylistTextTest, TypeComesFromTheExtensionInAnyCase) {
    using Type = PlaylistText::Type;
    // Only the last extension counts, and it is compared without regard to case. A dot in a folder
    // name and the .m3u8 extension give no type, and a bare ".pls" name still counts as Pls.
    const std::pair<const char16_t*, std::optional<Type>> cases[] = {
        {u"/m/Album.pls", Type::Pls},       {u"/m/Album.PLS", Type::Pls},
        {u"/m/a.b.m3u", Type::ExtendedM3u}, {u"/m/Album.dat", Type::AlbumData},
        {u"/m/other.Dat", Type::AlbumData}, {u"/m/Album.txt", std::nullopt},
        {u"/m/Album", std::nullopt},        {u"/m.pls/Album", std::nullopt},
        {u"/m/Album.m3u8", std::nullopt},   {u"/m/.pls", Type::Pls},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(type, PlaylistText::TypeOf(name));
}

TEST(PlaylistTextTest, LengthIsWholeSecondsOfTheDurationText) {
    // The first field is hours. "12" gives 12*3600 = 43200, "00:07" gives 7*60 = 420, and
    // "00:03:25.500" gives 3*60+25 = 205 with the fraction dropped. A result of 0 ("00:00:00.999",
    // empty text) gives no length.
    const std::pair<const char16_t*, std::optional<int>> cases[] = {
        {u"00:03:25.500", 205},
        {u"01:00:00.000", 3600},
        {u"00:00:00.999", std::nullopt},
        {u"", std::nullopt},
        {u"12", 43200},
        {u"00:07", 420},
        {u"x", std::nullopt},
        {u"99:59:59.000", 359999},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(seconds, PlaylistText::LengthSeconds(text));
}

TEST(PlaylistTextTest, PlsHasFileTitleAndLengthKeys) {
    // NumberOfEntries counts every row, including those that have no Title or Length key.
    EXPECT_EQ("[playlist]\n"
              "File1=01 Intro.mp3\nTitle1=Intro\nLength1=205\n"
              "File2=02 Silence.mp3\nTitle2=Silence\n"
              "File3=03 Untitled.mp3\n"
              "NumberOfEntries=3\nVersion=2\n",
              PlaylistText::Pls(ThreeRows()));
    EXPECT_EQ("[playlist]\nNumberOfEntries=0\nVersion=2\n", PlaylistText::Pls({}));
}

TEST(PlaylistTextTest, ExtendedM3uHasInfoLinesForEntriesWithLengthOrTitle) {
    // An EXTINF line appears when a row has a title or a length. A titled row without a length
    // gets 0, and a row with neither gets just its file line.
    EXPECT_EQ("#EXTM3U\n"
              "#EXTINF:205,Intro\n01 Intro.mp3\n"
              "#EXTINF:0,Silence\n02 Silence.mp3\n"
              "03 Untitled.mp3\n",
              PlaylistText::ExtendedM3u(ThreeRows()));
    std::vector<PlaylistEntry> untitledWithLength = {{u"a.mp3", u"1", u"", u"", u"00:01:01.000"}};
    // A length without a title leaves the text after the comma empty.
    EXPECT_EQ("#EXTM3U\n#EXTINF:61,\na.mp3\n", PlaylistText::ExtendedM3u(untitledWithLength));
}

TEST(PlaylistTextTest, AnyCharacterIsWrittenAsUtf8AndNoValueBreaksALine) {
    std::vector<PlaylistEntry> entries = {
        {u"../Песни/Трек 1.mp3", u"1", u"Трек\r\nдва", u"Группа", u"00:00:05.000"}};
    // The CR and the LF in the title each become a space, which leaves two spaces between the
    // words.
    EXPECT_EQ("#EXTM3U\n#EXTINF:5,Трек  два\n../Песни/Трек 1.mp3\n",
              PlaylistText::ExtendedM3u(entries));
    EXPECT_EQ("[playlist]\nFile1=../Песни/Трек 1.mp3\nTitle1=Трек  два\nLength1=5\n"
              "NumberOfEntries=1\nVersion=2\n",
              PlaylistText::Pls(entries));
}

TEST(PlaylistTextTest, AlbumDataReadsBackWithTheIniReader) {
    testsupport::TempDir dir;
    std::vector<PlaylistEntry> entries = ThreeRows();
    entries.push_back({u"../Rock/x.mp3", u"", u"No Number", u"Other", u"00:00:01.000"});
    std::string path =
        dir.Write("Album.dat", PlaylistText::AlbumData({u"Band", u"Disc", u"1999", u""}, entries));
    auto read = [&](const char16_t* key) {
        // The "(none)" default marks a key that the file does not have.
        return platform::GetPrivateProfileString(u"Album Info", key, u"(none)", path);
    };
    EXPECT_EQ(u"Band", read(u"Artist"));
    EXPECT_EQ(u"Disc", read(u"Album"));
    EXPECT_EQ(u"1999", read(u"Year"));
    EXPECT_EQ(u"(none)", read(u"Genre"));
    // Each track value is file, title and duration text, separated by ", ".
    EXPECT_EQ(u"01 Intro.mp3, Intro, 00:03:25.500", read(u"01"));
    EXPECT_EQ(u"02 Silence.mp3, Silence, 00:00:00.000", read(u"02"));
    // The reader drops the blank that the empty length leaves at the end.
    EXPECT_EQ(u"03 Untitled.mp3, ,", read(u"03"));
    // A row without a track number is keyed by its place in the playlist.
    EXPECT_EQ(u"../Rock/x.mp3, No Number, 00:00:01.000", read(u"4"));
}

TEST(PlaylistTextTest, AlbumDataOfVariousArtistsNamesEntriesArtistDashTitle) {
    std::vector<PlaylistEntry> entries = {
        {u"a.mp3", u"1", u"Song", u"First", u"00:00:01.000"},
        {u"b.mp3", u"2", u"Tune", u"Second", u"00:00:02.000"},
        // The same track number text twice: the later entry stays.
        {u"c.mp3", u"2", u"Late", u"Third", u"00:00:03.000"},
    };
    // With the trailing true, each title is written as artist " - " title. An empty year gives no
    // Year line, and the later entry for track "2" takes that key's place.
    EXPECT_EQ("[Album Info]\nArtist=Various Artists\nAlbum=Mix\nGenre=Pop\n"
              "1=a.mp3, First - Song, 00:00:01.000\n"
              "2=c.mp3, Third - Late, 00:00:03.000\n",
              PlaylistText::AlbumData({u"Various Artists", u"Mix", u"", u"Pop", true}, entries));
}

// A name that begins with "#" would read as a comment line: it goes in as "./#...".
TEST(PlaylistTextTest, ExtendedM3uKeepsANameBeginningWithAHashAPath) {
    const std::vector<PlaylistEntry> entries = {
        {u"#1 hit.mp3", u"1", u"", u"", u""},
        {u"../#2/b.mp3", u"2", u"", u"", u""},
    };
    // Only a name whose first character is '#' gets "./" in front; "../#2/b.mp3" already starts
    // with a dot and stays as it is.
    EXPECT_EQ("#EXTM3U\n./#1 hit.mp3\n../#2/b.mp3\n", PlaylistText::ExtendedM3u(entries));
}

// An album data file keeps one entry per track key and holds no line break: every entry that
// was replaced or left out and every line left out is told.
TEST(PlaylistTextTest, AlbumDataTellsEveryEntryAndLineItCannotHold) {
    const std::vector<PlaylistEntry> entries = {
        {u"a.mp3", u"1", u"A", u"", u""},   {u"b.mp3", u"1", u"B", u"", u""},
        {u"c.mp3", u"[2]", u"C", u"", u""}, {u"d.mp3", u"3=4", u"D", u"", u""},
        {u"e.mp3", u"5", u"E", u"", u""},
    };
    std::vector<std::u16string> notes;
    const std::string text =
        PlaylistText::AlbumData({u"Two\nLines", u"Disc", u"", u""}, entries, &notes);
    // Track "1" keeps only b.mp3. "[2]" and "3=4" give no key, and each entry with an empty length
    // ends with ", ".
    EXPECT_EQ("[Album Info]\nAlbum=Disc\n1=b.mp3, B, \n5=e.mp3, E, \n", text);
    // The note about a line comes first; after it come the entry notes, in row order.
    EXPECT_EQ((std::vector<std::u16string>{
                  u"the Artist line was left out: its text holds a line break",
                  u"a.mp3: its entry was replaced by the one of b.mp3, which has the same track "
                  u"\"1\"",
                  u"c.mp3: its track \"[2]\" cannot be a key of the file, so it has no entry",
                  u"d.mp3: its track \"3=4\" cannot be a key of the file, so it has no entry",
              }),
              notes);
}
