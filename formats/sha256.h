#pragma once
// SHA-256, the fingerprint that tells whether files still mean what they meant when they were
// unpacked: a strong hash, so that two different entries never pass for one another.

#include <array>
#include <cstdint>
#include <span>

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> bytes);

// The same fingerprint of bytes that come in pieces (a file streamed through in parts).
class Sha256Stream {
public:
    // By default with the CPU's SHA instructions where it has them; without, for the tests
    // that check both ways.
    explicit Sha256Stream(bool instructions = true);
    void Update(std::span<const std::uint8_t> bytes);
    // The fingerprint of every piece given, in order; the stream is then spent.
    Sha256Digest Finish();

private:
    bool instructions_;
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t pending_ = 0;  // bytes of block_ not yet compressed
    std::uint64_t length_ = 0;
};
