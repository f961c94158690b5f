// Every converter against the same promises, over a table of entries of each type:
//   - a converted entry's list line is claimed back, and an entry carried as stored is not;
//   - the archive name of TYPE\line is the entry's own name;
//   - what the unpacker exports comes back as the entry, byte for byte, the way the repacker
//     makes it: from the files alone where they make it again, else through the keep file.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "cfa.h"
#include "cif.h"
#include "compression04.h"
#include "compression08.h"
#include "dfa.h"
#include "failure.h"
#include "map_bytes.h"
#include "picture_colours.h"
#include "registry.h"
#include "round_trip.h"
#include "sound_bytes.h"
#include "tree_files.h"
#include "tree_record.h"
#include "type_names.h"
#include "test_bytes.h"

namespace {

using namespace sound_bytes;

Bytes Header(std::uint16_t width, std::uint16_t height, std::uint16_t flags, std::uint16_t length) {
    return {0x34, 0x12, 0x78, 0x56, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(flags),
            static_cast<std::uint8_t>(flags >> 8), static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
}

// Indices whose colours the built-in palette holds once each (it repeats white at 113 and 114).
Bytes Indices(std::size_t count, std::uint8_t seed) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t v = static_cast<std::uint8_t>(seed + i * 5 % 97);
        bytes[i] = v == 113 || v == 114 ? 112 : v;
    }
    return bytes;
}

