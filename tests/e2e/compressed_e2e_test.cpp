// Compressed IMG pictures (types 04 and 08) out to PNG and back, through the built programs.

#include <gtest/gtest.h>

#include "compression04.h"
#include "compression08.h"
#include "dialogue_text.h"
#include "game_directory.h"
#include "picture_e2e.h"

namespace {

// A pair of the reference vectors: the decoded bytes and a stream of them.
Bytes Vector(const std::string& name) { return ReadWholeFile(std::string(COMPRESSION_DIR) + "/" + name); }

Bytes Type04Entry(std::uint16_t width, std::uint16_t height, const Bytes& stream, const Bytes& palette = {}) {
    return Concat({Header(1, 2, width, height, 0x0004, static_cast<std::uint16_t>(stream.size())), stream, palette});
}

// Flags 0x100 ask for an own palette: one made from the picture when it brings none.
Bytes Type08Entry(std::uint16_t width, std::uint16_t height, const Bytes& stream, const Bytes& palette = {},
                  std::uint16_t flags = 0x0008) {
    Bytes count;
    AppendU16(count, static_cast<std::uint16_t>(width * height));
    return Concat({Header(3, 4, width, height, flags, static_cast<std::uint16_t>(stream.size() + 2)), count, stream,
                   palette});
}

// An own palette of 256 distinct 6-bit colours, entry 0 black as the repacker stores it.
Bytes OwnPalette() {
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        palette.insert(palette.end(), {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 64),
                                       static_cast<std::uint8_t>(i == 0 ? 0 : 7)});
    }
    return palette;
}

std::vector<std::uint32_t> OwnColours() {
    std::vector<std::uint32_t> colours;
    Bytes palette = OwnPalette();
    for (int i = 0; i < 256; ++i) {
        colours.push_back(ColourValue({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]}) << 2);
    }
    return colours;
}

std::string Picture(const GameDirectory& game, const std::string& name) {
    return PixelText(PngPicture::Load((game.path() / name).string()));
}

}  // namespace

// Pictures compressed by the classic encoders, with and without their own palettes, become
// PNG pictures with their side files, and come back byte for byte when nobody edited them.
TEST(CompressedPictures, UnpackToPixelsAndComeBackByteForByte) {
    const Bytes icon = Vector("icon-16x16-noise.raw");
    const Bytes screen = Vector("screen-320x200.raw");
    const Bytes sprite = Vector("sprite-24x40.raw");
    const Bytes archive = MakeArchive({
        {"ICON8.IMG", Type08Entry(16, 16, Vector("icon-16x16-noise.t08"), OwnPalette(), 0x0108)},
        {"SCREEN4.IMG", Type04Entry(320, 200, Vector("screen-320x200.t04"))},
        {"SCREEN8.IMG", Type08Entry(320, 200, Vector("screen-320x200.t08"))},
        {"SPRITE4.IMG", Type04Entry(24, 40, Vector("sprite-24x40.t04"), OwnPalette())},
    });
    GameDirectory game;
    game.Write("GLOBAL.BSA", archive);
    RunResult unpack = game.Run("unpackbsa");
    EXPECT_EQ(unpack.out, kUnpackStart + Progress(4, " Files extracted") + kClosing);
    EXPECT_EQ(game.ReadText("GLOBAL/IMG/Files.txt"), "ICON8.PNG\r\nSCREEN4.PNG\r\nSCREEN8.PNG\r\nSPRITE4.PNG\r\n");
    EXPECT_EQ(Picture(game, "GLOBAL/IMG/SCREEN4.PNG"), IndexText(screen, 320, 200, BuiltInValues()));
    EXPECT_EQ(Picture(game, "GLOBAL/IMG/SCREEN8.PNG"), IndexText(screen, 320, 200, BuiltInValues()));
    EXPECT_EQ(Picture(game, "GLOBAL/IMG/ICON8.PNG"), IndexText(icon, 16, 16, OwnColours()));
    EXPECT_EQ(Picture(game, "GLOBAL/IMG/SPRITE4.PNG"), IndexText(sprite, 24, 40, OwnColours()));
    // The flags keep the compression for the way back.
    EXPECT_EQ(game.Read("GLOBAL/IMG/SCREEN4.MET"), (Bytes{1, 0, 2, 0, 0x04, 0x00}));
    EXPECT_EQ(game.Read("GLOBAL/IMG/ICON8.MET"), (Bytes{3, 0, 4, 0, 0x08, 0x01}));
    EXPECT_EQ(game.Read("GLOBAL/IMG/ICON8.PAL"), OwnPalette());
    EXPECT_FALSE(game.Exists("GLOBAL/IMG/SCREEN8.PAL"));

    ASSERT_EQ(game.Run("repackbsa").status, 0);
    EXPECT_EQ(game.Read("GLOBAL.BSA"), archive);
}

