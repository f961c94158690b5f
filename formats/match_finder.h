#pragma once
// The greedy parse that both picture encoders share: the input passes through a 4096-byte ring,
// and binary search trees of ring positions (one tree per first byte) find, at each step, the
// longest earlier string that matches the bytes ahead. The game's pictures were made by
// encoders that parse exactly this way; a picture comes back byte for byte only if every choice
// is the same, down to the ring's first contents and what happens at the end of the input, so
// this follows their steps one by one rather than any other search.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ring.h"

// Which of two equally long matches a parse keeps.
enum class MatchTies {
    kFirstFound,  // the first one met on the way down the tree
    kNearest,     // the one at the smaller distance back
};

// One step of the parse. A literal (length 1) is the byte at writePosition; a copy (length 3
// or more) repeats `length` bytes from ring position matchPosition on.
struct ParsedUnit {
    std::size_t length;
    std::size_t matchPosition;
    std::size_t writePosition;
    std::uint8_t literal;

    // How far back a copy starts (1 to 4095).
    std::size_t Distance() const { return (writePosition - matchPosition) & kRingMask; }
};

// The ring and its trees. kLookahead is the longest match (and the number of bytes ahead).
template <std::size_t kLookahead, MatchTies kTies>
class MatchFinder {
public:
    // The ring starts as zeros; the parse puts its spaces and first bytes in.
    MatchFinder() {
        left_.fill(kNone);
        right_.fill(kNone);
        parent_.fill(kNone);
    }

    std::uint8_t& RingAt(std::size_t position) { return ring_[position]; }

    // Puts a byte at a ring position, and into the copy after the ring's end that lets a
    // string starting near the end be compared without wrapping round.
    void Store(std::size_t position, std::uint8_t byte) {
        ring_[position] = byte;
        if (position < kLookahead - 1) ring_[position + kRingSize] = byte;
    }

    // Hangs position r into the tree of its first byte, and leaves in matchLength and
    // matchPosition the best match met on the way. A node holding the same kLookahead bytes as
    // r gives its place in the tree to r.
    void Insert(std::size_t r) {
        const std::uint8_t* key = &ring_[r];
        std::size_t p = kRingSize + 1 + key[0];  // the tree's root
        int order = 1;                            // the first step goes right, below the root
        left_[r] = right_[r] = kNone;
        matchLength = 0;
        for (;;) {
            std::uint16_t& next = order >= 0 ? right_[p] : left_[p];
            if (next == kNone) {
                next = static_cast<std::uint16_t>(r);
                parent_[r] = static_cast<std::uint16_t>(p);
                return;
            }
            p = next;
            const std::uint8_t* other = &ring_[p];
            std::size_t length = CommonLength(key, other);
            if (length < kLookahead) order = key[length] - other[length];
            if (IsBetterMatch(length, p, r)) {
                matchLength = length;
                matchPosition = p;
            }
            if (length == kLookahead) break;
        }
        ReplaceNode(p, r);
    }

    // Takes position p out of its tree, if it is in one.
    void Remove(std::size_t p) {
        if (parent_[p] == kNone) return;
        std::size_t q;
        if (right_[p] == kNone) {
            q = left_[p];
        } else if (left_[p] == kNone) {
            q = right_[p];
        } else {
            // Two children: the rightmost node of the left subtree takes p's place.
            q = left_[p];
            if (right_[q] != kNone) {
                do q = right_[q]; while (right_[q] != kNone);
                right_[parent_[q]] = left_[q];
                parent_[left_[q]] = parent_[q];
                left_[q] = left_[p];
                parent_[left_[p]] = static_cast<std::uint16_t>(q);
            }
            right_[q] = right_[p];
            parent_[right_[p]] = static_cast<std::uint16_t>(q);
        }
        parent_[q] = parent_[p];
        LinkFromParent(p, q);
        parent_[p] = kNone;
    }

    std::size_t matchLength = 0;
    std::size_t matchPosition = 0;

private:
    // Position kRingSize stands for "no node"; the roots of the 256 trees follow it.
    static constexpr std::uint16_t kNone = kRingSize;
    static constexpr std::size_t kLinks = kRingSize + 1 + 256;

    // How many of the kLookahead bytes at a and b are equal before the first that differs (the
    // first byte is equal, being the tree's own). Compares 16 bytes at a time where the machine
    // has SSE2, 8 elsewhere: the ring has room for the reads past the last byte that counts.
    static std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b) {
#if defined(__SSE2__)
        for (std::size_t length = 1; length < kLookahead; length += 16) {
            __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + length)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + length)));
            if (auto differing = static_cast<unsigned>(~_mm_movemask_epi8(equal) & 0xFFFF); differing != 0) {
                return std::min(kLookahead, length + static_cast<std::size_t>(std::countr_zero(differing)));
            }
        }
        return kLookahead;
