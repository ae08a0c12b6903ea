/*
 * Stores files in the order added; a file whose own detection was not clear takes the page a
 * strict majority of the clear files chose, if that page costs it little more.
 */
#include "control/tags/FolderCodePageVote.h"

#include <algorithm>
#include <map>

namespace control {

void FolderCodePageVote::Add(std::vector<CodePageCost> costs, DetectedCodePage own) {
    files_.push_back({std::move(costs), own});
}

std::optional<uint32_t> FolderCodePageVote::FolderCodePage() const {
    std::map<uint32_t, size_t> votes;
    size_t clearFiles = 0;
    for (const File& file : files_) {
        if (!file.own.clear)
            continue;
        ++clearFiles;
        ++votes[file.own.codePage];
    }
    // Strictly more than half: of 4 clear files, 3 must agree; with none clear, no page wins.
    for (const auto& [page, count] : votes)
        if (count * 2 > clearFiles)
            return page;
    return std::nullopt;
}

uint32_t FolderCodePageVote::CodePageFor(size_t index) const {
    const File& file = files_.at(index);
    if (file.own.clear || file.costs.empty())
        return file.own.codePage;
    const std::optional<uint32_t> folder = FolderCodePage();
    if (!folder)
        return file.own.codePage;
    auto inFolderPage = std::find_if(file.costs.begin(), file.costs.end(),
                                     [&](const auto& row) { return row.codePage == *folder; });
    // front() is taken as the file's lowest cost, as Costs sorts it.
    if (inFolderPage == file.costs.end() ||
        inFolderPage->cost - file.costs.front().cost > Tolerance)
        return file.own.codePage;
    return *folder;
}

} // namespace control
