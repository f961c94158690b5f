#include "entry_views.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "midi.h"
#include "midi_messages.h"
#include "music_midi.h"
#include "registry.h"
#include "type_names.h"
#include "voc.h"

namespace {

constexpr std::size_t kMostHexBytes = 65536;
constexpr int kBarHeight = 28;
constexpr int kCaptionHeight = 22;

std::uint32_t Colour(const ColourTable& colours, std::uint8_t index, int screenX, int screenY) {
    if (index == 0) return ((screenX / 4 + screenY / 4) % 2 == 0) ? kCheckerLight : kCheckerDark;
    return colours[index] & 0xFFFFFF;
}

// Text of the game's code page as the window shows it: bytes from 0x80 on as Latin-1, line
// ends as they are, other control bytes as dots.
std::string ShownText(const Bytes& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (byte >= 0x80) {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        } else if (byte == '\n' || byte == '\t' || byte >= 0x20) {
            text += static_cast<char>(byte);
        } else if (byte != '\r') {
            text += '.';
        }
    }
    return text;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

std::string HexDump(const Bytes& bytes) {
    std::string text;
    const std::size_t shown = std::min(bytes.size(), kMostHexBytes);
    char line[96];
    for (std::size_t at = 0; at < shown; at += 16) {
        int n = std::snprintf(line, sizeof line, "%08zX ", at);
        std::string chars;
        for (std::size_t k = at; k < at + 16; ++k) {
            if (k < shown) {
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %02X", bytes[k]);
                chars += (bytes[k] >= 0x20 && bytes[k] < 0x7F) ? static_cast<char>(bytes[k]) : '.';
            } else {
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "   ");
            }
        }
        text += line;
        text += "  " + chars + "\n";
    }
    if (bytes.size() > shown) text += "... and " + std::to_string(bytes.size() - shown) + " bytes more\n";
    if (bytes.empty()) text = "(no bytes)\n";
    return text;
}

// ---- pictures ----