// A type-04 stream of literals only: it decodes to the same pixels as ours, but our encoder
// would find the repeats and write it shorter.
Bytes LiteralsOnly04(const Bytes& data) {
    Bytes stream;
    for (std::size_t at = 0; at < data.size(); at += 8) {
        std::size_t count = std::min<std::size_t>(8, data.size() - at);
        stream.push_back(static_cast<std::uint8_t>((1u << count) - 1));
        stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
    return stream;
}

Bytes Compressed04(std::uint16_t width, std::uint16_t height, const Bytes& stream, const Bytes& tail = {}) {
    return Join({Header(width, height, 0x04, static_cast<std::uint16_t>(stream.size())), stream, tail});
}

Bytes Compressed08(std::uint16_t width, std::uint16_t height, const Bytes& pixels) {
    Bytes stream = *EncodeType08(pixels);
    Bytes count = {static_cast<std::uint8_t>(pixels.size()), static_cast<std::uint8_t>(pixels.size() >> 8)};
    return Join({Header(width, height, 0x08, static_cast<std::uint16_t>(stream.size() + 2)), count, stream});
}

// A CFA of frames 3 x 2 with the colour table 0, 10, 20, 30: its codes of bits bits in rows of
// rowBytes, run-length coded as stream, each frame's start in starts.
Bytes Cfa(std::uint8_t bits, std::uint16_t rowBytes, const std::vector<std::uint16_t>& starts, const Bytes& stream) {
    Bytes table;
    for (std::uint16_t start : starts) table.insert(table.end(), {std::uint8_t(start), std::uint8_t(start >> 8)});
    table.resize(60, 0);
    return Join({Words({3, 2, rowBytes, 7, 8}), {bits, static_cast<std::uint8_t>(starts.size())}, table,
                 Words({static_cast<std::uint16_t>(80 + stream.size())}), {0x11, 0x22}, {0, 10, 20, 30}, stream});
}

// A CFA of one frame of the 129 indices 1 to 129: codes are palette indices (8 bits), one copy
// packet of 128 bytes and one of 1.
Bytes WideCfa() {
    Bytes stream = {0x7F};
    for (int v = 1; v <= 128; ++v) stream.push_back(static_cast<std::uint8_t>(v));
    stream.insert(stream.end(), {0x00, 129});
    return Join({Words({129, 1, 129, 0, 0}), {8, 1}, Words({76}), Bytes(58, 0),
                 Words({static_cast<std::uint16_t>(76 + stream.size())}), {0, 0}, stream});
}

enum class Way { kStreamed, kStored, kExact, kKept };

struct Case {
    std::string type;
    std::string name;
    Bytes bytes;
    Way way;
    Bytes after = {};  // what follows the entry in the archive
};

const Bytes kRepeats = Bytes(200, 7);
// 256 distinct 6-bit colours; entry 0 black, as the repacker stores it.
const Bytes kOwnPalette = [] {
    Bytes palette(768);
    for (std::size_t k = 1; k < 256; ++k) {
        palette[3 * k] = static_cast<std::uint8_t>(k & 63);
        palette[3 * k + 1] = static_cast<std::uint8_t>((k >> 6) * 16);
        palette[3 * k + 2] = 5;
    }
    return palette;
}();

// A song's events: a program change, a leftover tempo event, a note of 16 ticks, a drum of
// none, at tick 10 the loop's start and the same key struck again while it sounds, at tick 138
// a sysex, and the end at 200.
const Bytes kEvents = {
    0xC0, 0x05,                          //  0: program 5
    0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  //  2: tempo
    0x90, 0x3C, 0x64, 0x10,              //  8: key 60 for 16 ticks
    0x99, 0x24, 0x7F, 0x00,              // 12: drum 36 for none
    0x0A,
    0xB0, 0x74, 0x00,                    // 17: loop start, at tick 10
    0x90, 0x3C, 0x50, 0x14,              // 20: key 60 again, for 20 ticks
    0x7F, 0x01,
    0xF0, 0x03, 0x7E, 0x7F, 0xF7,        // 26: sysex, at tick 138
    0x3E,
    0xFF, 0x2F, 0x00,                    // 32: end, at tick 200
};
const Bytes kTimbres = Chunk("TIMB", {0x02, 0x00, 0x05, 0x00, 0x24, 0x7F});
const Bytes kBranches = Chunk("RBRN", {0x01, 0x00, 0x07, 0x00, 0x11, 0x00, 0x00, 0x00});  // id 7 at the loop's start
const Bytes kSong = XmiEntry({Cat({kTimbres, kBranches, Chunk("EVNT", kEvents)})});
// The same song with its first delay of 128 ticks written as 20 20 40 where ours writes 7F 01.
const Bytes kOtherDelays = XmiEntry({Cat({kTimbres, Chunk("EVNT", Cat({Bytes(kEvents.begin(), kEvents.begin() + 24),
                                                                      {0x20, 0x20, 0x40},
                                                                      Bytes(kEvents.begin() + 26, kEvents.end())}))})});
const Bytes kSamples = {0x80, 0x81, 0x7F, 0x00, 0xFF, 0x90, 0x12};

std::vector<Case> Cases() {
    return {
        {"MIF", "TWO.MIF", map_bytes::TwoLevels(), Way::kExact},
        {"MIF", "SHORT.MIF", map_bytes::SixBytesShort(), Way::kKept},  // the LEVL size is written anew
        // A layer whose stream another encoder padded with a zero byte: its layers file keeps it.
        {"MIF", "PAD.MIF",
         Join({map_bytes::Header(1),
               map_bytes::Chunk("LEVL", map_bytes::Chunk("FLOR", Join({Words({61}), map_bytes::kSixtyOneFives, {0}})))}),
         Way::kExact},
        {"MIF", "CUT.MIF", [] {
             Bytes cut = map_bytes::TwoLevels();  // inside the first level's MAP1
             cut.resize(200);
             return cut;
         }(), Way::kStored},
        {"MIF", "A.MIF", {1, 2, 3}, Way::kStored},
        {"VOC", "DOOR.VOC", Cat({VocHeader(), VocSoundBlock(166, kSamples), kVocEnd}), Way::kExact},
        {"VOC", "LOOP.VOC",
         Cat({VocHeader(), VocSoundBlock(166, {1, 2}), VocRepeatStart(3), VocSoundBlock(166, {3, 4, 5}), kVocRepeatEnd,
              VocSoundBlock(166, {6}), kVocEnd}),
         Way::kExact},
        {"VOC", "FOREVER.VOC", Cat({VocHeader(), VocRepeatStart(0xFFFF), VocSoundBlock(166, kSamples), kVocRepeatEnd, kVocEnd}),
         Way::kExact},
        // The version, the rate and the bytes after the end come back through the side file.
        {"VOC", "ODD.VOC", Cat({VocHeader(0x0114), VocSoundBlock(200, kSamples), kVocEnd, {'x', 'y'}}), Way::kExact},
        {"VOC", "SILENT.VOC", Cat({VocHeader(), VocSoundBlock(166, {}), kVocEnd}), Way::kExact},
        {"VOC", "CONT.VOC", Cat({VocHeader(), VocSoundBlock(166, {1, 2}), VocBlock(2, {3, 4}), kVocEnd}), Way::kKept},
        {"VOC", "TWO.VOC", Cat({VocHeader(), VocSoundBlock(166, {1, 2}), VocSoundBlock(166, {3}), kVocEnd}), Way::kKept},
        {"VOC", "NOREP.VOC", Cat({VocHeader(), VocSoundBlock(166, {1}), VocRepeatStart(2), kVocRepeatEnd, kVocEnd}), Way::kStored},
        {"VOC", "PACKED.VOC", Cat({VocHeader(), VocBlock(1, {166, 1, 2, 3}), kVocEnd}), Way::kStored},
        {"VOC", "A.VOC", Indices(100, 1), Way::kStored},
        {"XMI", "SONG.XMI", kSong, Way::kExact},
        {"XMI", "TWO.XMI",
         XmiEntry({Cat({kTimbres, Chunk("EVNT", kEvents)}), Chunk("EVNT", {0x90, 0x40, 0x40, 0x05, 0x05, 0xFF, 0x2F, 0x00})}),
         Way::kExact},
        // Its events use instruments its missing TIMB would list: made again, it has one.
        {"XMI", "NOTIMB.XMI", XmiEntry({Chunk("EVNT", kEvents)}), Way::kKept},
        {"XMI", "DELAYS.XMI", kOtherDelays, Way::kKept},
        {"XMI", "NAMED.XMI", XmiEntry({Chunk("EVNT", {0xFF, 0x03, 0x01, 'A', 0xFF, 0x2F, 0x00})}), Way::kKept},
        {"XMI", "CUT.XMI", Bytes(kSong.begin(), kSong.end() - 4), Way::kStored},
        {"XMI", "NONE.XMI", XmiEntry({}), Way::kStored},
        {"XFM", "SONG.XFM", kSong, Way::kExact},
        {"XFM", "A.XFM", Indices(30, 1), Way::kStored},
        {"RMD", "RUNS.RMD", map_bytes::RunsRmd(), Way::kExact},
        {"RMD", "SPLIT.RMD", map_bytes::SplitRunsRmd(), Way::kKept},
        {"RMD", "PLAIN.RMD", map_bytes::PlainRmd(), Way::kExact},
        {"RMD", "ZERO.RMD", map_bytes::RmdWords({12288, 0, 1}), Way::kStored},
        {"RMD", "A.RMD", {}, Way::kStored},
        {"INF", "A.INF", Indices(300, 9), Way::kStreamed},
        {"SET", "S.SET", Indices(128, 3), Way::kExact},
        {"SET", "W.SET", Join({Bytes{113, 114, 15}, Indices(61, 2)}), Way::kKept},  // the three whites
        {"SET", "R.SET", Indices(127, 4), Way::kKept, {9}},                        // ends on the next byte
        {"SET", "T.SET", Indices(62, 4), Way::kStored},                            // no whole row
        {"IMG", "SQ.IMG", Indices(4096, 5), Way::kExact},
        {"IMG", "CITY.IMG", Indices(176, 6), Way::kExact},
        {"IMG", "CITY.IMG", Indices(180, 6), Way::kKept},                          // longer than its picture
        {"IMG", "H.IMG", Join({Header(5, 3, 0, 15), Indices(15, 7)}), Way::kExact},
        {"IMG", "F.IMG", Join({Header(5, 3, 0x100, 15), Indices(15, 7)}), Way::kKept},  // asks for a palette
        {"IMG", "P.IMG", Join({Header(5, 3, 0x100, 15), Indices(15, 8), kOwnPalette}), Way::kExact},
        {"IMG", "C4.IMG", Compressed04(10, 20, EncodeType04(kRepeats)), Way::kExact},
        {"IMG", "L4.IMG", Compressed04(10, 20, LiteralsOnly04(kRepeats)), Way::kKept},
        {"IMG", "P4.IMG", Compressed04(10, 20, EncodeType04(kRepeats), kOwnPalette), Way::kExact},
        {"IMG", "C8.IMG", Compressed08(10, 20, kRepeats), Way::kExact},
        {"IMG", "MIS.IMG", Compressed04(10, 20, EncodeType04(kRepeats), {0}), Way::kStored},
        {"IMG", "BAD.IMG", Compressed04(10, 20, {0xFF, 1, 2}), Way::kStored},  // ends early
        {"IMG", "ODD.IMG", Bytes(20, 1), Way::kStored},
        {"IMG", "A.IMG", Indices(30, 1), Way::kStored},
        // A raw frame and a run of three as a repeat packet; the run as a copy packet, which our
        // encoder would write as a repeat; a record that ends early.
        {"CIF", "H.CIF", Join({Words({1, 2, 2, 1, 0, 2}), {5, 6}, Words({3, 4, 3, 1, 0x102, 2}), {0x82, 7}}), Way::kExact},
        {"CIF", "K.CIF", Join({Words({1, 2, 3, 1, 2, 4}), {0x02, 7, 7, 7}}), Way::kKept},
        {"CIF", "MARBLE.CIF", Indices(81, 3), Way::kExact},  // headerless
        {"CIF", "E.CIF", Join({Words({1, 2, 2, 1, 0, 3}), {5, 6}}), Way::kStored},
        // Frame 0's rows are codes 1 2 3 and 0 0 1, frame 1's 3 3 3 twice: at 2 bits as our
        // encoder writes them; at 3 bits, more than the table needs; at 9 bits, none.
        {"CFA", "B2.CFA", Cfa(2, 1, {80, 83}, {0x01, 0x6C, 0x04, 0x81, 0xFC}), Way::kExact},
        {"CFA", "B3.CFA", Cfa(3, 2, {80}, {0x03, 0x29, 0x80, 0x00, 0x40}), Way::kKept},
        {"CFA", "B8.CFA", WideCfa(), Way::kExact},
        {"CFA", "B9.CFA", Cfa(9, 2, {80}, {0x03, 0x29, 0x80, 0x00, 0x40}), Way::kStored},
        // Frames 1 2 3 and 1 9 3: frame 1 as a patch of one pixel; as a patch of all three,
        // which our encoder would not write; a count of no frames.
        {"DFA", "P.DFA", Join({Words({2, 0x1234, 0x5678, 3, 1, 4}), {0x02, 1, 2, 3}, Words({7, 1, 1, 1}), {9}}), Way::kExact},
        {"DFA", "W.DFA", Join({Words({2, 0, 0, 3, 1, 4}), {0x02, 1, 2, 3}, Words({9, 1, 0, 3}), {1, 9, 3}}), Way::kKept},
        {"DFA", "N.DFA", Words({0, 0, 0, 3, 1, 0}), Way::kStored},
    };
}

std::string Describe(const Case& c) { return c.type + "\\" + c.name; }

}  // namespace

