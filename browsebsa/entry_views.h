#pragma once
// The view of the selected entry: one canvas per kind of entry (pictures and animations, a
// sound's waveform, a song's piano roll), a text pane for INF text and the hex view of every
// other entry, and the controls each kind has. The views only draw what they are given.

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Widget.H>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio.h"
#include "converter.h"
#include "xmi.h"

// Index 0 is drawn as this checkerboard of 4 x 4 screen pixels (colour values R + 256 G +
// 65536 B, as a ColourTable holds them).
inline constexpr std::uint32_t kCheckerLight = 0xC8C8C8;
inline constexpr std::uint32_t kCheckerDark = 0x989898;
// Animations play at 10 frames a second.
inline constexpr double kFrameSeconds = 0.1;

// A picture or an animation's frames at a zoom of 1, 2, 4 or 8, without smoothing; for a CIF,
// each frame at its position. Under the mouse: x, y, the index and its colour.
class PictureCanvas : public Fl_Widget {
public:
    PictureCanvas(int x, int y, int w, int h);
    void Show(EntryPictures pictures);
    void SetColours(const ColourTable& colours);
    void SetZoom(int zoom);
    int zoom() const { return zoom_; }
    void SetFrame(std::size_t frame);
    std::size_t frame() const { return frame_; }
    std::size_t FrameCount() const { return pictures_.pictures.size(); }
    // Where the current frame's pixel 0, 0 is drawn, in window coordinates.
    int PictureLeft() const;
    int PictureTop() const;
    // Told what is under the mouse ("x 3, y 7: index 12, colour #A0B0C0"), or "" off the picture.
    std::function<void(const std::string&)> onHover;

    void draw() override;
    int handle(int event) override;

private:
    EntryPictures pictures_;
    int zoom_ = 2;
    std::size_t frame_ = 0;
    int originX_ = 0;  // the smallest frame position, drawn at the canvas's corner
    int originY_ = 0;
};

// A sound's waveform.
class SoundCanvas : public Fl_Widget {
public:
    SoundCanvas(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void Show(Bytes samples) { samples_ = std::move(samples); redraw(); }
    void draw() override;

private:
    Bytes samples_;
};

// A song's notes: time from left to right, keys from bottom to top, coloured by channel.
class MusicCanvas : public Fl_Widget {
public:
    MusicCanvas(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void Show(XmiMusic music);
    void draw() override;
    // The colour of a channel's notes.
    static Fl_Color ChannelColour(int channel);

private:
    XmiMusic music_;
    std::uint64_t length_ = 1;
};

// The pane that shows the selected entry in the view of its kind.
class EntryView : public Fl_Group {
public:
    EntryView(int x, int y, int w, int h, AudioOut& audio);
    ~EntryView() override;

    // Shows an entry as the document reads it for its converter.
    void ShowEntry(const EntryBytes& entry, const ConversionContext& context);
    void Clear();
    // Told lines for the message pane (the audio's one "cannot play").
    std::function<void(const std::string&)> onMessage;
    // The palettes the menu offers besides the entry's own: name and colours.
    std::function<std::vector<std::pair<std::string, ColourTable>>()> palettes;
    // The colours of another entry by name, when it is a picture with its own palette.
    std::function<std::optional<ColourTable>(const std::string&)> ownPaletteOf;

    PictureCanvas& pictureCanvas() { return *picture_; }
    SoundCanvas& soundCanvas() { return *sound_; }
    MusicCanvas& musicCanvas() { return *music_; }
    // What the view says of the entry above the canvas (the warning of a damaged entry, a
    // sound's rate and length, a song's length).
    std::string Caption() const { return caption_->label() ? caption_->label() : ""; }
    std::string Text() const;
    void SetZoom(int zoom);
    void ChoosePalette(int item);
    void StepFrame();
    void TogglePlaying();
    bool Playing() const { return playing_; }

private:
    enum class Kind { kNone, kPictures, kSound, kMusic, kText };
    void ShowOnly(Kind kind);
    void SetCaption(const std::string& text);
    void ShowFrameNumber();
    void Play();
    static void Tick(void* self);
    void SayCannotPlay();

    AudioOut& audio_;
    Kind kind_ = Kind::kNone;
    Fl_Box* caption_;
    std::string captionText_;
    std::string frameText_;
    std::string hoverText_;
    Fl_Group* pictureBar_;
    Fl_Choice* zoomChoice_;
    Fl_Choice* paletteChoice_;
    Fl_Button* playPause_;
    Fl_Button* step_;
    Fl_Box* frameLabel_;
    Fl_Box* hoverLabel_;
    Fl_Group* soundBar_;
    Fl_Button* play_;
    Fl_Button* stop_;
    PictureCanvas* picture_;
    SoundCanvas* sound_;
    MusicCanvas* music_;
    Fl_Text_Display* text_;
    Fl_Text_Buffer buffer_;
    bool playing_ = false;
    bool saidCannotPlay_ = false;
    ColourTable shownColours_{};
    std::vector<std::pair<std::string, ColourTable>> paletteItems_;
    Bytes samples_;
    std::uint32_t rate_ = 0;
    Bytes midi_;
};

// The hex view of bytes: offset, 16 bytes, and their printable characters, a line each; at
// most the first 64 KiB, with a line saying how many more there are.
std::string HexDump(const Bytes& bytes);
