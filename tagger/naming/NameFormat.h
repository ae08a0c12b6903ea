#pragma once
#include "tagger/naming/NameFields.h"

#include <string>

namespace tagger {

// A file name format: literal text with tokens "<#" letter ">" that stand for tag fields
// (N title, T track, A artist, B album, Y year, G genre, C comment). It reads the fields out of
// a file name and builds a file name from fields.
class NameFormat {
  public:
    explicit NameFormat(std::u16string format) : format_(std::move(format)) {}

    // The token of each field, in the order the format buttons show them.
    static constexpr char16_t TitleToken[] = u"<#N>";
    static constexpr char16_t TrackToken[] = u"<#T>";
    static constexpr char16_t ArtistToken[] = u"<#A>";
    static constexpr char16_t AlbumToken[] = u"<#B>";
    static constexpr char16_t YearToken[] = u"<#Y>";
    static constexpr char16_t GenreToken[] = u"<#G>";
    static constexpr char16_t CommentToken[] = u"<#C>";

    // Fills the fields from a name without its extension; every field not found is emptied.
    // True when at least one field was assigned. The literal text before a token is skipped by
    // its length, not compared; the text after a token up to the next token is the separator
    // that ends the token's value, and a value is cut at the separator's first occurrence. A
    // value that would be empty because the rest begins with its separator takes the whole
    // rest instead.
    bool ParseFileName(const std::u16string& name, NameFields& fields) const;
    // The format with every token replaced by its field, in the order N, T, A, B, Y, G, C; text
    // that a replacement brings in is subject to the later ones.
    std::u16string BuildFileName(const NameFields& fields) const;
    // The fields as a file name takes them: the track "n/total" is the number n alone.
    static NameFields ForFileName(NameFields fields);
    // The name ("Artist", ...) of the first field of the format whose text holds a "/", which
    // would make a folder of the file name; empty when there is none.
    std::u16string FieldHoldingSlash(const NameFields& fields) const;

    const std::u16string& Text() const { return format_; }

  private:
    static std::u16string* FieldOf(char16_t letter, NameFields& fields);

    std::u16string format_;
};

} // namespace tagger
