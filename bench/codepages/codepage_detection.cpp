// Prints, as Markdown, how many files of the real-name data set read exactly right with each
// way of choosing code pages under the locale it runs in, and which page was taken for which.
#include "platform/CodePage.h"
#include "tests/support/CodePageEvaluation.h"

#include "control/tags/TagCodePageDetector.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

using testsupport::CodePageOutcome;

namespace {

void PrintRates(const std::vector<CodePageOutcome>& outcomes) {
    std::printf("| method | files read right | rate | ASCII and cp1252 files changed |\n");
    std::printf("|---|---:|---:|---:|\n");
    for (const CodePageOutcome& outcome : outcomes)
        std::printf("| %s | %zu of %zu | %.2f %% | %zu |\n", outcome.method.c_str(), outcome.right,
                    outcome.files, 100.0 * outcome.Rate(), outcome.plainFilesChanged);
    std::printf("\n");
}

// A page of 0 prints as "mixed" and 20127 as "ASCII"; any other page prints as its number.
std::string PageName(uint32_t page) {
    return page == 0 ? "mixed" : page == 20127 ? "ASCII" : std::to_string(page);
}

void PrintConfusion(const CodePageOutcome& outcome) {
    // The columns are every page taken in any row, in ascending order, so all rows line up under
    // one header. A row that never took a given page gets an empty cell there rather than a zero.
    std::set<uint32_t> taken;
    for (const auto& [page, row] : outcome.confusion)
        for (const auto& [takenPage, count] : row)
            taken.insert(takenPage);
    std::printf("Confusion table of the %s (rows: the page written; columns: the page taken; "
                "ASCII files count as read right with any page):\n\n| written |",
                outcome.method.c_str());
    for (uint32_t page : taken)
        std::printf(" %s |", PageName(page).c_str());
    std::printf("\n|---|");
    // One right-aligned cell per column, so the count matches the header that was just printed.
    for (size_t i = 0; i < taken.size(); ++i)
        std::printf("---:|");
    std::printf("\n");
    for (const auto& [page, row] : outcome.confusion) {
        std::printf("| %s |", PageName(page).c_str());
        for (uint32_t column : taken) {
            auto found = row.find(column);
            if (found == row.end())
                std::printf(" |");
            else
                std::printf(" %zu |", found->second);
        }
        std::printf("\n");
    }
    std::printf("\n");
}

// Each file the detector reads wrong, with the costs of its likeliest pages.
void PrintMisses(const std::vector<testsupport::LegacyNameFile>& files, uint32_t fallback) {
    for (const auto& file : files) {
        std::vector<std::string_view> texts(file.bytes.begin(), file.bytes.end());
        const auto costs = control::TagCodePageDetector::Costs(texts, fallback);
        const auto chosen = control::TagCodePageDetector::Choose(costs, fallback);
        // A chosen page of 0 is read with the locale's ANSI page, the same way it is in the
        // evaluation's decode.
        const uint32_t page = chosen.codePage ? chosen.codePage : platform::AnsiCodePage();
        // Files written in 1252 or 20127 are never checked field by field. Instead the margin is
        // printed: the cheapest cost of any other page less the cost of 1252. For example, with
        // 1252=3.0 and 1251=5.5 the margin is 2.5, and a small or negative margin shows how close
        // another page came to being taken.
        if (file.codePage == 1252 || file.codePage == 20127) {
            double own = 0;
            // If no page other than 1252 has a cost row, 1e9 is left as the other cost and the
            // margin comes out huge. If 1252 has no row, its cost stays 0.
            double other = 1e9;
            // The conditional picks what is assigned: a 1252 row sets own to its cost, and any
            // other row lowers other to the smallest cost seen so far.
            for (const auto& row : costs)
                (row.codePage == 1252 ? own : other) =
                    row.codePage == 1252 ? row.cost : std::min(other, row.cost);
            std::printf("plain %s: margin %.1f\n", platform::Utf16ToUtf8(file.expected[0]).c_str(),
                        other - own);
            continue;
        }
        bool right = true;
        // The file counts as right only if every field decodes with the one page to exactly its
        // expected UTF-16 text. Because && short-circuits, decoding stops after the first
        // mismatch.
        for (size_t field = 0; field < file.bytes.size(); ++field)
            right =
                right && platform::DecodeCodePage(file.bytes[field], page) == file.expected[field];
        if (right)
            continue;
        std::printf("%u %s:", file.codePage, platform::Utf16ToUtf8(file.expected[0]).c_str());
        // Prints at most four cost rows, in the order that Costs returned them.
        for (size_t i = 0; i < costs.size() && i < 4; ++i)
            std::printf(" %u=%.1f", costs[i].codePage, costs[i].cost);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    // The first argument names the data set; without one, the fixture under the source folder
    // compiled in as SONO_SOURCE_DIR is used.
    const std::string path =
        argc > 1 ? argv[1]
                 : std::string(SONO_SOURCE_DIR) + "/tests/fixtures/codepages/legacy-names.tsv";
    try {
        const auto files = testsupport::LoadLegacyNameSet(path);
        const uint32_t fallback = platform::CP_ACP;
        std::printf("Locale's page: %u; %zu files (each name once as ID3v1, once as ID3v2.3 "
                    "frames with encoding 0).\n\n",
                    platform::AnsiCodePage(), files.size());
        // The order of this list is relied on below: outcomes[0] is the detector and outcomes[4]
        // is the per-field ICU evaluation, and both get confusion tables.
        const std::vector<CodePageOutcome> outcomes = {
            testsupport::EvaluateDetector(files, fallback),
            testsupport::EvaluateFolderVote(files, fallback, testsupport::Folders::Album),
            testsupport::EvaluateFolderVote(files, fallback, testsupport::Folders::Artist),
            testsupport::EvaluateIcuPerFile(files, fallback),
            testsupport::EvaluateIcuPerField(files, fallback),
            testsupport::Evaluate("fallback page alone (detection off)", files,
                                  [](const testsupport::LegacyNameFile& file) {
                                      // Gives page 0 to each field of every file, which is the
                                      // baseline row of the table.
                                      return std::vector<uint32_t>(file.bytes.size(), 0);
                                  })};
        // Any value of the variable, even an empty one, turns on the miss listing, which is
        // printed before the tables.
        if (std::getenv("CODEPAGE_DETECTION_MISSES"))
            PrintMisses(files, fallback);
        PrintRates(outcomes);
        PrintConfusion(outcomes[0]);
        PrintConfusion(outcomes[4]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