PictureCanvas::PictureCanvas(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

void PictureCanvas::Show(EntryPictures pictures) {
    pictures_ = std::move(pictures);
    frame_ = 0;
    originX_ = originY_ = 0;
    if (!pictures_.pictures.empty()) {
        originX_ = pictures_.pictures[0].x;
        originY_ = pictures_.pictures[0].y;
        for (const ShownPicture& picture : pictures_.pictures) {
            originX_ = std::min(originX_, picture.x);
            originY_ = std::min(originY_, picture.y);
        }
    }
    redraw();
}

void PictureCanvas::SetColours(const ColourTable& colours) {
    pictures_.colours = colours;
    redraw();
}

void PictureCanvas::SetZoom(int zoom) {
    zoom_ = zoom;
    redraw();
}

void PictureCanvas::SetFrame(std::size_t frame) {
    frame_ = pictures_.pictures.empty() ? 0 : frame % pictures_.pictures.size();
    redraw();
}

int PictureCanvas::PictureLeft() const {
    if (pictures_.pictures.empty()) return x();
    return x() + (pictures_.pictures[frame_].x - originX_) * zoom_;
}

int PictureCanvas::PictureTop() const {
    if (pictures_.pictures.empty()) return y();
    return y() + (pictures_.pictures[frame_].y - originY_) * zoom_;
}

void PictureCanvas::draw() {
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_BACKGROUND_COLOR);
    fl_rectf(x(), y(), w(), h());
    if (!pictures_.pictures.empty()) {
        const Frame& frame = pictures_.pictures[frame_].frame;
        const int left = PictureLeft();
        const int top = PictureTop();
        const int shownWidth = std::min(frame.width * zoom_, x() + w() - left);
        const int shownHeight = std::min(frame.height * zoom_, y() + h() - top);
        if (shownWidth > 0 && shownHeight > 0) {
            // Each pixel becomes zoom x zoom screen pixels of its colour: no smoothing.
            std::vector<std::uint8_t> rgb(static_cast<std::size_t>(shownWidth) * 3);
            for (int sy = 0; sy < shownHeight; ++sy) {
                const std::size_t row = static_cast<std::size_t>(sy / zoom_) * frame.width;
                for (int sx = 0; sx < shownWidth; ++sx) {
                    std::uint32_t c = Colour(pictures_.colours, frame.pixels[row + static_cast<std::size_t>(sx / zoom_)], sx, sy);
                    rgb[static_cast<std::size_t>(sx) * 3] = static_cast<std::uint8_t>(c);
                    rgb[static_cast<std::size_t>(sx) * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
                    rgb[static_cast<std::size_t>(sx) * 3 + 2] = static_cast<std::uint8_t>(c >> 16);
                }
                fl_draw_image(rgb.data(), left, top + sy, shownWidth, 1, 3);
            }
        }
    }
    fl_pop_clip();
}

int PictureCanvas::handle(int event) {
    if (event == FL_ENTER) return 1;
    if (event == FL_MOVE || event == FL_LEAVE) {
        std::string said;
        if (event == FL_MOVE && !pictures_.pictures.empty()) {
            const Frame& frame = pictures_.pictures[frame_].frame;
            const int px = (Fl::event_x() - PictureLeft()) / zoom_;
            const int py = (Fl::event_y() - PictureTop()) / zoom_;
            if (Fl::event_x() >= PictureLeft() && Fl::event_y() >= PictureTop() && px < frame.width && py < frame.height) {
                const std::uint8_t index = frame.pixels[static_cast<std::size_t>(py) * frame.width + static_cast<std::size_t>(px)];
                const std::uint32_t colour = pictures_.colours[index];
                char text[96];
                std::snprintf(text, sizeof text, "x %d, y %d: index %u, colour #%02X%02X%02X%s", px, py, index,
                              colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF,
                              index == 0 ? " (transparent)" : "");
                said = text;
            }
        }
        if (onHover) onHover(said);
        return 1;
    }
    return Fl_Widget::handle(event);
}

// ---- sounds ----

void SoundCanvas::draw() {
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_BLACK);
    fl_rectf(x(), y(), w(), h());
    const int middle = y() + h() / 2;
    fl_color(FL_DARK3);
    fl_line(x(), middle, x() + w() - 1, middle);
    if (!samples_.empty()) {
        fl_color(FL_GREEN);
        // Each column shows the lowest and highest sample of its stretch of the sound.
        for (int column = 0; column < w(); ++column) {
            std::size_t from = samples_.size() * static_cast<std::size_t>(column) / static_cast<std::size_t>(w());
            std::size_t to = std::max(from + 1, samples_.size() * static_cast<std::size_t>(column + 1) / static_cast<std::size_t>(w()));
            auto [low, high] = std::minmax_element(samples_.begin() + static_cast<std::ptrdiff_t>(from),
                                                   samples_.begin() + static_cast<std::ptrdiff_t>(std::min(to, samples_.size())));
            fl_line(x() + column, y() + (255 - *high) * (h() - 1) / 255, x() + column, y() + (255 - *low) * (h() - 1) / 255);
        }
    }
    fl_pop_clip();
}

// ---- music ----

void MusicCanvas::Show(XmiMusic music) {
    music_ = std::move(music);
    length_ = 1;
    for (const XmiSequence& sequence : music_.sequences) length_ = std::max<std::uint64_t>(length_, sequence.endTick);
    redraw();
}

Fl_Color MusicCanvas::ChannelColour(int channel) {
    static const std::uint32_t colours[16] = {0xE6194B, 0x3CB44B, 0xFFE119, 0x4363D8, 0xF58231, 0x911EB4,
                                              0x46F0F0, 0xF032E6, 0xBCF60C, 0xFABEBE, 0x008080, 0xE6BEFF,
                                              0x9A6324, 0xFFFAC8, 0x800000, 0xAAFFC3};
    const std::uint32_t c = colours[channel & 15];
    return fl_rgb_color(static_cast<uchar>(c >> 16), static_cast<uchar>(c >> 8), static_cast<uchar>(c));
}

