/*
 * Merges the cells of the selected rows into one set of tag fields, row by row in the order given.
 * Artist and Album go through MergeNonEmpty. Year, Genre and Comment go through MergeFirstCounts,
 * whose optional values and mixed flags become texts only after the last row.
 */
#include "tagger/SelectionMerge.h"

#include "tagger/FileListColumns.h"

#include <optional>

namespace tagger {
namespace {

using Columns = FileListColumns;

// Artist and Album: empty texts never make the field mixed.
void MergeNonEmpty(QString& field, const QString& cell, const QString& mixed) {
    // Example: cells "", "A", "", "A" end as "A"; cells "A", "B" end as the mixed word, and any
    // later non-empty cell other than that word leaves it mixed.
    if (field.isEmpty())
        field = cell;
    else if (!cell.isEmpty() && cell != field)
        field = mixed;
}

// Year, Genre and Comment: the first row's text counts even when empty.
void MergeFirstCounts(std::optional<QString>& field, bool& isMixed, const QString& cell) {
    if (!field)
        field = cell;
    else if (cell != *field)
        isMixed = true;
}

} // namespace

TagFields SelectionMerge::Merge(const std::vector<std::vector<QString>>& rows) {
    TagFields fields;
    std::optional<QString> year, genre, comment;
    bool yearMixed = false, genreMixed = false, commentMixed = false;
    for (const std::vector<QString>& row : rows) {
        // A row shorter than a column reads that cell as empty text instead of indexing past its
        // end.
        auto cell = [&row](int column) {
            return static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)]
                                                            : QString();
        };
        MergeNonEmpty(fields.artist, cell(Columns::Artist), QString::fromUtf16(VariousArtists));
        MergeNonEmpty(fields.album, cell(Columns::Album), QString::fromUtf16(MixedAlbum));
        MergeFirstCounts(year, yearMixed, cell(Columns::Year));
        MergeFirstCounts(genre, genreMixed, cell(Columns::Genre));
        MergeFirstCounts(comment, commentMixed, cell(Columns::Comment));
        if (rows.size() == 1) {
            fields.track = cell(Columns::Track);
            fields.title = cell(Columns::Title);
        }
    }
    // A mixed Year shows as empty rather than as a word; with no rows at all, every field stays
    // empty.
    fields.year = yearMixed ? QString() : year.value_or(QString());
    fields.genre = genreMixed ? QString::fromUtf16(VariableGenre) : genre.value_or(QString());
    fields.comment = commentMixed ? QString::fromUtf16(MixedComment) : comment.value_or(QString());
    return fields;
}

} // namespace tagger
