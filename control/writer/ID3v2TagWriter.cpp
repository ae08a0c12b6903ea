#include "control/writer/ID3v2TagWriter.h"

#include "control/analysis/AnalysisDriver.h"
#include "control/id3/ID3v2TagExtent.h"
#include "control/parsers/Parsers.h"
#include "control/tags/TagReaders.h"
#include "control/writer/ID3v2FrameConverter.h"
#include "control/writer/ID3v2TagBuilder.h"
#include "control/writer/ID3v2WriteProof.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/FileSystemSteps.h"
#include "platform/InputFile.h"
#include "platform/MessageBox.h"
#include "platform/PathEncoding.h"

#include <algorithm>
#include <atomic>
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

ID3v2WriteFaultHook& FaultHook() {
    static ID3v2WriteFaultHook hook;
    return hook;
}

std::atomic<bool> proofOn{true};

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

// Where the analysis of the file, under the name it was given, finds its MPEG audio, and the
// header there; nothing when it finds none: a tag in front of anything else (a FLAC file, a
// text, an empty file named ".mp3") would spoil it.
struct MpegAudioStart {
    uint64_t offset = 0;
    uint32_t header = 0;
};

std::optional<MpegAudioStart> FindMpegAudioStart(const platform::FileReplacement& file,
                                                 const std::u16string& path) {
    const std::u16string name = NameOfPath(path);
    platform::InputFile input;
    if (SelectParser(name) != ParseMP3 ||
        !input.OpenHeld(file.TargetDescriptor(), file.TargetPath()))
        return std::nullopt;
    const std::optional<uint64_t> found =
        FindMpegAudio(input, OldTagExtent(file).headerAndBody, name);
    if (!found)
        return std::nullopt;
    uint8_t header[4] = {};
    input.Seek(static_cast<int64_t>(*found), platform::InputFile::Origin::Begin);
    input.Read(header, sizeof header);
    return MpegAudioStart{*found, uint32_t{header[0]} << 24 | uint32_t{header[1]} << 16 |
                                      uint32_t{header[2]} << 8 | header[3]};
}

