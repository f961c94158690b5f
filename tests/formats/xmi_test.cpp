/*
 * Checks the conversion between XMI entries and an XmiMusic, which is a list of sequences. Parsing
 * turns delays into absolute ticks and the byte offsets of branches into event indexes, and
 * encoding turns both back. The encoder has one fixed way of writing delays, so a parsed entry may
 * come back as other bytes that hold the same model. Later tests build damaged entries from nested
 * chunks and compare the reason for each refusal, and the last ones derive the list of timbres
 * from the events.
 */
#include "xmi.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// One sequence with TIMB, RBRN and events of every kind, the delays not as a writer here puts
// them (20 20 40 for 128), its EVNT of odd length padded.
const Bytes kHandMade = {
    'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x0E, 'X', 'D', 'I', 'R',   // FORM (14) XDIR
    'I', 'N', 'F', 'O', 0x00, 0x00, 0x00, 0x02, 0x01, 0x00,           //   INFO (2): 1 sequence
    'C', 'A', 'T', ' ', 0x00, 0x00, 0x00, 0x56, 'X', 'M', 'I', 'D',   // CAT (86) XMID
    'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x4A, 'X', 'M', 'I', 'D',   //   FORM (74) XMID
    'T', 'I', 'M', 'B', 0x00, 0x00, 0x00, 0x06,                       //     TIMB (6)
    0x02, 0x00, 0x05, 0x00, 0x24, 0x7F,                               //       2: (5, 0), (36, 127)
    'R', 'B', 'R', 'N', 0x00, 0x00, 0x00, 0x08,                       //     RBRN (8)
    0x01, 0x00, 0x07, 0x00, 0x0A, 0x00, 0x00, 0x00,                   //       1: id 7 at byte 10
    'E', 'V', 'N', 'T', 0x00, 0x00, 0x00, 0x1F,                       //     EVNT (31)
    0xC0, 0x05,                                                       //       0: program 5
    0x20, 0x20, 0x40,                                                 //       2: delay 128
    0x90, 0x3C, 0x64, 0x81, 0x00,                                     //       5: note 60, duration 128
    0xF0, 0x03, 0x7E, 0x7F, 0xF7,                                     //      10: sysex
    0x7F, 0x01,                                                       //      15: delay 128
    0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                               //      17: tempo 500,000
    0x99, 0x24, 0x7F, 0x05,                                           //      23: drum 36, duration 5
    0x0A,                                                             //      27: delay 10
    0xFF, 0x2F, 0x00,                                                 //      28: end
    0x00,                                                             //     pad
};

// The model of kHandMade. An event is its tick, its message and, for a note, a duration, which the
// entry stores behind the message. Delays are added up: 0x20 + 0x20 + 0x40 puts the note at 128,
// and 0x7F + 0x01 puts the tempo at 256.
XmiSequence HandMadeSequence() {
    XmiSequence sequence;
    sequence.timbres = std::vector<XmiTimbre>{{5, 0}, {36, 127}};
    // The entry's branch 7 points at byte 10 of the events, where the sysex starts; that is the
    // event with index 2.
    sequence.branches = std::vector<XmiBranch>{{7, 2}};
    sequence.events = {
        {0, {0xC0, 0x05}, 0},
        {128, {0x90, 0x3C, 0x64}, 128},
        {128, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}, 0},
        {256, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 0},
        {256, {0x99, 0x24, 0x7F}, 5},
    };
    // The end event is not in the list; its tick stands here, 256 + 10.
    sequence.endTick = 266;
    return sequence;
}

TEST(Xmi, ParsesAHandMadeEntry) {
    Result<XmiMusic> parsed = ParseXmi(kHandMade);
    ASSERT_TRUE(parsed.value) << parsed.problem;
    EXPECT_EQ(*parsed.value, XmiMusic{{HandMadeSequence()}});
}

