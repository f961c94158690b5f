#pragma once
// The view of the selected entry, apart from any toolkit: what each kind of entry shows
// (pictures and animations, a map's levels from above, a sound's waveform, a song's piano roll,
// INF text and the hex view of every other entry), the caption above it, and the state of its controls (zoom, palette,
// frame, playing). The window draws this state (entry_view_gui.cpp) and sends the commands;
// the tests call both directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio.h"
#include "converter.h"
#include "map_pictures.h"
#include "xmi.h"

// Index 0 is drawn as this checkerboard of 4 x 4 screen pixels (colour values R + 256 G +
// 65536 B, as a ColourTable holds them).
inline constexpr std::uint32_t kCheckerLight = 0xC8C8C8;
inline constexpr std::uint32_t kCheckerDark = 0x989898;
// Animations play at 10 frames a second.
inline constexpr double kFrameSeconds = 0.1;

// Where a canvas was last drawn, in window pixels.
struct CanvasPlace {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// A picture or an animation's frames at a zoom of 1, 2, 4 or 8, without smoothing; for a CIF,
// each frame at its position.
class PictureCanvas {
public:
    void Show(EntryPictures pictures);
    void SetColours(const ColourTable& colours);
    void SetZoom(int zoom) { zoom_ = zoom; ++version_; }
    int zoom() const { return zoom_; }
    void SetFrame(std::size_t frame);
    std::size_t frame() const { return frame_; }
    std::size_t FrameCount() const { return pictures_.pictures.size(); }

    // Set by the window where it draws the canvas.
    void Place(const CanvasPlace& place) { place_ = place; }
    int x() const { return place_.x; }
    int y() const { return place_.y; }
    int w() const { return place_.w; }
    int h() const { return place_.h; }
    // Where the current frame's pixel 0, 0 is drawn, in window coordinates.
    int PictureLeft() const;
    int PictureTop() const;
    // The current frame as drawn at the zoom, cut to at most width x height screen pixels:
    // colour values R + 256 G + 65536 B a row after the other, index 0 as the checkerboard.
    struct Drawing {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> colours;
    };
    Drawing Drawn(int width, int height) const;
    // Counts the changes of what Drawn gives, so a window redraws only when it changed.
    std::uint64_t version() const { return version_; }
    // What is under the window pixel x, y ("x 3, y 7: index 12, colour #A0B0C0"), or "" off
    // the picture.
    std::string HoverAt(int x, int y) const;

private:
    EntryPictures pictures_;
    int zoom_ = 2;
    std::size_t frame_ = 0;
    int originX_ = 0;  // the smallest frame position, drawn at the canvas's corner
    int originY_ = 0;
    CanvasPlace place_;
    std::uint64_t version_ = 0;
};

// A sound's waveform.
class SoundCanvas {
public:
    void Show(Bytes samples) { samples_ = std::move(samples); }
    bool empty() const { return samples_.empty(); }
    // The lowest and highest sample of the stretch of the sound that column of width columns
    // shows.
    std::pair<std::uint8_t, std::uint8_t> Column(int column, int width) const;
    void Place(const CanvasPlace& place) { place_ = place; }
    const CanvasPlace& place() const { return place_; }

private:
    Bytes samples_;
    CanvasPlace place_;
};

// A song's notes: time from left to right, keys from bottom to top, coloured by channel.
class MusicCanvas {
public:
    struct Note {
        std::uint64_t tick = 0;
        std::uint64_t duration = 0;
        int key = 0;
        int channel = 0;
    };
    void Show(const XmiMusic& music);
    const std::vector<Note>& notes() const { return notes_; }
    std::uint64_t length() const { return length_; }
    // The colour of a channel's notes, as 0xRRGGBB.
    static std::uint32_t ChannelColour(int channel);
    void Place(const CanvasPlace& place) { place_ = place; }
    int x() const { return place_.x; }
    int y() const { return place_.y; }
    int w() const { return place_.w; }
    int h() const { return place_.h; }

private:
    std::vector<Note> notes_;
    std::uint64_t length_ = 1;
    CanvasPlace place_;
};

// The pane that shows the selected entry in the view of its kind.
class EntryView {
public:
    // A map is drawn on the picture canvas, a level and a layer at a time.
    enum class Kind { kNone, kPictures, kMap, kSound, kMusic, kText };

