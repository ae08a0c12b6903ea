/*
 * Proves a finished tag write by reading the new file back through the same tag reader the
 * analysis uses. The writer builds an ID3v2WriteProof from the new tag and the freshly written
 * field frames. It then passes each copied audio piece to AddAudio and, when the old file had MPEG
 * audio, that audio's place and header to ExpectMpegAudio. Check on the temporary file runs a
 * length test, then the field, tag-byte, audio and MPEG checks in that order, and returns the
 * first difference as a message.
 */
#include "control/writer/ID3v2WriteProof.h"

#include "control/analysis/AnalysisDriver.h"
#include "control/parsers/Parsers.h"
#include "control/tags/TagReaders.h"
#include "platform/InputFile.h"

#include <algorithm>

namespace control {
namespace {

constexpr uint64_t FnvPrime = 0x100000001B3ull;
constexpr size_t ReadBlock = 64 * 1024;
// Indexed by the numeric value of TagField, so this order must stay that of the enum.
constexpr const char16_t* FieldNames[TagFieldCount] = {
    u"title", u"artist", u"album", u"year", u"genre", u"comment", u"track number"};


const std::u16string& FieldOf(const AnalysisRecord& record, TagField field) {
    switch (field) {
    case TagField::Title:
        return record.Title;
    case TagField::Artist:
        return record.Artist;
    case TagField::Album:
        return record.Album;
    case TagField::Year:
        return record.Year;
    case TagField::Genre:
        return record.Genre;
    case TagField::Comment:
        return record.Comment;
    case TagField::TrackNum:
        break;
    }
    return record.TrackNum;
}

std::u16string Failure(const std::u16string& what) {
    return u"The new file did not read back as written: " + what +
           u".\nThe file was left as it was.";
}

// Reads four bytes at the offset as one big-endian number: FF FB 90 64 gives 0xFFFB9064. Bytes
// that a short read does not fill stay zero.
uint32_t Header(platform::InputFile& file, uint64_t at) {
    uint8_t bytes[4] = {};
    file.Seek(static_cast<int64_t>(at), platform::InputFile::Origin::Begin);
    file.Read(bytes, sizeof bytes);
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

} // namespace

AnalysisRecord ShownTagFields(platform::InputFile& file, uint32_t codePage) {
    AnalysisRecord shown;
    // Set before reading, because the reader decodes 8-bit frames with it. The tag's size and the
    // text buffers are not needed afterwards.
    shown.CodePage = codePage;
    TagTextBuffers buffers;
    uint64_t id3v2Size = 0;
    ReadID3Tags(file, id3v2Size, shown, buffers);
    TidyTagFields(shown);
    return shown;
}

ID3v2WriteProof::ID3v2WriteProof(std::string tag, size_t keptFramesAt,
                                 const std::vector<ID3v2FieldFrame>& writtenFrames,
                                 uint32_t codePage)
    : tag_(std::move(tag)), keptFramesAt_(keptFramesAt), codePage_(codePage) {
    for (const ID3v2FieldFrame& frame : writtenFrames) {
        // Each field frame is put into a tag of its own and read back, so the expected text is
        // what the reader makes of exactly these bytes, decoding and tidying included. A frame the
        // builder cannot wrap leaves its field unchecked.
        const std::optional<std::string> alone = ID3v2TagBuilder::Tag(frame.frame);
        if (!alone)
            continue;
        platform::InputFile file;
        file.OpenMemory(std::vector<uint8_t>(alone->begin(), alone->end()));
        shown_[static_cast<size_t>(frame.field)] =
            FieldOf(ShownTagFields(file, codePage), frame.field);
    }
}

// Applies FNV-1a to each byte, wrapping modulo 2^64. Only the running value is carried, so
// digesting "b" from the digest of "a" equals digesting "ab". This lets AddAudio take pieces while
// CheckAudio reads in blocks of another size.
uint64_t ID3v2WriteProof::Digest(std::string_view bytes, uint64_t digest) {
    for (char c : bytes)
        digest = (digest ^ static_cast<uint8_t>(c)) * FnvPrime;
    return digest;
}

void ID3v2WriteProof::AddAudio(std::string_view bytes) {
    audioDigest_ = Digest(bytes, audioDigest_);
    audioLength_ += bytes.size();
}

void ID3v2WriteProof::ExpectMpegAudio(uint64_t afterTag, uint32_t header) {
    mpegAfterTag_ = afterTag;
    mpegHeader_ = header;
}

std::optional<std::u16string> ID3v2WriteProof::Check(platform::InputFile& written,
                                                     const std::u16string& fileName) const {
    // The length is checked first. Once it matches, the whole tag region is readable and the audio
    // digest covers exactly as many bytes as were copied.
    if (written.GetLength() != tag_.size() + audioLength_)
        return Failure(u"its length is not that of the new tag and the old audio");
    for (auto check : {&ID3v2WriteProof::CheckFields, &ID3v2WriteProof::CheckTagBytes,
                       &ID3v2WriteProof::CheckAudio})
        if (std::optional<std::u16string> failure = (this->*check)(written))
            return failure;
    return CheckMpegAudio(written, fileName);
}

std::optional<std::u16string> ID3v2WriteProof::CheckFields(platform::InputFile& written) const {
    const AnalysisRecord shown = ShownTagFields(written, codePage_);
    for (size_t field = 0; field < TagFieldCount; ++field)
        if (shown_[field] && *shown_[field] != FieldOf(shown, static_cast<TagField>(field)))
            return Failure(std::u16string(u"the ") + FieldNames[field] + u" reads \"" +
                           FieldOf(shown, static_cast<TagField>(field)) + u"\", not \"" +
                           *shown_[field] + u"\"");
    return std::nullopt;
}

std::optional<std::u16string> ID3v2WriteProof::CheckTagBytes(platform::InputFile& written) const {
    std::string bytes(tag_.size(), '\0');
    written.Seek(0, platform::InputFile::Origin::Begin);
    // Reads in blocks of at most 64 KiB. A read that returns nothing ends the loop and leaves
    // zeros, which the comparison then reports.
    for (size_t done = 0; done < bytes.size();) {
        const auto wanted = static_cast<uint32_t>(std::min(bytes.size() - done, ReadBlock));
        const uint32_t got = written.Read(bytes.data() + done, wanted);
        if (got == 0)
            break;
        done += got;
    }
    const auto differs = std::mismatch(bytes.begin(), bytes.end(), tag_.begin()).first;
    if (differs == bytes.end())
        return std::nullopt;
    const auto at = static_cast<size_t>(differs - bytes.begin());
    // Where the first difference lies decides the message: at or past keptFramesAt_ it falls among
    // the frames kept from the old tag.
    return Failure(at >= keptFramesAt_ ? u"a frame kept from the old tag differs from it"
                                       : u"the new tag differs from the one made");
}

std::optional<std::u16string> ID3v2WriteProof::CheckAudio(platform::InputFile& written) const {
    std::string block(ReadBlock, '\0');
    uint64_t digest = InitialDigest;
    written.Seek(static_cast<int64_t>(tag_.size()), platform::InputFile::Origin::Begin);
    for (;;) {
        const uint32_t got = written.Read(block.data(), static_cast<uint32_t>(block.size()));
        if (got == 0)
            break;
        digest = Digest(std::string_view(block.data(), got), digest);
    }
    if (digest != audioDigest_)
        return Failure(u"the audio behind the tag differs from the old file's");
    return std::nullopt;
}

std::optional<std::u16string>
ID3v2WriteProof::CheckMpegAudio(platform::InputFile& written,
                                const std::u16string& fileName) const {
    // Skipped unless ExpectMpegAudio was called.
    if (!mpegAfterTag_)
        return std::nullopt;
    const std::optional<uint64_t> found = FindMpegAudio(written, tag_.size(), fileName);
    // The search starts at the end of the new tag. For example, with a 2048-byte tag and afterTag
    // 0, the audio must be found at 2048 with the same four header bytes.
    if (!found || *found != tag_.size() + *mpegAfterTag_ || Header(written, *found) != mpegHeader_)
        return Failure(u"its MPEG audio is not found where the new tag ends, as it was behind "
                       u"the old one");
    return std::nullopt;
}

} // namespace control
