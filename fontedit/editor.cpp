#include "editor.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace fontedit {

namespace {

constexpr int kOverviewColumns = 32;  // glyph cells across the overview
constexpr int kOverviewRows = 3;
constexpr int kZoom = 8;  // screen pixels per glyph pixel, each way

Canvas Blank(const design::Rect& rect) {
    Canvas canvas;
    canvas.width = rect.width;
    canvas.height = rect.height;
    return canvas;
}

// Paints the whole surface white. (The designer's drawing is a white rectangle whose black outline
// lies just outside the image, so no black shows.)
void FillWhite(Canvas& canvas) {
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, kWhite);
}

// Paints the w x h block at (x, y) black, clipped to the surface.
void FillBlack(Canvas& canvas, int x, int y, int w, int h) {
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + w, canvas.width);
    for (int py = std::max(y, 0); py < std::min(y + h, canvas.height); ++py) {
        for (int px = x0; px < x1; ++px) {
            canvas.pixels[static_cast<std::size_t>(py) * canvas.width + px] = kBlack;
        }
    }
}

}  // namespace

std::uint32_t Canvas::Pixel(int x, int y) const {
    if (!drawn() || x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return pixels[static_cast<std::size_t>(y) * width + x];
}

Editor::Editor(std::string path)
    : path_(std::move(path)), image1_(Blank(design::kImage1)), image2_(Blank(design::kImage2)) {}

std::string Editor::FormCreate() {
    selected_ = -1;
    loaded_ = false;
    try {
        Load(font_, path_);
    } catch (const FileOpenError&) {
        return WithPeriod("Cannot open file " + path_);
    } catch (const HeightTooLargeError& e) {
        return WithPeriod(e.what());
    }
    loaded_ = true;
    Redraw();
    return {};
}

void Editor::Image1MouseDown(int x, int y) {
    const int h = font_.height;
    if (h == 0 || x < 0 || y < 0 || x >= image1_.width) {
        return;  // no rows, or outside the cells: nothing to select
    }
    const int g = (y / h) * kOverviewColumns + x / kMaxColumns;
    if (g >= kGlyphCount) {
        return;
    }
    selected_ = g;
    const int position = std::clamp(static_cast<int>(font_.widths[g]), design::kTrackBarMin, design::kTrackBarMax);
    // A slider set to where it stands notifies nothing: a stored width above 16 then stays.
    if (position != trackBarPosition_) {
        TrackBar1Change(position);
    }
    Redraw();
}

void Editor::Image2MouseDown(int x, int y) {
    if (selected_ != -1 && x >= 0 && y >= 0) {
        const int c = x / kZoom;
        const int r = y / kZoom;
        if (c < font_.widths[selected_] && c < kMaxColumns && r < font_.height) {
            font_.rows[selected_][r] ^= ColumnMask(c);
        }
    }
    Redraw();
}

void Editor::TrackBar1Change(int position) {
    trackBarPosition_ = position;
    if (selected_ != -1) {
        font_.widths[selected_] = static_cast<std::uint8_t>(position);
    }
    Redraw();
}

std::string Editor::Button1Click() {
    if (!loaded_) {
        return path_.empty() ? WithPeriod("No font was loaded, so nothing was saved")
                             : WithPeriod("No font was loaded from " + path_ + ", so nothing was saved");
    }
    try {
        Save(font_, path_);
    } catch (const FileOpenError&) {
        return WithPeriod("Cannot open file " + path_);
    } catch (const std::exception& e) {
        return WithPeriod(e.what());
    }
    return {};
}

// Both images in full, black on white: every handler that changes the model ends here.
void Editor::Redraw() {
    const int h = font_.height;

    // The overview: 32 x 3 cells of 16 x H pixels, touching; all 16 columns whatever the width.
    FillWhite(image1_);
    for (int g = 0; g < kGlyphCount; ++g) {
        const int left = (g % kOverviewColumns) * kMaxColumns;
        const int top = (g / kOverviewColumns) * h;
        for (int k = 0; k < h; ++k) {
            for (int c = 0; c < kMaxColumns; ++c) {
                if (font_.rows[g][k] & ColumnMask(c)) {
                    FillBlack(image1_, left + c, top + k, 1, 1);
                }
            }
        }
    }

    // The zoom: the selected glyph's columns below its width, 8 x 8 per pixel; the image's height
    // cuts the rows past 24.
    FillWhite(image2_);
    if (selected_ != -1) {
        const int columns = std::min(static_cast<int>(font_.widths[selected_]), kMaxColumns);
        for (int k = 0; k < h; ++k) {
            for (int c = 0; c < columns; ++c) {
                if (font_.rows[selected_][k] & ColumnMask(c)) {
                    FillBlack(image2_, c * kZoom, k * kZoom, kZoom, kZoom);
                }
            }
        }
    }
}

std::string ProgramTitle(std::string_view programFilePath) {
    std::string_view name = programFilePath;
    const std::size_t slash = name.find_last_of("/\\");  // whichever separator the path uses
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') {
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
        }
    }
    return title;
}

std::string WithPeriod(std::string message) {
    // In UTF-8 every byte of a character beyond ASCII is above ".", as is the character's code.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}

}  // namespace fontedit
