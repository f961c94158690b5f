/*
 * Checks a directory of 18-byte records, each a 14-byte name field and a 32-bit size, against
 * bytes assembled by hand, and the arithmetic that places it at the end of the archive.
 */
#include "archive.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> Record(const std::string& nameField, std::uint32_t size) {
    std::vector<std::uint8_t> record(nameField.begin(), nameField.end());
    record.resize(kNameFieldSize, 0);
    AppendU32(record, size);
    return record;
}

}  // namespace

TEST(Archive, DirectoryRoundTripCutsLongNames) {
    std::vector<entry> entries = {{"CITY.IMG", 176}, {"EXACTLY14CH.AB", 0}, {"FIFTEEN_CHARS.X", 0x01020304}};
    std::vector<std::uint8_t> expected = Record("CITY.IMG", 176);
    for (auto part : {Record("EXACTLY14CH.AB", 0), Record("FIFTEEN_CHARS.", 0x01020304)}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    std::vector<std::uint8_t> encoded = EncodeDirectory(entries);
    EXPECT_EQ(encoded, expected);
    // The cut X is lost for good, so what is read back has the 14-character name. EXACTLY14CH.AB
    // fills its field with no zero after it.
    entries[2].name = "FIFTEEN_CHARS.";
    EXPECT_EQ(ParseDirectory(encoded), entries);
}

TEST(Archive, ZeroBytesInsideANameAreSkipped) {
    std::string field = std::string("AB") + '\0' + "CD" + '\0' + '\0' + ".X";
    std::vector<entry> entries = ParseDirectory(Record(field, 7));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (entry{"ABCD.X", 7}));
}

TEST(Archive, DirectoryMustFitAfterTheCount) {
    EXPECT_TRUE(DirectoryFits(0, 2));
    EXPECT_FALSE(DirectoryFits(0, 1));
    EXPECT_TRUE(DirectoryFits(2, 2 + 36));
    EXPECT_FALSE(DirectoryFits(2, 2 + 35));
    EXPECT_TRUE(DirectoryFits(65535, 2 + 18ull * 65535));
    // Two records take 36 bytes, so in 100 they start at 64.
    EXPECT_EQ(DirectoryOffset(2, 100), 64u);
}
