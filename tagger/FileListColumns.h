#pragma once
#include <array>

namespace tagger {

// The eleven columns of the file list. The column index is the number every command of the
// tagger uses for a field.
struct FileListColumns {
    enum Index {
        Track = 0,
        FileName = 1,
        Title = 2,
        Artist = 3,
        Album = 4,
        Genre = 5,
        Year = 6,
        Length = 7,
        Bitrate = 8,
        Comment = 9,
        Mark = 10,
    };
    struct Column {
        const char* heading;
        bool centred;
        int defaultWidth;
        bool editable;
    };
    static constexpr int Count = 11;
    static constexpr std::array<Column, Count> Table{{
        {"##", true, 30, true},
        {"Filename", false, 140, true},
        {"Track Title", false, 150, true},
        {"Artist", false, 200, true},
        {"Album", false, 200, true},
        {"Genre", false, 200, true},
        {"Year", false, 80, true},
        {"Length", true, 50, false},
        {"Bitrate", true, 50, false},
        {"Comment", true, 250, true},
        {"*", true, 20, false},
    }};
    // A row whose Mark cell holds this text is written by Save Tags.
    static constexpr char16_t ModifiedMark[] = u"*";
};

} // namespace tagger