TEST(ConverterTable, EveryEntryComesBackThroughItsOwnConverter) {
    const WorkTree tree("/game");
    const ConversionContext context(BuiltInPalette);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Describe(c));
        const Converter* converter = ConverterFor(c.type);
        ASSERT_NE(converter, nullptr);
        EntryBytes entry{c.name, static_cast<std::uint32_t>(c.bytes.size()), c.bytes, c.after};
        entry.after.resize(static_cast<std::size_t>(converter->BytesAfter(c.name, entry.size)));

        if (c.way == Way::kStreamed) {
            ASSERT_TRUE(converter->Streams());
            EXPECT_EQ(ArchiveNameOf(MasterLine(c.type, c.name)), c.name);
            // The file is the entry through the transform; the way back applies it again, as a
            // stream or, for a line the converter claims (INF text, read whole), in Prepare.
            Bytes file = c.bytes;
            PieceTransform transform = converter->StreamTransform();
            if (transform) transform(file, 0);
            if (converter->Claims(c.name)) {
                const ExportedFiles exported{{{c.name, file}}, c.name, {}};
                EXPECT_EQ(converter->Prepare(ExportedFileSet(exported, tree, c.type), c.name, context).entry, c.bytes);
                continue;
            }
            if (transform) transform(file, 0);
            EXPECT_EQ(file, c.bytes);
            continue;
        }

        ASSERT_FALSE(converter->Streams());
        ProvedExport proved = ExportAndProve(*converter, entry, context, tree, c.type);
        if (c.way == Way::kStored) {
            ASSERT_TRUE(std::holds_alternative<CarriedAsStored>(proved.result));
            EXPECT_TRUE(std::get<CarriedAsStored>(proved.result).warning.starts_with("WARNING: "));
            EXPECT_FALSE(converter->Claims(c.name));
            EXPECT_EQ(ArchiveNameOf(MasterLine(c.type, c.name)), c.name);
            continue;
        }

        ASSERT_TRUE(std::holds_alternative<ExportedFiles>(proved.result));
        const ExportedFiles& files = std::get<ExportedFiles>(proved.result);
        EXPECT_EQ(proved.kept, c.way == Way::kKept);
        EXPECT_TRUE(converter->Claims(files.listLine));
        EXPECT_EQ(ArchiveNameOf(MasterLine(c.type, files.listLine)), c.name);
        // Back the repacker's way, keep file and all.
        PreparedLine line = PrepareLine(*converter, ExportedFileSet(files, tree, c.type), files.listLine, context);
        std::unique_ptr<ImportState> state = converter->NewImportState();
        std::vector<std::string> notes;
        EXPECT_EQ(FinishLine(line, state.get(), notes), c.bytes);
        EXPECT_TRUE(notes.empty());
    }
}