TEST(Xmi, WritesDelaysAs127sAndMovesBranchOffsetsWithTheirEvents) {
    const Bytes expected = {
        'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x0E, 'X', 'D', 'I', 'R',
        'I', 'N', 'F', 'O', 0x00, 0x00, 0x00, 0x02, 0x01, 0x00,
        'C', 'A', 'T', ' ', 0x00, 0x00, 0x00, 0x54, 'X', 'M', 'I', 'D',   // CAT (84)
        'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x48, 'X', 'M', 'I', 'D',   //   FORM (72)
        'T', 'I', 'M', 'B', 0x00, 0x00, 0x00, 0x06, 0x02, 0x00, 0x05, 0x00, 0x24, 0x7F,
        'R', 'B', 'R', 'N', 0x00, 0x00, 0x00, 0x08,
        0x01, 0x00, 0x07, 0x00, 0x09, 0x00, 0x00, 0x00,                   //       id 7 now at byte 9
        'E', 'V', 'N', 'T', 0x00, 0x00, 0x00, 0x1E,                       //     EVNT (30)
        0xC0, 0x05, 0x7F, 0x01, 0x90, 0x3C, 0x64, 0x81, 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x7F, 0x01,
        0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x99, 0x24, 0x7F, 0x05, 0x0A, 0xFF, 0x2F, 0x00,
    };
    // The delay of 128 is now 0x7F, 0x01, one byte shorter than 0x20, 0x20, 0x40, so the sysex
    // moves from byte 10 to 9 and the branch with it. EVNT shrinks from 31 to 30 bytes and needs
    // no pad, which makes the sizes of FORM and CAT two smaller.
    EXPECT_EQ(EncodeXmi(XmiMusic{{HandMadeSequence()}}), expected);
}

TEST(Xmi, WritesLongDelaysDurationsAndEverySequence) {
    XmiSequence first;
    // The durations lie on both sides of a length step: 0x3FFF is the largest that fits two bytes,
    // and 0x4000 needs three. The delay of 300 is written as 127 + 127 + 46.
    first.events = {{0, {0x90, 0x30, 0x40}, 0x3FFF}, {300, {0x91, 0x31, 0x41}, 0x4000}};
    first.endTick = 301;
    // Without events the sequence is just its end event, 3 bytes. The pad byte is not in EVNT's
    // own length but is in that of the FORM around it: 4 + 10 + 12 = 26.
    XmiSequence second;
    second.timbres = std::vector<XmiTimbre>{};  // present though empty: written with its count 0
    second.endTick = 0;
    const Bytes expected = {
        'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x0E, 'X', 'D', 'I', 'R',
        'I', 'N', 'F', 'O', 0x00, 0x00, 0x00, 0x02, 0x02, 0x00,           // 2 sequences
        'C', 'A', 'T', ' ', 0x00, 0x00, 0x00, 0x4C, 'X', 'M', 'I', 'D',   // CAT (76)
        'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x1E, 'X', 'M', 'I', 'D',   //   FORM (30)
        'E', 'V', 'N', 'T', 0x00, 0x00, 0x00, 0x12,                       //     EVNT (18)
        0x90, 0x30, 0x40, 0xFF, 0x7F,                                     //       duration 0x3FFF
        0x7F, 0x7F, 0x2E,                                                 //       delay 300
        0x91, 0x31, 0x41, 0x81, 0x80, 0x00,                               //       duration 0x4000
        0x01, 0xFF, 0x2F, 0x00,                                           //       delay 1, end
        'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x1A, 'X', 'M', 'I', 'D',   //   FORM (26)
        'T', 'I', 'M', 'B', 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,           //     TIMB (2): none
        'E', 'V', 'N', 'T', 0x00, 0x00, 0x00, 0x03, 0xFF, 0x2F, 0x00, 0x00,
    };
    XmiMusic music{{first, second}};
    Bytes written = EncodeXmi(music);
    EXPECT_EQ(written, expected);
    Result<XmiMusic> again = ParseXmi(written);
    ASSERT_TRUE(again.value) << again.problem;
    EXPECT_EQ(*again.value, music);
}

