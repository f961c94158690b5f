// The real window under a display (Xvfb in CTest): the make demo sample archive opened, an
// entry of every type selected and what the view draws read back from the screen and compared
// with the files the real unpackbsa made of the entry; then changes made through the window's
// own commands, saved, and the archive compared with what the real repackbsa makes.
//
// With BROWSEBSA_SCREENSHOTS=DIR set, each kind of view is also written to DIR/browse-*.png.

#include "browser_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>

#include "game_directory.h"
#include "midi.h"
#include "midi_messages.h"
#include "png_file.h"
#include "png_maker.h"
#include "tmx.h"

namespace fs = std::filesystem;

namespace {

// Screen pixels as colour values R + 256 G + 65536 B, as PNG pictures and palettes give them.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colours;
    std::uint32_t At(int x, int y) const { return colours[static_cast<std::size_t>(y) * width + x]; }
};

// The side file's "key: value" item.
std::string Item(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
    }
    return {};
}

std::pair<int, int> Pair(const std::string& text, const char* separator) {
    std::size_t at = text.find(separator);
    return {std::stoi(text.substr(0, at)), std::stoi(text.substr(at + std::string(separator).size()))};
}

// SDL's video stays initialised for the whole run, each window taking and giving back a hold of
// its own: quitting it unloads the X libraries SDL loaded, and LeakSanitizer would then report
// what they keep for a display as leaks, their roots gone with the libraries' data.
class SdlVideo : public ::testing::Environment {
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
};
[[maybe_unused]] ::testing::Environment* const kSdlVideo = ::testing::AddGlobalTestEnvironment(new SdlVideo);