    explicit EntryView(AudioOut& audio);

    // Shows an entry as the document reads it for its converter.
    void ShowEntry(const EntryBytes& entry, const ConversionContext& context);
    void Clear();
    // Told lines for the message pane (a damaged entry's warning, the audio's one "cannot play").
    std::function<void(const std::string&)> onMessage;
    // The palettes the menu offers besides the entry's own: name and colours.
    std::function<std::vector<std::pair<std::string, ColourTable>>()> palettes;
    // The colours of another entry by name, when it is a picture with its own palette.
    std::function<std::optional<ColourTable>(const std::string&)> ownPaletteOf;

    Kind kind() const { return kind_; }
    PictureCanvas& pictureCanvas() { return picture_; }
    SoundCanvas& soundCanvas() { return sound_; }
    MusicCanvas& musicCanvas() { return music_; }
    // What the view says of the entry above the canvas (the warning of a damaged entry, a
    // sound's rate and length, a song's length).
    std::string Caption() const { return caption_; }
    // The text pane's text: INF text in clear, or the hex view.
    const std::string& Text() const { return text_; }
    // Counts the entries shown, so a window redoes what it keeps of one only when it changed.
    std::uint64_t shownCount() const { return shownCount_; }
    // "frame 3 of 8" for an animation, else "".
    std::string FrameText() const;

    void SetZoom(int zoom);
    // The palette menu: its items, the one chosen, and choosing one. The last item asks for
    // another picture's name: ChoosePalette returns false for it, and UseOwnPaletteOf takes the
    // name.
    std::vector<std::string> PaletteNames() const;
    int paletteItem() const { return paletteItem_; }
    bool ChoosePalette(int item);
    void UseOwnPaletteOf(const std::string& name);

    // A map's level and layer menus: the levels' names, and "All" then the chosen level's
    // layers; the items chosen, and choosing one, which draws the level anew.
    std::vector<std::string> MapLevelNames() const;
    std::vector<std::string> MapLayerNames() const;
    int mapLevelItem() const { return static_cast<int>(mapLevel_); }
    int mapLayerItem() const { return mapLayer_ == kAllLayers ? 0 : static_cast<int>(mapLayer_) + 1; }
    void ChooseMapLevel(int item);
    void ChooseMapLayer(int item);
    // What is under the window pixel x, y: a map's cell values, or a picture's index and
    // colour; "" off the picture.
    std::string HoverAt(int x, int y) const;

    void StepFrame();
    void TogglePlaying();
    bool Playing() const { return playing_; }
    // Moves a playing animation on by a frame when kFrameSeconds have passed since the last
    // one, now being a clock in seconds; returns the seconds until the next frame is due, or a
    // negative number when nothing plays.
    double Tick(double now);

    void Play();
    void Stop() { audio_.Stop(); }

private:
    void ShowOnly(Kind kind);
    void SayCannotPlay();
    void DrawMapLevel();

    AudioOut& audio_;
    Kind kind_ = Kind::kNone;
    std::uint64_t shownCount_ = 0;
    std::string caption_;
    std::string text_;
    PictureCanvas picture_;
    SoundCanvas sound_;
    MusicCanvas music_;
    bool playing_ = false;
    double frameDue_ = -1;  // when the next frame is due; negative: a kFrameSeconds from the next tick
    bool saidCannotPlay_ = false;
    std::vector<std::pair<std::string, ColourTable>> paletteItems_;
    int paletteItem_ = 0;
    std::string mapName_;
    MapLevels map_;
    std::size_t mapLevel_ = 0;
    std::size_t mapLayer_ = kAllLayers;
    Bytes samples_;
    std::uint32_t rate_ = 0;
    Bytes midi_;
};

// The hex view of bytes: offset, 16 bytes, and their printable characters, a line each; at
// most the first 64 KiB, with a line saying how many more there are.
std::string HexDump(const Bytes& bytes);
