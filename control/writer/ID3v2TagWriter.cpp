#include "control/writer/ID3v2TagWriter.h"

#include "control/analysis/AnalysisDriver.h"
#include "control/id3/ID3v2TagExtent.h"
#include "control/parsers/Parsers.h"
#include "control/tags/TagReaders.h"
#include "control/writer/ID3v2FrameConverter.h"
#include "control/writer/ID3v2TagBuilder.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/InputFile.h"
#include "platform/MessageBox.h"
#include "platform/PathEncoding.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace control {
namespace {

constexpr size_t TagHeaderSize = 10;
// The copy moves the audio in small blocks and pauses after each one, so that a write of
// a long file leaves the disk and the processor to the rest of the system.
constexpr size_t CopyBlockSize = 4096;
constexpr std::chrono::milliseconds CopyPause{1};
constexpr size_t MaxErrorTextLength = 255;

ID3v2WriteCheckpointHook& CheckpointHook() {
    static ID3v2WriteCheckpointHook hook;
    return hook;
}

// Numbers the checkpoints of one write.
class Checkpoints {
  public:
    void Reach() {
        ++count_;
        if (CheckpointHook())
            CheckpointHook()(count_);
    }

  private:
    unsigned count_ = 0;
};

// The part of the file that the old tag occupies, and its bytes.
struct OldTag {
    uint64_t length = 0;
    std::string bytes; // header and body, without a footer
};

platform::ID3v2TagExtent OldTagExtent(const platform::FileReplacement& file) {
    return platform::ID3v2TagExtent::Of(
        [&file](uint64_t offset, void* buffer, size_t count) {
            return file.ReadTarget(offset, buffer, count);
        },
        file.TargetLength());
}

OldTag ReadOldTag(const platform::FileReplacement& file) {
    const platform::ID3v2TagExtent extent = OldTagExtent(file);
    OldTag old;
    old.length = extent.Length();
    if (extent.headerAndBody == 0 || old.length > file.TargetLength())
        return old;
    old.bytes.resize(static_cast<size_t>(extent.headerAndBody));
    old.bytes.resize(file.ReadTarget(0, old.bytes.data(), old.bytes.size()));
    return old;
}

std::u16string UpToZero(const std::u16string& text) {
    return text.substr(0, text.find(u'\0'));
}

std::u16string NameOfPath(const std::u16string& path) {
    return path.substr(path.rfind(u'/') + 1);
}

// Whether the analysis of the file, under the name it was given, finds MPEG audio in it: a tag
// in front of anything else (a FLAC file, a text, an empty file named ".mp3") would spoil it.
bool HoldsMpegAudio(const platform::FileReplacement& file, const std::u16string& path) {
    const std::u16string name = NameOfPath(path);
    platform::InputFile input;
    if (SelectParser(name) != ParseMP3 ||
        !input.OpenHeld(file.TargetDescriptor(), file.TargetPath()))
        return false;
    return FindMpegAudio(input, OldTagExtent(file).headerAndBody, name).has_value();
}

// The fields whose new text is what an analysis with the code page shows of the old tag: the
// editors show every field, so these are the ones the user did not change. Their old frames
// stay, with whatever the shown text lost (text past the cut, a year kept in a recording time).
TagFieldSet UnchangedFields(const std::string& oldTag, const ID3v2TagTexts& texts,
                            uint32_t codePage) {
    platform::InputFile file;
    file.OpenMemory(std::vector<uint8_t>(oldTag.begin(), oldTag.end()));
    AnalysisRecord shown;
    shown.CodePage = codePage;
    TagTextBuffers buffers;
    uint64_t id3v2Size = 0;
    ReadID3Tags(file, id3v2Size, shown, buffers);
    TidyTagFields(shown);
    TagFieldSet unchanged{};
    const std::pair<TagField, std::pair<const std::u16string*, const std::u16string*>> pairs[] = {
        {TagField::Title, {&texts.title, &shown.Title}},
        {TagField::Artist, {&texts.artist, &shown.Artist}},
        {TagField::Album, {&texts.album, &shown.Album}},
        {TagField::Year, {&texts.year, &shown.Year}},
        {TagField::Genre, {&texts.genre, &shown.Genre}},
        {TagField::Comment, {&texts.comment, &shown.Comment}},
        {TagField::TrackNum, {&texts.trackNum, &shown.TrackNum}},
    };
    for (const auto& [field, text] : pairs)
        unchanged[static_cast<size_t>(field)] = UpToZero(*text.first) == *text.second;
    return unchanged;
}

// The new tag: the frames of the changed fields, then what the old tag keeps. Nothing when the
// old tag holds a frame that the new one cannot carry or the tag grows too large.
std::optional<std::string> NewTag(const OldTag& old, const ID3v2TagTexts& texts,
                                  const std::vector<ID3v2FieldFrame>& fieldFrames,
                                  uint32_t codePage) {
    KeptID3v2Frames kept;
    if (!old.bytes.empty()) {
        const auto version = static_cast<uint8_t>(old.bytes[3]);
        const auto flags = static_cast<uint8_t>(old.bytes[5]);
        const std::optional<KeptID3v2Frames> frames = ID3v2FrameConverter::KeptFrames(
            version, flags, std::string_view(old.bytes).substr(TagHeaderSize),
            UnchangedFields(old.bytes, texts, codePage));
        if (!frames)
            return std::nullopt;
        kept = *frames;
    }
    std::string frames;
    for (const ID3v2FieldFrame& fieldFrame : fieldFrames)
        if (!kept.carried[static_cast<size_t>(fieldFrame.field)])
            frames += fieldFrame.frame;
    return ID3v2TagBuilder::Tag(frames + kept.frames);
}

void CopyRest(platform::FileReplacement& file, uint64_t from, Checkpoints& checkpoints) {
    std::string block(CopyBlockSize, '\0');
    for (uint64_t position = from; position < file.TargetLength();) {
        const size_t wanted =
            static_cast<size_t>(std::min<uint64_t>(file.TargetLength() - position, block.size()));
        const size_t got = file.ReadTarget(position, block.data(), wanted);
        if (got == 0)
            return; // the file became shorter: the length check finds it
        file.Write(std::string_view(block.data(), got));
        checkpoints.Reach();
        std::this_thread::sleep_for(CopyPause);
        position += got;
    }
}

// Writes the new tag and the rest of the old file into the temporary file. False when the
// old tag claims more than the file holds or cannot be carried over, the new tag is too
// large, or the copy came out short.
bool WriteNewContent(platform::FileReplacement& file, const ID3v2TagTexts& texts,
                     const std::vector<ID3v2FieldFrame>& fieldFrames, uint32_t codePage,
                     Checkpoints& checkpoints) {
    const OldTag old = ReadOldTag(file);
    if (old.length > file.TargetLength())
        return false;
    const std::optional<std::string> tag = NewTag(old, texts, fieldFrames, codePage);
    if (!tag)
        return false;
    file.Write(*tag);
    checkpoints.Reach();
    CopyRest(file, old.length, checkpoints);
    return file.WrittenLength() == tag->size() + (file.TargetLength() - old.length);
}

void ShowFileError(const platform::FileError& error) {
    std::u16string text = platform::Utf8ToUtf16(std::strerror(error.errorNumber()));
    text.resize(std::min(text.size(), MaxErrorTextLength));
    if (!text.empty())
        platform::ShowMessage(text, u"Error!", platform::MB_OK | platform::MB_ICONERROR);
}

} // namespace

