// Type 04, an LZSS variant: flag bytes, each for 8 units: a literal byte or a 2-byte ring copy.
#include "compression04.h"

#include "match_finder.h"
#include "ring.h"

namespace {

// The ring starts as spaces, written from 18 bytes before its end (the longest copy).
constexpr std::size_t kLongestCopy = 18;
constexpr std::size_t kShortestCopy = 3;
constexpr std::size_t kFirstWritePosition = kRingSize - kLongestCopy;
constexpr unsigned kUnitsPerFlag = 8;

}  // namespace

std::optional<Bytes> DecodeType04(std::span<const std::uint8_t> stream, std::size_t size) {
    // A copy of 18 bytes takes 2 stream bytes, so no stream gives more than 9 bytes for each of
    // its own; a larger wanted size (from a damaged header) is refused before allocating it.
    if (size / (kLongestCopy / 2) > stream.size()) return std::nullopt;
    Bytes out(size);
    std::size_t in = 0;
    std::size_t done = 0;
    unsigned flags = 0;
    unsigned unitsLeft = 0;
    while (done < size) {
        if (unitsLeft == 0) {
            if (in == stream.size()) return std::nullopt;
            flags = stream[in++];
            unitsLeft = kUnitsPerFlag;
        }
        bool literal = flags & 1;
        flags >>= 1;
        --unitsLeft;
        if (literal) {
            if (in == stream.size()) return std::nullopt;
            out[done++] = stream[in++];
        } else {
            if (stream.size() - in < 2) return std::nullopt;
            std::size_t position = stream[in] | ((stream[in + 1] & 0xF0u) << 4);
            std::size_t length = (stream[in + 1] & 0x0Fu) + kShortestCopy;
            in += 2;
            if (length > size - done) return std::nullopt;
            // The ring position of the next byte written is (4078 + done) mod 4096; a copy from
            // that very position reaches back the whole ring.
            std::size_t writePosition = (kFirstWritePosition + done) & kRingMask;
            std::size_t distance = ((writePosition - position - 1) & kRingMask) + 1;
            CopyFromRing(out.data(), done, distance, length);
            done += length;
        }
    }
    return out;
}

Bytes EncodeType04(std::span<const std::uint8_t> data) {
    Bytes stream;
    std::size_t flagIndex = 0;
    unsigned unitsInGroup = kUnitsPerFlag;
    ParseGreedily<kLongestCopy, MatchTies::kFirstFound>(data, [&](const ParsedUnit& unit) {
        if (unitsInGroup == kUnitsPerFlag) {
            flagIndex = stream.size();
            stream.push_back(0);
            unitsInGroup = 0;
        }
        if (unit.length == 1) {
            stream[flagIndex] |= static_cast<std::uint8_t>(1u << unitsInGroup);
            stream.push_back(unit.literal);
        } else {
            std::size_t position = unit.matchPosition;
            stream.push_back(static_cast<std::uint8_t>(position));
            stream.push_back(static_cast<std::uint8_t>(((position >> 4) & 0xF0) | (unit.length - kShortestCopy)));
        }
        ++unitsInGroup;
    });
    return stream;
}