class BrowserGui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunTool(BSAGEN, {"sample", game.path().string()}), 0);
        original = game.Read("GLOBAL.BSA");
        unpacked = game.Run("unpackbsa", "\r\n\r\n").out;
        window = std::make_unique<BrowserWindow>(1100, 720);
        window->quiet = true;
        Settle();
        ASSERT_TRUE(window->OpenArchive((game.path() / "GLOBAL.BSA").string())) << window->Messages();
        Settle();
    }

    // ImGui lays a change out in the frame after it: a few frames settle it.
    void Settle() {
        for (int k = 0; k < 3; ++k) window->Frame();
    }

    // Filters the list down to the entry and selects it.
    void Select(const std::string& name) {
        window->SetFilter(name);
        for (std::size_t row = 0; row < window->ListedCount(); ++row) {
            if (window->document()->Entry(window->EntryAt(row)).name == name) {
                window->SelectRow(static_cast<int>(row));
                Settle();
                return;
            }
        }
        ADD_FAILURE() << name << " is not listed";
    }

    Screen Grab(int x, int y, int w, int h) {
        Settle();
        return Screen{w, h, window->ReadPixels(x, y, w, h)};
    }

    void Screenshot(const std::string& name) {
        const char* folder = std::getenv("BROWSEBSA_SCREENSHOTS");
        if (!folder) return;
        Screen screen = Grab(0, 0, window->Width(), window->Height());
        Bytes png = EncodeRgbaPng(static_cast<std::uint32_t>(screen.width), static_cast<std::uint32_t>(screen.height),
                                  [&](std::uint32_t y, std::uint8_t* row) {
                                      for (int x = 0; x < screen.width; ++x) {
                                          std::uint32_t c = screen.At(x, static_cast<int>(y));
                                          row[x * 4] = static_cast<std::uint8_t>(c);
                                          row[x * 4 + 1] = static_cast<std::uint8_t>(c >> 8);
                                          row[x * 4 + 2] = static_cast<std::uint8_t>(c >> 16);
                                          row[x * 4 + 3] = 255;
                                      }
                                  });
        std::ofstream(std::string(folder) + "/browse-" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // Checks the picture the view draws at zoom against the top-left width x height of the PNG
    // unpackbsa wrote: opaque pixels in their colour, transparent ones as the checkerboard.
    void ExpectDrawn(const std::string& png, int width, int height, int zoom) {
        Settle();  // the canvas has its place once a frame drew it
        PngPicture picture = PngPicture::Decode(game.Read(png), png);
        PictureCanvas& canvas = window->view().pictureCanvas();
        Screen screen = Grab(canvas.PictureLeft(), canvas.PictureTop(), width * zoom, height * zoom);
        int wrong = 0;
        for (int sy = 0; sy < height * zoom; ++sy) {
            for (int sx = 0; sx < width * zoom; ++sx) {
                const auto px = static_cast<std::uint32_t>(sx / zoom), py = static_cast<std::uint32_t>(sy / zoom);
                const bool transparent = picture.hasAlpha() && picture.AlphaRow(py)[px] == 0;
                std::uint32_t expected = picture.ColourRow(py)[px] & 0xFFFFFF;
                if (transparent) expected = (sx / 4 + sy / 4) % 2 == 0 ? 0xC8C8C8 : 0x989898;
                if (screen.At(sx, sy) != expected && ++wrong <= 3) {
                    ADD_FAILURE() << png << " at " << px << ", " << py << " (screen " << sx << ", " << sy << "): drawn "
                                  << std::hex << screen.At(sx, sy) << ", expected " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << png;
    }

    GameDirectory game;
    Bytes original;
    std::string unpacked;
    std::unique_ptr<BrowserWindow> window;
};

TEST_F(BrowserGui, PicturesAndTileStripsAreDrawnInTheirColoursAtEveryZoom) {
    for (const char* name : {"CITY", "BUTTON", "PORTRAIT", "SCROLL", "SPLASH", "TITLE"}) {
        Select(std::string(name) + ".IMG");
        const std::string png = std::string("GLOBAL/IMG/") + name + ".PNG";
        auto picture = PngPicture::Decode(game.Read(png), png);
        for (int zoom : {1, 2, 8}) {
            window->view().SetZoom(zoom);
            ExpectDrawn(png, static_cast<int>(std::min<std::uint32_t>(picture.width(), 90)),
                        static_cast<int>(std::min<std::uint32_t>(picture.height(), 40)), zoom);
        }
    }
    Select("TILES.SET");
    window->view().SetZoom(4);
    ExpectDrawn("GLOBAL/SET/TILES.PNG", 64, 40, 4);
    Screenshot("picture");

    // The mouse over pixel 2, 1 of the strip says its index and colour.
    PictureCanvas& canvas = window->view().pictureCanvas();
    const std::string hovered = canvas.HoverAt(canvas.PictureLeft() + 2 * 4 + 1, canvas.PictureTop() + 1 * 4 + 1);
    const Bytes strip = window->document()->Stored(window->EntryAt(static_cast<std::size_t>(window->SelectedRow())));
    PngPicture tiles = PngPicture::Decode(game.Read("GLOBAL/SET/TILES.PNG"), "TILES.PNG");
    char expected[96];
    const std::uint32_t colour = tiles.ColourRow(1)[2];
    std::snprintf(expected, sizeof expected, "x 2, y 1: index %u, colour #%02X%02X%02X", strip[64 + 2], colour & 0xFF,
                  (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    EXPECT_EQ(hovered, expected);
}

TEST_F(BrowserGui, AnimationsShowEachFrameAtItsPlace) {
    for (const std::string path : {"CFA/RAT1", "CFA/GLOW", "DFA/TORCH", "CIF/SWORD", "CIF/BRASS"}) {
        const std::string name = path.substr(4);
        const std::string type = path.substr(0, 3);
        Select(name + "." + type);
        EntryView& view = window->view();
        ASSERT_TRUE(view.Playing()) << name;
        view.TogglePlaying();
        PictureCanvas& canvas = view.pictureCanvas();
        const std::string side = game.ReadText("GLOBAL/" + path + "." + type + ".TXT");
        const int frames = std::stoi(Item(side, "frames"));
        EXPECT_EQ(static_cast<int>(canvas.FrameCount()), frames) << name;
        canvas.SetFrame(0);
        view.SetZoom(2);
        PngPicture sheet = PngPicture::Decode(game.Read("GLOBAL/" + path + ".PNG"), path);
        int width = static_cast<int>(sheet.width());
        int height = static_cast<int>(sheet.height()) / frames;
        if (type == "CIF") {
            std::tie(width, height) = Pair(Item(side, "frame 0 size"), " x ");
            if (!Item(side, "frame 0 position").empty()) {
                int leftmost = 1 << 20, topmost = 1 << 20;
                for (int k = 0; k < frames; ++k) {
                    auto [x, y] = Pair(Item(side, "frame " + std::to_string(k) + " position"), ", ");
                    leftmost = std::min(leftmost, x);
                    topmost = std::min(topmost, y);
                }
                auto [x0, y0] = Pair(Item(side, "frame 0 position"), ", ");
                EXPECT_EQ(canvas.PictureLeft() - canvas.x(), (x0 - leftmost) * 2) << name;
                EXPECT_EQ(canvas.PictureTop() - canvas.y(), (y0 - topmost) * 2) << name;
            }
        }
        ExpectDrawn("GLOBAL/" + path + ".PNG", width, height, 2);
        if (name == "SWORD") Screenshot("animation");
        view.StepFrame();
        EXPECT_EQ(canvas.frame(), 1u);
    }
}

TEST_F(BrowserGui, SoundsMusicTextAndOtherEntriesShowWhatTheyHold) {
    // The sound: its rate and length as the WAV unpackbsa wrote holds them.
    Select("DOOR.VOC");
    const Bytes wav = game.Read("GLOBAL/VOC/DOOR.WAV");
    const std::uint32_t rate = wav[24] | wav[25] << 8 | wav[26] << 16 | static_cast<std::uint32_t>(wav[27]) << 24;
    const std::uint32_t samples = wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<std::uint32_t>(wav[43]) << 24;
    char caption[96];
    std::snprintf(caption, sizeof caption, "DOOR.VOC: %u Hz, %u samples, %.2f s", rate, samples,
                  static_cast<double>(samples) / rate);
    EXPECT_EQ(window->view().Caption(), caption);
    Screenshot("sound");

    // The song: as many notes as the MIDI file unpackbsa wrote, drawn in their channels' colours.
    Select("SUNNYDAY.XMI");
    MidiFile midi = ReadMidiFile(game.Read("GLOBAL/XMI/SUNNYDAY.MID"), "SUNNYDAY.MID");
    int notes = 0;
    std::map<int, int> channels;
    for (const MidiEvent& event : midi.tracks[0].events) {
        if (event.message.size() == 3 && (event.message[0] & 0xF0) == kNoteOn && event.message[2] != 0) {
            ++notes;
            ++channels[event.message[0] & 0x0F];
        }
    }
    EXPECT_EQ(window->view().Caption().rfind("SUNNYDAY.XMI: " + std::to_string(notes) + " notes, ", 0), 0u)
        << window->view().Caption();
    MusicCanvas& roll = window->view().musicCanvas();
    Screen drawn = Grab(roll.x(), roll.y(), roll.w(), roll.h());
    for (auto [channel, count] : channels) {
        const std::uint32_t rrggbb = MusicCanvas::ChannelColour(channel);
        const std::uint32_t colour = (rrggbb >> 16) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
        bool found = false;
        for (int y = 0; y < drawn.height && !found; ++y) {
            for (int x = 0; x < drawn.width && !found; ++x) found = drawn.At(x, y) == colour;
        }
        EXPECT_TRUE(found) << "no note of channel " << channel << " drawn";
    }
    Screenshot("music");

    // INF text in clear, as unpackbsa wrote it.
    Select("TOWNS.INF");
    std::string clear = game.ReadText("GLOBAL/INF/TOWNS.INF");
    std::erase(clear, '\r');
    EXPECT_EQ(window->view().Text(), clear);
    Screenshot("text");

    // A damaged map in hex.
    Select("SAMPLE.MIF");
    const Bytes mif = game.Read("GLOBAL/MIF/SAMPLE.MIF");
    char first[64];
    std::snprintf(first, sizeof first, "00000000  %02X %02X %02X %02X", mif[0], mif[1], mif[2], mif[3]);
    EXPECT_EQ(window->view().Text().rfind(first, 0), 0u) << window->view().Text().substr(0, 80);
    Screenshot("hex");

    // Damaged entries show the warning unpackbsa printed for them.
    for (const char* name : {"SAMPLE.CFA", "SAMPLE.VOC", "SAMPLE.XMI", "ODDSIZE.IMG"}) {
        Select(name);
        const std::string warning = window->view().Caption();
        EXPECT_EQ(warning.rfind("WARNING: ", 0), 0u) << name << ": " << warning;
        EXPECT_NE(unpacked.find(warning + "\r\n"), std::string::npos) << warning;
    }
    Screenshot("damaged");
}

// A map's levels from above: every cell of each layer, and of all of them, in the colour of its
// tile, for the cells of the map unpackbsa wrote; a level and its layers named as that map
// names them.
TEST_F(BrowserGui, MapsAreDrawnFromAboveALevelAndALayerAtATime) {
    for (const char* entry : {"CRYPT.MIF", "WILD001.RMD"}) {
        SCOPED_TRACE(entry);
        Select(entry);
        EntryView& view = window->view();
        ASSERT_EQ(view.kind(), EntryView::Kind::kMap) << view.Caption();
        view.SetZoom(1);
        const std::string stem = std::string(entry).substr(0, std::string(entry).find('.'));
        const std::string folder = std::string(entry).substr(stem.size() + 1);
        const TmxMap map = ReadTmx(game.Read("GLOBAL/" + folder + "/" + stem + ".TMX"), stem + ".TMX");

        // An RMD is one level of tile layers; a MIF's levels are groups of them.
        std::vector<std::pair<std::string, std::vector<const TmxLayer*>>> levels;
        for (const TmxLayer& layer : map.layers) {
            if (layer.kind == TmxLayerKind::kGroup) {
                levels.push_back({layer.name, {}});
                for (const TmxLayer& inner : layer.layers) {
                    if (inner.kind == TmxLayerKind::kTiles) levels.back().second.push_back(&inner);
                }
            } else if (layer.kind == TmxLayerKind::kTiles) {
                if (levels.empty()) levels.push_back({entry, {}});
                levels.back().second.push_back(&layer);
            }
        }
        std::vector<std::string> levelNames;
        for (const auto& level : levels) levelNames.push_back(level.first);
        EXPECT_EQ(view.MapLevelNames(), levelNames);

        for (std::size_t level = 0; level < levels.size(); ++level) {
            view.ChooseMapLevel(static_cast<int>(level));
            std::vector<std::string> layerNames = {"All"};
            for (const TmxLayer* layer : levels[level].second) layerNames.push_back(layer->name);
            EXPECT_EQ(view.MapLayerNames(), layerNames);
            for (std::size_t item = 0; item < layerNames.size(); ++item) {
                view.ChooseMapLayer(static_cast<int>(item));
                Settle();
                // The value a cell shows: its layer's, or from above the highest layer's that
                // is not empty there.
                auto shown = [&](std::size_t cell) -> std::uint16_t {
                    for (const char* name : {"MAP2", "MAP1", "FLOR"}) {
                        for (const TmxLayer* layer : levels[level].second) {
                            if ((item == 0 ? layer->name != name : layer != levels[level].second[item - 1])) continue;
                            const std::uint32_t gid = layer->gids[cell] & ~kTmxGidFlags;
                            if (gid != 0) return static_cast<std::uint16_t>(gid - map.firstGid);
                            if (item != 0) return 0;
                        }
                    }
                    return 0;
                };
                const PictureCanvas& canvas = view.pictureCanvas();
                const int cellsAcross = std::min<int>(static_cast<int>(map.width), (canvas.x() + canvas.w() - canvas.PictureLeft()) / 8);
                const int cellsDown = std::min<int>(static_cast<int>(map.height), (canvas.y() + canvas.h() - canvas.PictureTop()) / 8);
                ASSERT_GT(cellsAcross, 8);
                ASSERT_GT(cellsDown, 8);
                Screen screen = Grab(canvas.PictureLeft(), canvas.PictureTop(), cellsAcross * 8, cellsDown * 8);
                int wrong = 0;
                for (int y = 0; y < cellsDown; ++y) {
                    for (int x = 0; x < cellsAcross; ++x) {
                        // The middle of a cell is its tile's background (a wall's frame is at its edge).
                        const int sx = x * 8 + 4, sy = y * 8 + 4;
                        const std::uint16_t value = shown(static_cast<std::size_t>(y) * map.width + static_cast<std::size_t>(x));
                        const std::uint32_t expected = value == 0 ? ((sx / 4 + sy / 4) % 2 == 0 ? kCheckerLight : kCheckerDark)
                                                                  : VoxelColours()[VoxelLookOf(value).background] & 0xFFFFFF;
                        if (screen.At(sx, sy) != expected && ++wrong <= 3) {
                            ADD_FAILURE() << levelNames[level] << " " << layerNames[item] << " cell " << x << ", " << y
                                          << " (value " << std::hex << value << "): drawn " << screen.At(sx, sy)
                                          << ", expected " << expected;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0) << levelNames[level] << " " << layerNames[item];
            }
        }
        view.SetZoom(2);
    }
    Select("CRYPT.MIF");
    Screenshot("map");
}

TEST_F(BrowserGui, ChangesMadeInTheWindowSaveAsRepackbsaPacksThem) {
    // The work tree and the window changed alike: a picture painted anew, a sound from a 44.1 kHz
    // stereo WAV, SAMPLE.MIF deleted, a tile strip added; RAT1.CFA deleted and undone.
    // The new picture is the old one mirrored, so each colour is one of the palette's, and the
    // view must draw exactly the new PNG.
    PngPicture city = PngPicture::Decode(game.Read("GLOBAL/IMG/CITY.PNG"), "CITY.PNG");
    const std::uint32_t width = city.width(), height = city.height();
    RgbaPixels painted{width, height, {}, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            painted.colours.push_back(city.ColourRow(y)[width - 1 - x] & 0xFFFFFF);
            painted.alpha.push_back(city.hasAlpha() ? city.AlphaRow(y)[width - 1 - x] : 255);
        }
    }
    game.Write("GLOBAL/IMG/CITY.PNG", MakeRgbaPng(painted));
    ASSERT_EQ(RunTool(BSAGEN, {"wav", (game.path() / "GLOBAL/VOC/DOOR.WAV").string()}), 0);
    game.WriteText("GLOBAL/MIF/Files.txt", "CRYPT.TMX\r\nSHORT.TMX\r\n");
    RgbaPixels strip{64, 2, std::vector<std::uint32_t>(128, 0x336699), std::vector<std::uint8_t>(128, 255)};
    game.Write("GLOBAL/SET/ZZADD.PNG", MakeRgbaPng(strip));
    game.WriteText("GLOBAL/SET/Files.txt", "TILES.PNG\r\nZZADD.PNG\r\n");

    // The picture is dropped on its entry, as a file manager drops it: a file URI.
    window->SetFilter("");
    int cityRow = -1;
    for (std::size_t row = 0; row < window->ListedCount(); ++row) {
        if (window->document()->Entry(window->EntryAt(row)).name == "CITY.IMG") cityRow = static_cast<int>(row);
    }
    window->Dropped("file://" + (game.path() / "GLOBAL/IMG/CITY.PNG").string() + "\r\n", cityRow);
    ASSERT_EQ(window->document()->Entry(window->EntryAt(static_cast<std::size_t>(cityRow))).state, EntryState::kReplaced)
        << window->Messages();
    EXPECT_EQ(window->Title(), "GLOBAL.BSA* - browsebsa");
    window->view().SetZoom(1);
    ExpectDrawn("GLOBAL/IMG/CITY.PNG", static_cast<int>(width), static_cast<int>(height), 1);
    Select("DOOR.VOC");
    ASSERT_TRUE(window->ReplaceSelected((game.path() / "GLOBAL/VOC/DOOR.WAV").string())) << window->Messages();
    Select("SAMPLE.MIF");
    window->DeleteSelected();
    Select("RAT1.CFA");
    window->DeleteSelected();
    window->UndoLast();
    ASSERT_TRUE(window->AddFile((game.path() / "GLOBAL/SET/ZZADD.PNG").string())) << window->Messages();
    window->SetFilter("");
    Screenshot("changes");
    ASSERT_TRUE(window->Save()) << window->Messages();
    EXPECT_EQ(window->Title(), "GLOBAL.BSA - browsebsa");
    const Bytes saved = game.Read("GLOBAL.BSA");
    EXPECT_EQ(game.Read("GLOBAL.BSA.ORIG"), original);
    // The window holds the archive it shows open, and Windows lets no other program replace a
    // file that is open: the window closes before repackbsa writes GLOBAL.BSA anew.
    const std::string messages = window->Messages();
    window.reset();

    RunResult repacked = game.Run("repackbsa", "\r\n\r\n");
    ASSERT_EQ(repacked.status, 0) << repacked.out;
    EXPECT_EQ(saved, game.Read("GLOBAL.BSA"));
    // The window said what repackbsa says of the sound.
    const std::size_t at = repacked.out.find("DOOR.WAV: ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = repacked.out.substr(at, repacked.out.find("\r\n", at) - at);
    EXPECT_NE(messages.find("\n" + line + "\n"), std::string::npos) << messages;
}

// A frame drawn without a person at the display: the list's rows where the window says they are,
// their names drawn in them, and the selected one in the selection's colour.
TEST_F(BrowserGui, TheListDrawsItsRowsWithTheSelectionMarked) {
    window->SetFilter(".IMG");
    ASSERT_GE(window->ListedCount(), 3u);
    window->SelectRow(1);
    Settle();
    // The rows' bands down the list, as the window reports them.
    constexpr int kX = 20;
    std::map<int, std::pair<int, int>> bands;
    for (int y = 0; y < window->Height(); ++y) {
        const int row = window->RowAt(kX, y);
        if (row < 0) continue;
        auto [at, inserted] = bands.try_emplace(row, y, y);
        at->second.second = y;
    }
    ASSERT_EQ(bands.size(), window->ListedCount());
    EXPECT_EQ(window->RowAt(window->Width() - 5, bands[0].first), -1) << "the view is no row";
    // Each band holds text: pixels far darker than its most common colour, the background.
    std::map<int, std::uint32_t> backgrounds;
    for (const auto& [row, band] : bands) {
        const auto [top, bottom] = band;
        Screen drawn = Grab(0, top, 300, bottom - top + 1);
        std::map<std::uint32_t, int> counts;
        for (std::uint32_t colour : drawn.colours) ++counts[colour];
        const std::uint32_t background =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        backgrounds[row] = background;
        auto brightness = [](std::uint32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + (c >> 16); };
        const bool text = std::any_of(drawn.colours.begin(), drawn.colours.end(),
                                      [&](std::uint32_t c) { return brightness(c) + 300 < brightness(background); });
        EXPECT_TRUE(text) << "no name drawn in row " << row;
    }
    // The selected row's background is its own; rows 0 and 2, both unselected, share theirs.
    EXPECT_NE(backgrounds[1], backgrounds[0]);
    EXPECT_NE(backgrounds[1], backgrounds[2]);
    EXPECT_EQ(backgrounds[0], backgrounds[2]);
}

// The animation's clock: a frame a tenth of a second, nothing while paused.
TEST_F(BrowserGui, AnAnimationMovesOnAFrameEachTenthOfASecondOfItsClock) {
    Select("RAT1.CFA");
    EntryView& view = window->view();
    ASSERT_TRUE(view.Playing());
    ASSERT_GE(view.pictureCanvas().FrameCount(), 3u);
    view.TogglePlaying();
    view.pictureCanvas().SetFrame(0);
    EXPECT_LT(view.Tick(50.0), 0.0);
    view.TogglePlaying();
    EXPECT_NEAR(view.Tick(50.0), kFrameSeconds, 1e-9);
    EXPECT_EQ(view.pictureCanvas().frame(), 0u);
    EXPECT_NEAR(view.Tick(50.06), kFrameSeconds - 0.06, 1e-9);
    EXPECT_EQ(view.pictureCanvas().frame(), 0u);
    view.Tick(50.1);
    EXPECT_EQ(view.pictureCanvas().frame(), 1u);
    EXPECT_EQ(view.FrameText(), "frame 1 of " + std::to_string(view.pictureCanvas().FrameCount()));
    view.Tick(50.2);
    EXPECT_EQ(view.pictureCanvas().frame(), 2u);
}

TEST_F(BrowserGui, RefusedInputSaysWhyAndChangesNothing) {
    Select("DOOR.VOC");
    EXPECT_FALSE(window->RenameSelected("A/B"));
    EXPECT_FALSE(window->RenameSelected("FIFTEEN-CHARS"));
    game.Write("GLOBAL/VOC/DOOR.WAV", Bytes{'R', 'I', 'F', 'F'});
    // The path in the system's own spelling, as the message repeats it ("\\" on Windows).
    const std::string wav = (game.path() / "GLOBAL" / "VOC" / "DOOR.WAV").string();
    EXPECT_FALSE(window->ReplaceSelected(wav));
    window->Dropped("http://example.invalid/A.PNG", 0);
    EXPECT_FALSE(window->document()->Modified());
    EXPECT_EQ(window->Title(), "GLOBAL.BSA - browsebsa");
    const std::string messages = window->Messages();
    for (const std::string& line :
         {std::string("The name \"A/B\" is not a plain file name; an entry's name must not be empty, \".\" or \"..\", "
                      "and must not hold \"/\" or \"\\\".\n"),
          std::string("The name \"FIFTEEN-CHARS.VOC\" is 17 characters long; an archive holds names of at most 14.\n"),
          "Cannot read the WAV file " + wav + ": ",
          std::string("Only a file can be dropped here, not \"http://example.invalid/A.PNG\".\n")}) {
        EXPECT_NE(messages.find(line), std::string::npos) << line << " not in:\n" << messages;
    }
}

}  // namespace
