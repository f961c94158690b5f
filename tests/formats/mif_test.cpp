// MIF entries: hand-made maps decoded into their fields, written back byte for byte, the
// level whose LEVL size is six bytes short, damage, and what the encoder refuses.

#include <gtest/gtest.h>

#include <string>

#include "mif.h"
#include "map_bytes.h"

namespace {

using namespace map_bytes;

MifHeader ExpectedHeader() {
    MifHeader header;
    header.unknown0 = 0xA0;
    header.entryCount = 3;
    header.startX = {128, 256, 0, 0};
    header.startY = {640, 384, 0, 0};
    header.startingLevel = 1;
    header.unknown20 = 0xB0;
    header.width = 5;
    header.depth = 6;
    for (std::size_t k = 0; k < header.unknown25.size(); ++k) header.unknown25[k] = static_cast<std::uint8_t>(0x40 + k);
    return header;
}

// A level of every kind of chunk, a known tag twice and an unknown tag: 5 x 6 cells of 0x0505 and one byte 05 past the grid in FLOR.
Bytes EveryKindLevel() {
    return Join({
        Chunk("NAME", Join({Text("Crypt"), Bytes(3, 0)})),
        Chunk("INFO", Join({Text("CRYPT.INF"), {0}})),
        Chunk("NUMF", {7}),
        Chunk("FLOR", Join({Words({61}), kSixtyOneFives})),
        Chunk("LOCK", {1, 2, 30, 4, 5, 60}),
        Chunk("TRIG", {3, 4, 9, 10}),
        Chunk("TARG", {0, 5}),
        Chunk("FLAT", {0xDE, 0xAD}),
        Chunk("NAME", Text("again")),
        Chunk("XYZ1", {}),
    });
}

MifLevel ExpectedEveryKindLevel() {
    MifLevel level;
    level.order = {"NAME", "INFO", "NUMF", "FLOR", "LOCK", "TRIG", "TARG", "FLAT", "NAME", "XYZ1"};
    level.name = {"Crypt", 8};
    level.info = {"CRYPT.INF", 10};
    level.numf = 7;
    level.layers[0] = {std::vector<std::uint16_t>(30, 0x0505), {5}, kSixtyOneFives};
    level.locks = {{1, 2, 30}, {4, 5, 60}};
    level.triggers = {{3, 4, 9, 10}};
    level.targets = {{0, 5}};
    level.kept = {{"FLAT", {0xDE, 0xAD}}, {"NAME", Text("again")}, {"XYZ1", {}}};
    return level;
}

TEST(MifDecode, EveryChunkKindIntoItsField) {
    const Bytes entry = Join({Header(1), Chunk("LEVL", EveryKindLevel())});
    Result<MifFile> file = DecodeMif(entry);
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(file.value->header, ExpectedHeader());
    ASSERT_EQ(file.value->levels.size(), 1u);
    EXPECT_EQ(file.value->levels[0], ExpectedEveryKindLevel());
}

TEST(MifEncode, WritesTheHandMadeEntryBackByteForByte) {
    MifFile file{ExpectedHeader(), {ExpectedEveryKindLevel()}};
    Result<Bytes> entry = EncodeMif(file);
    ASSERT_TRUE(entry) << entry.problem;
    EXPECT_EQ(*entry.value, Join({Header(1), Chunk("LEVL", EveryKindLevel())}));
}

// One map states a LEVL size six bytes short of its chunks: the chunks are read by their own
// lengths, up to the next LEVL; the encoder writes the true size.
TEST(MifDecode, LevelSizeSixBytesShort) {
    const Bytes first = Join({Chunk("NUMF", {1}), Chunk("TARG", {2, 3})});
    const Bytes second = Chunk("NUMF", {2});
    const Bytes entry = Join({Header(2), Text("LEVL"), Words({static_cast<std::uint16_t>(first.size() - 6)}), first,
                              Chunk("LEVL", second)});
    Result<MifFile> file = DecodeMif(entry);
    ASSERT_TRUE(file) << file.problem;
    ASSERT_EQ(file.value->levels.size(), 2u);
    EXPECT_EQ(file.value->levels[0].order, (std::vector<std::string>{"NUMF", "TARG"}));
    EXPECT_EQ(file.value->levels[0].statedSize, first.size() - 6);
    EXPECT_EQ(file.value->levels[1].statedSize, std::nullopt);
    EXPECT_EQ(file.value->levels[0].targets, (std::vector<MifTarget>{{2, 3}}));
    EXPECT_EQ(file.value->levels[1].numf, 2);

    Result<Bytes> again = EncodeMif(*file.value);
    ASSERT_TRUE(again) << again.problem;
    EXPECT_EQ(*again.value, Join({Header(2), Chunk("LEVL", first), Chunk("LEVL", second)}));
}

// The level count, the decoded size and every length come from the model, not from what was read.
TEST(MifEncode, CountsAndSizesComeFromTheModel) {
    MifLevel level;
    level.order = {"MAP2"};
    level.layers[2] = {std::vector<std::uint16_t>(30, 0x0505), {5}, {1, 2, 3}};  // its own stream is not used
    level.statedSize = 1000;
    MifFile file{ExpectedHeader(), {level, level, level}};
    Result<Bytes> entry = EncodeMif(file);
    ASSERT_TRUE(entry) << entry.problem;
    const Bytes levelBytes = Chunk("LEVL", Chunk("MAP2", Join({Words({61}), kSixtyOneFives})));
    EXPECT_EQ(*entry.value, Join({Header(3), levelBytes, levelBytes, levelBytes}));
}

// A layer whose level, place and bytes are known takes the known stream: here one another encoder padded with
// a zero byte, which our encoder would not write.
TEST(MifEncode, ALayerOfKnownBytesTakesItsKnownStream) {
    const Bytes padded = Join({kSixtyOneFives, {0}});
    const Bytes entry = Join({Header(1), Chunk("LEVL", Join({Chunk("FLOR", Join({Words({61}), padded})), FivesLayer("MAP1")}))});
    Result<MifFile> file = DecodeMif(entry);
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(file.value->levels[0].layers[0].stream, padded);
    const MifKnownStreams known = KnownStreams(*file.value);
    EXPECT_EQ(known.size(), 2u);
    EXPECT_EQ(EncodeMif(*file.value, known).value, entry);
    // Without it, the encoder's own stream; a layer of other bytes is compressed anew.
    const Bytes ours = Join({Header(1), Chunk("LEVL", Join({FivesLayer("FLOR"), FivesLayer("MAP1")}))});
    EXPECT_EQ(EncodeMif(*file.value).value, ours);
    MifKnownStreams other;
    other[MifLayerKey(0, 0, {std::vector<std::uint16_t>(30, 0x0606), {6}, {}})] = padded;  // other bytes
    other[MifLayerKey(1, 0, file.value->levels[0].layers[0])] = padded;                  // another level
    EXPECT_EQ(EncodeMif(*file.value, other).value, ours);
}

// Making an entry back with the keys of the layers read takes the known stream of a layer that
// holds the cells read at its place without hashing them again, and works out the key of any
// other: an edited layer is compressed anew, not given the stream of the cells it had.
TEST(MifEncode, TheKeysOfTheLayersReadServeOnlyTheirOwnCells) {
    const Bytes padded = Join({kSixtyOneFives, {0}});
    const Bytes entry = Join({Header(1), Chunk("LEVL", Join({Chunk("FLOR", Join({Words({61}), padded})), FivesLayer("MAP1")}))});
    Result<MifFile> file = DecodeMif(entry);
    ASSERT_TRUE(file) << file.problem;
    const MifLayerKeys keys(*file.value);
    const MifKnownStreams known = keys.Streams();
    EXPECT_EQ(known, KnownStreams(*file.value));
    EXPECT_EQ(EncodeMif(*file.value, known, keys).value, entry);

    MifFile edited = *file.value;
    edited.levels[0].layers[0].cells[7] = 0x0506;
    EXPECT_EQ(keys.Of(0, 0, edited.levels[0].layers[0]), MifLayerKey(0, 0, edited.levels[0].layers[0]));
    EXPECT_EQ(EncodeMif(edited, known, keys).value, EncodeMif(edited, known).value);
    EXPECT_NE(EncodeMif(edited, known, keys).value, entry);
    // The same cells at another place (the MAP1 of the read level) are not those read there.
    MifFile moved = *file.value;
    moved.levels[0].layers[1] = moved.levels[0].layers[0];
    EXPECT_EQ(EncodeMif(moved, known, keys).value, EncodeMif(moved, known).value);
}

struct Damage {
    const char* name;
    Bytes entry;
    std::string problem;
};

// The bytes without their last count.
Bytes Cut(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(count));
}