void MusicCanvas::draw() {
    fl_push_clip(x(), y(), w(), h());
    fl_color(fl_rgb_color(24, 24, 32));
    fl_rectf(x(), y(), w(), h());
    // A line at every C.
    fl_color(fl_rgb_color(60, 60, 72));
    for (int key = 0; key < 128; key += 12) {
        const int ky = y() + h() - 1 - key * h() / 128;
        fl_line(x(), ky, x() + w() - 1, ky);
    }
    const int keyHeight = std::max(1, h() / 128);
    for (const XmiSequence& sequence : music_.sequences) {
        for (const XmiEvent& event : sequence.events) {
            if (event.message.size() < 3 || (event.message[0] & 0xF0) != kNoteOn || event.message[2] == 0) continue;
            const int key = event.message[1] & 0x7F;
            const int left = x() + static_cast<int>(event.tick * static_cast<std::uint64_t>(w()) / length_);
            const int right = x() + static_cast<int>((event.tick + event.duration) * static_cast<std::uint64_t>(w()) / length_);
            fl_color(ChannelColour(event.message[0] & 0x0F));
            fl_rectf(left, y() + h() - 1 - (key + 1) * h() / 128, std::max(1, right - left), keyHeight);
        }
    }
    fl_pop_clip();
}

// ---- the view ----

EntryView::EntryView(int x, int y, int w, int h, AudioOut& audio) : Fl_Group(x, y, w, h), audio_(audio) {
    caption_ = new Fl_Box(x, y, w, kCaptionHeight);
    caption_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    const int barY = y + kCaptionHeight;

    pictureBar_ = new Fl_Group(x, barY, w, kBarHeight);
    zoomChoice_ = new Fl_Choice(x + 45, barY + 2, 60, 24, "Zoom");
    zoomChoice_->add("1x|2x|4x|8x");
    zoomChoice_->value(1);
    zoomChoice_->callback([](Fl_Widget* widget, void* self) {
        static_cast<EntryView*>(self)->SetZoom(1 << static_cast<Fl_Choice*>(widget)->value());
    }, this);
    paletteChoice_ = new Fl_Choice(x + 170, barY + 2, 170, 24, "Palette");
    paletteChoice_->callback([](Fl_Widget* widget, void* self) {
        static_cast<EntryView*>(self)->ChoosePalette(static_cast<Fl_Choice*>(widget)->value());
    }, this);
    playPause_ = new Fl_Button(x + 345, barY + 2, 60, 24, "Pause");
    playPause_->callback([](Fl_Widget*, void* self) { static_cast<EntryView*>(self)->TogglePlaying(); }, this);
    step_ = new Fl_Button(x + 410, barY + 2, 50, 24, "Step");
    step_->callback([](Fl_Widget*, void* self) { static_cast<EntryView*>(self)->StepFrame(); }, this);
    frameLabel_ = new Fl_Box(x + 465, barY + 2, 110, 24);
    frameLabel_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    hoverLabel_ = new Fl_Box(x + 575, barY + 2, w - 580, 24);
    hoverLabel_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    pictureBar_->resizable(hoverLabel_);
    pictureBar_->end();

    soundBar_ = new Fl_Group(x, barY, w, kBarHeight);
    play_ = new Fl_Button(x + 4, barY + 2, 60, 24, "Play");
    play_->callback([](Fl_Widget*, void* self) { static_cast<EntryView*>(self)->Play(); }, this);
    stop_ = new Fl_Button(x + 68, barY + 2, 60, 24, "Stop");
    stop_->callback([](Fl_Widget*, void* self) { static_cast<EntryView*>(self)->audio_.Stop(); }, this);
    Fl_Box* soundRest = new Fl_Box(x + 130, barY, w - 130, kBarHeight);
    soundBar_->resizable(soundRest);
    soundBar_->end();

    const int canvasY = barY + kBarHeight;
    const int canvasH = h - kCaptionHeight - kBarHeight;
    picture_ = new PictureCanvas(x, canvasY, w, canvasH);
    picture_->onHover = [this](const std::string& said) {
        hoverText_ = said;
        hoverLabel_->label(hoverText_.c_str());
        hoverLabel_->redraw();
    };
    sound_ = new SoundCanvas(x, canvasY, w, canvasH);
    music_ = new MusicCanvas(x, canvasY, w, canvasH);
    text_ = new Fl_Text_Display(x, barY, w, h - kCaptionHeight);
    text_->buffer(&buffer_);
    text_->textfont(FL_COURIER);
    text_->textsize(12);
    resizable(picture_);
    end();
    ShowOnly(Kind::kNone);
}

