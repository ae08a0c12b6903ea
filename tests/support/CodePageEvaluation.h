#pragma once
#include "tests/support/LegacyNameSet.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// What one way of choosing code pages made of a set of files.
struct CodePageOutcome {
    std::string method;
    size_t files = 0;
    size_t right = 0; // every field decoded exactly as written
    // True page -> page taken -> files; a file whose fields took several pages counts under 0.
    std::map<uint32_t, std::map<uint32_t, size_t>> confusion;
    // Files of the pages that need no detection (ASCII, 1252) that read differently than with
    // the fallback page alone.
    size_t plainFilesChanged = 0;
    double Rate() const {
        return files ? static_cast<double>(right) / static_cast<double>(files) : 0;
    }
};

// Chooses one page per field of one file.
using PageChooser = std::function<std::vector<uint32_t>(const LegacyNameFile&)>;

CodePageOutcome Evaluate(const std::string& method, const std::vector<LegacyNameFile>& files,
                         const PageChooser& choose);

// The detector on each file's fields together, with the fallback page.
CodePageOutcome EvaluateDetector(const std::vector<LegacyNameFile>& files, uint32_t fallback);
// The detector and then the vote of each folder's files: folders of one album, or of all
// albums of one artist.
enum class Folders { Album, Artist };
CodePageOutcome EvaluateFolderVote(const std::vector<LegacyNameFile>& files, uint32_t fallback,
                                   Folders folders);
// ICU's general charset detector, on each field alone or on the file's fields joined; a
// field it names no page for keeps the fallback.
CodePageOutcome EvaluateIcuPerField(const std::vector<LegacyNameFile>& files, uint32_t fallback);
CodePageOutcome EvaluateIcuPerFile(const std::vector<LegacyNameFile>& files, uint32_t fallback);

} // namespace testsupport
