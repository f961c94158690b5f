// SHA-256 against the published test vectors, around the block and padding edges too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "sha256.h"

namespace {

std::string Hex(const Sha256Digest& digest) {
    std::string text;
    char buffer[3];
    for (std::uint8_t b : digest) {
        std::snprintf(buffer, sizeof buffer, "%02x", b);
        text += buffer;
    }
    return text;
}

std::string HashOf(const std::string& text) {
    return Hex(Sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

TEST(Sha256, PublishedVectors) {
    struct Case {
        std::string input;
        std::string digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first padding block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // 112 bytes: two whole blocks before the padding.
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HashOf(c.input), c.digest) << c.input.size() << " bytes";
        // The same without the CPU's SHA instructions.
        Sha256Stream portable(false);
        portable.Update({reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size()});
        EXPECT_EQ(Hex(portable.Finish()), c.digest) << c.input.size() << " bytes, portable";
    }
}

// Bytes given in pieces of any sizes, across the block edges, give the fingerprint of the whole.
TEST(Sha256, PiecesGiveTheFingerprintOfTheWhole) {
    const std::string text =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t piece : {1, 3, 55, 63, 64, 65, 111}) {
        Sha256Stream stream;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            stream.Update({bytes + at, std::min(piece, text.size() - at)});
        }
        EXPECT_EQ(Hex(stream.Finish()), "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1") << piece;
    }
}

}  // namespace
