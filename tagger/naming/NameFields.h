#pragma once
#include <string>

namespace tagger {

// The seven tag fields that a name format reads from a file name or writes into one.
struct NameFields {
    std::u16string Title;
    std::u16string Artist;
    std::u16string Album;
    std::u16string Track;
    std::u16string Genre;
    std::u16string Year;
    std::u16string Comment;

    bool operator==(const NameFields&) const = default;
};

} // namespace tagger
