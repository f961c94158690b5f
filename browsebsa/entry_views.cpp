/*
 * Decides how an entry is shown and keeps the state that the window draws. ShowEntry stops the
 * sound, then tries the entry as a map, as pictures, as a sound or song and as INF text, and falls
 * back to a hex dump; the branch that fits fills its canvas or text and caption and sets the kind.
 * Maps and pictures share one PictureCanvas, whose version rises with each change of frame,
 * colours or zoom. Commands from the controls change this state later, and Tick moves a playing
 * animation on from the clock passed to it.
 */
#include "entry_views.h"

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

// Bounds the text built for a large entry: 65536 bytes make 4096 lines of 16.
constexpr std::size_t kMostHexBytes = 65536;

std::uint32_t Colour(const ColourTable& colours, std::uint8_t index, int screenX, int screenY) {
    // The checkerboard follows screen pixels and not picture pixels, so its squares stay 4 x 4 at
    // any zoom. Pixels 0 to 3 of the top row are light and 4 to 7 dark.
    if (index == 0) return ((screenX / 4 + screenY / 4) % 2 == 0) ? kCheckerLight : kCheckerDark;
    return colours[index] & 0xFFFFFF;
}

// Text of the game's code page as the window shows it: bytes from 0x80 on as Latin-1, line
// ends as they are, other control bytes as dots.
std::string ShownText(const Bytes& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (byte >= 0x80) {
            // The two-byte UTF-8 form of the code point equal to the byte: 0xE9 becomes 0xC3 0xA9.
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
        // The offset and its space take 9 characters and the 16 values 3 each, 57 in all, which
        // leaves room to spare in line. n is where the next value goes.
        int n = std::snprintf(line, sizeof line, "%08zX ", at);
        std::string chars;
        for (std::size_t k = at; k < at + 16; ++k) {
            if (k < shown) {
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %02X", bytes[k]);
                chars += (bytes[k] >= 0x20 && bytes[k] < 0x7F) ? static_cast<char>(bytes[k]) : '.';
            } else {
                // Blanks as wide as a value keep the character column aligned on a short last
                // line: 20 bytes give a second line of 4 values and 12 blanks.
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
    ++version_;
}

void PictureCanvas::SetColours(const ColourTable& colours) {
    pictures_.colours = colours;
    ++version_;
}

void PictureCanvas::SetFrame(std::size_t frame) {
    // Wraps round, so StepFrame and Tick can simply ask for the next frame: frame 8 of 8 is frame
    // 0. With no pictures the remainder would divide by zero.
    frame_ = pictures_.pictures.empty() ? 0 : frame % pictures_.pictures.size();
    ++version_;
}

int PictureCanvas::PictureLeft() const {
    if (pictures_.pictures.empty()) return x();
    return x() + (pictures_.pictures[frame_].x - originX_) * zoom_;
}

int PictureCanvas::PictureTop() const {
    if (pictures_.pictures.empty()) return y();
    return y() + (pictures_.pictures[frame_].y - originY_) * zoom_;
}

PictureCanvas::Drawing PictureCanvas::Drawn(int width, int height) const {
    Drawing drawn;
    if (pictures_.pictures.empty() || width <= 0 || height <= 0) return drawn;
    const Frame& frame = pictures_.pictures[frame_].frame;
    // The limits are screen pixels, so the frame's size is scaled before comparing. A frame 50
    // wide at zoom 4 has 200 pixels to show; with room for 120 the last column drawn comes from
    // frame column 119 / 4 = 29.
    width = std::min(width, frame.width * zoom_);
    height = std::min(height, frame.height * zoom_);
    drawn.width = width;
    drawn.height = height;
    drawn.colours.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Each pixel becomes zoom x zoom screen pixels of its colour: no smoothing.
    for (int sy = 0; sy < height; ++sy) {
        const std::size_t row = static_cast<std::size_t>(sy / zoom_) * frame.width;
        for (int sx = 0; sx < width; ++sx) {
            drawn.colours.push_back(Colour(pictures_.colours, frame.pixels[row + static_cast<std::size_t>(sx / zoom_)], sx, sy));
        }
    }
    return drawn;
}

std::string PictureCanvas::HoverAt(int x, int y) const {
    std::string said;
    // Points left of or above the frame are ruled out before dividing: integer division rounds
    // towards zero, so -1 / 4 would count as column 0.
    if (!pictures_.pictures.empty() && x >= PictureLeft() && y >= PictureTop()) {
        const Frame& frame = pictures_.pictures[frame_].frame;
        const int px = (x - PictureLeft()) / zoom_;
        const int py = (y - PictureTop()) / zoom_;
        if (px < frame.width && py < frame.height) {
            const std::uint8_t index = frame.pixels[static_cast<std::size_t>(py) * frame.width + static_cast<std::size_t>(px)];
            const std::uint32_t colour = pictures_.colours[index];
            char text[96];
            // The lowest byte is red, so it is printed first. For index 0 this is the colour in
            // the table, not the checkerboard seen on screen.
            std::snprintf(text, sizeof text, "x %d, y %d: index %u, colour #%02X%02X%02X%s", px, py, index,
                          colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF,
                          index == 0 ? " (transparent)" : "");
            said = text;
        }
    }
    return said;
}

// ---- sounds ----

std::pair<std::uint8_t, std::uint8_t> SoundCanvas::Column(int column, int width) const {
    // 128 is the middle of the 8-bit range, a flat line for a sound with no samples.
    if (samples_.empty() || width <= 0) return {128, 128};
    const std::size_t from = samples_.size() * static_cast<std::size_t>(column) / static_cast<std::size_t>(width);
    // Each column covers at least one sample, even when there are more columns than samples: with
    // 100 samples on 400 columns, column 5 shows sample 1 alone. With 1000 samples on 300 columns,
    // column 1 covers samples 3 to 5.
    const std::size_t to = std::max(from + 1, samples_.size() * static_cast<std::size_t>(column + 1) / static_cast<std::size_t>(width));
    auto [low, high] = std::minmax_element(samples_.begin() + static_cast<std::ptrdiff_t>(std::min(from, samples_.size() - 1)),
                                           samples_.begin() + static_cast<std::ptrdiff_t>(std::min(to, samples_.size())));
    return {*low, *high};
}

// ---- music ----

void MusicCanvas::Show(const XmiMusic& music) {
    notes_.clear();
    // Starts at 1 and not 0 because DrawMusic divides by it.
    length_ = 1;
    for (const XmiSequence& sequence : music.sequences) {
        length_ = std::max<std::uint64_t>(length_, sequence.endTick);
        for (const XmiEvent& event : sequence.events) {
            // The size is tested first, as the other tests index into the message. In MIDI a
            // note-on of velocity 0 means the note ends, so it is not drawn.
            if (event.message.size() < 3 || (event.message[0] & 0xF0) != kNoteOn || event.message[2] == 0) continue;
            notes_.push_back({event.tick, event.duration, event.message[1] & 0x7F, event.message[0] & 0x0F});
        }
    }
}

std::uint32_t MusicCanvas::ChannelColour(int channel) {
    static const std::uint32_t colours[16] = {0xE6194B, 0x3CB44B, 0xFFE119, 0x4363D8, 0xF58231, 0x911EB4,
                                              0x46F0F0, 0xF032E6, 0xBCF60C, 0xFABEBE, 0x008080, 0xE6BEFF,
                                              0x9A6324, 0xFFFAC8, 0x800000, 0xAAFFC3};
    // The mask keeps the index inside the 16 colours.
    return colours[channel & 15];
}

// ---- the view ----

EntryView::EntryView(AudioOut& audio) : audio_(audio) {}

void EntryView::ShowOnly(Kind kind) {
    kind_ = kind;
    // Stops an animation when another kind takes over. For kPictures the caller sets playing_
    // itself, after this call.
    if (kind != Kind::kPictures) playing_ = false;
}

// ---- maps ----

void EntryView::DrawMapLevel() {
    EntryPictures pictures = DrawLevel(map_, mapLevel_, mapLayer_);
    caption_ = mapName_ + ": " + std::to_string(map_.width) + " x " + std::to_string(map_.depth) + " cells, " +
               std::to_string(map_.levels.size()) + (map_.levels.size() == 1 ? " level" : " levels");
    // The cells are drawn in the tileset's colours: no other palette means anything for them.
    paletteItems_ = {{"the tileset's colours", pictures.colours}};
    paletteItem_ = 0;
    picture_.Show(std::move(pictures));
}

std::vector<std::string> EntryView::MapLevelNames() const {
    std::vector<std::string> names;
    for (const MapLevel& level : map_.levels) names.push_back(level.name);
    return names;
}

std::vector<std::string> EntryView::MapLayerNames() const {
    std::vector<std::string> names = {"All"};
    // With no such level, the menu is left with "All" alone.
    if (mapLevel_ < map_.levels.size()) {
        for (const MapLayerCells& layer : map_.levels[mapLevel_].layers) names.push_back(layer.name);
    }
    return names;
}

void EntryView::ChooseMapLevel(int item) {
    if (kind_ != Kind::kMap || item < 0 || static_cast<std::size_t>(item) >= map_.levels.size()) return;
    mapLevel_ = static_cast<std::size_t>(item);
    // Levels need not hold the same layers: the choice starts again from all of them.
    mapLayer_ = kAllLayers;
    DrawMapLevel();
}

void EntryView::ChooseMapLayer(int item) {
    // Item 0 is "All", so a level of 3 layers has items 0 to 3 and the count itself is still
    // valid; item 2 stands for layer 1.
    if (kind_ != Kind::kMap || item < 0 || static_cast<std::size_t>(item) > map_.levels[mapLevel_].layers.size()) return;
    mapLayer_ = item == 0 ? kAllLayers : static_cast<std::size_t>(item) - 1;
    DrawMapLevel();
}

// For a map the window position is turned into unzoomed picture coordinates, which CellText reads:
// 10 pixels right of the corner at zoom 4 is 2. Only the near edges are tested here; positions
// past the far edges go on to CellText.
std::string EntryView::HoverAt(int x, int y) const {
    if (kind_ != Kind::kMap) return picture_.HoverAt(x, y);
    if (x < picture_.PictureLeft() || y < picture_.PictureTop()) return "";
    return CellText(map_, mapLevel_, mapLayer_, (x - picture_.PictureLeft()) / picture_.zoom(),
                    (y - picture_.PictureTop()) / picture_.zoom());
}

void EntryView::Clear() {
    audio_.Stop();
    // Tells the window that the line offsets it keeps no longer belong to text_.
    ++shownCount_;
    caption_.clear();
    text_.clear();
    ShowOnly(Kind::kNone);
}

void EntryView::ShowEntry(const EntryBytes& entry, const ConversionContext& context) {
    audio_.Stop();
    ++shownCount_;
    const std::string typeName = TypeNameOf(entry.name);
    const Converter* converter = ConverterFor(typeName);
    auto showHex = [&](const std::string& caption) {
        caption_ = caption;
        // A warning is also said in the message pane, where it is read whole.
        if (caption.rfind("WARNING: ", 0) == 0 && onMessage) onMessage(caption);
        text_ = HexDump(entry.bytes);
        ShowOnly(Kind::kText);
    };
    // An entry the unpacker carries as stored: its warning, or, without one, that it is cut short.
    auto showStored = [&](const CarriedAsStored& stored) {
        showHex(stored.warning.empty() ? entry.name + " is cut short by the end of the archive" : stored.warning);
    };
    if (!converter) return showHex(entry.name + ": " + std::to_string(entry.size) + " bytes, of a type unpackbsa does not convert");

    // Tried before Pictures, so an entry read as a map never reaches the picture branch.
    if (std::optional<ShownMap> shown = ReadMapLevels(entry)) {
        if (auto* stored = std::get_if<CarriedAsStored>(&*shown)) return showStored(*stored);
        mapName_ = entry.name;
        map_ = std::move(std::get<MapLevels>(*shown));
        // The old choices index the previous map, so they are reset before DrawMapLevel uses them.
        mapLevel_ = 0;
        mapLayer_ = kAllLayers;
        DrawMapLevel();
        ShowOnly(Kind::kMap);
        return;
    }

    if (std::optional<Shown> shown = converter->Pictures(entry, context)) {
        if (auto* stored = std::get_if<CarriedAsStored>(&*shown)) return showStored(*stored);
        EntryPictures& pictures = std::get<EntryPictures>(*shown);
        const std::size_t frames = pictures.pictures.size();
        if (frames == 0) return showHex(entry.name + ": no frames");
        // A reference into pictures: the caption and palette items must be finished before
        // pictures is moved into the canvas.
        const Frame& first = pictures.pictures[0].frame;
        caption_ = entry.name + ": " + (frames == 1 ? std::to_string(first.width) + " x " + std::to_string(first.height) + " pixels"
                                                    : std::to_string(frames) + " frames");
        // The palette menu: the entry's own colours first, then the others.
        paletteItems_ = {{pictures.ownPalette ? "its own palette" : "as unpacked", pictures.colours}};
        if (palettes) {
            for (auto& item : palettes()) paletteItems_.push_back(item);
        }
        // The last item stands for a question, not for a palette; ChoosePalette knows it by its
        // position, so nothing may be added after it.
        paletteItems_.push_back({"another picture's own...", pictures.colours});
        paletteItem_ = 0;
        picture_.Show(std::move(pictures));
        ShowOnly(Kind::kPictures);
        // An animation starts playing at once. The negative due time makes the next Tick start the
        // clock, so time spent before it does not count.
        playing_ = frames > 1;
        frameDue_ = -1;
        return;
    }

    const TypeCode code = TypeCodeOf(typeName);
    if (code == kVoc || code == kXmi || code == kXfm) {
        // A sound or song the unpacker carries as stored shows its warning.
        Export exported = converter->ExportEntry(entry, context);
        if (auto* stored = std::get_if<CarriedAsStored>(&exported)) {
            return showStored(*stored);
        }
    }
    if (code == kVoc) {
        Result<VocSound> sound = ParseVoc(entry.bytes);
        rate_ = VocRate(sound.value->timeConstant);
        samples_ = sound.value->samples;
        // 22050 samples at 11025 Hz read "2.00 s"; a rate of 0 reads as 0 seconds instead of
        // dividing by it.
        caption_ = entry.name + ": " + std::to_string(rate_) + " Hz, " + std::to_string(samples_.size()) + " samples, " +
                   Seconds(rate_ ? static_cast<double>(samples_.size()) / rate_ : 0.0);
        sound_.Show(samples_);
        ShowOnly(Kind::kSound);
        return;
    }
    if (code == kXmi || code == kXfm) {
        Result<XmiMusic> music = ParseXmi(entry.bytes);
        std::uint64_t length = 0;
        std::size_t notes = 0;
        for (const XmiSequence& sequence : music.value->sequences) {
            // The longest sequence sets the length, not the sum: sequences of 1200 and 900 ticks
            // count as 1200.
            length = std::max(length, sequence.endTick);
            for (const XmiEvent& event : sequence.events) notes += (event.message.size() == 3 && (event.message[0] & 0xF0) == kNoteOn);
        }
        music_.Show(*music.value);
        midi_ = WriteMidiFile(MidiOfMusic(*music.value));
        caption_ = entry.name + ": " + std::to_string(notes) + " notes, " + Seconds(static_cast<double>(length) / kGameTicksPerSecond);
        ShowOnly(Kind::kMusic);
        return;
    }
    if (code == kInf) {
        // The transform works in place and the entry is const, so it is given a copy. Without a
        // transform the bytes are shown as they are.
        Bytes clear = entry.bytes;
        if (PieceTransform transform = converter->StreamTransform()) transform(clear, 0);
        caption_ = entry.name + ": the text in clear";
        text_ = ShownText(clear);
        ShowOnly(Kind::kText);
        return;
    }
    showHex(entry.name + ": " + std::to_string(entry.size) + " bytes");
}

std::string EntryView::FrameText() const {
    if (kind_ != Kind::kPictures || picture_.FrameCount() < 2) return {};
    return "frame " + std::to_string(picture_.frame()) + " of " + std::to_string(picture_.FrameCount());
}

// Rounds down to a zoom the menu offers, 5 to 4 and 0 to 1. The canvas divides by the zoom, so it
// must not be 0.
void EntryView::SetZoom(int zoom) { picture_.SetZoom(zoom >= 8 ? 8 : zoom >= 4 ? 4 : zoom >= 2 ? 2 : 1); }

std::vector<std::string> EntryView::PaletteNames() const {
    std::vector<std::string> names;
    for (const auto& item : paletteItems_) names.push_back(item.first);
    return names;
}

// Returns false only when a name has to be asked for; an item out of range changes nothing and
// returns true. With 4 items, item 3 is the question.
bool EntryView::ChoosePalette(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= paletteItems_.size()) return true;
    if (static_cast<std::size_t>(item) + 1 == paletteItems_.size()) return false;
    paletteItem_ = item;
    picture_.SetColours(paletteItems_[static_cast<std::size_t>(item)].second);
    return true;
}

void EntryView::UseOwnPaletteOf(const std::string& name) {
    std::optional<ColourTable> colours = ownPaletteOf ? ownPaletteOf(name) : std::nullopt;
    if (!colours) {
        if (onMessage) onMessage(name + " is no picture with a palette of its own.");
        return;
    }
    // The menu moves to its last item only once colours were found, so a failed name leaves both
    // choice and picture as they were.
    paletteItem_ = static_cast<int>(paletteItems_.size()) - 1;
    picture_.SetColours(*colours);
}

void EntryView::StepFrame() {
    // Stepping pauses a playing animation first, so the chosen frame stays in view.
    if (playing_) TogglePlaying();
    picture_.SetFrame(picture_.frame() + 1);
}

void EntryView::TogglePlaying() {
    // A single picture cannot be set playing, nor can any other kind of entry.
    if (kind_ != Kind::kPictures || picture_.FrameCount() < 2) return;
    playing_ = !playing_;
    frameDue_ = -1;
}

double EntryView::Tick(double now) {
    if (!playing_) return -1;
    if (frameDue_ < 0) {
        // The first tick only sets the due time and moves no frame. From a tick at 5.0 the next
        // frame is due at 5.1; a tick at 5.13 shows it, sets 5.2 and returns 0.07, so small delays
        // do not add up.
        frameDue_ = now + kFrameSeconds;
    } else if (now >= frameDue_) {
        picture_.SetFrame(picture_.frame() + 1);
        // A late tick does not make the frames after it hurry.
        frameDue_ = std::max(frameDue_ + kFrameSeconds, now);
    }
    return frameDue_ - now;
}

void EntryView::SayCannotPlay() {
    // Said once in the life of the view, however often Play fails.
    if (saidCannotPlay_) return;
    saidCannotPlay_ = true;
    if (onMessage) onMessage(audio_.Unavailable());
}

void EntryView::Play() {
    // Every kind but kSound takes the MIDI path; the window offers the button for kSound and
    // kMusic only.
    bool played = kind_ == Kind::kSound ? audio_.PlaySamples(samples_, rate_) : audio_.PlayMidi(midi_);
    if (!played) SayCannotPlay();
}
