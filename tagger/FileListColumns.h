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
        // The widest text of a normal file, which the default width must hold; none for the
        // columns whose texts vary freely.
        const char* sample;
    };
    static constexpr int Count = 11;
    static constexpr std::array<Column, Count> Table{{
        {"##", true, 30, true, "10/15"},
        {"Filename", false, 140, true, nullptr},
        {"Track Title", false, 150, true, nullptr},
        {"Artist", false, 200, true, nullptr},
        {"Album", false, 200, true, nullptr},
        {"Genre", false, 200, true, nullptr},
        {"Year", false, 80, true, nullptr},
        {"Length", true, 50, false, "00:00:00.000"},
        {"Bitrate", true, 50, false, "192.4 kbps (VBR)"},
        {"Comment", true, 250, true, nullptr},
        {"*", true, 20, false, nullptr},
    }};
    // A row whose Mark cell holds this text is written by Save Tags.
    static constexpr char16_t ModifiedMark[] = u"*";
};

} // namespace tagger
