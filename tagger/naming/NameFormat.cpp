/*
 * Turns file names into tag fields and back by a format of literal text and tokens. ParseFileName
 * walks the format token by token and cuts each value out of the name at the literal text after
 * the token, using FieldOf to find the field a letter fills. BuildFileName substitutes fields into
 * the format with ReplaceAll, and ForFileName and FieldHoldingSlash prepare and check the fields
 * before a name is built.
 */
#include "tagger/naming/NameFormat.h"

#include "tagger/naming/ReplaceAll.h"

namespace tagger {
namespace {

constexpr char16_t TokenStart[] = u"<#";
constexpr size_t TokenLength = 4;

// The rest of a text from a position on; empty when the position lies beyond its end.
std::u16string From(const std::u16string& text, size_t position) {
    return position < text.size() ? text.substr(position) : std::u16string();
}

} // namespace

// Unknown letters give nullptr; ParseFileName then still consumes the token's value but stores it
// nowhere.
std::u16string* NameFormat::FieldOf(char16_t letter, NameFields& fields) {
    switch (letter) {
    case u'N':
        return &fields.Title;
    case u'T':
        return &fields.Track;
    case u'A':
        return &fields.Artist;
    case u'B':
        return &fields.Album;
    case u'Y':
        return &fields.Year;
    case u'G':
        return &fields.Genre;
    case u'C':
        return &fields.Comment;
    default:
        return nullptr;
    }
}

bool NameFormat::ParseFileName(const std::u16string& name, NameFields& fields) const {
    fields = NameFields();
    bool found = false;
    std::u16string format = format_;
    std::u16string rest = name;
    while (!format.empty()) {
        size_t token = format.find(TokenStart);
        // A "<#" without a letter and ">" right after it ends parsing, keeping the fields found so
        // far.
        if (token == std::u16string::npos || token + TokenLength > format.size() ||
            format[token + 3] != u'>')
            break;
        char16_t letter = format[token + 2];
        format.erase(0, token + TokenLength);
        std::u16string separator = format.substr(0, format.find(TokenStart));
        // token is now the length of the literal text before this token, and that many characters
        // of rest are skipped. Example: format "<#T> - <#N>", name "03 - Song": Track gets "03"
        // (cut at " - "), rest becomes " - Song", then 3 characters are skipped and Title gets
        // "Song".
        std::u16string value = From(rest, token);
        size_t end = value.find(separator);
        if (end == std::u16string::npos)
            break;
        // An empty separator (the last token, or two tokens side by side) also matches at 0, so
        // such a value takes the whole rest.
        if (end == 0)
            end = value.size();
        if (std::u16string* field = FieldOf(letter, fields)) {
            *field = value.substr(0, end);
            found = true;
        }
        rest = From(rest, token + end);
    }
    return found;
}

std::u16string NameFormat::BuildFileName(const NameFields& fields) const {
    std::u16string name = format_;
    ReplaceAll(name, TitleToken, fields.Title);
    ReplaceAll(name, TrackToken, fields.Track);
    ReplaceAll(name, ArtistToken, fields.Artist);
    ReplaceAll(name, AlbumToken, fields.Album);
    ReplaceAll(name, YearToken, fields.Year);
    ReplaceAll(name, GenreToken, fields.Genre);
    ReplaceAll(name, CommentToken, fields.Comment);
    return name;
}

NameFields NameFormat::ForFileName(NameFields fields) {
    // Without a slash find gives npos and the whole track stays; "3/12" becomes "3".
    fields.Track = fields.Track.substr(0, fields.Track.find(u'/'));
    return fields;
}

std::u16string NameFormat::FieldHoldingSlash(const NameFields& fields) const {
    const struct {
        const char16_t* token;
        const std::u16string& text;
        const char16_t* name;
    } used[] = {
        {TitleToken, fields.Title, u"Title"},       {TrackToken, fields.Track, u"Track"},
        {ArtistToken, fields.Artist, u"Artist"},    {AlbumToken, fields.Album, u"Album"},
        {YearToken, fields.Year, u"Year"},          {GenreToken, fields.Genre, u"Genre"},
        {CommentToken, fields.Comment, u"Comment"},
    };
    // Checked in the table's order N, T, A, B, Y, G, C, not in the order the tokens appear in the
    // format.
    for (const auto& field : used)
        if (format_.find(field.token) != std::u16string::npos &&
            field.text.find(u'/') != std::u16string::npos)
            return field.name;
    return {};
}

} // namespace tagger
