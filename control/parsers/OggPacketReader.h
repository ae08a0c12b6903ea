#pragma once
#include "platform/InputFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace control {

// One packet of an Ogg stream: the pieces of page data it is made of, in order.
struct OggPacket {
    struct Piece {
        uint64_t offset; // in the file
        uint64_t size;
    };
    std::vector<Piece> pieces;
    uint64_t size = 0;
};

// Reads a packet's bytes as one run, wherever its pages put them.
class OggPacketCursor {
  public:
    OggPacketCursor(platform::InputFile& file, const OggPacket& packet)
        : file_(file), packet_(packet) {}

    // Up to count bytes; fewer at the packet's end.
    uint32_t Read(uint8_t* out, uint32_t count);
    // False when the packet ends first.
    bool Skip(uint64_t count);
    uint64_t Left() const { return packet_.size - position_; }

  private:
    platform::InputFile& file_;
    const OggPacket& packet_;
    uint64_t position_ = 0;
    size_t piece_ = 0;
    uint64_t inPiece_ = 0;
};

// Walks the pages of one logical stream from the start of the file and puts its packets
// together. The pages must follow one another without a gap; the walk ends at bytes that are no
// page, at the end of the file, and after a bounded number of pages.
class OggPacketReader {
  public:
    // The stream whose first page starts with a Vorbis identification packet, among the
    // streams that begin the file.
    static std::optional<OggPacketReader> ForVorbis(platform::InputFile& file);

    // The next whole packet of the stream; false when there is none.
    bool Next(OggPacket& packet);
    uint32_t Serial() const { return serial_; }

  private:
    struct Page {
        uint64_t offset = 0;
        uint8_t flags = 0;
        uint32_t serial = 0;
        uint64_t dataOffset = 0;
        std::vector<uint8_t> lacing;
    };
    OggPacketReader(platform::InputFile& file, uint32_t serial) : file_(file), serial_(serial) {}
    static bool ReadPage(platform::InputFile& file, uint64_t offset, Page& page);
    static uint64_t PageEnd(const Page& page);
    bool NextPageOfStream();

    platform::InputFile& file_;
    uint32_t serial_;
    Page page_;
    bool havePage_ = false;
    uint64_t nextPageOffset_ = 0;
    size_t segment_ = 0;         // the next lacing value of the current page
    uint64_t segmentOffset_ = 0; // where its data starts
    int pagesWalked_ = 0;
};

// The granule position of the last page of the stream that has one, from the file's end.
std::optional<uint64_t> LastGranulePosition(platform::InputFile& file, uint32_t serial);

} // namespace control
