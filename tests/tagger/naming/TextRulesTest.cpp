#include "tagger/naming/Capitalise.h"
#include "tagger/naming/RelativePath.h"
#include "tagger/naming/ReplaceAll.h"

#include <gtest/gtest.h>

using tagger::Capitalise;
using tagger::RelativePath;
using tagger::ReplaceAll;

TEST(CapitaliseTest, UpperCasesWordStartsAsTheRuleSays) {
    const std::tuple<const char16_t*, const char16_t*, bool> cases[] = {
        {u"rOCK", u"ROCK", true},
        {u"hello world", u"Hello World", true},
        {u"live (at home)", u"Live (At Home)", true},
        {u"the best of", u"The Best Of", true},
        {u"a [b] c/d e /f g \\h", u"A [B] C/d E /F G \\H", true},
        // Of two spaces only the first counts: the next search starts behind the second.
        {u"a  b", u"A  b", true},
        {u"a  b c", u"A  b C", true},
        // A trailing space, or a space and a bracket at the end, are nothing to upper-case.
        {u"x (", u"X (", true},
        {u"x ", u"X ", true},
        // A leading space hides the first word from the search.
        {u" x", u" x", false},
        {u"", u"", false},
        {u"Already Fine", u"Already Fine", false},
        // Only a to z: accented and non-Latin letters stay; nothing is lowered.
        {u"élan über", u"élan über", false},
        {u"группа крови", u"группа крови", false},
        {u"ABC dEF", u"ABC DEF", true},
        {u"1st 2nd", u"1st 2nd", false},
    };
    for (const auto& [text, expected, changes] : cases) {
        bool changed = false;
        EXPECT_EQ(std::u16string(expected), Capitalise(text, changed));
        EXPECT_EQ(changes, changed);
    }
}

TEST(CapitaliseTest, NeverClearsChanged) {
    bool changed = true;
    EXPECT_EQ(u"Same", Capitalise(u"Same", changed));
    EXPECT_TRUE(changed);
}

TEST(ReplaceAllTest, ReplacesEveryOccurrenceFromTheLeftWithoutOverlap) {
    const std::tuple<const char16_t*, const char16_t*, const char16_t*, const char16_t*, size_t>
        cases[] = {
            {u"A feat. B feat. C", u"feat.", u"ft.", u"A ft. B ft. C", 2},
            {u"A feat. B", u"Feat.", u"ft.", u"A feat. B", 0},
            {u"aaaa", u"aa", u"b", u"bb", 2},
            {u"aaa", u"aa", u"b", u"ba", 1},
            // What a replacement brings in is not searched again.
            {u"ab", u"a", u"aa", u"aab", 1},
            {u"x y x", u"x ", u"", u"y x", 1},
            {u"text", u"", u"z", u"text", 0},
            {u"", u"a", u"b", u"", 0},
        };
    for (const auto& [text, find, replace, expected, count] : cases) {
        std::u16string changed = text;
        EXPECT_EQ(count, ReplaceAll(changed, find, replace));
        EXPECT_EQ(std::u16string(expected), changed);
    }
}

TEST(RelativePathTest, GivesPathsFromThePlaylistFolder) {
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"/music/rock/", u"/music/rock/a.mp3", u"a.mp3"},
        {u"/music/rock", u"/music/rock/a.mp3", u"a.mp3"},
        {u"/music/lists/", u"/music/rock/a.mp3", u"../rock/a.mp3"},
        {u"/a/", u"/b/c.mp3", u"../b/c.mp3"},
        {u"/music/", u"/music/rock/live/a.mp3", u"rock/live/a.mp3"},
        {u"/music/rock/live/", u"/music/rock/a.mp3", u"../a.mp3"},
        {u"/x/y/z/", u"/x/a.mp3", u"../../a.mp3"},
        {u"/home/u/lists/", u"/media/disk/a.mp3", u"../../../media/disk/a.mp3"},
        {u"/", u"/a.mp3", u"a.mp3"},
        {u"/", u"/music/a.mp3", u"music/a.mp3"},
        // Whole folder names are compared: a shared beginning of two names is no common folder.
        {u"/music/rock2/", u"/music/rock/a.mp3", u"../rock/a.mp3"},
        {u"/music/rock/", u"/music/rock2/a.mp3", u"../rock2/a.mp3"},
        {u"/A/B/", u"/Ax/y.mp3", u"../../Ax/y.mp3"},
        {u"/AB/C/", u"/A/x.mp3", u"../../A/x.mp3"},
        // Letter case counts.
        {u"/Music/", u"/music/a.mp3", u"../music/a.mp3"},
        {u"/music/", u"/music/Песни и пляски/Трек 1.mp3", u"Песни и пляски/Трек 1.mp3"},
        // A file named like the folder is not inside it.
        {u"/music/a.mp3/", u"/music/a.mp3", u"../a.mp3"},
        // Paths that are not absolute cannot be related; the file stays as it is.
        {u"lists/", u"/music/a.mp3", u"/music/a.mp3"},
        {u"/lists/", u"a.mp3", u"a.mp3"},
        {u"", u"/a.mp3", u""},
        {u"/a/", u"", u""},
    };
    for (const auto& [folder, file, expected] : cases)
        EXPECT_EQ(std::u16string(expected), RelativePath(folder, file));
}

TEST(RelativePathTest, KeepsTheLengthLimit) {
    const std::u16string longName(tagger::MaxPlaylistPath - 3, u'n');
    const std::u16string file = u"/m/" + longName;
    ASSERT_EQ(tagger::MaxPlaylistPath, file.size());
    EXPECT_EQ(longName, RelativePath(u"/m/", file));
    EXPECT_EQ(u"", RelativePath(u"/m/", file + u"x"));
    EXPECT_EQ(u"", RelativePath(u"/" + std::u16string(tagger::MaxPlaylistPath, u'f'), u"/a.mp3"));
    // The result counts too: "../" chains can make it longer than either path.
    const std::u16string deep = u"/d/d/d/d/d/d/d/d/d/d/";
    const std::u16string wide = u"/w/" + std::u16string(tagger::MaxPlaylistPath - 20, u'x');
    EXPECT_EQ(u"", RelativePath(deep, wide));
    EXPECT_EQ(u"../w/" + wide.substr(3), RelativePath(u"/d/", wide));
}