// The files a line's entry is made from, as the tree's record keeps them, are every file its
// export writes and every file its way back reads (present or not): a file outside them could
// change the entry while the record calls the line untouched.
TEST(ConverterTable, TheRecordCoversEveryFileALineIsMadeFrom) {
    // The names a converter asks for, whether they are there or not.
    class AskedFiles : public TreeFiles {
    public:
        explicit AskedFiles(const TreeFiles& files) : files_(files) {}
        Bytes Read(std::string_view name) const override { return Asked(name).Read(name); }
        std::optional<Bytes> ReadIfPresent(std::string_view name, std::size_t maxBytes) const override {
            return Asked(name).ReadIfPresent(name, maxBytes);
        }
        std::uint64_t SizeOf(std::string_view name) const override { return Asked(name).SizeOf(name); }
        std::string PathOf(std::string_view name) const override { return files_.PathOf(name); }
        mutable std::set<std::string> asked;

    private:
        const TreeFiles& Asked(std::string_view name) const {
            asked.insert(std::string(name));
            return files_;
        }
        const TreeFiles& files_;
    };

    const WorkTree tree("/game");
    const ConversionContext context(BuiltInPalette);
    for (const Case& c : Cases()) {
        if (c.way == Way::kStreamed || c.way == Way::kStored) continue;
        SCOPED_TRACE(Describe(c));
        const Converter& converter = *ConverterFor(c.type);
        EntryBytes entry{c.name, static_cast<std::uint32_t>(c.bytes.size()), c.bytes, c.after};
        entry.after.resize(static_cast<std::size_t>(converter.BytesAfter(c.name, entry.size)));
        ProvedExport proved = ExportAndProve(converter, entry, context, tree, c.type);
        const ExportedFiles& files = std::get<ExportedFiles>(proved.result);
        const std::vector<std::string> names = LineFileNames(converter, files.listLine);
        const std::set<std::string> recorded(names.begin(), names.end());
        for (const TreeFile& file : files.files) EXPECT_TRUE(recorded.contains(file.name)) << file.name;
        const ExportedFileSet exported(files, tree, c.type);
        AskedFiles asked(exported);
        PrepareLine(converter, asked, files.listLine, context);
        converter.PrepareCost(asked, files.listLine);
        for (const std::string& name : asked.asked) EXPECT_TRUE(recorded.contains(name)) << name;
    }
}

