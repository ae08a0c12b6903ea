#pragma once
#include <string>

namespace tagger {

// What one row of a save sends to the tag writer, read from the list before the writing
// starts. The path is the exact bytes of the row's file from the listing on, never rebuilt
// from the text the row shows.
struct SaveJob {
    int row = -1;
    bool marked = false;
    std::u16string shownName;
    std::string path;
    std::u16string title, artist, album, year, genre, comment, track;
};

// How one row's write went: whether the file was written, and what the user must learn of it
// (why it was not written, or what failed after a write that succeeded); empty when all went
// well.
struct SaveOutcome {
    bool written = false;
    std::u16string problem;
};

} // namespace tagger