#else
        for (std::size_t length = 1; length < kLookahead; length += 8) {
            std::uint64_t wordA;
            std::uint64_t wordB;
            std::memcpy(&wordA, a + length, 8);
            std::memcpy(&wordB, b + length, 8);
            if (std::uint64_t differing = wordA ^ wordB; differing != 0) {
                return std::min(kLookahead, length + ByteIndexOfLowestBit(differing));
            }
        }
        return kLookahead;
#endif
    }

    // The index in memory order of the byte holding the lowest set bit of a word loaded from it.
    static std::size_t ByteIndexOfLowestBit(std::uint64_t word) {
        if constexpr (std::endian::native == std::endian::little) {
            return static_cast<std::size_t>(std::countr_zero(word)) / 8;
        } else {
            return static_cast<std::size_t>(std::countl_zero(word)) / 8;
        }
    }

    bool IsBetterMatch(std::size_t length, std::size_t p, std::size_t r) const {
        if constexpr (kTies == MatchTies::kFirstFound) {
            return length > matchLength;
        } else {
            // Matches of 2 bytes or less are never sent as copies, so they do not count.
            if (length <= 2) return false;
            return length > matchLength ||
                   (length == matchLength && ((r - p) & kRingMask) < ((r - matchPosition) & kRingMask));
        }
    }

    // Node r takes p's place (parent and both children), and p leaves the tree.
    void ReplaceNode(std::size_t p, std::size_t r) {
        parent_[r] = parent_[p];
        left_[r] = left_[p];
        right_[r] = right_[p];
        parent_[left_[p]] = static_cast<std::uint16_t>(r);
        parent_[right_[p]] = static_cast<std::uint16_t>(r);
        LinkFromParent(p, r);
        parent_[p] = kNone;
    }

    // The parent of p points to q instead.
    void LinkFromParent(std::size_t p, std::size_t q) {
        std::size_t up = parent_[p];
        if (right_[up] == p) {
            right_[up] = static_cast<std::uint16_t>(q);
        } else {
            left_[up] = static_cast<std::uint16_t>(q);
        }
    }

    // The ring, its copy of the first kLookahead - 1 bytes, and 16 bytes that only CommonLength reads.
    std::array<std::uint8_t, kRingSize + kLookahead - 1 + 16> ring_{};
    std::array<std::uint16_t, kLinks> left_;
    std::array<std::uint16_t, kLinks> right_;
    std::array<std::uint16_t, kLinks> parent_;
};

// Parses data greedily and calls emit(const ParsedUnit&) for each unit, in order.
// The ring starts with spaces up to the write position r = 4096 - kLookahead, then the first
// kLookahead bytes of the input, then zeros (also in the copy after the ring's end); those
// zeros take part in comparisons near the end of a short input.
template <std::size_t kLookahead, MatchTies kTies, class Emit>
void ParseGreedily(std::span<const std::uint8_t> data, Emit&& emit) {
    if (data.empty()) return;
    MatchFinder<kLookahead, kTies> finder;
    std::size_t s = 0;                       // the oldest position, replaced next
    std::size_t r = kRingSize - kLookahead;  // the write position
    for (std::size_t i = 0; i < r; ++i) finder.RingAt(i) = kRingFill;
    std::size_t ahead = std::min(kLookahead, data.size());  // bytes still to be sent
    for (std::size_t i = 0; i < ahead; ++i) finder.RingAt(r + i) = data[i];
    std::size_t next = ahead;  // the next input byte to take into the ring

    for (std::size_t i = 1; i <= kLookahead; ++i) finder.Insert(r - i);
    finder.Insert(r);
    do {
        std::size_t length = std::min(finder.matchLength, ahead);
        if (length <= 2) length = 1;
        emit(ParsedUnit{length, finder.matchPosition, r, finder.RingAt(r)});

        std::size_t advanced = 0;
        for (; advanced < length && next < data.size(); ++advanced) {
            finder.Remove(s);
            finder.Store(s, data[next++]);
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            finder.Insert(r);
        }
        // At the end of the input the window only shrinks.
        for (; advanced < length; ++advanced) {
            finder.Remove(s);
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            if (--ahead > 0) finder.Insert(r);
        }
    } while (ahead > 0);
}