// An edited picture goes back in its compression and decodes to the edited pixels.
TEST(CompressedPictures, AnEditedPictureComesBackCompressed) {
    const Bytes sprite = Vector("sprite-64x64.raw");
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive({{"A.IMG", Type04Entry(64, 64, Vector("sprite-64x64.t04"))},
                                          {"B.IMG", Type08Entry(64, 64, Vector("sprite-64x64.t08"))}}));
    ASSERT_EQ(game.Run("unpackbsa").status, 0);
    Bytes edited = sprite;
    for (std::size_t x = 0; x < 64; ++x) edited[10 * 64 + x] = 12;  // a line across, in colour 12
    for (const std::string name : {"A", "B"}) {
        RgbaPixels picture = PixelsOf(PngPicture::Load((game.path() / ("GLOBAL/IMG/" + name + ".PNG")).string()));
        for (std::size_t x = 0; x < 64; ++x) {
            picture.colours[10 * 64 + x] = ColourValue(BuiltInPalette[12]);
            picture.alpha[10 * 64 + x] = 255;
        }
        game.Write("GLOBAL/IMG/" + name + ".PNG", MakeRgbaPng(picture));
    }
    ASSERT_EQ(game.Run("repackbsa").status, 0);

    Bytes stream04 = EncodeType04(edited);
    Bytes stream08 = EncodeType08(edited).value();
    EXPECT_EQ(game.Read("GLOBAL.BSA"), MakeArchive({{"A.IMG", Type04Entry(64, 64, stream04)},
                                                    {"B.IMG", Type08Entry(64, 64, stream08)}}));
    EXPECT_EQ(DecodeType04(stream04, edited.size()), edited);
    EXPECT_EQ(DecodeType08(stream08, edited.size()), edited);
}

// A compressed picture that cannot be decoded is carried as stored, with a warning naming it;
// it is never read as an uncompressed picture, and the run goes on.
TEST(CompressedPictures, DamagedPicturesAreCarriedAsStoredWithAWarning) {
    Bytes stream = Vector("sprite-24x40.t04");
    stream.resize(stream.size() - 5);
    Bytes wrongCount = Type08Entry(24, 40, Vector("sprite-24x40.t08"));
    wrongCount[12] = 5;
    wrongCount[13] = 0;
    // 2 x 3 + 12: the size of an uncompressed picture, but the flags say type 04 and its
    // length does not fit.
    const Bytes misfit = Concat({Header(0, 0, 2, 3, 0x0004, 10), Bytes(6, 1)});
    const Bytes empty = Concat({Header(0, 0, 0, 3, 0x0008, 2), Bytes{0, 0}});
    const std::vector<std::pair<std::string, Bytes>> entries = {
        {"CUT.IMG", Type04Entry(24, 40, stream)},
        {"COUNT.IMG", wrongCount},
        {"MISFIT.IMG", misfit},
        {"EMPTY.IMG", empty},
        {"OK.RMD", ToBytes("ok")},
    };
    GameDirectory game;
    game.Write("GLOBAL.BSA", MakeArchive(entries));
    RunResult run = game.Run("unpackbsa");
    EXPECT_EQ(run.out, kUnpackStart +
                           "WARNING: the compressed picture CUT.IMG has damaged compressed data; it is extracted as "
                           "stored.\r\n1/5 Files extracted\r\n"
                           "WARNING: the compressed picture COUNT.IMG counts 5 pixels, not 24 x 40; it is extracted "
                           "as stored.\r\n2/5 Files extracted\r\n"
                           "WARNING: the compressed picture MISFIT.IMG does not fit the sizes its header gives; it is "
                           "extracted as stored.\r\n3/5 Files extracted\r\n"
                           "WARNING: the compressed picture EMPTY.IMG has no pixels that a PNG picture can hold; it "
                           "is extracted as stored.\r\n4/5 Files extracted\r\n" +
                           "WARNING: the map OK.RMD is damaged: it decodes to 27503 values, not 12,288; it is extracted as stored.\r\n" + "5/5 Files extracted\r\n" +
                           kClosing);
    EXPECT_EQ(game.ReadText("GLOBAL/IMG/Files.txt"), "CUT.IMG\r\nCOUNT.IMG\r\nMISFIT.IMG\r\nEMPTY.IMG\r\n");
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(game.Read("GLOBAL/IMG/" + entries[i].first), entries[i].second);
    EXPECT_EQ(game.ReadText("GLOBAL/RMD/OK.RMD"), "ok");
}