const Bytes kFloor = Chunk("FLOR", Join({Words({61}), kSixtyOneFives}));

const Damage kDamage[] = {
    {"empty", {}, "it does not begin with an MHDR chunk"},
    {"another chunk first", Chunk("LEVL", {}), "it does not begin with an MHDR chunk"},
    {"MHDR of another length", Chunk("MHDR", Bytes(60, 0)), "its MHDR chunk is 60 bytes, not 61"},
    {"MHDR past the end", Cut(Header(1), 1), "its MHDR chunk runs past its end"},
    {"no level", Header(0), "it has no level"},
    {"chunk before the first level", Join({Header(1), Chunk("NUMF", {1})}),
     "its NUMF chunk comes before the first level"},
    {"cut inside a chunk header", Join({Header(1), Text("LEV")}),
     "it ends inside a chunk's tag and length, at offset 67"},
    {"tag of bytes", Join({Header(1), Chunk("LEVL", {}), {0, 1, 2, 3, 0, 0}}),
     "the chunk at offset 73 has no tag of letters"},
    {"chunk past the end", Join({Header(1), Chunk("LEVL", {}), Text("NAME"), Words({9}), Text("Crypt")}),
     "the NAME chunk of level 1 runs past the end"},
    {"stream ends before the decoded size",
     Join({Header(1), Chunk("LEVL", {}), Chunk("FLOR", Words({61}))}),
     "the FLOR chunk of level 1 ends before its decoded size of 61 bytes"},
    {"stream ends inside a copy",
     Join({Header(1), Chunk("LEVL", {}), Chunk("FLOR", Join({Words({61}), Cut(kSixtyOneFives, 3)}))}),
     "the FLOR chunk of level 1 ends before its decoded size of 61 bytes"},
    {"grid bigger than the decoded size",
     Join({Header(1), Chunk("LEVL", {}), Chunk("MAP1", Join({Words({59}), kSixtyOneFives}))}),
     "the MAP1 chunk of level 1 has a grid of 5 x 6 cells, bigger than its decoded size of 59 bytes"},
    {"layer without its decoded size", Join({Header(1), Chunk("LEVL", {}), Chunk("MAP2", {1})}),
     "the MAP2 chunk of level 1 is too short to hold its decoded size"},
    {"locks not whole", Join({Header(1), Chunk("LEVL", {}), kFloor, Chunk("LOCK", {1, 2, 3, 4})}),
     "the LOCK chunk of level 1 of 4 bytes is not whole 3-byte records"},
    {"triggers not whole", Join({Header(1), Chunk("LEVL", {}), Chunk("TRIG", {1, 2})}),
     "the TRIG chunk of level 1 of 2 bytes is not whole 4-byte records"},
    {"targets not whole", Join({Header(1), Chunk("LEVL", {}), Chunk("LEVL", {}), Chunk("TARG", {1})}),
     "the TARG chunk of level 2 of 1 bytes is not whole 2-byte records"},
    {"NUMF of two bytes", Join({Header(1), Chunk("LEVL", {}), Chunk("NUMF", {1, 2})}),
     "the NUMF chunk of level 1 is 2 bytes, not one"},
};

