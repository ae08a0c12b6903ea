#pragma once
#include "viewer/CSonoprobeCtrl.h"
#include "viewer/ReadAhead.h"
#include "viewer/ReportFormat.h"
#include "viewer/ReportOutput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// Console mode: a text report on the output for every file or folder that matches a pattern,
// optionally after those of all subfolders (depth first; names beginning with "." skipped). A
// plain path that names a folder stands for the supported audio files in it.
class ConsoleReporter {
  public:
    ConsoleReporter(CSonoprobeCtrl& control, bool recursive, ReportOutput& output,
                    ReportFormat format = ReportFormat::Text);
    // Stops once a report could not be written.
    void WriteConsoleReports(const std::u16string& pattern);
    // Ends what the reports opened: the JSON array.
    void Finish();
    // False once a file could not be opened or analysed, or a plain path named nothing. A
    // folder that a wildcard matched is reported like a file but is no failure.
    bool EveryReportMade() const { return everyReportMade_; }

    // Names in the folder that match the wildcard pattern (ASCII letters without case; "*.*"
    // matches every name), sorted by name. A pattern without wildcards names one entry.
    static std::vector<std::string> ListMatches(const std::string& folder,
                                                const std::string& namePattern);
    static bool MatchesWildcard(const std::string& name, const std::string& pattern);

  private:
    // How many files beyond the one reported now are read ahead.
    static constexpr size_t ReadAheadDistance = 16;

    static std::vector<std::string> MatchesIn(int folderFd, const std::string& namePattern);
    void ReportSubfolders(int folderFd, const std::string& folder, const std::string& name);
    // False when nothing in the folder matched.
    bool ReportMatches(int folderFd, const std::string& folder, const std::string& name);
    void WriteFolderReports(const std::string& folder);
    void ReportMissingPath(const std::string& path);
    void ReportUnreadablePath(const std::string& path, int error);
    // What the settings say for a whole pattern: read once, not once per file.
    struct PatternSettings {
        std::u16string fieldDelimiter;
        std::u16string lineDelimiter;
        uint32_t tagsCodePage;
    };
    // False when the file could not be opened or analysed.
    bool ReportFile(const std::u16string& path, const PatternSettings& settings);

    CSonoprobeCtrl& control_;
    bool recursive_;
    ReportOutput& output_;
    ReportFormat format_;
    // Reports written so far: the JSON array separates them by commas.
    uint64_t reportsWritten_ = 0;
    bool everyReportMade_ = true;
    // The current argument names a folder: only its supported files are reported.
    bool folderArgument_ = false;
    ReadAhead readAhead_;
};

} // namespace viewer
