// CIF entries: headed records of four codings, or nine raw frames known by name.
#include "cif.h"

#include <string>

#include "compression04.h"
#include "compression08.h"
#include "rle.h"
#include "type_names.h"

namespace {

// One row of the table below; the name views a string literal, so it stays valid for the whole
// run.
struct HeaderlessCif {
    std::string_view name;
    FrameSize size;
};

// Nine frames of the size given here make the whole entry, so the exact lengths are 576 bytes for
// 8 x 8, 81 for 3 x 3 and 3600 for 20 x 20. A name alone does not make an entry headerless;
// DecodeCif compares the length as well.
constexpr HeaderlessCif kHeaderlessCifs[] = {
    {"BRASS.CIF", {8, 8}},   {"BRASS2.CIF", {8, 8}},  {"MARBLE.CIF", {3, 3}},
    {"MARBLE2.CIF", {3, 3}}, {"PARCH.CIF", {20, 20}}, {"SCROLL.CIF", {20, 20}},
};

// The most bytes each stream byte can give, so that a frame its record cannot make is refused
// before its pixels are allocated. Type 04: a copy of at most 18 bytes takes 2 stream bytes
// (and a flag byte serves 8 units), so at most 9 bytes per byte. Type 08: every symbol starts
// in the stream, takes at least one bit and gives at most 60 bytes, so at most 480 per byte.
constexpr std::uint64_t kType04MostPerByte = 9;
constexpr std::uint64_t kType08MostPerByte = 480;
// A record's length word has 16 bits. For type 08 this limit covers the 2-byte pixel count
// together with the stream.
constexpr std::size_t kMostRecordData = 0xFFFF;

// The leading :: is needed: inside this namespace the plain name finds this one-argument function,
// which hides the global one taking a width and a height.
std::string SizeText(const Frame& frame) { return ::SizeText(frame.width, frame.height); }

// Why a record's data cannot make its frame (its coding unknown, its data the wrong size for
// it), or nothing. Checked before the frame's pixels are allocated.
std::string CannotMake(std::uint8_t coding, std::span<const std::uint8_t> data, const Frame& picture) {
    // Two 16-bit sides can claim up to 65535 x 65535 = 4,294,836,225 pixels, so the comparisons
    // below are made in 64 bits.
    const std::uint64_t pixels = picture.PixelCount();
    const std::string cannotMake =
        "cannot make " + SizeText(picture) + " pixels from " + std::to_string(data.size()) + " bytes";
    switch (coding) {
    case kCifRaw:
        // Raw data must match exactly, neither short nor long: a 4 x 3 frame takes 12 bytes. A
        // frame with a zero side passes with no data.
        if (data.size() != pixels) {
            return "holds " + std::to_string(data.size()) + " bytes, not " + SizeText(picture) + " raw pixels";
        }
        return {};
    case kCifRle:
        // Passing here is no proof of a good stream, just that its length could be enough;
        // DecodeFrameData finds the damage inside it.
        return pixels > RleMostDecoded(data.size()) ? cannotMake : std::string();
    case kCifType04:
        // For example, 10 data bytes can make up to 90 pixels, so a frame of 91 is refused.
        return pixels > kType04MostPerByte * data.size() ? cannotMake : std::string();
    case kCifType08: {
        // This must come before the count is read, and it also keeps the subtraction below from
        // wrapping round.
        if (data.size() < kType08CountSize) return "has no room for its pixel count";
        std::uint16_t count = ReadU16(data.data());
        // The count has 16 bits, so a type 08 frame of more than 65535 pixels can never match it
        // and is refused here.
        if (count != pixels) return "counts " + std::to_string(count) + " pixels, not " + SizeText(picture);
        return pixels > kType08MostPerByte * (data.size() - kType08CountSize) ? cannotMake : std::string();
    }
    // DecodeFrameData relies on this refusal, since its own default case takes whatever is left as
    // type 08.
    default:
        return "has coding " + std::to_string(coding) + ", none of 0, 2, 4 and 8";
    }
}

// The pixels of a record's frame from its data (which CannotMake passed), or the reason they
// cannot be had. picture holds the frame's size; its pixels are filled here.
std::string DecodeFrameData(std::uint8_t coding, std::span<const std::uint8_t> data, Frame& picture) {
    const std::size_t pixels = picture.PixelCount();
    std::optional<Bytes> decoded;
    switch (coding) {
    case kCifRaw:
        picture.pixels.assign(data.begin(), data.end());
        return {};
    case kCifRle: {
        // The decoder is given no separate pixel count: the length of this buffer tells it how
        // much to produce.
        picture.pixels.resize(pixels);
        Result<std::size_t> used = DecodeRle(data, picture.pixels);
        if (!used) return used.problem;
        // Run-length data must be used up to its last byte. Types 04 and 08 are laxer: their
        // decoders stop once the frame is full and do not report bytes left over.
        if (*used.value != data.size()) {
            return "is complete after " + std::to_string(*used.value) + " of its " + std::to_string(data.size()) +
                   " bytes";
        }
        return {};
    }
    case kCifType04:
        decoded = DecodeType04(data, pixels);
        if (!decoded) return "has a damaged type 04 stream";
        break;
    default:
        // The count was already compared with the frame's size, so it is skipped and the stream
        // alone is decoded.
        decoded = DecodeType08(data.subspan(kType08CountSize), pixels);
        if (!decoded) return "has a damaged type 08 stream";
        break;
    }
    picture.pixels = std::move(*decoded);
    return {};
}

// Walks the records from the front, at being the offset of the next unread byte. The first bad
// record refuses the whole entry, and no earlier frames are returned. An empty entry gives a file
// without frames.
Result<CifFile> DecodeHeaded(std::span<const std::uint8_t> entry) {
    CifFile file;
    std::uint64_t totalPixels = 0;
    std::size_t at = 0;
    for (std::size_t index = 0; at < entry.size(); ++index) {
        // Comparing what remains, rather than adding to at, cannot wrap, because at never passes
        // the entry's end.
        if (entry.size() - at < kCifHeaderSize) return Problem{FrameName(index) + "'s header is cut short"};
        const std::uint8_t* header = &entry[at];
        CifFrame frame;
        frame.x = ReadU16(header);
        frame.y = ReadU16(header + 2);
        frame.picture.width = ReadU16(header + 4);
        frame.picture.height = ReadU16(header + 6);
        frame.flags = ReadU16(header + 8);
        std::size_t length = ReadU16(header + 10);
        // Moving past the header first makes the next check count data bytes alone: in a 20-byte
        // entry with a length word of 10, 8 bytes remain and the record is refused.
        at += kCifHeaderSize;
        if (entry.size() - at < length) {
            return Problem{FrameName(index) + " ends early: " + std::to_string(entry.size() - at) + " of its " +
                           std::to_string(length) + " bytes are there"};
        }
        // Flags of 0x1208 give coding 8, while frame.flags keeps the 0x12 for writing back.
        const auto coding = static_cast<std::uint8_t>(frame.flags & kCifCodingMask);
        std::span<const std::uint8_t> data = entry.subspan(at, length);
        std::string problem = CannotMake(coding, data, frame.picture);
        if (!problem.empty()) return Problem{FrameName(index) + " " + problem};
        totalPixels += frame.picture.PixelCount();
        // The total is checked before decoding because short records can claim large frames: a
        // type 08 record with 139 data bytes passes CannotMake for 65535 pixels, as 137 x 480 =
        // 65760. Without a running limit, many such records could demand far more memory than the
        // entry's own size suggests.
        if (totalPixels > kMaxAnimationPixels) {
            return Problem{"frames up to " + FrameName(index) + " hold more pixels than an animation may have"};
        }
        problem = DecodeFrameData(coding, data, frame.picture);
        if (!problem.empty()) return Problem{FrameName(index) + " " + problem};
        at += length;
        file.frames.push_back(std::move(frame));
    }
    return file;
}

// The entry must be exactly nine frames long, which DecodeCif has checked; nothing here guards
// against reading past its end. Position and flags keep their zero defaults, which
// CannotBeHeaderless demands when the file is written again.
CifFile DecodeHeaderless(FrameSize size, std::span<const std::uint8_t> entry) {
    CifFile file;
    file.headerless = true;
    const std::size_t pixels = std::size_t{size.width} * size.height;
    for (std::size_t index = 0; index < kHeaderlessCifFrames; ++index) {
        CifFrame frame;
        frame.picture.width = size.width;
        frame.picture.height = size.height;
        // With 8 x 8 frames, frame 2 starts at byte 128 and ends before byte 192.
        auto start = entry.begin() + static_cast<std::ptrdiff_t>(index * pixels);
        frame.picture.pixels.assign(start, start + static_cast<std::ptrdiff_t>(pixels));
        file.frames.push_back(std::move(frame));
    }
    return file;
}

std::string RecordTooLong(std::size_t bytes) {
    return "would take " + std::to_string(bytes) + " bytes, more than a record holds (65535)";
}

// Why a headed frame of this size cannot be stored in its coding whatever its pixels, or nothing.
std::string CannotStore(std::uint8_t coding, const Frame& picture) {
    switch (coding) {
    case kCifRaw:
        // Raw pixels take a byte each, so 255 x 257 = 65535 just fits and 256 x 256 = 65536 does
        // not.
        return picture.PixelCount() > kMostRecordData ? RecordTooLong(picture.PixelCount()) : std::string();
    case kCifRle:
    case kCifType04:
        // The length of these two codings depends on the pixels, so EncodeFrameData checks it
        // after encoding.
        return {};
    case kCifType08:
        if (picture.PixelCount() > 0xFFFF) return "has " + SizeText(picture) + " pixels, more than type 08 counts (65535)";
        return {};
    default:
        return "has coding " + std::to_string(coding) + ", none of 0, 2, 4 and 8";
    }
}

// Why a headerless file of this name cannot hold these frames whatever their pixels, or nothing.
std::optional<std::string> CannotBeHeaderless(std::string_view name, const CifFile& file) {
    std::optional<FrameSize> size = HeaderlessCifFrameSize(name);
    if (!size) return "is headerless, which only BRASS, BRASS2, MARBLE, MARBLE2, PARCH and SCROLL can be";
    const std::string wanted = std::to_string(size->width) + " x " + std::to_string(size->height);
    if (file.frames.size() != kHeaderlessCifFrames) {
        return "has " + std::to_string(file.frames.size()) + " frames; a headerless CIF has 9";
    }
    for (std::size_t index = 0; index < file.frames.size(); ++index) {
        const CifFrame& frame = file.frames[index];
        if (frame.picture.width != size->width || frame.picture.height != size->height) {
            return FrameName(index) + " is " + SizeText(frame.picture) + "; a headerless CIF of this name has " + wanted +
                   " frames";
        }
        // The headerless layout has no place for these values, so writing the file would lose them
        // silently.
        if (frame.x != 0 || frame.y != 0 || frame.flags != 0) {
            return FrameName(index) + " has a position or flags, which a headerless CIF cannot keep";
        }
    }
    return std::nullopt;
}

// The record data of a frame in its coding (which CannotStore passed), or the reason it cannot
// be stored.
Result<Bytes> EncodeFrameData(std::uint8_t coding, const Frame& picture) {
    Bytes data;
    switch (coding) {
    case kCifRaw:
        data = picture.pixels;
        break;
    case kCifRle:
        AppendRle(picture.pixels, data);
        break;
    case kCifType04:
        data = EncodeType04(picture.pixels);
        break;
    default: {
        std::optional<Bytes> stream = EncodeType08(picture.pixels);
        // This can happen only above 65223 pixels, where poorly matching data needs nearly one
        // symbol for each pixel.
        if (!stream) return Problem{"would need more type 08 codes than the format counts"};
        // The cast loses nothing, because CannotStore has refused frames of more than 65535
        // pixels.
        AppendU16(data, static_cast<std::uint16_t>(picture.pixels.size()));
        data.insert(data.end(), stream->begin(), stream->end());
        break;
    }
    }
    // The count is included here, so the longest type 08 stream that fits has 65533 bytes.
    if (data.size() > kMostRecordData) return Problem{RecordTooLong(data.size())};
    return data;
}

Bytes EncodeHeaderless(const CifFile& file) {
    Bytes entry;
    for (const CifFrame& frame : file.frames) {
        entry.insert(entry.end(), frame.picture.pixels.begin(), frame.picture.pixels.end());
    }
    return entry;
}

Result<Bytes> EncodeHeaded(std::string_view name, const CifFile& file) {
    Bytes entry;
    for (std::size_t index = 0; index < file.frames.size(); ++index) {
        const CifFrame& frame = file.frames[index];
        Result<Bytes> data = EncodeFrameData(static_cast<std::uint8_t>(frame.flags & kCifCodingMask), frame.picture);
        if (!data) return Problem{FrameName(index) + " " + data.problem};
        // The order must match the offsets DecodeHeaded reads. The length comes from the new data,
        // which EncodeFrameData has kept within 16 bits; its cast also gives the list the single
        // element type it needs.
        for (std::uint16_t word : {frame.x, frame.y, frame.picture.width, frame.picture.height, frame.flags,
                                   static_cast<std::uint16_t>(data.value->size())}) {
            AppendU16(entry, word);
        }
        entry.insert(entry.end(), data.value->begin(), data.value->end());
    }
    // This is the test DecodeCif makes, and it has to wait until the encoded length is known. For
    // example, MARBLE.CIF with one raw 3 x 23 frame takes 12 + 69 = 81 bytes, the same as nine 3 x
    // 3 frames.
    if (std::optional<FrameSize> size = HeaderlessCifFrameSize(name);
        size && entry.size() == kHeaderlessCifFrames * size->width * size->height) {
        return Problem{"would be " + std::to_string(entry.size()) +
                       " bytes long, the size of a headerless CIF of its name, and be read as one"};
    }
    return entry;
}

}  // namespace

