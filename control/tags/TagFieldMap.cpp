/*
 * Looks up the row of TagFieldMap that an ID3v2 frame id, an APE key or a Vorbis comment entry
 * names, and stores a Vorbis entry's value through that row into the tag texts. Each lookup scans
 * the rows in order, so the first match wins.
 */
#include "control/tags/TagFieldMap.h"

#include <cstring>

namespace control {
namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// upperKey must already be upper case; only the text's letters are folded.
bool EqualsUpper(std::string_view text, std::string_view upperKey) {
    if (text.size() != upperKey.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (UpperAscii(text[i]) != upperKey[i])
            return false;
    return true;
}

} // namespace

std::optional<size_t> FindFrameIdRow(std::string_view frameId) {
    for (size_t row = 0; row < TagReaderRowCount; ++row)
        if (frameId == TagFieldMap[row].frameId)
            return row;
    return std::nullopt;
}

std::optional<size_t> FindVersion2FrameIdRow(std::string_view frameId) {
    for (size_t row = 0; row < TagReaderRowCount; ++row)
        if (frameId == TagFieldMap[row].frameIdV2)
            return row;
    return std::nullopt;
}

std::optional<size_t> FindApeKeyRow(std::string_view key) {
    for (size_t row = 0; row < TagReaderRowCount; ++row)
        if (EqualsUpper(key, TagFieldMap[row].apeKey))
            return row;
    return std::nullopt;
}

// The key's "=" keeps keys that begin alike apart. Example: "ALBUMARTIST=x" fails row 1's "ALBUM="
// at the sixth byte and matches row 7, the only row scanned beyond TagReaderRowCount.
std::optional<size_t> FindVorbisKeyRow(std::string_view entry) {
    for (size_t row = 0; row < TagFieldMap.size(); ++row) {
        std::string_view key = TagFieldMap[row].vorbisKey;
        if (entry.size() >= key.size() && EqualsUpper(entry.substr(0, key.size()), key))
            return row;
    }
    return std::nullopt;
}

void StoreVorbisCommentEntry(TagTextBuffers& texts, std::string_view entry) {
    if (const std::optional<size_t> row = FindVorbisKeyRow(entry)) {
        const TagFieldRow& mapped = TagFieldMap[*row];
        // The value begins right after the key's length, so the "=" is not stored.
        texts.StoreUtf8(mapped.field, entry.substr(std::strlen(mapped.vorbisKey)));
    }
}

} // namespace control