TEST(MifDecode, DamageIsAProblemWithItsReason) {
    for (const Damage& damage : kDamage) {
        Result<MifFile> file = DecodeMif(damage.entry);
        EXPECT_FALSE(file) << damage.name;
        EXPECT_EQ(file.problem, damage.problem) << damage.name;
    }
}

// A second chunk of a known tag is bytes in its place, even when it could not be read as its
// kind: only the first is the level's.
TEST(MifDecode, ASecondLayerOfATagIsKeptAsItsBytes) {
    const Bytes junk = {1, 2, 3};
    const Bytes entry = Join({Header(1), Chunk("LEVL", Join({kFloor, Chunk("FLOR", junk)}))});
    Result<MifFile> file = DecodeMif(entry);
    ASSERT_TRUE(file) << file.problem;
    EXPECT_EQ(file.value->levels[0].kept, (std::vector<MifChunk>{{"FLOR", junk}}));
    Result<Bytes> again = EncodeMif(*file.value);
    ASSERT_TRUE(again) << again.problem;
    EXPECT_EQ(*again.value, entry);
}

TEST(MifEncode, RefusesWhatTheFormatCannotHold) {
    MifFile file{ExpectedHeader(), {ExpectedEveryKindLevel()}};
    {
        MifFile wrongGrid = file;
        wrongGrid.levels[0].layers[0].cells.pop_back();
        EXPECT_EQ(EncodeMif(wrongGrid).problem, "the FLOR chunk of level 1 holds 29 cells, not 5 x 6");
    }
    {
        MifFile tooMany = file;
        tooMany.levels.assign(256, file.levels[0]);
        EXPECT_EQ(EncodeMif(tooMany).problem, "it has 256 levels, more than 255");
    }
    {
        MifFile longName = file;
        longName.levels[0].name.text = std::string(70000, 'a');
        EXPECT_EQ(EncodeMif(longName).problem, "the NAME chunk of level 1 is 70001 bytes, more than 65,535");
    }
    {
        MifFile bigGrid = file;
        bigGrid.header.width = 200;
        bigGrid.header.depth = 200;
        bigGrid.levels[0].layers[0].cells.assign(40000, 1);
        EXPECT_EQ(EncodeMif(bigGrid).problem, "the FLOR chunk of level 1 decodes to 80001 bytes, more than 65,535");
    }
    {
        MifFile noBytes = file;
        noBytes.levels[0].kept.pop_back();
        EXPECT_EQ(EncodeMif(noBytes).problem, "the XYZ1 chunk of level 1 has no bytes to keep");
    }
}

}  // namespace
