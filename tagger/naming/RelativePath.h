#pragma once
#include <string>

namespace tagger {

// The longest folder or file path a playlist entry is made from, and the longest entry.
constexpr size_t MaxPlaylistPath = 512;

// The path of an absolute file relative to an absolute folder ("/music/lists/" and
// "/music/rock/a.mp3" give "../rock/a.mp3"), compared by whole folder names, case-sensitive.
// The folder may end with "/" or not. A path that is not absolute comes back unchanged. Empty
// when either path is empty or longer than MaxPlaylistPath, or when the result would be.
std::u16string RelativePath(const std::u16string& folder, const std::u16string& file);

} // namespace tagger