// The fields whose new text is what an analysis with the code page shows of the old tag: the
// editors show every field, so these are the ones the user did not change. Their old frames
// stay, with whatever the shown text lost (text past the cut, a year kept in a recording time).
TagFieldSet UnchangedFields(const std::string& oldTag, const ID3v2TagTexts& texts,
                            uint32_t codePage) {
    platform::InputFile file;
    file.OpenMemory(std::vector<uint8_t>(oldTag.begin(), oldTag.end()));
    const AnalysisRecord shown = ShownTagFields(file, codePage);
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

// The fields whose new text is empty.
TagFieldSet EmptyFields(const ID3v2TagTexts& texts) {
    TagFieldSet empty{};
    const std::pair<TagField, const std::u16string*> fields[] = {
        {TagField::Title, &texts.title},       {TagField::Artist, &texts.artist},
        {TagField::Album, &texts.album},       {TagField::Year, &texts.year},
        {TagField::Genre, &texts.genre},       {TagField::Comment, &texts.comment},
        {TagField::TrackNum, &texts.trackNum},
    };
    for (const auto& [field, text] : fields)
        empty[static_cast<size_t>(field)] = UpToZero(*text).empty();
    return empty;
}

// The new tag: the frames of the changed fields, then what the old tag keeps. A field that
// stays empty where the old tag had no frame for it gets none: an empty frame is no value, and
// it would hide the text an ID3v1 tag at the end holds from readers that fall back to it.
struct NewTagParts {
    std::string tag;
    size_t keptAt = 0; // where the kept frames begin
    std::vector<ID3v2FieldFrame> written;
};

// Empty when no frame is left. Nothing when the old tag holds a frame that the new one cannot
// carry or the tag grows too large.
std::optional<NewTagParts> NewTag(const OldTag& old, const ID3v2TagTexts& texts,
                                  const std::vector<ID3v2FieldFrame>& fieldFrames,
                                  uint32_t codePage) {
    const TagFieldSet empty = EmptyFields(texts);
    // Without an old tag every field showed empty.
    const TagFieldSet unchanged =
        old.bytes.empty() ? empty : UnchangedFields(old.bytes, texts, codePage);
    KeptID3v2Frames kept;
    if (!old.bytes.empty()) {
        const auto version = static_cast<uint8_t>(old.bytes[3]);
        const auto flags = static_cast<uint8_t>(old.bytes[5]);
        const std::optional<KeptID3v2Frames> frames = ID3v2FrameConverter::KeptFrames(
            version, flags, std::string_view(old.bytes).substr(TagHeaderSize), unchanged);
        if (!frames)
            return std::nullopt;
        kept = *frames;
    }
    NewTagParts parts;
    std::string frames;
    for (const ID3v2FieldFrame& fieldFrame : fieldFrames) {
        const auto field = static_cast<size_t>(fieldFrame.field);
        if (!kept.carried[field] && !(empty[field] && unchanged[field])) {
            frames += fieldFrame.frame;
            parts.written.push_back(fieldFrame);
        }
    }
    // A tag holds at least one frame: with none, the file gets no tag.
    if (frames.empty() && kept.frames.empty())
        return parts;
    parts.keptAt = TagHeaderSize + frames.size();
    std::optional<std::string> tag = ID3v2TagBuilder::Tag(frames + kept.frames);
    if (!tag)
        return std::nullopt;
    parts.tag = std::move(*tag);
    return parts;
}

// Appends to the temporary file; a test's fault hook may change the bytes on their way.
void Append(platform::FileReplacement& file, std::string_view bytes, uint64_t at) {
    if (!FaultHook()) {
        file.Write(bytes);
        return;
    }
    std::string changed(bytes);
    FaultHook()(at, changed);
    file.Write(changed);
}

void CopyRest(platform::FileReplacement& file, uint64_t from, uint64_t to, ID3v2WriteProof& proof,
              Checkpoints& checkpoints) {
    std::string block(CopyBlockSize, '\0');
    for (uint64_t position = from; position < file.TargetLength();) {
        const size_t wanted =
            static_cast<size_t>(std::min<uint64_t>(file.TargetLength() - position, block.size()));
        const size_t got = file.ReadTarget(position, block.data(), wanted);
        if (got == 0)
            return; // the file became shorter: the length check finds it
        const std::string_view bytes(block.data(), got);
        proof.AddAudio(bytes);
        Append(file, bytes, to + (position - from));
        checkpoints.Reach();
        std::this_thread::sleep_for(CopyPause);
        position += got;
    }
}

// Writes the new tag and the rest of the old file into the temporary file; what the written
// file must then hold. Nothing when the old tag claims more than the file holds or cannot be
// carried over, the new tag is too large, or the copy came out short.
std::optional<ID3v2WriteProof> WriteNewContent(platform::FileReplacement& file,
                                               const ID3v2TagTexts& texts,
                                               const std::vector<ID3v2FieldFrame>& fieldFrames,
                                               uint32_t codePage, const MpegAudioStart& audio,
                                               Checkpoints& checkpoints) {
    const OldTag old = ReadOldTag(file);
    if (old.length > file.TargetLength())
        return std::nullopt;
    const std::optional<NewTagParts> tag = NewTag(old, texts, fieldFrames, codePage);
    if (!tag)
        return std::nullopt;
    ID3v2WriteProof proof(tag->tag, tag->keptAt, tag->written, codePage);
    if (audio.offset >= old.length)
        proof.ExpectMpegAudio(audio.offset - old.length, audio.header);
    Append(file, tag->tag, 0);
    checkpoints.Reach();
    CopyRest(file, old.length, tag->tag.size(), proof, checkpoints);
    if (file.WrittenLength() != tag->tag.size() + (file.TargetLength() - old.length))
        return std::nullopt;
    return proof;
}

// Reads the finished temporary file back; false, with the difference shown, when it does not
// hold what it must.
bool Proven(const platform::FileReplacement& file, const ID3v2WriteProof& proof,
            const std::u16string& path) {
    if (!proofOn.load())
        return true;
    platform::InputFile written;
    if (!written.OpenHeld(file.TemporaryDescriptor(), file.TargetPath()))
        return false;
    const std::optional<std::u16string> failure = proof.Check(written, NameOfPath(path));
    if (failure)
        platform::ShowMessage(*failure, u"Error!", platform::MB_OK | platform::MB_ICONERROR);
    return !failure;
}

// A file with more than one name (hard links, as a library and a backup or seeding folder share
// the disk) would be split by the replacement: a new file under this name, the old tag under
// the others. Refused with a message that names them.
bool RefusedForItsOtherNames(const platform::FileReplacement& file) {
    const struct stat& status = file.TargetStatus();
    if (status.st_nlink <= 1)
        return false;
    const std::vector<std::string> others = platform::OtherNamesInFolder(file.TargetPath(), status);
    std::u16string text = platform::PathToWide(file.TargetPath()) +
                          u"\nhas other names (hard links) that would keep the old tag:";
    for (const std::string& other : others)
        text += u"\n" + platform::PathToWide(other);
    const uint64_t elsewhere = uint64_t{status.st_nlink} - 1 - others.size();
    if (elsewhere > 0)
        text += u"\n" + platform::Utf8ToUtf16(std::to_string(elsewhere)) +
                (elsewhere == 1 ? u" in another folder" : u" in other folders");
    text += u"\nIts tag was not written, so that all its names keep showing the same file.";
    platform::ShowMessage(text, u"Error!", platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return true;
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

void SetID3v2WriteFaultHook(ID3v2WriteFaultHook hook) {
    FaultHook() = std::move(hook);
}

void SetID3v2WriteProof(bool on) {
    proofOn.store(on);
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
        if (!replacement.OpenTarget())
            return false;
        const std::optional<MpegAudioStart> audio = FindMpegAudioStart(replacement, path);
        if (!audio || RefusedForItsOtherNames(replacement) || !replacement.CreateTemporary())
            return false;
        Checkpoints checkpoints;
        try {
            checkpoints.Reach();
            const std::optional<ID3v2WriteProof> proof =
                WriteNewContent(replacement, texts, fieldFrames, codePage, *audio, checkpoints);
            if (!proof)
                return false;
            replacement.Finish();
            checkpoints.Reach();
            if (!Proven(replacement, *proof, path))
                return false;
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