TEST(Xmi, ReadsBackWhatItWrites) {
    Bytes written = EncodeXmi(*ParseXmi(kHandMade).value);
    Result<XmiMusic> again = ParseXmi(written);
    ASSERT_TRUE(again.value) << again.problem;
    EXPECT_EQ(*again.value, XmiMusic{{HandMadeSequence()}});
    // The encoder's own output has to come back byte for byte, unlike kHandMade, whose delays are
    // split differently.
    EXPECT_EQ(EncodeXmi(*again.value), written);
}

TEST(Xmi, RefusesModelsItCannotWrite) {
    XmiSequence backwards = HandMadeSequence();
    // The sysex behind this event is at tick 128, so its delay would be negative.
    backwards.events[1].tick = 300;
    XmiSequence longNote = HandMadeSequence();
    // One more than 0x0FFFFFFF, the largest value that four bytes of seven bits hold.
    longNote.events[1].duration = 0x10000000;
    // The sequence has five events, so index 5 is the end event and 6 points at nothing.
    XmiSequence farBranch = HandMadeSequence();
    (*farBranch.branches)[0].event = 6;
    XmiSequence delayByte = HandMadeSequence();
    // A message has to begin with a status byte; 0x05 is below 0x80 and would be read back as a
    // delay.
    delayByte.events[0].message = {0x05};
    for (const XmiSequence& sequence : {backwards, longNote, farBranch, delayByte}) {
        EXPECT_THROW(EncodeXmi(XmiMusic{{sequence}}), std::invalid_argument);
    }
    // A branch to the end event is legal: an index equal to the number of events has to survive
    // writing and reading.
    XmiSequence toEnd = HandMadeSequence();
    (*toEnd.branches)[0].event = 5;  // the end event
    Result<XmiMusic> parsed = ParseXmi(EncodeXmi(XmiMusic{{toEnd}}));
    ASSERT_TRUE(parsed.value) << parsed.problem;
    EXPECT_EQ(parsed.value->sequences[0].branches, toEnd.branches);
}

// ---- Damaged and unusual entries, built here from chunks --------------------------------------

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The length is written high byte first and is given apart from the data, so that a test can
// declare a wrong one. The pad follows the real size of the data and is not counted in the length.
Bytes Chunk(std::string_view id, const Bytes& data, std::size_t declared) {
    Bytes chunk(id.begin(), id.end());
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<std::uint8_t>(declared >> shift));
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) chunk.push_back(0);
    return chunk;
}

Bytes Chunk(std::string_view id, const Bytes& data) { return Chunk(id, data, data.size()); }

// The four letters of the type belong to the data, so the length counts them: XDIR around an INFO
// of 2 bytes gives 4 + 8 + 2 = 14.
Bytes Form(std::string_view id, std::string_view type, const std::vector<Bytes>& chunks) {
    Bytes data(type.begin(), type.end());
    for (const Bytes& chunk : chunks) data.insert(data.end(), chunk.begin(), chunk.end());
    return Chunk(id, data);
}

// The entry of sequences (each a list of chunks), with INFO counting count of them. Its first
// sequence starts at offset 34, that sequence's first chunk at 46 and its data at 54.
Bytes Entry(const std::vector<std::vector<Bytes>>& sequences, std::uint8_t count) {
    std::vector<Bytes> forms;
    for (const std::vector<Bytes>& chunks : sequences) forms.push_back(Form("FORM", "XMID", chunks));
    // This form takes 8 + 14 = 22 bytes, and the head and type of the CAT 12 more, which puts the
    // first sequence at 34.
    Bytes entry = Form("FORM", "XDIR", {Chunk("INFO", {count, 0x00})});
    Bytes catalogue = Form("CAT ", "XMID", forms);
    entry.insert(entry.end(), catalogue.begin(), catalogue.end());
    return entry;
}

// The events start at offset 54, so the byte with index n in a case is reported at 54 + n.
Bytes Events(const Bytes& events) { return Entry({{Chunk("EVNT", events)}}, 1); }

