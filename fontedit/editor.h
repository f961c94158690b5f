// What the font editor does, apart from how a window toolkit shows it: the window's design, the
// glyph selection, the pixel toggling in the zoom, the width slider's rules, Save with its
// refusals and messages, and the drawing of both images into pixel buffers. A window passes its
// events in, shows image1() and image2(), sets its slider to trackBarPosition() after each event,
// and shows any message returned in the platform's error box.
#pragma once

#include "font_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fontedit {

// The window as designed, in pixels. Positions are in the window's client area.
namespace design {

struct Rect {
    int x, y, width, height;
};

inline constexpr char kCaption[] = "Tellvarn's Zerin Font Editor 0.1";
inline constexpr int kLeft = 312;  // outer position on the screen
inline constexpr int kTop = 393;
inline constexpr int kOuterWidth = 770;  // frame and caption included
inline constexpr int kOuterHeight = 292;
inline constexpr char kFontFace[] = "MS Sans Serif";
inline constexpr int kFontPixels = 11;  // character height

inline constexpr Rect kImage1{8, 8, 512, 241};     // overview
inline constexpr Rect kImage2{536, 56, 128, 192};  // zoom
inline constexpr Rect kTrackBar1{528, 8, 225, 45};
inline constexpr Rect kButton1{672, 56, 81, 193};
inline constexpr char kButton1Caption[] = "Save Font";

// The slider: range 0 ... 16, a tick at every step, line size 1, page size 2.
inline constexpr int kTrackBarMin = 0;
inline constexpr int kTrackBarMax = 16;
inline constexpr int kTrackBarStart = 1;
inline constexpr int kTrackBarLine = 1;
inline constexpr int kTrackBarPage = 2;

}  // namespace design

inline constexpr std::uint32_t kBlack = 0xFF000000u;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A retained drawing surface: what is drawn stays until it is drawn over. Pixels are 0xFFRRGGBB,
// rows from the top, the layout of Qt's RGB32 images and of 32-bit top-down Windows bitmaps.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // empty until first drawn: the window background shows

    bool drawn() const { return !pixels.empty(); }
    // The pixel at (x, y), or 0 outside the surface or before it is drawn.
    std::uint32_t Pixel(int x, int y) const;
};

class Editor {
public:
    // path: the first command-line argument, empty when there was none.
    explicit Editor(std::string path);

    // Handlers, named as in the window's design. Those that can fail return the text of the error
    // box to show, with the period rule applied; "" when there is nothing to say.

    // Loads the font. After a failure the model is empty and nothing is drawn yet.
    std::string FormCreate();
    // A press of any button at (x, y) in the overview: selects the glyph there and moves the
    // slider to its width, clamped to 0 ... 16; only a move runs TrackBar1Change.
    void Image1MouseDown(int x, int y);
    // A press of any button at (x, y) in the zoom: toggles that pixel of the selected glyph when it
    // lies within the glyph's width and height.
    void Image2MouseDown(int x, int y);
    // The slider, now at position, notified a scroll (also one that did not move it): the selected
    // glyph's width becomes position.
    void TrackBar1Change(int position);
    // Saves the font in place. Refused when no font was loaded, so that a mistyped name cannot
    // overwrite the start of a file with an empty font.
    std::string Button1Click();

    const FontFile& font() const { return font_; }
    int selected() const { return selected_; }  // -1 when none
    bool loaded() const { return loaded_; }
    const std::string& path() const { return path_; }
    int trackBarPosition() const { return trackBarPosition_; }
    const Canvas& image1() const { return image1_; }
    const Canvas& image2() const { return image2_; }

private:
    void Redraw();

    FontFile font_;
    int selected_ = -1;
    std::string path_;
    bool loaded_ = false;
    int trackBarPosition_ = design::kTrackBarStart;
    Canvas image1_;
    Canvas image2_;
};

// The caption of the error box: the program file's name without its directory, cut before its
// first dot, its first character unchanged and the others in lower case ("C:\\Tools\\FONTEDIT.EXE"
// gives "Fontedit"). Letters outside ASCII keep their case.
std::string ProgramTitle(std::string_view programFilePath);

// The error box's period rule: "." is added when the last character's code is greater than that
// of "." (so not after a space, "-" or "."), and not to an empty text.
std::string WithPeriod(std::string message);

}  // namespace fontedit
