/*
 * Runs one analysis through the control and copies its results into AudioFileFields for the window
 * or the console. SendAndReadResults sets the code page, then the path (whose call runs the
 * analysis), reads the result code and last error, and then reads the fifteen result strings. A
 * ControlCallError is shown in a message box; a failure while reading the strings blanks every
 * field but FilePath. The windowed overload may ask for a file and brackets the analysis with the
 * wait display; the console overload takes a code page already read.
 */
#include "viewer/FileLoader.h"

#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/PathEncoding.h"
#include "viewer/ViewerSettings.h"

namespace viewer {
namespace {

void ShowCallError(const ControlCallError& error) {
    platform::ShowMessage(platform::Utf8ToUtf16(error.what()), u"Error!",
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Any throwing getter stops the sequence part-way; ReadResults then replaces every field.
void ReadEachResult(CSonoprobeCtrl& control, AudioFileFields& fields) {
    fields.FileName = control.GetFileName();
    fields.FileSize = control.GetFileSize();
    fields.Title = control.GetFileTitle();
    fields.Artist = control.GetArtist();
    fields.Album = control.GetAlbum();
    fields.Genre = control.GetGenre();
    fields.Year = control.GetYear();
    fields.Comment = control.GetComment();
    fields.TrackNum = control.GetTrackNum();
    fields.SamplingRate = control.GetSamplingRate();
    fields.Codec = control.GetCodec();
    fields.Channels = control.GetChannels();
    fields.Bitrate = control.GetBitrate();
    fields.AdditionalInfo = control.GetAdditionalInfo();
    fields.Length = control.GetLength();
}

// Every field is replaced, so nothing of an earlier file remains, even when the control cannot
// be reached at all.
void ReadResults(CSonoprobeCtrl& control, AudioFileFields& fields) {
    try {
        ReadEachResult(control, fields);
    } catch (const ControlCallError& error) {
        // A default-built set of fields, keeping only the path.
        AudioFileFields empty;
        empty.FilePath = fields.FilePath;
        fields = empty;
        // A control that was never created has already said so.
        if (control.IsCreated())
            ShowCallError(error);
    }
}

// The control's result code of the analysis; a failed call counts as a rejected file.
constexpr int16_t Analysed = 0;
constexpr int16_t Rejected = 1;
constexpr int16_t CannotOpen = 2;

int16_t SendAndReadResults(CSonoprobeCtrl& control, AudioFileFields& fields,
                           uint32_t tagsCodePage) {
    // Starts as Rejected so that a throw before GetResult counts as a rejected file: a throwing
    // SetFilePath gives result 1 with the exception text as LastError.
    int16_t result = Rejected;
    std::u16string lastError;
    try {
        // Set before the path, because the SetFilePath call runs the analysis.
        control.SetCodePage(tagsCodePage);
        control.SetFilePath(fields.FilePath);
        result = control.GetResult();
        if (result != Analysed)
            lastError = control.GetLastError();
    } catch (const ControlCallError& error) {
        ShowCallError(error);
        lastError = platform::Utf8ToUtf16(error.what());
    }
    // Read even after a failed call, so the fields show what the control now holds.
    ReadResults(control, fields);
    // Result 1 with an empty GetLastError, for example, yields the generic message; a successful
    // analysis keeps the empty text.
    fields.LastError =
        lastError.empty() && result != Analysed ? u"Cannot analyse the file" : lastError;
    return result;
}

} // namespace

uint32_t TagsCodePageSetting() {
    return static_cast<uint32_t>(ViewerSettings::ReadIntSetting(u"TagsCodepage", 0));
}

bool LoadAudioFile(CSonoprobeCtrl& control, AudioFileFields& fields, uint32_t tagsCodePage) {
    fields.FilePath = platform::PathAsGivenOrUnquoted(std::move(fields.FilePath));
    return SendAndReadResults(control, fields, tagsCodePage) == Analysed;
}

bool EditTagsAllowed(const std::u16string& codec) {
    // rfind at position 0 tests for the "MPA" prefix only.
    return codec.rfind(u"MPA", 0) == 0;
}

LoadResult LoadAudioFile(CSonoprobeCtrl& control, AudioFileFields& fields, FileLoadWindow* window) {
    fields.FilePath = platform::PathAsGivenOrUnquoted(std::move(fields.FilePath));
    // The file is asked for only when there is a window; "/music/a.mp3" gives the name "a.mp3".
    if (fields.FilePath.empty() && window) {
        std::optional<std::u16string> chosen = window->AskForFile();
        if (!chosen)
            return LoadResult::Cancelled;
        fields.FilePath = *chosen;
        auto slash = chosen->rfind(u'/');
        fields.FileName = slash == std::u16string::npos ? *chosen : chosen->substr(slash + 1);
    }
    if (window)
        window->ShowWait();
    const int16_t result = SendAndReadResults(control, fields, TagsCodePageSetting());
    if (window) {
        window->ShowFields(fields, EditTagsAllowed(fields.Codec));
        window->HideWait();
    }
    // A rejected file still counts as Loaded, because its fields have been shown.
    return result == CannotOpen ? LoadResult::CannotOpen : LoadResult::Loaded;
}

} // namespace viewer