EntryView::~EntryView() {
    // The text display goes with the group, after the buffer it shows.
    Fl::remove_timeout(Tick, this);
    text_->buffer(nullptr);
}

void EntryView::ShowOnly(Kind kind) {
    kind_ = kind;
    if (kind != Kind::kPictures) {
        playing_ = false;
        Fl::remove_timeout(Tick, this);
    }
    auto show = [](Fl_Widget* widget, bool visible) { visible ? widget->show() : widget->hide(); };
    show(pictureBar_, kind == Kind::kPictures);
    show(picture_, kind == Kind::kPictures);
    show(soundBar_, kind == Kind::kSound || kind == Kind::kMusic);
    show(sound_, kind == Kind::kSound);
    show(music_, kind == Kind::kMusic);
    show(text_, kind == Kind::kText);
    redraw();
}

void EntryView::SetCaption(const std::string& text) {
    captionText_ = text;
    caption_->copy_label(captionText_.c_str());
    caption_->redraw();
}

std::string EntryView::Text() const {
    char* text = buffer_.text();  // a copy, which the caller frees
    std::string copy = text ? text : "";
    free(text);
    return copy;
}

void EntryView::Clear() {
    audio_.Stop();
    SetCaption("");
    ShowOnly(Kind::kNone);
}

void EntryView::ShowEntry(const EntryBytes& entry, const ConversionContext& context) {
    audio_.Stop();
    const std::string typeName = TypeNameOf(entry.name);
    const Converter* converter = ConverterFor(typeName);
    auto showHex = [&](const std::string& caption) {
        SetCaption(caption);
        // A warning is also said in the message pane, where it is read whole.
        if (caption.rfind("WARNING: ", 0) == 0 && onMessage) onMessage(caption);
        std::string text = HexDump(entry.bytes);
        buffer_.text(text.c_str());
        ShowOnly(Kind::kText);
    };
    if (!converter) return showHex(entry.name + ": " + std::to_string(entry.size) + " bytes, of a type unpackbsa does not convert");

    if (std::optional<Shown> shown = converter->Pictures(entry, context)) {
        if (auto* stored = std::get_if<CarriedAsStored>(&*shown)) return showHex(stored->warning.empty() ? entry.name + " is cut short by the end of the archive" : stored->warning);
        EntryPictures& pictures = std::get<EntryPictures>(*shown);
        const std::size_t frames = pictures.pictures.size();
        if (frames == 0) return showHex(entry.name + ": no frames");
        const Frame& first = pictures.pictures[0].frame;
        SetCaption(entry.name + ": " + (frames == 1 ? std::to_string(first.width) + " x " + std::to_string(first.height) + " pixels"
                                                    : std::to_string(frames) + " frames"));
        // The palette menu: the entry's own colours first, then the others.
        shownColours_ = pictures.colours;
        paletteItems_ = {{pictures.ownPalette ? "its own palette" : "as unpacked", pictures.colours}};
        if (palettes) {
            for (auto& item : palettes()) paletteItems_.push_back(item);
        }
        paletteItems_.push_back({"another picture's own...", pictures.colours});
        paletteChoice_->clear();
        for (const auto& item : paletteItems_) paletteChoice_->add(item.first.c_str(), 0, nullptr, nullptr, 0);
        paletteChoice_->value(0);
        picture_->Show(std::move(pictures));
        ShowOnly(Kind::kPictures);
        playing_ = frames > 1;
        playPause_->label(playing_ ? "Pause" : "Play");
        frames > 1 ? (playPause_->activate(), step_->activate()) : (playPause_->deactivate(), step_->deactivate());
        Fl::remove_timeout(Tick, this);
        if (playing_) Fl::add_timeout(kFrameSeconds, Tick, this);
        ShowFrameNumber();
        return;
    }

    const TypeCode code = TypeCodeOf(typeName);
    if (code == kVoc || code == kXmi || code == kXfm) {
        // A sound or song the unpacker carries as stored shows its warning.
        Export exported = converter->ExportEntry(entry, context);
        if (auto* stored = std::get_if<CarriedAsStored>(&exported)) {
            return showHex(stored->warning.empty() ? entry.name + " is cut short by the end of the archive" : stored->warning);
        }
    }
    if (code == kVoc) {
        Result<VocSound> sound = ParseVoc(entry.bytes);
        rate_ = VocRate(sound.value->timeConstant);
        samples_ = sound.value->samples;
        SetCaption(entry.name + ": " + std::to_string(rate_) + " Hz, " + std::to_string(samples_.size()) + " samples, " +
                   Seconds(rate_ ? static_cast<double>(samples_.size()) / rate_ : 0.0));
        sound_->Show(samples_);
        ShowOnly(Kind::kSound);
        return;
    }
    if (code == kXmi || code == kXfm) {
        Result<XmiMusic> music = ParseXmi(entry.bytes);
        std::uint64_t length = 0;
        std::size_t notes = 0;
        for (const XmiSequence& sequence : music.value->sequences) {
            length = std::max(length, sequence.endTick);
            for (const XmiEvent& event : sequence.events) notes += (event.message.size() == 3 && (event.message[0] & 0xF0) == kNoteOn);
        }
        midi_ = WriteMidiFile(MidiOfMusic(*music.value));
        SetCaption(entry.name + ": " + std::to_string(notes) + " notes, " + Seconds(static_cast<double>(length) / kGameTicksPerSecond));
        music_->Show(std::move(*music.value));
        ShowOnly(Kind::kMusic);
        return;
    }
    if (code == kInf) {
        Bytes clear = entry.bytes;
        if (PieceTransform transform = converter->StreamTransform()) transform(clear, 0);
        SetCaption(entry.name + ": the text in clear");
        std::string text = ShownText(clear);
        buffer_.text(text.c_str());
        ShowOnly(Kind::kText);
        return;
    }
    showHex(entry.name + ": " + std::to_string(entry.size) + " bytes");
}

