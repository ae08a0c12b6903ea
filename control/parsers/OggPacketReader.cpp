/*
 * Finds the Vorbis stream among the beginning-of-stream pages at the file's start, then walks that
 * stream's pages in order and joins their lacing segments into packets, which record file ranges
 * instead of copying bytes. OggPacketCursor reads or skips across those ranges as one run, seeking
 * for each piece. ForVorbis is the only way to get a reader, and it positions the reader at the
 * Vorbis stream's first page. LastGranulePosition works apart from the reader, scanning backward
 * from the file's end.
 */
#include "control/parsers/OggPacketReader.h"

#include "control/parsers/ParserCommon.h"

#include <algorithm>
#include <cstring>

namespace control {
namespace {

using platform::InputFile;

constexpr uint32_t PageHeaderSize = 27;
constexpr uint8_t ContinuedPacket = 0x01;
constexpr uint8_t BeginningOfStream = 0x02;
// A page holds at most 255 segments of 255 bytes.
constexpr uint64_t MaxPageSize = PageHeaderSize + 255 + 255 * 255;
// Enough for the header packets of real files, a cover picture of some hundred megabytes
// among them; a damaged file is not walked further.
constexpr int MaxPages = 20000;
// A page with all 64 bits set carries no granule position and is passed over by the backward scan.
constexpr uint64_t UnknownGranule = ~uint64_t{0};

} // namespace

// Seeks before every piece because consecutive pieces sit on different pages with page headers
// between them; a short read ends the loop, so the caller gets fewer bytes.
uint32_t OggPacketCursor::Read(uint8_t* out, uint32_t count) {
    uint32_t done = 0;
    while (done < count && piece_ < packet_.pieces.size()) {
        const OggPacket::Piece& piece = packet_.pieces[piece_];
        // Also steps over a zero-size piece, which a zero lacing value can create.
        if (inPiece_ == piece.size) {
            ++piece_;
            inPiece_ = 0;
            continue;
        }
        const auto wanted =
            static_cast<uint32_t>(std::min<uint64_t>(count - done, piece.size - inPiece_));
        file_.Seek(static_cast<int64_t>(piece.offset + inPiece_), InputFile::Origin::Begin);
        const uint32_t got = file_.Read(out + done, wanted);
        done += got;
        inPiece_ += got;
        position_ += got;
        if (got < wanted)
            break; // the file ends inside the packet
    }
    return done;
}

bool OggPacketCursor::Skip(uint64_t count) {
    // Checking Left() first keeps the loop from indexing past the last piece; nothing is read,
    // only counters move.
    if (count > Left())
        return false;
    position_ += count;
    while (count > 0) {
        const OggPacket::Piece& piece = packet_.pieces[piece_];
        const uint64_t step = std::min(count, piece.size - inPiece_);
        inPiece_ += step;
        count -= step;
        if (inPiece_ == piece.size) {
            ++piece_;
            inPiece_ = 0;
        }
    }
    return true;
}

bool OggPacketReader::ReadPage(InputFile& file, uint64_t offset, Page& page) {
    uint8_t header[PageHeaderSize];
    // Written as a subtraction after the first test so an offset past the end cannot underflow.
    if (offset > file.GetLength() || file.GetLength() - offset < PageHeaderSize)
        return false;
    file.Seek(static_cast<int64_t>(offset), InputFile::Origin::Begin);
    // Only a page with the capture pattern and structure version 0 is accepted; flags are byte 5,
    // the serial starts at byte 14, and byte 26 counts the lacing values that follow the header.
    if (file.Read(header, PageHeaderSize) != PageHeaderSize ||
        std::memcmp(header, "OggS", 4) != 0 || header[4] != 0)
        return false;
    page.offset = offset;
    page.flags = header[5];
    page.serial = LoadU32LE(header + 14);
    page.lacing.resize(header[26]);
    if (file.Read(page.lacing.data(), header[26]) != header[26])
        return false;
    page.dataOffset = offset + PageHeaderSize + header[26];
    return true;
}

// Sums the lacing values: dataOffset 100 with lacing 255, 255, 10 ends at 620.
uint64_t OggPacketReader::PageEnd(const Page& page) {
    uint64_t end = page.dataOffset;
    for (uint8_t value : page.lacing)
        end += value;
    return end;
}

std::optional<OggPacketReader> OggPacketReader::ForVorbis(InputFile& file) {
    // The first pages of all streams come before any other page.
    Page page;
    for (uint64_t offset = 0; ReadPage(file, offset, page) && (page.flags & BeginningOfStream);
         offset = PageEnd(page)) {
        uint8_t start[7] = {};
        file.Seek(static_cast<int64_t>(page.dataOffset), InputFile::Origin::Begin);
        // A page with no lacing values carries no data and is not taken for the Vorbis one.
        if (!page.lacing.empty() && file.Read(start, sizeof start) == sizeof start &&
            std::memcmp(start, "\x01vorbis", sizeof start) == 0) {
            OggPacketReader reader(file, page.serial);
            // The walk restarts at this page, so the first Next returns the identification packet.
            reader.nextPageOffset_ = offset;
            return reader;
        }
    }
    return std::nullopt;
}

bool OggPacketReader::NextPageOfStream() {
    Page page;
    // pagesWalked_ counts across all calls, so a reader's whole walk stays within MaxPages; pages
    // of other streams are stepped over but still counted.
    while (++pagesWalked_ <= MaxPages && ReadPage(file_, nextPageOffset_, page)) {
        nextPageOffset_ = PageEnd(page);
        if (page.serial == serial_) {
            page_ = std::move(page);
            segment_ = 0;
            segmentOffset_ = page_.dataOffset;
            havePage_ = true;
            return true;
        }
    }
    havePage_ = false;
    return false;
}

bool OggPacketReader::Next(OggPacket& packet) {
    packet = OggPacket();
    for (;;) {
        // A new page is needed when none is held or when every lacing value of this one is used.
        if (!havePage_ || segment_ == page_.lacing.size()) {
            if (!NextPageOfStream())
                return false;
            // A packet under way goes on only on a page that says it continues one.
            if (packet.size > 0 && (page_.flags & ContinuedPacket) == 0)
                packet = OggPacket();
        }
        while (segment_ < page_.lacing.size()) {
            const uint8_t value = page_.lacing[segment_++];
            // A segment that follows the last piece directly in the file extends it, so a packet
            // inside one page is a single piece and a packet split by page headers gets one piece
            // per page.
            if (!packet.pieces.empty() &&
                packet.pieces.back().offset + packet.pieces.back().size == segmentOffset_)
                packet.pieces.back().size += value;
            else
                packet.pieces.push_back({segmentOffset_, value});
            packet.size += value;
            segmentOffset_ += value;
            // A value below 255 ends the packet: 255, 255, 10 make one packet of 520 bytes, while
            // a last value of 255 carries the packet into the next segment or page.
            if (value < 255)
                return true;
        }
    }
}

namespace {

// The granule position of the last page of the stream that starts in the file's last bytes.
std::optional<uint64_t> LastGranuleWithin(InputFile& file, uint32_t serial, uint64_t window) {
    const uint64_t length = file.GetLength();
    const uint64_t tail = std::min(length, window);
    std::vector<uint8_t> bytes(static_cast<size_t>(tail));
    file.Seek(static_cast<int64_t>(length - tail), InputFile::Origin::Begin);
    bytes.resize(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    // Scans backward so the last matching page is found first, starting where a whole 27-byte
    // header still fits; a buffer shorter than a header gets no pass.
    for (size_t at = bytes.size() >= PageHeaderSize ? bytes.size() - PageHeaderSize + 1 : 0;
         at-- > 0;) {
        const uint8_t* header = bytes.data() + at;
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0 ||
            LoadU32LE(header + 14) != serial)
            continue;
        // The granule is little-endian across bytes 6 to 13, joined here from two 32-bit halves.
        const uint64_t granule = uint64_t{LoadU32LE(header + 10)} << 32 | LoadU32LE(header + 6);
        if (granule != UnknownGranule)
            return granule;
    }
    return std::nullopt;
}

} // namespace

std::optional<uint64_t> LastGranulePosition(InputFile& file, uint32_t serial) {
    // Last pages are mostly a few kilobytes long; the largest possible one is looked through
    // only when the small look finds none.
    constexpr uint64_t SmallWindow = 8 * 1024;
    if (std::optional<uint64_t> granule = LastGranuleWithin(file, serial, SmallWindow))
        return granule;
    // A file no longer than the small window has already been searched whole.
    if (file.GetLength() <= SmallWindow)
        return std::nullopt;
    // The wider window holds the largest possible page plus one header, so it reaches the start of
    // a last page of any size.
    return LastGranuleWithin(file, serial, MaxPageSize + PageHeaderSize);
}

} // namespace control
