// CFA entries: bit-packed codes into a colour table, run-length coded.
#include "cfa.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rle.h"

namespace {

// The largest value that the header's 16-bit length and start fields can hold.
constexpr std::size_t kMostEntryBytes = 0xFFFF;
// At this width a code fills a whole byte and is itself the palette index, so rows are copied
// instead of packed.
constexpr unsigned kMostBits = 8;
// A palette index a code of the colour table cannot give: it marks codes beyond the table.
constexpr std::uint16_t kNoColour = 0x100;

// Rounds up to whole bytes: 5 codes of 3 bits take 15 bits, and (15 + 7) / 8 gives 2 bytes.
std::size_t BytesPerRow(std::size_t width, unsigned bitsPerCode) { return (width * bitsPerCode + 7) / 8; }

// The fewest bits (at least 1) whose codes reach count codes.
unsigned BitsFor(std::size_t count) {
    // Five codes give 3 bits, since 4 < 5 <= 8. A count of 0 or 1 gives 1, so even an empty table
    // yields a width the decoder accepts.
    unsigned bits = 1;
    while ((std::size_t{1} << bits) < count) ++bits;
    return bits;
}

}  // namespace

void UnpackCodes(std::span<const std::uint8_t> packed, unsigned bitsPerCode, std::size_t width, std::size_t bytesPerRow,
                 std::span<std::uint8_t> codes) {
    // A zero width has no codes to unpack and would divide by zero below.
    if (width == 0) return;
    const std::size_t rows = codes.size() / width;
    const unsigned mask = (1u << bitsPerCode) - 1;
    for (std::size_t row = 0; row < rows; ++row) {
        // Every row starts from its own byte with an empty buffer, so the padding of one row never
        // leaks into the next.
        const std::uint8_t* in = packed.data() + row * bytesPerRow;
        std::uint8_t* out = codes.data() + row * width;
        if (bitsPerCode == kMostBits) {
            std::memcpy(out, in, width);
            continue;
        }
        // held bits of the last bytes read are at the bottom of buffer, the next code's first.
        unsigned buffer = 0;
        unsigned held = 0;
        for (std::size_t x = 0; x < width; ++x) {
            // Codes have at most 7 bits here, so one more byte is enough. With 3-bit codes, 0xB9
            // 0x80 gives 5 and 6 from the first byte; 2 bits are then held, the second byte makes
            // 10, and the shift by 7 gives 3.
            if (held < bitsPerCode) {
                buffer = (buffer << 8) | *in++;
                held += 8;
            }
            held -= bitsPerCode;
            // Bits of codes already taken stay above the held ones in buffer; the mask removes
            // them.
            out[x] = static_cast<std::uint8_t>((buffer >> held) & mask);
        }
    }
}

void PackCodes(std::span<const std::uint8_t> codes, unsigned bitsPerCode, std::size_t width, std::size_t bytesPerRow,
               Bytes& out) {
    if (width == 0) return;
    const std::size_t rows = codes.size() / width;
    const std::size_t start = out.size();
    // The zero fill supplies any whole padding bytes of a row. Row pointers are taken only after
    // this, because resizing may move the storage.
    out.resize(start + rows * bytesPerRow, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint8_t* in = codes.data() + row * width;
        std::uint8_t* packed = out.data() + start + row * bytesPerRow;
        if (bitsPerCode == kMostBits) {
            std::memcpy(packed, in, width);
            continue;
        }
        unsigned buffer = 0;
        unsigned held = 0;
        for (std::size_t x = 0; x < width; ++x) {
            // The code is not masked, so one of bitsPerCode bits or more would overwrite bits of
            // the code before it.
            buffer = (buffer << bitsPerCode) | in[x];
            held += bitsPerCode;
            // At most 7 bits were left over and at most 7 are added, so no more than one byte is
            // ever complete.
            if (held >= 8) {
                held -= 8;
                *packed++ = static_cast<std::uint8_t>(buffer >> held);
            }
        }
        // Moves the leftover bits to the top of the last byte. The 3-bit codes 5, 6, 3 make 0xB9
        // with one bit left, which becomes 0x80.
        if (held > 0) *packed = static_cast<std::uint8_t>(buffer << (8 - held));
    }
}

