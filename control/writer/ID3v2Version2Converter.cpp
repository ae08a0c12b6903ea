/*
 * Converts one version 2.2 frame into a version 2.3 frame. ToVersion3 looks the three-character id
 * up in the Successors table and passes the frame's data unchanged to
 * ID3v2FrameConverter::Version3Frame under the four-character id. APIC is the one id whose data
 * PictureData reshapes first, because the picture's three-letter format must become a MIME type.
 * An id without a successor, or a picture too short for its fixed fields, yields nothing, so that
 * frame is not carried over.
 */
#include "control/writer/ID3v2Version2Converter.h"

#include "control/writer/ID3v2FrameConverter.h"

#include <utility>

namespace control {
namespace {

using IdPair = std::pair<std::string_view, std::string_view>;

// Every version 2.2 frame with a successor of the same layout, but PIC (see PictureData).
constexpr IdPair Successors[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"},
    {"GEO", "GEOB"}, {"GP1", "GRP1"}, {"IPL", "IPLS"}, {"MCI", "MCDI"}, {"MLL", "MLLT"},
    {"MVI", "MVIN"}, {"MVN", "MVNM"}, {"PIC", "APIC"}, {"POP", "POPM"}, {"REV", "RVRB"},
    {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"},
    {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCP", "TCMP"}, {"TCR", "TCOP"}, {"TDA", "TDAT"},
    {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"},
    {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"},
    {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"}, {"TP2", "TPE2"},
    {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"},
    {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"},
    {"TSI", "TSIZ"}, {"TSP", "TSOP"}, {"TSS", "TSSE"}, {"TST", "TSOT"}, {"TT1", "TIT1"},
    {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"},
    {"UFI", "UFID"}, {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"},
    {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
};

// Only A to Z are lowered, so "PNG" becomes "png" and digits or other bytes pass through as they
// are.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// A linear search of the table; an id that is not listed, including any id of another length,
// yields nothing.
std::optional<std::string_view> ID3v2Version2Converter::SuccessorId(std::string_view id) {
    for (const auto& [old, successor] : Successors)
        if (old == id)
            return successor;
    return std::nullopt;
}

// PIC: encoding, a three-letter image format, picture type, description, picture. APIC has a
// MIME type with its zero byte in place of the format; "-->" (a link) stays as it is.
std::optional<std::string> ID3v2Version2Converter::PictureData(std::string_view data) {
    // Byte 0 is the text encoding and bytes 1 to 3 are the format, so the remaining data starts at
    // 4. At least the picture-type byte must follow, so data of 4 bytes or fewer yields nothing.
    constexpr size_t FormatEnd = 4;
    if (data.size() < FormatEnd + 1)
        return std::nullopt;
    const std::string_view format = data.substr(1, 3);
    std::string mime;
    if (format == "-->")
        mime = "-->";
    else if (format == "JPG")
        mime = "image/jpeg";
    else {
        // Any other format is taken as an image subtype: "GIF" gives "image/gif".
        mime = "image/";
        for (char c : format)
            mime.push_back(LowerAscii(c));
    }
    // Example: encoding 0, "PNG", type 3 becomes encoding 0, "image/png", a zero byte, then type 3
    // and the rest unchanged.
    std::string converted(data.substr(0, 1));
    converted += mime;
    converted.push_back('\0');
    converted.append(data.substr(FormatEnd));
    return converted;
}

std::optional<std::string> ID3v2Version2Converter::ToVersion3(const ID3v2Frame& frame) {
    const std::optional<std::string_view> id = SuccessorId(frame.id);
    if (!id)
        return std::nullopt;
    if (*id != "APIC")
        return ID3v2FrameConverter::Version3Frame(*id, frame.data, 0, 0);
    const std::optional<std::string> data = PictureData(frame.data);
    if (!data)
        return std::nullopt;
    return ID3v2FrameConverter::Version3Frame(*id, *data, 0, 0);
}

} // namespace control