// The way back of an edited entry: once its files make another entry than the one proved at
// unpack, the keep file no longer counts and the entry is made from the files.
TEST(ConverterTable, AnEditedEntryIsMadeFromItsFiles) {
    const WorkTree tree("/game");
    const ConversionContext context(BuiltInPalette);
    const Converter& set = *ConverterFor("SET");
    const Bytes original = Join({Bytes{113, 114, 15}, Indices(61, 2)});
    ProvedExport proved = ExportAndProve(set, {"W.SET", 64, original, {}}, context, tree, "SET");
    ASSERT_TRUE(proved.kept);
    ExportedFiles files = std::get<ExportedFiles>(proved.result);

    // One pixel painted over.
    Bytes edited = original;
    edited[63] = 1;
    for (TreeFile& file : files.files) {
        if (file.name == "W.PNG") file.bytes = EncodePicture(edited, {64, 1}, context.colours);
    }
    PreparedLine line = PrepareLine(set, ExportedFileSet(files, tree, "SET"), "W.PNG", context);
    std::vector<std::string> notes;
    edited[0] = edited[1] = 15;  // the later whites come back as the first
    EXPECT_EQ(FinishLine(line, nullptr, notes), edited);
}

TEST(ConverterTable, AKeepFileThatIsNotOneIsAnError) {
    const WorkTree tree("/game");
    const ConversionContext context(BuiltInPalette);
    const Converter& set = *ConverterFor("SET");
    ProvedExport proved = ExportAndProve(set, {"W.SET", 64, Join({Bytes{113}, Indices(63, 2)}), {}}, context, tree, "SET");
    ExportedFiles files = std::get<ExportedFiles>(proved.result);
    ASSERT_EQ(files.files.front().name, "W.KEEP");
    files.files.front().bytes.resize(35);
    PreparedLine line = PrepareLine(set, ExportedFileSet(files, tree, "SET"), "W.PNG", context);
    std::vector<std::string> notes;
    try {
        FinishLine(line, nullptr, notes);
        FAIL() << "a keep file of 35 bytes was taken";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), "EInputError");
        EXPECT_STREQ(failure.what(), "The file /game/GLOBAL/SET/W.KEEP is not a keep file that unpackbsa wrote; "
                                     "delete it to make its entry from its files");
    }
}