// Checks the header's sizes before making any large buffer, then expands the run-length stream for
// all frames at once and maps each frame's codes through the colour table. The later start offsets
// and the total length are stored as read and not compared with the data.
Result<CfaFile> DecodeCfa(std::span<const std::uint8_t> entry) {
    if (entry.size() < kCfaHeaderSize) {
        return Problem{"is " + std::to_string(entry.size()) + " bytes long, shorter than its 76-byte header"};
    }
    CfaFile file;
    file.width = ReadU16(&entry[0]);
    file.height = ReadU16(&entry[2]);
    file.bytesPerRow = ReadU16(&entry[4]);
    file.xOffset = ReadU16(&entry[6]);
    file.yOffset = ReadU16(&entry[8]);
    file.bitsPerCode = entry[10];
    const std::size_t frameCount = entry[11];
    for (std::size_t i = 0; i < kCfaStartTableSize; ++i) file.starts[i] = ReadU16(&entry[12 + 2 * i]);
    file.totalLength = ReadU16(&entry[72]);
    file.unknown = {entry[74], entry[75]};

    const unsigned bits = file.bitsPerCode;
    const std::size_t width = file.width;
    const std::size_t height = file.height;
    const std::size_t rowBytes = file.bytesPerRow;
    if (bits < 1 || bits > kMostBits) return Problem{"has " + std::to_string(bits) + " bits per code, not 1 to 8"};
    // Keeps UnpackCodes from reading beyond a row. Longer rows are accepted, their surplus being
    // padding.
    if (rowBytes * 8 < width * bits) {
        return Problem{"has rows of " + std::to_string(rowBytes) + " bytes, too short for " + std::to_string(width) +
                       " codes of " + std::to_string(bits) + " bits"};
    }
    const std::size_t dataStart = file.starts[0];
    if (dataStart < kCfaHeaderSize || dataStart > entry.size()) {
        return Problem{"has its pixel data start at " + std::to_string(dataStart) +
                       ", not between its 76-byte header and its end (" + std::to_string(entry.size()) + ")"};
    }
    file.colours.assign(entry.begin() + kCfaHeaderSize, entry.begin() + static_cast<std::ptrdiff_t>(dataStart));
    const std::size_t tableCodes = file.colours.size();
    if (bits == kMostBits && tableCodes > 0) {
        return Problem{"has a colour table of " + std::to_string(tableCodes) + " codes with 8 bits per code"};
    }
    // A table shorter than the bits allow is accepted; a code beyond it is refused only if a pixel
    // uses it.
    if (bits < kMostBits && tableCodes > (std::size_t{1} << bits)) {
        return Problem{"has a colour table of " + std::to_string(tableCodes) + " codes, more than " +
                       std::to_string(bits) + " bits reach"};
    }

    std::span<const std::uint8_t> stream = entry.subspan(dataStart);
    const std::uint64_t frameBytes = std::uint64_t{rowBytes} * height;
    const std::uint64_t packedBytes = frameBytes * frameCount;
    // The header can claim up to 65535 x 65535 x 255 bytes, which 64 bits hold. Comparing this
    // with the bound for the stream's length comes before packed is allocated at that size.
    if (packedBytes > RleMostDecoded(stream.size())) {
        return Problem{"cannot make " + std::to_string(frameCount) + " frames of " + SizeText(rowBytes, height) +
                       " bytes from " + std::to_string(stream.size()) + " bytes"};
    }
    // Needs its own test, because with 1-bit codes each packed byte becomes eight pixels.
    if (std::uint64_t{width} * height * frameCount > kMaxAnimationPixels) {
        return Problem{"has more pixels than an animation may have"};
    }
    Bytes packed(packedBytes);
    Result<std::size_t> used = DecodeRle(stream, packed);
    if (!used) return Problem{"pixel data " + used.problem};
    // The decoder reports how many bytes it consumed; what follows is kept so that EncodeCfa can
    // write it back.
    file.trailing.assign(stream.begin() + static_cast<std::ptrdiff_t>(*used.value), stream.end());

    // Each code's palette index, kNoColour beyond the table.
    std::array<std::uint16_t, 256> colourOf;
    // Real palette indices end at 255, so bit 8 belongs to the marker alone.
    colourOf.fill(kNoColour);
    for (unsigned code = 0; code < 256; ++code) {
        if (bits == kMostBits)
            colourOf[code] = static_cast<std::uint16_t>(code);
        else if (code < tableCodes)
            colourOf[code] = file.colours[code];
    }
    for (std::size_t index = 0; index < frameCount; ++index) {
        Frame frame{file.width, file.height, Bytes(width * height)};
        UnpackCodes(std::span(packed).subspan(index * frameBytes, frameBytes), bits, width, rowBytes, frame.pixels);
        std::uint16_t beyond = 0;
        for (std::uint8_t& pixel : frame.pixels) {
            std::uint16_t colour = colourOf[pixel];
            // Collecting the bits lets one test after the loop find a bad code anywhere in the
            // frame. Padding codes are not unpacked and so cannot cause a refusal.
            beyond |= colour;
            pixel = static_cast<std::uint8_t>(colour);
        }
        if (beyond & kNoColour) return Problem{FrameName(index) + " has a code beyond the colour table"};
        file.frames.push_back(std::move(frame));
    }
    return file;
}

