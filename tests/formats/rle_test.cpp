// The run-length coding of the animations: packets at their edges, damage, and the encoder's
// choice of packets.

#include <gtest/gtest.h>

#include <string>

#include "rle.h"
#include "test_bytes.h"

namespace {

// An empty problem marks a case that must decode, and then used and expected are compared; with a
// problem set, neither of them is looked at.
struct DecodeCase {
    const char* what;
    Bytes stream;
    std::size_t wanted;
    Bytes expected;       // when it decodes
    std::size_t used;     // stream bytes read
    std::string problem;  // when it does not
};

// GoogleTest finds this through the type of its argument, so it has to stay in the namespace of
// DecodeCase.
void PrintTo(const DecodeCase& item, std::ostream* out) { *out << item.what; }

// A control byte below 0x80 copies the next control + 1 bytes; from 0x80 up it repeats the next
// byte control - 0x7F times. So 0x81, 5 gives 5, 5 and 0x01, 1, 2 gives 1, 2: five stream bytes
// fill the four wanted, and 0xEE stays unread.
const DecodeCase kDecodeCases[] = {
    {"copy of 1", {0x00, 'A'}, 1, {'A'}, 2, ""},
    {"copy of 128", Join({{0x7F}, Counting(128)}), 128, Counting(128), 129, ""},
    {"repeat of 1", {0x80, 9}, 1, {9}, 2, ""},
    {"repeat of 128", {0xFF, 7}, 128, Bytes(128, 7), 2, ""},
    {"packets in a row; bytes after the last needed are not read", {0x81, 5, 0x01, 1, 2, 0xEE}, 4, {5, 5, 1, 2}, 5, ""},
    {"nothing wanted reads nothing", {0x80, 1}, 0, {}, 0, ""},
    {"a repeat past the wanted size", {0x82, 5}, 2, {}, 0, "has a run past its end"},
    {"a copy past the wanted size", {0x02, 1, 2, 3}, 2, {}, 0, "has a run past its end"},
    {"a packet straddling the end after others", {0x80, 1, 0x81, 2}, 2, {}, 0, "has a run past its end"},
    {"an empty stream", {}, 1, {}, 0, "ends early"},
    {"a control byte without its byte", {0x80}, 1, {}, 0, "ends early"},
    {"a copy cut short", {0x03, 1, 2}, 4, {}, 0, "ends early"},
    {"a stream that stops before the wanted size", {0x80, 1}, 3, {}, 0, "ends early"},
};

class RleDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(RleDecode, GivesTheBytesOrTheReason) {
    const DecodeCase& item = GetParam();
    // The size of the output tells the decoder how many bytes are wanted; the filler makes a byte
    // left unwritten differ from a zero.
    Bytes out(item.wanted, 0xCC);
    Result<std::size_t> used = DecodeRle(item.stream, out);
    if (item.problem.empty()) {
        ASSERT_TRUE(used) << used.problem;
        EXPECT_EQ(*used.value, item.used);
        EXPECT_EQ(out, item.expected);
    } else {
        EXPECT_FALSE(used.value);
        EXPECT_EQ(used.problem, item.problem);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RleDecode, testing::ValuesIn(kDecodeCases));

struct EncodeCase {
    const char* what;
    Bytes data;
    Bytes expected;
};

void PrintTo(const EncodeCase& item, std::ostream* out) { *out << item.what; }

// A run of 3 or more becomes a repeat. A run of 2 does so only where no copy is open: 1, 2, 2, 3
// takes 5 bytes as one copy, but 6 if split around the pair. A repeat holds at most 128, so a run
// of 129 leaves one byte over, which opens a copy that can take in what follows, as in 0x01, 7, 8.
const EncodeCase kEncodeCases[] = {
    {"nothing", {}, {}},
    {"one byte", {5}, {0x00, 5}},
    {"a run of 2 alone", {5, 5}, {0x81, 5}},
    {"a run of 3", {5, 5, 5}, {0x82, 5}},
    {"different bytes", {1, 2, 3}, {0x02, 1, 2, 3}},
    {"a run of 2 inside copied bytes stays copied", {1, 2, 2, 3}, {0x03, 1, 2, 2, 3}},
    {"a run of 3 between copied bytes", {1, 2, 2, 2, 3}, {0x00, 1, 0x82, 2, 0x00, 3}},
    {"a run of 2 before copied bytes", {2, 2, 1, 3}, {0x81, 2, 0x01, 1, 3}},
    {"a run of 128", Bytes(128, 7), {0xFF, 7}},
    {"a run of 129: a lone byte is copied", Bytes(129, 7), {0xFF, 7, 0x00, 7}},
    {"a run of 130", Bytes(130, 7), {0xFF, 7, 0x81, 7}},
    {"a run of 129 then another byte", Join({Bytes(129, 7), {8}}), {0xFF, 7, 0x01, 7, 8}},
    {"129 different bytes", Counting(129), Join({{0x7F}, Counting(128), {0x00, 128}})},
    {"128 different bytes then a run", Join({Counting(128), {9, 9, 9}}), Join({{0x7F}, Counting(128), {0x82, 9}})},
};

class RleEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(RleEncode, WritesTheExpectedPackets) {
    const EncodeCase& item = GetParam();
    Bytes out = {0xAA};  // appended after what is there
    AppendRle(item.data, out);
    EXPECT_EQ(out, Join({{0xAA}, item.expected}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RleEncode, testing::ValuesIn(kEncodeCases));

// Runs of every length from 1 to 300, of bytes that alternate so that runs never join.
Bytes Runs() {
    Bytes bytes;
    // The lengths pass both 128 and 256, so full repeats are followed by remainders of many sizes,
    // down to one byte.
    for (std::size_t length = 1; length <= 300; ++length) bytes.insert(bytes.end(), length, length % 2 ? 1 : 2);
    return bytes;
}

// Pairs and triples of equal bytes among different ones.
Bytes ShortRuns(std::size_t size) {
    Bytes bytes = Noise(size, 7);
    for (std::size_t i = 0; i + 3 < size; i += 5) bytes[i + 1] = bytes[i];
    // Runs after the pairs are made and can lengthen them: the pair at 10 and 11 joins the triple
    // from 11, giving four equal bytes at 10 to 13.
    for (std::size_t i = 0; i + 3 < size; i += 11) bytes[i + 2] = bytes[i + 1] = bytes[i];
    return bytes;
}

TEST(RleRoundTrip, WhatIsEncodedDecodesToItselfUsingEveryByte) {
    for (const Bytes& data :
         {Noise(1000, 1), Runs(), ShortRuns(2000), Bytes(5000, 0), Join({Noise(300, 2), Bytes(3, 4)})}) {
        Bytes stream;
        AppendRle(data, stream);
        // Decoding stops once the output is full, so it needs the exact size of the data; a used
        // count equal to the stream's size then shows that no packet was left over.
        Bytes out(data.size());
        Result<std::size_t> used = DecodeRle(stream, out);
        ASSERT_TRUE(used) << used.problem;
        EXPECT_EQ(*used.value, stream.size());
        EXPECT_EQ(out, data);
        // No packet is wasted: at most one control byte for every 128 bytes, and one more.
        EXPECT_LE(stream.size(), data.size() + data.size() / 128 + 1);
    }
}

}  // namespace
