/*
 * Tests the tag code-page detector and the per-folder vote built on it. Most tests hold an English
 * locale for their whole run, so the system page behind a fallback is the same on every machine.
 * The table test passes encoded texts and a fallback to Detect, then checks both the chosen page
 * and whether the evidence was reported clear. The folder tests pass each file's Costs and Choose
 * result to FolderCodePageVote in turn, so the index given to CodePageFor is the order of the Add
 * calls. A fixture test scores accuracy on a real-name data set, first per file and then after an
 * artist-folder vote.
 */
#include "control/tags/TagCodePageDetector.h"
#include "control/tags/FolderCodePageVote.h"
#include "platform/CodePage.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/CodePageEvaluation.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using control::DetectedCodePage;
using control::FolderCodePageVote;
using control::TagCodePageDetector;
using testsupport::ScopedEnvironment;

namespace {

// An English desktop: the locale's page is 1252.
ScopedEnvironment EnglishLocale() {
    // LC_ALL and LC_CTYPE are unset because either one overrides LANG, and a leftover value would
    // make the locale page depend on the machine. The returned object puts the variables back when
    // it is destroyed, so callers keep it alive for the whole test.
    return ScopedEnvironment({{"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LANG", "en_US.UTF-8"}});
}

std::string Bytes(const char16_t* text, uint32_t page) {
    // Turns UTF-16 text into the bytes a legacy tag in that page would hold; for example "Кино" in
    // 1251 gives four bytes, each above 0x7F.
    return platform::EncodeCodePage(text, page);
}

// One row of the table: fallback is the page passed to Detect, and expectedClear says whether the
// detector must report its evidence as clear.
struct DetectionCase {
    const char* what;
    std::vector<std::string> texts;
    uint32_t fallback;
    uint32_t expectedPage;
    bool expectedClear;
};

} // namespace

// The real-name data set of tests/fixtures/codepages: what the detector must reach on it.
TEST(TagCodePageDetector, ReadsRealNamesRight) {
    const auto environment = EnglishLocale();
    const auto files = testsupport::LoadLegacyNameSet(std::string(SONO_SOURCE_DIR) +
                                                      "/tests/fixtures/codepages/legacy-names.tsv");
    // Scores each file on its own with the CP_ACP fallback. The counter plainFilesChanged must
    // stay at zero even though the rate allows up to 2% misses.
    const auto perFile = testsupport::EvaluateDetector(files, platform::CP_ACP);
    EXPECT_GE(perFile.Rate(), 0.98);
    EXPECT_EQ(perFile.plainFilesChanged, 0u);
    // Grouping files by artist folder raises the bar to 99.5%, so the vote has to fix most
    // per-file misses without changing any plain file.
    const auto voted =
        testsupport::EvaluateFolderVote(files, platform::CP_ACP, testsupport::Folders::Artist);
    EXPECT_GE(voted.Rate(), 0.995);
    EXPECT_EQ(voted.plainFilesChanged, 0u);
}