// A picture too large for the compressed layout's 16-bit fields is stored uncompressed, with
// the compression cleared from its flags and a warning naming it; the run goes on.
TEST(CompressedPictures, PicturesTooLargeToCompressAreStoredUncompressed) {
    // 300 x 300 pixels are more than a type-08 count holds; 256 x 256 pixels of noise make a
    // type-04 stream longer than 65535 bytes.
    auto noise = [](std::uint32_t width, std::uint32_t height) {
        Bytes indices(std::size_t{width} * height);
        std::uint32_t state = 12345;
        for (std::uint8_t& index : indices) {
            state = state * 1103515245u + 12345u;
            index = static_cast<std::uint8_t>(1 + (state >> 16) % 100);  // 1 to 100: no repeated colour
        }
        return indices;
    };
    const Bytes big = noise(300, 300);
    const Bytes wide = noise(256, 256);
    GameDirectory game;
    for (const auto& [name, indices, side, met] :
         {std::tuple{"BIG", big, 300u, Bytes{1, 0, 2, 0, 0x08, 0x00}}, std::tuple{"WIDE", wide, 256u, Bytes{1, 0, 2, 0, 0x04, 0x02}}}) {
        RgbaPixels picture{side, side, {}, std::vector<std::uint8_t>(indices.size(), 255)};
        for (std::uint8_t index : indices) picture.colours.push_back(ColourValue(BuiltInPalette[index]));
        game.Write(std::string("GLOBAL/IMG/") + name + ".PNG", MakeRgbaPng(picture));
        game.Write(std::string("GLOBAL/IMG/") + name + ".MET", met);
    }
    game.WriteText("GLOBAL/IMG/Files.txt", "BIG.PNG\r\nWIDE.PNG\r\n");
    RunResult run = game.Run("repackbsa");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kRepackStart + ListReport({"IMG"}) + "WARNING: the picture " +
                           game.Printed("GLOBAL/IMG/BIG.PNG") +
                           " cannot be stored compressed (its 90000 pixels are more than type 08 counts (65535)); it "
                           "is stored uncompressed.\r\n1/2 Files imported\r\nWARNING: the picture " +
                           game.Printed("GLOBAL/IMG/WIDE.PNG") + " cannot be stored compressed (its compressed pixels "
                           "would take " + std::to_string(EncodeType04(wide).size()) +
                           " bytes, more than the header's length can hold (65535)); it is stored uncompressed.\r\n"
                           "2/2 Files imported\r\n" + kClosing);
    EXPECT_EQ(game.Read("GLOBAL.BSA"),
              MakeArchive({{"BIG.IMG", Concat({Header(1, 2, 300, 300, 0x0000, 90000 & 0xFFFF), big})},
                           {"WIDE.IMG", Concat({Header(1, 2, 256, 256, 0x0200, 0), wide})}}));
}