// The end event: a meta event of type 0x2F with a data length of 0.
const Bytes kEnd = {0xFF, 0x2F, 0x00};

struct RefusalCase {
    Bytes entry;
    std::string problem;
};

TEST(Xmi, RefusesWhatTheModelCannotHoldWithItsReason) {
    Bytes afterMusic = Events(kEnd);
    afterMusic.insert(afterMusic.end(), {0x00, 0x00});
    Bytes noCatalogue = Form("FORM", "XDIR", {Chunk("INFO", {1, 0})});
    Bytes longInfo = Form("FORM", "XDIR", {Chunk("INFO", {1, 0, 0, 0})});
    // Sizes in the reasons include padding: the EVNT that declares 40 bytes is followed by its 3
    // bytes and a pad, hence 4. A fourth byte passed to Events is different, because it is counted
    // in the chunk's length and so reads as events after the end. In the case with offset 55, the
    // 0x10 at 54 is a delay and the sysex begins behind it. The chunks have a fixed order, TIMB,
    // RBRN, EVNT, so a TIMB behind an RBRN is refused where the EVNT is expected. An unprintable
    // letter of a chunk's name is shown as a question mark.
    const RefusalCase cases[] = {
        {Chunk("MThd", {0, 0, 0, 1, 0, 60}), "it does not start with FORM XDIR"},
        {{'F', 'O', 'R', 'M'}, "it does not start with FORM XDIR"},
        {{'F', 'O', 'R', 'M', 0x00, 0x00, 0x00, 0x02, 'X', 'D', 'I', 'R', 0x60}, "it does not start with FORM XDIR"},
        {Entry({{Chunk("EVNT", kEnd)}}, 2), "its INFO counts 2 sequences, but it holds 1"},
        {noCatalogue, "it holds no CAT XMID after its XDIR form"},
        {longInfo, "its XDIR form holds no INFO chunk of 2 bytes"},
        {afterMusic, "it holds 2 bytes after its music"},
        {Entry({{Chunk("EVNT", kEnd, 40)}}, 1), "the chunk 'EVNT' at offset 46 declares 40 bytes, but 4 follow"},
        {Entry({{{'T', 'I', 'M'}}}, 1), "the chunk header at offset 46 is cut off"},
        {Entry({{Chunk("EVNT", kEnd), {'J', 'U'}}}, 1), "the sequence at offset 34 holds chunks after its EVNT"},
        {Entry({{Chunk("TIMB", {0, 0})}}, 1), "the sequence at offset 34 holds no EVNT chunk"},
        {Entry({{Chunk("ABC\x01", {}), Chunk("EVNT", kEnd)}}, 1),
         "the sequence at offset 34 holds a chunk 'ABC?' at offset 46 where its EVNT should be"},
        {Entry({{Chunk("RBRN", {0, 0}), Chunk("TIMB", {0, 0}), Chunk("EVNT", kEnd)}}, 1),
         "the sequence at offset 34 holds a chunk 'TIMB' at offset 56 where its EVNT should be"},
        {Entry({{Chunk("EVNT", kEnd), Chunk("TIMB", {0, 0})}}, 1), "the sequence at offset 34 holds chunks after its EVNT"},
        {Entry({{Chunk("TIMB", {2, 0, 5, 0}), Chunk("EVNT", kEnd)}}, 1),
         "the chunk 'TIMB' at offset 46 counts 2 items of 2 bytes in 4 bytes"},
        {Entry({{Chunk("RBRN", {1}), Chunk("EVNT", kEnd)}}, 1), "the chunk 'RBRN' at offset 46 has no room for its count"},
        {Entry({{Chunk("RBRN", {1, 0, 7, 0, 1, 0, 0, 0}), Chunk("EVNT", {0xC0, 0x05, 0xFF, 0x2F, 0x00})}}, 1),
         "branch 7 points at byte 1 of the events, where no event starts"},
        {Form("FORM", "XDIR", {Chunk("INFO", {1, 0})}) + Form("CAT ", "XMID", {Chunk("LIST", {})}),
         "its CAT holds a chunk 'LIST' at offset 34 where a FORM XMID should be"},
        {Events({0xC0, 0x05, 0x10}), "the events of the EVNT chunk at offset 46 end without FF 2F 00"},
        {Events({0xFF, 0x2F, 0x00, 0x00}), "its events go on after the end event at offset 54"},
        {Events({0xFF, 0x2F, 0x01, 0x00}), "the end event at offset 54 holds data"},
        {Events({0x90, 0x3C, 0x90, 0x00, 0xFF, 0x2F, 0x00}),
         "the message 0x90 at offset 54 holds the status byte 0x90 where its data should be"},
        {Events({0xF4, 0xFF, 0x2F, 0x00}), "the status byte 0xF4 at offset 54 starts no event a sequence holds"},
        {Events({0x90, 0x3C, 0x64, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0x2F, 0x00}),
         "the event at offset 54 holds a variable-length number longer than 4 bytes"},
        {Events({0x10, 0xF0, 0x05, 0x01, 0x02}), "the event at offset 55 runs past the end of its EVNT chunk"},
        {Events({0x90, 0x3C}), "the event at offset 54 runs past the end of its EVNT chunk"},
        {Events({0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F}), "the event at offset 54 runs past the end of its EVNT chunk"},
        {Events({0xFF, 0x80, 0x00, 0xFF, 0x2F, 0x00}), "the meta event at offset 54 has a type above 0x7F"},
    };
    // The cases go on after a mismatch, so one run shows each reason that changed.
    for (const RefusalCase& c : cases) {
        Result<XmiMusic> parsed = ParseXmi(c.entry);
        EXPECT_FALSE(parsed.value) << c.problem;
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

TEST(XmiTimbres, ListProgramsWithTheirBankAndDrumKeysInFirstAppearanceOrder) {
    // Controller 114 sets the bank of its own channel, and the bank stays for later program
    // changes there. Setting it lists nothing by itself; the next program change does, so program
    // 16 appears again once the bank is 4. Notes count on channel 10 alone, by key and with bank
    // 127, while a program change on that channel is listed like others.
    const std::vector<XmiEvent> events = {
        {0, {0xB0, 114, 3}, 0},     // channel 1 bank 3
        {0, {0xC0, 16}, 0},         // (16, 3)
        {1, {0xC1, 16}, 0},         // (16, 0): channel 2 has had no bank
        {2, {0x99, 36, 100}, 4},    // (36, 127)
        {3, {0xC0, 16}, 0},         // listed already
        {3, {0xB0, 7, 100}, 0},     // another controller
        {4, {0xB0, 114, 4}, 0},
        {5, {0xC0, 16}, 0},         // (16, 4)
        {6, {0x99, 36, 90}, 2},     // listed already
        {6, {0x90, 40, 90}, 2},     // a note on channel 1: no instrument of its own
        {7, {0x89, 37, 0}, 0},      // a note-off on channel 10
        {8, {0xC9, 0}, 0},          // (0, 0)
    };
    std::optional<std::vector<XmiTimbre>> timbres = TimbreChunkFor(events);
    ASSERT_TRUE(timbres);
    EXPECT_EQ(*timbres, (std::vector<XmiTimbre>{{16, 3}, {16, 0}, {36, 127}, {16, 4}, {0, 0}}));
}

TEST(XmiTimbres, NoChunkWithoutProgramsOrDrums) {
    // A bank, a note outside channel 10 and a text event name no instrument. The result is no list
    // rather than an empty one, since an empty list would be written as a TIMB chunk with count 0.
    const std::vector<XmiEvent> events = {{0, {0xB0, 114, 3}, 0}, {0, {0x90, 60, 100}, 10}, {0, {0xFF, 0x01, 0x00}, 0}};
    EXPECT_EQ(TimbreChunkFor(events), std::nullopt);
}

}  // namespace