TEST(TagCodePageDetector, ChoosesPagesAsTheEvidenceSays) {
    const auto environment = EnglishLocale();
    // The rows trace the rules. With no byte above 0x7F the result is 0 and not clear. With no
    // text the fallback 1251 comes back unchanged. Text that also reads acceptably in the fallback
    // (1250 accents, a single dotless i) keeps the fallback and is not clear. Valid UTF-8 gives
    // 65001. A user page of 1250 is kept while it reads the text well, but gives way to 1251 when
    // the Cyrillic evidence is clear.
    const DetectionCase cases[] = {
        {"nothing above 0x7F shows nothing", {"Abbey Road", "Come Together"}, 0, 0, false},
        {"no text at all", {}, 1251, 1251, false},
        {"Russian in 1251", {Bytes(u"Кино", 1251), Bytes(u"Группа крови", 1251)}, 0, 1251, true},
        {"Russian in KOI8-R",
         {Bytes(u"Кино", 20866), Bytes(u"Группа крови", 20866)},
         0,
         20866,
         true},
        {"Japanese in Shift-JIS", {Bytes(u"上を向いて歩こう", 932)}, 0, 932, true},
        {"valid UTF-8 behind an 8-bit marker",
         {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"},
         0,
         65001,
         true},
        {"accents that read alike in 1250 and 1252 stay with the fallback",
         {Bytes(u"Jasná zpráva", 1250)},
         0,
         0,
         false},
        {"a French name stays in 1252", {Bytes(u"Mylène Farmer", 1252)}, 0, 0, false},
        {"one dotless i alone is too little to leave the fallback",
         {Bytes(u"Kıl Oldum", 1254)},
         0,
         0,
         false},
        {"the user's own page keeps what it reads well",
         {Bytes(u"Jolka pamiętasz", 1250)},
         1250,
         1250,
         false},
        {"a user's wrong page gives way to clear evidence",
         {Bytes(u"Звезда по имени Солнце", 1251)},
         1250,
         1251,
         true},
    };
    for (const DetectionCase& c : cases) {
        // Detect takes string_views, so views are built over the row's strings, which live as long
        // as the cases array.
        std::vector<std::string_view> texts(c.texts.begin(), c.texts.end());
        const DetectedCodePage detected = TagCodePageDetector::Detect(texts, c.fallback);
        EXPECT_EQ(detected.codePage, c.expectedPage) << c.what;
        EXPECT_EQ(detected.clear, c.expectedClear) << c.what;
    }
}

TEST(TagCodePageDetector, CandidatesAreEightBitPagesWithConverters) {
    // This test sets no locale, because it only asks whether the platform can handle each
    // candidate page.
    for (uint32_t page : TagCodePageDetector::Candidates()) {
        EXPECT_TRUE(platform::IsEightBitCodePage(page)) << page;
        EXPECT_TRUE(platform::IsCodePageSupported(page)) << page;
    }
}

TEST(FolderCodePageVote, WeakFilesTakeTheFolderPage) {
    const auto environment = EnglishLocale();
    const std::string clear1 = Bytes(u"Barış Manço", 1254);
    const std::string clear2 = Bytes(u"Ele Güne Karşı", 1254);
    const std::string weak = Bytes(u"Kıl Oldum", 1254);
    const std::string plain = "Kuzu Kuzu";
    const std::string cyrillic = Bytes(u"Группа крови", 1251);
    FolderCodePageVote vote;
    // The Add order fixes the indexes: 0 clear1, 1 clear2, 2 weak, 3 plain, 4 cyrillic. Each
    // file's own choice comes from Choose using its costs with fallback 0.
    for (const std::string* text : {&clear1, &clear2, &weak, &plain, &cyrillic}) {
        const std::vector<std::string_view> texts = {*text};
        auto costs = TagCodePageDetector::Costs(texts, 0);
        const DetectedCodePage own = TagCodePageDetector::Choose(costs, 0);
        vote.Add(std::move(costs), own);
    }
    // The two clear Turkish files give 1254 the majority. The weak file then follows the folder,
    // the plain file keeps 0, and the clear Cyrillic file keeps its own 1251.
    EXPECT_EQ(vote.FolderCodePage(), std::optional<uint32_t>(1254));
    EXPECT_EQ(vote.CodePageFor(0), 1254u);
    EXPECT_EQ(vote.CodePageFor(2), 1254u) << "the weak file follows the folder";
    EXPECT_EQ(vote.CodePageFor(3), 0u) << "a file without 8-bit text keeps the fallback";
    EXPECT_EQ(vote.CodePageFor(4), 1251u) << "a clear file keeps its own page";
}

TEST(FolderCodePageVote, NoMajorityNoFolderPage) {
    const auto environment = EnglishLocale();
    FolderCodePageVote vote;
    // The costs are built by hand as page and cost pairs. The two clear files choose different
    // pages, 1251 and 1250, and the third file is not clear, so no page wins and the unclear file
    // keeps its own page 0.
    vote.Add({{1251, 1}, {1252, 30}}, {1251, true});
    vote.Add({{1250, 1}, {1252, 30}}, {1250, true});
    vote.Add({{1252, 1}, {1250, 1.5}}, {0, false});
    EXPECT_EQ(vote.FolderCodePage(), std::nullopt);
    EXPECT_EQ(vote.CodePageFor(2), 0u);
}
