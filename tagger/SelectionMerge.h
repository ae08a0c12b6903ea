#pragma once
#include <QString>

#include <vector>

namespace tagger {

// The seven tag fields of the main window.
struct TagFields {
    QString title, artist, album, genre, comment, track, year;
    bool operator==(const TagFields&) const = default;
};

// What the fields show for the selected rows: a text all rows share, or a word for "mixed".
// Artist and Album take the first non-empty text and turn mixed only on a second, different
// non-empty one; Year, Genre and Comment count the first row's text even when it is empty.
// Title and Track show only for a single row.
class SelectionMerge {
  public:
    static constexpr char16_t VariousArtists[] = u"Various Artists";
    static constexpr char16_t MixedAlbum[] = u"Mixed Album";
    static constexpr char16_t VariableGenre[] = u"Variable";
    static constexpr char16_t MixedComment[] = u"Mixed comment";

    // Each row holds its cells in the file list's column order.
    static TagFields Merge(const std::vector<std::vector<QString>>& rows);
};

} // namespace tagger