// Animations of a picture's indices, for the proof's shortcut below: a CIF of the picture and
// the picture turned on its side, each in any coding; a CFA and a DFA of the picture and the
// picture with its last pixel changed.
CifFile AnyCif(const std::function<std::uint32_t(std::uint32_t)>& next, std::uint16_t width, std::uint16_t height,
               const Bytes& indices) {
    const std::uint16_t codings[] = {kCifRaw, kCifRle, kCifType04, kCifType08};
    return {false,
            {{static_cast<std::uint16_t>(next(320)), 7, codings[next(4)], {width, height, indices}},
             {0, static_cast<std::uint16_t>(next(200)), static_cast<std::uint16_t>(0x100 | codings[next(4)]),
              {height, width, indices}}}};
}

std::vector<Frame> TwoFrames(std::uint16_t width, std::uint16_t height, const Bytes& indices) {
    Bytes changed = indices;
    changed.back() = static_cast<std::uint8_t>(changed.back() + 1);
    return {{width, height, indices}, {width, height, changed}};
}

CfaFile AnyCfa(std::uint16_t width, std::uint16_t height, const Bytes& indices) {
    CfaFile cfa;
    cfa.width = width;
    cfa.height = height;
    cfa.frames = TwoFrames(width, height, indices);
    return cfa;
}

DfaFile AnyDfa(std::uint16_t width, std::uint16_t height, const Bytes& indices) {
    DfaFile dfa;
    dfa.width = width;
    dfa.height = height;
    dfa.frames = TwoFrames(width, height, indices);
    return dfa;
}