void EntryView::SetZoom(int zoom) {
    int item = zoom >= 8 ? 3 : zoom >= 4 ? 2 : zoom >= 2 ? 1 : 0;
    zoomChoice_->value(item);
    picture_->SetZoom(1 << item);
}

void EntryView::ChoosePalette(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= paletteItems_.size()) return;
    if (static_cast<std::size_t>(item) + 1 == paletteItems_.size()) {
        const char* name = fl_input("The picture whose own palette to show this entry in:", "");
        if (!name) return;
        std::optional<ColourTable> colours = ownPaletteOf ? ownPaletteOf(name) : std::nullopt;
        if (!colours) {
            if (onMessage) onMessage(std::string(name) + " is no picture with a palette of its own.");
            return;
        }
        picture_->SetColours(*colours);
        return;
    }
    picture_->SetColours(paletteItems_[static_cast<std::size_t>(item)].second);
}

void EntryView::ShowFrameNumber() {
    frameText_ = picture_->FrameCount() > 1
                     ? "frame " + std::to_string(picture_->frame()) + " of " + std::to_string(picture_->FrameCount())
                     : "";
    frameLabel_->label(frameText_.c_str());
    frameLabel_->redraw();
}

void EntryView::StepFrame() {
    if (playing_) TogglePlaying();
    picture_->SetFrame(picture_->frame() + 1);
    ShowFrameNumber();
}

void EntryView::TogglePlaying() {
    if (kind_ != Kind::kPictures || picture_->FrameCount() < 2) return;
    playing_ = !playing_;
    playPause_->label(playing_ ? "Pause" : "Play");
    Fl::remove_timeout(Tick, this);
    if (playing_) Fl::add_timeout(kFrameSeconds, Tick, this);
}

void EntryView::Tick(void* self) {
    auto* view = static_cast<EntryView*>(self);
    if (!view->playing_) return;
    view->picture_->SetFrame(view->picture_->frame() + 1);
    view->ShowFrameNumber();
    Fl::repeat_timeout(kFrameSeconds, Tick, self);
}

void EntryView::SayCannotPlay() {
    if (saidCannotPlay_) return;
    saidCannotPlay_ = true;
    if (onMessage) onMessage(audio_.Unavailable());
}

void EntryView::Play() {
    bool played = kind_ == Kind::kSound ? audio_.PlaySamples(samples_, rate_) : audio_.PlayMidi(midi_);
    if (!played) SayCannotPlay();
}
