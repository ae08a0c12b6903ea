/*
 * Scores ways of choosing code pages for the byte fields of legacy name files against each file's
 * expected text. Evaluate is shared by all the ways: a chooser gives one page per field and each
 * field is decoded with it. The outcome counts files decoded right, fills a confusion table of
 * true page against chosen page, and counts plain files whose text the choice changed. The four
 * Evaluate* functions differ only in their chooser: the tag detector per file, the detector with a
 * vote over album or artist folders, and ICU detection per field or over a file's joined fields.
 */
#include "tests/support/CodePageEvaluation.h"

#include "control/tags/FolderCodePageVote.h"
#include "control/tags/TagCodePageDetector.h"
#include "platform/CodePage.h"

#include <memory>
#include <unicode/ucsdet.h>

namespace testsupport {
namespace {

// Views into the file's field strings, valid only while the file lives.
std::vector<std::string_view> Views(const LegacyNameFile& file) {
    return {file.bytes.begin(), file.bytes.end()};
}

// A field that cannot be decoded becomes one replacement character, so it counts as wrong without
// ending the evaluation.
std::u16string DecodeOrEmpty(const std::string& bytes, uint32_t page) {
    try {
        return platform::DecodeCodePage(bytes, page);
    } catch (const platform::ConversionError&) {
        return u"\uFFFD";
    }
}

// Turns an ICU charset name into a Windows code page number; unknown names give the fallback.
// ISO-8859-1 is counted as 1252, the same page the table gives windows-1252.
uint32_t WindowsPageOfIcuName(const std::string& name, uint32_t fallback) {
    static const std::map<std::string, uint32_t> pages = {
        {"UTF-8", 65001},       {"windows-1250", 1250}, {"windows-1251", 1251},
        {"windows-1252", 1252}, {"windows-1253", 1253}, {"windows-1254", 1254},
        {"windows-1255", 1255}, {"windows-1256", 1256}, {"KOI8-R", 20866},
        {"Shift_JIS", 932},     {"GB18030", 936},       {"Big5", 950},
        {"EUC-KR", 949},        {"EUC-JP", 51932},      {"ISO-8859-1", 1252},
        {"ISO-8859-2", 28592},  {"ISO-8859-5", 28595},  {"ISO-8859-6", 28596},
        {"ISO-8859-7", 28597},  {"ISO-8859-8", 28598},  {"ISO-8859-8-I", 38598},
        {"ISO-8859-9", 28599},  {"ISO-2022-JP", 50220}, {"ISO-2022-KR", 50225},
        {"ISO-2022-CN", 50227}};
    auto found = pages.find(name);
    return found == pages.end() ? fallback : found->second;
}

struct DetectorCloser {
    void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

// ICU calls do nothing once status holds a failure, so checking after detection also covers open
// and setText. No match, an error or an unmapped name all give the fallback.
uint32_t IcuPage(const std::string& bytes, uint32_t fallback) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match)
        return fallback;
    const char* name = ucsdet_getName(match, &status);
    return U_SUCCESS(status) && name ? WindowsPageOfIcuName(name, fallback) : fallback;
}

// A chosen page of 0 means the system ANSI page, so it is compared and counted as that page.
uint32_t Effective(uint32_t page) {
    return page == 0 ? platform::AnsiCodePage() : page;
}

// Files whose true page is one of these two are counted in plainFilesChanged when a choice alters
// their text.
bool NeedsNoDetection(uint32_t page) {
    return page == 20127 || page == 1252;
}

} // namespace

CodePageOutcome Evaluate(const std::string& method, const std::vector<LegacyNameFile>& files,
                         const PageChooser& choose) {
    CodePageOutcome outcome;
    outcome.method = method;
    for (const LegacyNameFile& file : files) {
        // One page is expected per field, because pages[field] is read for each field.
        const std::vector<uint32_t> pages = choose(file);
        bool right = true;
        bool changed = false;
        for (size_t field = 0; field < file.bytes.size(); ++field) {
            const std::u16string read = DecodeOrEmpty(file.bytes[field], pages[field]);
            right = right && read == file.expected[field];
            // Compares with a decoding as page 1252 to see whether the choice made any difference
            // to this field.
            changed = changed || read != DecodeOrEmpty(file.bytes[field], 1252);
        }
        bool onePage = true;
        for (uint32_t page : pages)
            onePage = onePage && Effective(page) == Effective(pages.front());
        ++outcome.files;
        outcome.right += right ? 1 : 0;
        // Rows are the true page. The column is the chosen page, or 0 when the fields got
        // different pages, so per-field choosers that split a file show up in column 0.
        ++outcome.confusion[file.codePage][onePage ? Effective(pages.front()) : 0];
        if (NeedsNoDetection(file.codePage) && changed)
            ++outcome.plainFilesChanged;
    }
    return outcome;
}

CodePageOutcome EvaluateDetector(const std::vector<LegacyNameFile>& files, uint32_t fallback) {
    return Evaluate("detector, all fields of a file together", files,
                    [&](const LegacyNameFile& file) {
                        // Detect sees all fields together, and its one page applies to every
                        // field.
                        const uint32_t page =
                            control::TagCodePageDetector::Detect(Views(file), fallback).codePage;
                        return std::vector<uint32_t>(file.bytes.size(), page);
                    });
}

CodePageOutcome EvaluateFolderVote(const std::vector<LegacyNameFile>& files, uint32_t fallback,
                                   Folders folders) {
    const auto folderOf = [folders](const LegacyNameFile& file) {
        return folders == Folders::Album ? file.folder : file.artistFolder;
    };
    // First pass: each file's costs go into its folder's vote, and the file's position in that
    // vote is remembered by address, so files must stay in place until the second pass.
    std::map<std::string, control::FolderCodePageVote> votes;
    std::map<const LegacyNameFile*, size_t> indexInFolder;
    for (const LegacyNameFile& file : files) {
        std::vector<control::CodePageCost> costs =
            control::TagCodePageDetector::Costs(Views(file), fallback);
        const control::DetectedCodePage own = control::TagCodePageDetector::Choose(costs, fallback);
        control::FolderCodePageVote& vote = votes[folderOf(file)];
        // The vote's size before Add is the index this file's costs get.
        indexInFolder[&file] = vote.Size();
        vote.Add(std::move(costs), own);
    }
    const std::string method = folders == Folders::Album ? "detector and vote of album folders"
                                                         : "detector and vote of artist folders";
    return Evaluate(method, files, [&](const LegacyNameFile& file) {
        // Second pass: every field gets the page that the folder's vote gives for this file's
        // index.
        const uint32_t page = votes.at(folderOf(file)).CodePageFor(indexInFolder.at(&file));
        return std::vector<uint32_t>(file.bytes.size(), page);
    });
}

CodePageOutcome EvaluateIcuPerField(const std::vector<LegacyNameFile>& files, uint32_t fallback) {
    return Evaluate("ICU charset detection, each field alone", files,
                    [&](const LegacyNameFile& file) {
                        std::vector<uint32_t> pages;
                        for (const std::string& bytes : file.bytes)
                            pages.push_back(IcuPage(bytes, fallback));
                        return pages;
                    });
}

CodePageOutcome EvaluateIcuPerFile(const std::vector<LegacyNameFile>& files, uint32_t fallback) {
    return Evaluate("ICU charset detection, a file's fields joined", files,
                    [&](const LegacyNameFile& file) {
                        std::string joined;
                        for (const std::string& bytes : file.bytes)
                            joined += bytes + "\n";
                        return std::vector<uint32_t>(file.bytes.size(), IcuPage(joined, fallback));
                    });
}

} // namespace testsupport
