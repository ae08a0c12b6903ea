/*
 * Checks SelectionMerge::Merge, which folds the grid cells of the selected rows into one
 * TagFields, against a table of cases. Each case gives its rows as built by Row and the fields it
 * expects, and every field but the file name is compared.
 */
#include "tagger/SelectionMerge.h"

#include <gtest/gtest.h>

namespace {

using tagger::SelectionMerge;
using tagger::TagFields;

// Cells in list order: track, file, title, artist, album, genre, year, length, bitrate, comment.
std::vector<QString> Row(QString artist, QString album, QString genre, QString year,
                         QString comment) {
    // Every row carries the same track "01" and title "Title"; the one-row case shows that both
    // come through only when a single row is selected.
    return {"01", "a.mp3", "Title", artist, album, genre, year, "00:00:01.000", "128", comment, ""};
}

TEST(SelectionMerge, MergesTheSelectedRowsByTheRulesOfEachField) {
    struct Case {
        const char* name;
        std::vector<std::vector<QString>> rows;
        TagFields expected;
    };
    // The expected fields are listed in this order: title, artist, album, genre, comment, track,
    // year; the one-row case maps "1999" to year this way. An empty artist or album never counts
    // as different, and two different ones become "Various Artists" and "Mixed Album". For genre,
    // comment and year, empty does count as different: "Rock" next to "" gives "Variable", "c"
    // next to "" gives "Mixed comment", and "1999" next to "" gives an empty year.
    const Case cases[] = {
        {"nothing selected", {}, {}},
        {"one row shows its title and track",
         {Row("A", "L", "Rock", "1999", "c")},
         {"Title", "A", "L", "Rock", "c", "01", "1999"}},
        {"an empty artist never mixes",
         {Row("A", "", "", "", ""), Row("", "", "", "", "")},
         {"", "A", "", "", "", "", ""}},
        {"a later artist fills an empty one",
         {Row("", "", "", "", ""), Row("A", "L", "", "", "")},
         {"", "A", "L", "", "", "", ""}},
        {"two artists and albums are mixed",
         {Row("A", "L", "", "", ""), Row("B", "M", "", "", "")},
         {"", "Various Artists", "Mixed Album", "", "", "", ""}},
        {"an empty year, genre or comment mixes",
         {Row("", "", "Rock", "1999", "c"), Row("", "", "", "", "")},
         {"", "", "", "Variable", "Mixed comment", "", ""}},
        {"the first row counts even when empty",
         {Row("", "", "", "", ""), Row("", "", "Rock", "1999", "c")},
         {"", "", "", "Variable", "Mixed comment", "", ""}},
        {"equal texts stay",
         {Row("A", "L", "Rock", "1999", "c"), Row("A", "L", "Rock", "1999", "c")},
         {"", "A", "L", "Rock", "c", "", "1999"}},
        {"rows that read Various Artists show it",
         {Row("Various Artists", "", "", "", ""), Row("Various Artists", "", "", "", "")},
         {"", "Various Artists", "", "", "", "", ""}},
        {"comparisons keep letter case",
         {Row("a", "", "rock", "", ""), Row("A", "", "Rock", "", "")},
         {"", "Various Artists", "", "Variable", "", "", ""}},
    };
    // The case name is attached to each failure so that a failing field can be traced back to its
    // rule.
    for (const Case& test : cases) {
        const TagFields fields = SelectionMerge::Merge(test.rows);
        EXPECT_EQ(fields.title, test.expected.title) << test.name;
        EXPECT_EQ(fields.artist, test.expected.artist) << test.name;
        EXPECT_EQ(fields.album, test.expected.album) << test.name;
        EXPECT_EQ(fields.genre, test.expected.genre) << test.name;
        EXPECT_EQ(fields.comment, test.expected.comment) << test.name;
        EXPECT_EQ(fields.track, test.expected.track) << test.name;
        EXPECT_EQ(fields.year, test.expected.year) << test.name;
    }
}

} // namespace