std::optional<FrameSize> HeaderlessCifFrameSize(std::string_view name) {
    for (const HeaderlessCif& cif : kHeaderlessCifs) {
        if (SameInAnyCase(cif.name, name)) return cif.size;
    }
    return std::nullopt;
}

Result<CifFile> DecodeCif(std::string_view name, std::span<const std::uint8_t> entry) {
    // Length decides between the layouts before any header is read, so an entry matching both is
    // taken as headerless; EncodeHeaded must keep the same condition.
    if (std::optional<FrameSize> size = HeaderlessCifFrameSize(name);
        size && entry.size() == kHeaderlessCifFrames * size->width * size->height) {
        return DecodeHeaderless(*size, entry);
    }
    return DecodeHeaded(entry);
}

// Reports the first problem found. It does not look at the pixel data, so a file it accepts may
// still be refused by EncodeCif, for instance when run-length data grows past 65535 bytes.
std::optional<std::string> CifLayoutProblem(std::string_view name, const CifFile& file) {
    if (file.headerless) return CannotBeHeaderless(name, file);
    for (std::size_t index = 0; index < file.frames.size(); ++index) {
        const CifFrame& frame = file.frames[index];
        std::string problem = CannotStore(static_cast<std::uint8_t>(frame.flags & kCifCodingMask), frame.picture);
        if (!problem.empty()) return FrameName(index) + " " + problem;
    }
    return std::nullopt;
}

Result<Bytes> EncodeCif(std::string_view name, const CifFile& file) {
    // The encoders go by the length of the pixel data while the header states width and height, so
    // a mismatch would write a record that does not decode to its stated size.
    for (std::size_t index = 0; index < file.frames.size(); ++index) {
        const Frame& picture = file.frames[index].picture;
        if (picture.pixels.size() != picture.PixelCount()) {
            return Problem{FrameName(index) + " has " + std::to_string(picture.pixels.size()) + " pixels, not " +
                           SizeText(picture)};
        }
    }
    // This must precede encoding: EncodeFrameData treats an unknown coding as type 08, and
    // EncodeHeaderless joins whatever frames it is given without checks.
    if (std::optional<std::string> problem = CifLayoutProblem(name, file)) return Problem{*problem};
    return file.headerless ? Result<Bytes>(EncodeHeaderless(file)) : EncodeHeaded(name, file);
}
