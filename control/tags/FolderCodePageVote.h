#pragma once
#include "control/tags/TagCodePageDetector.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace control {

// The files of one folder (an album, as a rule) share their code page. A file whose own text
// is too short or too plain to show its page takes the page that the rest of the folder shows
// clearly, as long as its text reads in that page about as well as in any other.
class FolderCodePageVote {
  public:
    // One file: its candidates' costs (TagCodePageDetector::Costs) and what its own text chose.
    void Add(std::vector<CodePageCost> costs, DetectedCodePage own);
    size_t Size() const { return files_.size(); }
    // The page most of the folder's clear files chose, when more than half of them did.
    std::optional<uint32_t> FolderCodePage() const;
    // The page for file `index` (in the order added).
    uint32_t CodePageFor(size_t index) const;

    // How much worse than its best page a weak file may read in the folder's page.
    static constexpr double Tolerance = 8.0;

  private:
    struct File {
        std::vector<CodePageCost> costs;
        DetectedCodePage own;
    };
    std::vector<File> files_;
};

} // namespace control