// Works out a lower bound from the sizes alone, without looking at pixels. Passing it does not
// promise that the entry fits: EncodeCfa still measures the real result.
std::optional<std::string> CfaLayoutProblem(const CfaFile& file) {
    const std::uint64_t frameCount = file.frames.size();
    if (frameCount > kCfaMostFrames) return "has " + std::to_string(frameCount) + " frames; a CFA holds at most 255";
    // Each frame's rows are run-length coded on their own. Its codes are palette indices, or
    // codes into the table, which keeps its colours and may gain more.
    const std::uint64_t rowsOfIndices = std::uint64_t{file.width} * file.height;
    // The first candidate stores palette indices at one byte per pixel, with no table.
    std::uint64_t least = frameCount * RleLeastEncoded(rowsOfIndices);
    const std::size_t tableCodes = file.colours.size();
    if (tableCodes <= kCfaMostTableCodes) {
        // The second candidate keeps the present table at its narrowest width. For a width of 10
        // and 5 colours, 3 bits make rows of 4 bytes instead of 10, at the price of 5 table bytes.
        const std::uint64_t rowsOfCodes = std::uint64_t{BytesPerRow(file.width, BitsFor(tableCodes))} * file.height;
        least = std::min(least, tableCodes + frameCount * RleLeastEncoded(rowsOfCodes));
    }
    least += kCfaHeaderSize + file.trailing.size();
    if (least > kMostEntryBytes) {
        return "would be at least " + std::to_string(least) +
               " bytes long, more than its 16-bit length and start table reach (65535)";
    }
    return std::nullopt;
}

