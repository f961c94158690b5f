// Type 08, an LZSS variant: bits of adaptive Huffman symbols (literals and ring copies) and distances.
#include "compression08.h"

#include <algorithm>
#include <array>

#include "match_finder.h"
#include "ring.h"

namespace {

constexpr std::size_t kLongestCopy = 60;
constexpr std::size_t kShortestCopy = 3;

// Symbols 0-255 are literal bytes; symbol kFirstCopySymbol + n is a copy of n + 3 bytes.
constexpr unsigned kFirstCopySymbol = 256;
constexpr unsigned kSymbols = kFirstCopySymbol + kLongestCopy - kShortestCopy + 1;  // 314
constexpr unsigned kNodes = 2 * kSymbols - 1;                                        // 627
constexpr unsigned kRoot = kNodes - 1;

// A copy's distance back d - 1 (0 to 4095): its upper 6 bits u are sent as the top
// kPositionCodeLength[u] bits of kPositionCode[u] (a prefix code), then its lower 6 bits.
constexpr std::array<std::uint8_t, 64> kPositionCodeLength = {
    3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr std::array<std::uint8_t, 64> kPositionCode = {
    0x00, 0x20, 0x30, 0x40, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78, 0x80, 0x88, 0x90, 0x94, 0x98, 0x9C,
    0xA0, 0xA4, 0xA8, 0xAC, 0xB0, 0xB4, 0xB8, 0xBC, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE,
    0xD0, 0xD2, 0xD4, 0xD6, 0xD8, 0xDA, 0xDC, 0xDE, 0xE0, 0xE2, 0xE4, 0xE6, 0xE8, 0xEA, 0xEC, 0xEE,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
constexpr unsigned kPositionLowBits = 6;

// For each value of the next 8 bits, the upper 6 bits of the distance whose code they start with.
constexpr std::array<std::uint8_t, 256> kUpperBitsOfCode = [] {
    std::array<std::uint8_t, 256> upper{};
    for (unsigned u = 0; u < 64; ++u) {
        unsigned unused = 8 - kPositionCodeLength[u];
        for (unsigned rest = 0; rest < (1u << unused); ++rest) {
            upper[kPositionCode[u] | rest] = static_cast<std::uint8_t>(u);
        }
    }
    return upper;
}();

// Bits most significant first; past the end, zeros. Holds up to 64 bits read ahead.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool AtEnd() const { return nextByte_ * 8 - held_ >= bytes_.size() * 8; }

    unsigned Bit() {
        if (held_ == 0) Refill();
        unsigned bit = static_cast<unsigned>(buffer_ >> 63);
        buffer_ <<= 1;
        --held_;
        return bit;
    }

    unsigned Bits(unsigned count) {
        unsigned value = 0;
        for (unsigned i = 0; i < count; ++i) value = (value << 1) | Bit();
        return value;
    }

private:
    void Refill() {
        buffer_ = 0;
        for (unsigned i = 0; i < 8; ++i, ++nextByte_) {
            std::uint64_t byte = nextByte_ < bytes_.size() ? bytes_[nextByte_] : 0;
            buffer_ |= byte << (56 - 8 * i);
        }
        held_ = 64;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t nextByte_ = 0;  // the first byte not yet in the buffer
    std::uint64_t buffer_ = 0;  // the bits held, the next one highest
    unsigned held_ = 0;
};

// Bits most significant first; the last byte is filled up with zeros.
class BitWriter {
public:
    void Bits(unsigned value, unsigned count) {
        for (unsigned i = count; i-- > 0;) Bit((value >> i) & 1u);
    }

    void Bit(unsigned bit) {
        pending_ = (pending_ << 1) | bit;
        if (++pendingCount_ == 8) {
            bytes_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ = 0;
            pendingCount_ = 0;
        }
    }

    Bytes Finish() {
        if (pendingCount_ > 0) bytes_.push_back(static_cast<std::uint8_t>(pending_ << (8 - pendingCount_)));
        return std::move(bytes_);
    }

private:
    Bytes bytes_;
    unsigned pending_ = 0;
    unsigned pendingCount_ = 0;
};

// The adaptive code tree, kept as a table of nodes sorted by count, the root last. The decoder
// and the encoder change it the same way after every symbol, so they always agree on the code.
class CodeTree {
public:
    CodeTree() {
        for (unsigned s = 0; s < kSymbols; ++s) {
            count_[s] = 1;
            son_[s] = static_cast<std::uint16_t>(s + kNodes);
            parent_[s + kNodes] = static_cast<std::uint16_t>(s);
        }
        for (unsigned i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
            count_[j] = static_cast<std::uint16_t>(count_[i] + count_[i + 1]);
            son_[j] = static_cast<std::uint16_t>(i);
            parent_[i] = parent_[i + 1] = static_cast<std::uint16_t>(j);
        }
        count_[kNodes] = 0xFFFF;  // stops the search for a node's new place
        parent_[kRoot] = 0;
    }

    // Reads one symbol's code, from the root down.
    unsigned ReadSymbol(BitReader& bits) const {
        unsigned node = son_[kRoot];
        while (node < kNodes) node = son_[node + bits.Bit()];
        return node - kNodes;
    }

    // Writes one symbol's code: the path from the root down to its leaf, where the second child
    // of a node (at the odd position) is a 1.
    void WriteSymbol(unsigned symbol, BitWriter& bits) const {
        std::array<std::uint8_t, kNodes> path;
        unsigned depth = 0;
        for (unsigned k = parent_[symbol + kNodes]; k != kRoot; k = parent_[k]) path[depth++] = k & 1u;
        while (depth > 0) bits.Bit(path[--depth]);
    }

    // Counts one more of symbol: every node on its path gains 1, and a node whose count now
    // exceeds the next ones' trades places (with its subtree) with the last of them, so the
    // table stays sorted. The counters are 16 bits and are never scaled down.
    void Count(unsigned symbol) {
        unsigned k = parent_[symbol + kNodes];
        do {
            std::uint16_t count = ++count_[k];
            if (count > count_[k + 1]) {
                unsigned l = LastBelow(count, k + 1);
                count_[k] = count_[l];
                count_[l] = count;
                unsigned sonOfK = son_[k];
                unsigned sonOfL = son_[l];
                son_[l] = static_cast<std::uint16_t>(sonOfK);
                SetParent(sonOfK, l);
                son_[k] = static_cast<std::uint16_t>(sonOfL);
                SetParent(sonOfL, k);
                k = l;
            }
            k = parent_[k];
        } while (k != 0);
    }

private:
    // The last position from `from` on whose count is below `count` (the one at `from` is).
    // The table is sorted by count, and its last entry 0xFFFF ends every search; where the
    // positions below are many (all the unused symbols count 1), halving finds it faster.
    unsigned LastBelow(std::uint16_t count, unsigned from) const {
        unsigned l = from;
        for (int step = 0; step < 4; ++step, ++l) {
            if (count_[l + 1] >= count) return l;
        }
        return static_cast<unsigned>(std::lower_bound(&count_[l + 1], &count_[kNodes], count) - &count_[0]) - 1;
    }

    // A son below kNodes is the first of two children at son and son + 1; from kNodes on it is
    // the leaf of symbol son - kNodes.
    void SetParent(unsigned son, unsigned position) {
        parent_[son] = static_cast<std::uint16_t>(position);
        if (son < kNodes) parent_[son + 1] = static_cast<std::uint16_t>(position);
    }

    std::array<std::uint16_t, kNodes + 1> count_;
    std::array<std::uint16_t, kNodes> son_;
    // The parent of each node position, then, from kNodes on, the position of each symbol's leaf.
    std::array<std::uint16_t, kNodes + kSymbols> parent_;
};

// The distance back of a copy, less 1.
unsigned ReadDistanceCode(BitReader& bits) {
    unsigned value = bits.Bits(8);
    unsigned upper = kUpperBitsOfCode[value];
    for (unsigned i = 2; i < kPositionCodeLength[upper]; ++i) value = (value << 1) | bits.Bit();
    return (upper << kPositionLowBits) | (value & ((1u << kPositionLowBits) - 1));
}

void WriteDistanceCode(unsigned code, BitWriter& bits) {
    unsigned upper = code >> kPositionLowBits;
    unsigned length = kPositionCodeLength[upper];
    bits.Bits(kPositionCode[upper] >> (8 - length), length);
    bits.Bits(code & ((1u << kPositionLowBits) - 1), kPositionLowBits);
}

}  // namespace

std::optional<Bytes> DecodeType08(std::span<const std::uint8_t> stream, std::size_t size) {
    // Every symbol starts in the stream and takes at least one bit, and gives at most 60 bytes;
    // a larger wanted size (from a damaged header) is refused before allocating it.
    if (size / (kLongestCopy * 8) > stream.size()) return std::nullopt;
    Bytes out(size);
    BitReader bits(stream);
    CodeTree tree;
    std::size_t done = 0;
    for (std::size_t symbols = 0; done < size; ++symbols) {
        if (bits.AtEnd() || symbols == kType08MaxSymbols) return std::nullopt;
        unsigned symbol = tree.ReadSymbol(bits);
        tree.Count(symbol);
        if (symbol < kFirstCopySymbol) {
            out[done++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::size_t length = symbol - kFirstCopySymbol + kShortestCopy;
        if (length > size - done) return std::nullopt;
        CopyFromRing(out.data(), done, ReadDistanceCode(bits) + 1, length);
        done += length;
    }
    return out;
}

std::optional<Bytes> EncodeType08(std::span<const std::uint8_t> data) {
    BitWriter bits;
    CodeTree tree;
    std::size_t symbols = 0;
    ParseGreedily<kLongestCopy, MatchTies::kNearest>(data, [&](const ParsedUnit& unit) {
        if (++symbols > kType08MaxSymbols) return;
        bool literal = unit.length == 1;
        auto copyLength = static_cast<unsigned>(unit.length);
        unsigned symbol = literal ? unit.literal : kFirstCopySymbol + copyLength - kShortestCopy;
        tree.WriteSymbol(symbol, bits);
        tree.Count(symbol);
        if (!literal) WriteDistanceCode(static_cast<unsigned>(unit.Distance() - 1), bits);
    });
    if (symbols > kType08MaxSymbols) return std::nullopt;
    return bits.Finish();
}
