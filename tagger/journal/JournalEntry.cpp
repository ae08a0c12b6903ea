/*
 * Turns journal entries and after-save stamps into sealed binary records and back. Writer appends
 * fixed-width little-endian numbers and raw bytes, then Sealed appends a digest of everything
 * written. Reader::Open checks that digest and the leading magic before any field is read. Each
 * read is then bounded by what is left, and decoding succeeds only when every byte is consumed.
 */
#include "tagger/journal/JournalEntry.h"

#include <cstring>
#include <limits>

namespace tagger {
namespace {

constexpr std::string_view EntryMagic{"TWJE\x01", 5};
// The two magics differ, so a stamp record never opens as an entry record, and an entry record
// never opens as a stamp.
constexpr std::string_view StampMagic{"TWJS\x01", 5};
constexpr size_t DigestSize = std::tuple_size_v<AudioDigest::Digest>;

class Writer {
  public:
    void Bytes(std::string_view bytes) { out_.append(bytes); }
    template <typename T> void Number(T value) {
        // Converting a negative signed value keeps its two's-complement bits, and each byte is
        // written lowest first. For example, uint32_t 0x01020304 is written as 04 03 02 01.
        const auto bits = static_cast<uint64_t>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            out_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFFu));
    }
    void Stamp(const FileStamp& stamp) {
        Number(stamp.size);
        Number(stamp.seconds);
        Number(stamp.nanoseconds);
    }
    // The record with its checksum.
    std::string Sealed() {
        // The digest covers everything written so far, the magic included.
        const AudioDigest::Digest sum = AudioDigest::OfBytes(out_);
        out_.append(reinterpret_cast<const char*>(sum.data()), sum.size());
        return std::move(out_);
    }

  private:
    std::string out_;
};

// Reads a sealed record; every read is checked against what is left.
class Reader {
  public:
    // Nothing unless the record ends in the checksum of the rest and begins with the magic.
    static std::optional<Reader> Open(std::string_view record, std::string_view magic) {
        // Anything shorter than the magic plus the digest cannot be a record.
        if (record.size() < magic.size() + DigestSize)
            return std::nullopt;
        const std::string_view body = record.substr(0, record.size() - DigestSize);
        const AudioDigest::Digest sum = AudioDigest::OfBytes(body);
        if (std::memcmp(sum.data(), record.data() + body.size(), DigestSize) != 0 ||
            body.substr(0, magic.size()) != magic)
            return std::nullopt;
        // The returned reader sees only the fields between the magic and the checksum.
        return Reader(body.substr(magic.size()));
    }
    bool Bytes(size_t count, std::string_view& bytes) {
        if (count > rest_.size())
            return false;
        bytes = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return true;
    }
    template <typename T> bool Number(T& value) {
        std::string_view bytes;
        if (!Bytes(sizeof(T), bytes))
            return false;
        uint64_t bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= uint64_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
        value = static_cast<T>(bits);
        return true;
    }
    bool Stamp(FileStamp& stamp) {
        return Number(stamp.size) && Number(stamp.seconds) && Number(stamp.nanoseconds) &&
               stamp.nanoseconds < 1'000'000'000u;
    }
    bool AtEnd() const { return rest_.empty(); }

  private:
    explicit Reader(std::string_view rest) : rest_(rest) {}
    std::string_view rest_;
};

} // namespace

// Layout: magic, path length as 8 bytes, path, stamp (8 + 8 + 4 bytes), audio digest, tag length
// as 8 bytes, tag, then the checksum.
std::string JournalEntry::Encode() const {
    Writer out;
    out.Bytes(EntryMagic);
    out.Number(static_cast<uint64_t>(path.size()));
    out.Bytes(path);
    out.Stamp(before);
    out.Bytes(std::string_view(reinterpret_cast<const char*>(audio.data()), audio.size()));
    out.Number(static_cast<uint64_t>(tag.size()));
    out.Bytes(tag);
    return out.Sealed();
}

std::optional<JournalEntry> JournalEntry::Decode(std::string_view bytes) {
    std::optional<Reader> in = Reader::Open(bytes, EntryMagic);
    if (!in)
        return std::nullopt;
    JournalEntry entry;
    uint64_t pathLength = 0;
    uint64_t tagLength = 0;
    std::string_view path, audio, tag;
    // Lengths larger than the whole record are rejected before the cast to size_t. The path must
    // be non-empty and free of NUL. The AtEnd test rejects any trailing bytes.
    if (!in->Number(pathLength) || pathLength > bytes.size() ||
        !in->Bytes(static_cast<size_t>(pathLength), path) || path.empty() ||
        path.find('\0') != std::string_view::npos || !in->Stamp(entry.before) ||
        !in->Bytes(DigestSize, audio) || !in->Number(tagLength) || tagLength > bytes.size() ||
        !in->Bytes(static_cast<size_t>(tagLength), tag) || !in->AtEnd())
        return std::nullopt;
    // The fields are copied out of views into the input, so the entry does not depend on bytes
    // outliving it.
    entry.path = path;
    std::memcpy(entry.audio.data(), audio.data(), DigestSize);
    entry.tag = tag;
    return entry;
}

std::string JournalEntry::EncodeStamp(const FileStamp& after) {
    Writer out;
    out.Bytes(StampMagic);
    out.Stamp(after);
    return out.Sealed();
}

std::optional<FileStamp> JournalEntry::DecodeStamp(std::string_view bytes) {
    std::optional<Reader> in = Reader::Open(bytes, StampMagic);
    FileStamp stamp;
    if (!in || !in->Stamp(stamp) || !in->AtEnd())
        return std::nullopt;
    return stamp;
}

} // namespace tagger