// Goes over the frames twice: the first pass completes the colour table, since its final size sets
// the bits per code, and the second packs and run-length codes each frame with that width.
Result<Bytes> EncodeCfa(const CfaFile& file) {
    const std::size_t width = file.width;
    const std::size_t height = file.height;
    const std::size_t frameCount = file.frames.size();
    if (std::optional<std::string> problem = CfaLayoutProblem(file)) return Problem{*problem};
    for (std::size_t index = 0; index < frameCount; ++index) {
        const Frame& frame = file.frames[index];
        // The codes buffer below is sized for one frame of the file's dimensions, so a larger
        // frame would write past its end.
        if (frame.width != width || frame.height != height || frame.pixels.size() != width * height) {
            return Problem{FrameName(index) + " is " + SizeText(frame.width, frame.height) + " with " +
                           std::to_string(frame.pixels.size()) + " pixels, not " + SizeText(width, height)};
        }
    }

    // The table as it was, then each palette index it lacks in the order the frames show them.
    Bytes colours = file.colours;
    std::array<int, 256> codeOf;
    codeOf.fill(-1);
    // Runs backwards so that the lowest code wins when a palette index occurs twice: in a table of
    // 7, 9, 7, index 7 is first given code 2 and then code 0.
    for (std::size_t code = colours.size(); code-- > 0;) codeOf[colours[code]] = static_cast<int>(code);
    for (const Frame& frame : file.frames) {
        for (std::uint8_t pixel : frame.pixels) {
            if (codeOf[pixel] < 0) {
                // The size before the append is the position, and so the code, that the new colour
                // takes.
                codeOf[pixel] = static_cast<int>(colours.size());
                colours.push_back(pixel);
            }
        }
    }
    unsigned bits = kMostBits;
    // From 129 codes on, 8 bits would be needed anyway, and at that width the format has no table.
    // The existing table is dropped too, and each index becomes its own code.
    if (colours.size() > kCfaMostTableCodes) {
        colours.clear();
        for (int index = 0; index < 256; ++index) codeOf[index] = index;
    } else {
        bits = BitsFor(colours.size());
    }
    const std::size_t rowBytes = BytesPerRow(width, bits);

    // The colour table, then the frames and the trailing bytes, after the header.
    Bytes body = colours;
    std::array<std::size_t, kCfaStartTableSize> starts{};
    // Set even when there are no frames, because DecodeCfa finds the end of the colour table from
    // it.
    starts[0] = kCfaHeaderSize + body.size();
    Bytes codes(frameCount > 0 ? width * height : 0);
    Bytes packed;
    for (std::size_t index = 0; index < frameCount; ++index) {
        // Noted before the frame's data is appended. Frames after the 30th get no start, and
        // decoding does not need one.
        if (index < kCfaStartTableSize) starts[index] = kCfaHeaderSize + body.size();
        const Bytes& pixels = file.frames[index].pixels;
        // The first pass gave every pixel value in the frames a code, so no -1 is left to be
        // narrowed here.
        std::transform(pixels.begin(), pixels.end(), codes.begin(),
                       [&](std::uint8_t pixel) { return static_cast<std::uint8_t>(codeOf[pixel]); });
        packed.clear();
        PackCodes(codes, bits, width, rowBytes, packed);
        AppendRle(packed, body);
    }
    body.insert(body.end(), file.trailing.begin(), file.trailing.end());
    const std::size_t total = kCfaHeaderSize + body.size();
    // No start lies beyond the total, so this one test also covers the narrowing of the starts to
    // 16 bits below.
    if (total > kMostEntryBytes) {
        return Problem{"would be " + std::to_string(total) +
                       " bytes long, more than its 16-bit length and start table reach (65535)"};
    }

    Bytes entry;
    entry.reserve(total);
    // The order is that of the header's first five fields. With at most 8 bits per code, rowBytes
    // never exceeds width and so fits 16 bits.
    for (std::size_t word : {width, height, rowBytes, std::size_t{file.xOffset}, std::size_t{file.yOffset}}) {
        AppendU16(entry, static_cast<std::uint16_t>(word));
    }
    entry.push_back(static_cast<std::uint8_t>(bits));
    // CfaLayoutProblem has already refused more than 255 frames, so the count fits its byte.
    entry.push_back(static_cast<std::uint8_t>(frameCount));
    for (std::size_t start : starts) AppendU16(entry, static_cast<std::uint16_t>(start));
    AppendU16(entry, static_cast<std::uint16_t>(total));
    entry.insert(entry.end(), file.unknown.begin(), file.unknown.end());
    entry.insert(entry.end(), body.begin(), body.end());
    return entry;
}
