/*
 * Checks numbers stored in groups of seven bits, highest group first, where a set high bit says
 * that another byte follows. 0x80 is 1 x 128 + 0 and so becomes 0x81, 0x00.
 */
#include "variable_length.h"

#include <gtest/gtest.h>

TEST(VariableLength, WritesAndReadsTheShortestForm) {
    const std::pair<std::uint32_t, Bytes> cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, bytes] : cases) {
        Bytes written;
        AppendVariableLength(written, value);
        EXPECT_EQ(written, bytes) << value;
        Bytes followed = bytes;
        // The extra byte shows that reading stops at the first byte with a clear high bit and
        // leaves what follows out of the size.
        followed.push_back(0x55);
        VariableLength read = ReadVariableLength(followed);
        EXPECT_EQ(read.status, VariableLength::Status::kRead);
        EXPECT_EQ(read.value, value);
        EXPECT_EQ(read.size, bytes.size());
    }
}

TEST(VariableLength, ReadsALongerFormAsStored) {
    // The two leading groups are zero, but size still counts them, so a caller steps over the
    // bytes really stored.
    VariableLength read = ReadVariableLength(Bytes{0x80, 0x80, 0x05});
    EXPECT_EQ(read.status, VariableLength::Status::kRead);
    EXPECT_EQ(read.value, 5u);
    EXPECT_EQ(read.size, 3u);
}

TEST(VariableLength, RefusesCutOffAndOverlongNumbers) {
    EXPECT_EQ(ReadVariableLength(Bytes{}).status, VariableLength::Status::kCutOff);
    EXPECT_EQ(ReadVariableLength(Bytes{0x81, 0x80}).status, VariableLength::Status::kCutOff);
    // Four bytes that all announce another are too long even where the data ends, not cut off.
    EXPECT_EQ(ReadVariableLength(Bytes{0xFF, 0xFF, 0xFF, 0xFF}).status, VariableLength::Status::kTooLong);
    EXPECT_EQ(ReadVariableLength(Bytes{0x81, 0x80, 0x80, 0x80, 0x00}).status, VariableLength::Status::kTooLong);
}