void SetID3v2WriteCheckpointHook(ID3v2WriteCheckpointHook hook) {
    CheckpointHook() = std::move(hook);
}

bool WriteID3v2Tags(const std::u16string& file, const std::u16string& title,
                    const std::u16string& artist, const std::u16string& album,
                    const std::u16string& year, const std::u16string& genre,
                    const std::u16string& comment, const std::u16string& trackNum, bool useUnicode,
                    uint32_t codePage) {
    const ID3v2TagTexts texts{title, artist, album, year, genre, comment, trackNum};
    // Converted first: a code page without converter stops the write before it begins.
    const std::vector<ID3v2FieldFrame> fieldFrames =
        ID3v2TagBuilder::FieldFrames(texts, useUnicode, codePage);
    const std::u16string path = UpToZero(file);
    if (path.empty())
        return false;
    try {
        platform::FileReplacement replacement(platform::WideToPath(path));
        if (!replacement.OpenTarget() || !HoldsMpegAudio(replacement, path) ||
            !replacement.CreateTemporary())
            return false;
        Checkpoints checkpoints;
        try {
            checkpoints.Reach();
            if (!WriteNewContent(replacement, texts, fieldFrames, codePage, checkpoints))
                return false;
            replacement.Finish();
            checkpoints.Reach();
        } catch (const platform::FileError& error) {
            ShowFileError(error);
            return false;
        }
        if (!replacement.Replace())
            return false;
        checkpoints.Reach();
        return true;
    } catch (...) {
        // Whatever an old tag holds or memory allows, the caller gets an answer, and the
        // replacement has removed its temporary file on the way out.
        return false;
    }
}

} // namespace control
