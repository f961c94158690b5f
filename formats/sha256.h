#pragma once
// SHA-256, the fingerprint that tells whether files still mean what they meant when they were
// unpacked: a strong hash, so that two different entries never pass for one another.

#include <array>
#include <cstdint>
#include <span>

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> bytes);