// The proof's shortcut (an entry known from its indices, without its PNG read back) must
// always agree with reading the files back. Random pictures of few colours, over palettes that
// repeat colours and own palettes with bytes beyond 6 bits, in every layout that has one.
TEST(ConverterTable, TheProofsShortcutAgreesWithReadingTheFilesBack) {
    const WorkTree tree("/game");
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    int shortcuts = 0;
    for (int round = 0; round < 300; ++round) {
        Palette palette = BuiltInPalette;
        for (int i = 0; i < 8; ++i) palette[1 + next(255)] = palette[1 + next(255)];  // repeats
        const ConversionContext context(palette);
        Bytes own(768);
        for (std::uint8_t& b : own) b = static_cast<std::uint8_t>(next(round % 3 == 0 ? 256 : 64));
        const std::uint16_t width = static_cast<std::uint16_t>(1 + next(20));
        const std::uint16_t height = static_cast<std::uint16_t>(1 + next(20));
        Bytes indices(std::size_t{width} * height);
        for (std::uint8_t& v : indices) v = static_cast<std::uint8_t>(next(4) == 0 ? 0 : 1 + next(round % 2 ? 255 : 12));
        const std::uint16_t length = static_cast<std::uint16_t>(indices.size());
        const std::vector<Case> cases = {
            {"SET", "S.SET", Join({indices, Bytes(64 - indices.size() % 64, 3)}), Way::kExact},
            {"IMG", "H.IMG", Join({Header(width, height, 0, length), indices}), Way::kExact},
            {"IMG", "P.IMG", Join({Header(width, height, 0x100, length), indices, own}), Way::kExact},
            {"IMG", "C.IMG", Compressed04(width, height, EncodeType04(indices)), Way::kExact},
            {"CIF", "A.CIF", EncodeCif("A.CIF", AnyCif(next, width, height, indices)).value.value(), Way::kExact},
            {"CFA", "A.CFA", EncodeCfa(AnyCfa(width, height, indices)).value.value(), Way::kExact},
            {"DFA", "A.DFA", EncodeDfa(AnyDfa(width, height, indices)).value.value(), Way::kExact},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(Describe(c) + " in round " + std::to_string(round));
            const Converter& converter = *ConverterFor(c.type);
            Export result = converter.ExportEntry({c.name, static_cast<std::uint32_t>(c.bytes.size()), c.bytes, {}}, context);
            ASSERT_TRUE(std::holds_alternative<ExportedFiles>(result));
            const ExportedFiles& files = std::get<ExportedFiles>(result);
            if (!files.makeBack) continue;
            ++shortcuts;
            PreparedLine line = PrepareLine(converter, ExportedFileSet(files, tree, c.type), files.listLine, context);
            std::unique_ptr<ImportState> state = converter.NewImportState();
            std::vector<std::string> notes;
            EXPECT_EQ(FinishLine(line, state.get(), notes), files.makeBack());
        }
    }
    // Most rounds take the shortcut: the test would prove little otherwise.
    EXPECT_GT(shortcuts, 600);
}

// The repacker bounds what it prepares ahead by each line's cost, told before the line is read:
// a picture's or an animation sheet's comes from its PNG header, however small the file, so a
// small file that decodes to a large picture is not taken for a small one.
TEST(ConverterTable, APicturesCostComesFromItsHeader) {
    const WorkTree tree("/game");
    Bytes head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                  0, 0, 0x10, 0, 0, 0, 0x10, 0, 8, 6, 0, 0, 0, 0, 0, 0, 0};  // 4096 x 4096 RGBA
    for (const std::string type : {"SET", "IMG", "CIF", "CFA", "DFA"}) {
        ExportedFiles files{{{"BIG.PNG", head}}, "BIG.PNG", {}};
        std::uint64_t cost = ConverterFor(type)->PrepareCost(ExportedFileSet(files, tree, type), "BIG.PNG");
        EXPECT_GE(cost, std::uint64_t{4096} * 4096 * 6) << type;
        EXPECT_LE(cost, std::uint64_t{4096} * 4096 * 8) << type;
    }
}
