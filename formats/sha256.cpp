/*
 * Computes SHA-256 over bytes that arrive in pieces of any size. Update compresses whole 64-byte
 * blocks straight from the caller's bytes and keeps a remainder of less than 64 in block_; Finish
 * pads that remainder, compresses it and writes out the state. Both go through Compress, which
 * chooses between the CPU's instructions and the portable rounds.
 */
#include "sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define ZERIN_SHA_INSTRUCTIONS 1
#endif

namespace {

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Rotates right; n must be 1 to 31, as a shift by 32 is undefined.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) { return x >> n | x << (32 - n); }

void CompressPortable(std::uint32_t state[8], const std::uint8_t block[64]) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        // Message words are big-endian whatever the machine: bytes 01 02 03 04 give 0x01020304.
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | block[4 * i + 3];
    }
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // The sums here and in the rounds rely on unsigned arithmetic wrapping modulo 2^32.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t s1 = Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25);
        // Takes each bit from f where e has a 1 and from g where it has a 0.
        std::uint32_t choice = (e & f) ^ (~e & g);
        std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
        std::uint32_t s0 = Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22);
        std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        std::uint32_t t2 = s0 + majority;
        // Moves from h upwards so that each old value is passed on before it is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#ifdef ZERIN_SHA_INSTRUCTIONS
// The x86 SHA extensions: the same compression, four rounds an instruction pair. The state is
// held as ABEF and CDGH, the order the instructions take.
__attribute__((target("sha,sse4.1"))) void CompressInstructions(std::uint32_t state[8], const std::uint8_t* blocks,
                                                                std::size_t count) {
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The names give the lanes from highest to lowest, while loading puts state[0] in the lowest;
    // hence the shuffles before the halves are joined.
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i words[4];  // the message words of four groups of four rounds, in turn
        for (int i = 0; i < 4; ++i) {
            words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
        }
        for (int group = 0; group < 16; ++group) {
            __m128i added = _mm_add_epi32(words[group & 3],
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * group)));
            // Each instruction does two rounds with the two low lanes of added, and 0x0E brings
            // the upper two down for the second pair. After two rounds the old ABEF is the new
            // CDGH, so the two variables swap roles and nothing has to be moved.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, added);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(added, 0x0E));
            // The last four groups use words made in groups 8 to 11, so no more are needed.
            if (group < 12) {
                // The words of group + 4, from those of groups group to group + 3.
                __m128i next = _mm_sha256msg1_epu32(words[group & 3], words[(group + 1) & 3]);
                // Adds the w[i - 7] term: in group 0 these are words 9 to 12, for the new words 16
                // to 19.
                next = _mm_add_epi32(next, _mm_alignr_epi8(words[(group + 3) & 3], words[(group + 2) & 3], 4));
                // The new words replace the oldest four, which no later group needs.
                words[group & 3] = _mm_sha256msg2_epu32(next, words[(group + 3) & 3]);
            }
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the shuffles made on entry, so that state is again in the order a to h.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool HasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // SSSE3 and SSE4.1 are tested too, because the byte shuffles, alignments and blends need them;
    // leaf 7 reports the SHA extensions in bit 29 of EBX.
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSE4_1) == 0 || (c & bit_SSSE3) == 0) return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & (1u << 29)) != 0;
}
#endif

// Compresses count whole blocks into state, with the CPU's SHA instructions where it has them
// and they are asked for.
void Compress(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count, bool instructions) {
#ifdef ZERIN_SHA_INSTRUCTIONS
    // The CPU is asked once, on the first call, and the answer kept.
    static const bool has = HasShaInstructions();
    if (instructions && has) {
        CompressInstructions(state, blocks, count);
        return;
    }
#else
    (void)instructions;
#endif
    for (; count > 0; --count, blocks += 64) CompressPortable(state, blocks);
}

}  // namespace

Sha256Stream::Sha256Stream(bool instructions)
    : instructions_(instructions), state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256Stream::Update(std::span<const std::uint8_t> bytes) {
    // No bytes may come as a null pointer, which memcpy must not be given even for nothing.
    if (bytes.empty()) return;
    length_ += bytes.size();
    std::size_t at = 0;
    if (pending_ > 0) {
        std::size_t take = std::min(bytes.size(), block_.size() - pending_);
        std::memcpy(block_.data() + pending_, bytes.data(), take);
        pending_ += take;
        at = take;
        // Without this return, the code below would set pending_ to 0 and lose the bytes gathered
        // so far.
        if (pending_ < block_.size()) return;
        Compress(state_.data(), block_.data(), 1, instructions_);
        pending_ = 0;
    }
    // block_ is empty here. With 60 bytes pending and 10 given, 4 completed the block above, whole
    // is 0 and the other 6 are kept.
    const std::size_t whole = (bytes.size() - at) / block_.size();
    Compress(state_.data(), bytes.data() + at, whole, instructions_);
    at += whole * block_.size();
    pending_ = bytes.size() - at;
    if (pending_ > 0) std::memcpy(block_.data(), bytes.data() + at, pending_);
}

Sha256Digest Sha256Stream::Finish() {
    // The last block(s): the rest of the bytes, a 1 bit, zeros, and the length in bits.
    std::uint8_t tail[128] = {};
    std::memcpy(tail, block_.data(), pending_);
    // Update leaves at most 63 bytes pending, so there is room for this byte.
    tail[pending_] = 0x80;
    // The 0x80 and the length take 9 bytes: 55 pending bytes just fill one block, 56 need a
    // second.
    std::size_t tailSize = pending_ < 56 ? 64 : 128;
    std::uint64_t bits = length_ * 8;
    // The length is stored big-endian, its lowest byte last.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Compress(state_.data(), tail, tailSize / 64, instructions_);

    Sha256Digest digest;
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * k));
    }
    return digest;
}

Sha256Digest Sha256(std::span<const std::uint8_t> bytes) {
    Sha256Stream stream;
    stream.Update(bytes);
    return stream.Finish();
}
