/*
 * Turns the state of an EntryView into ImGui widgets and draw commands. Draw chooses the controls
 * by the view's kind and hands what they trigger to later, so the view is not changed while it is
 * being drawn. The canvas kinds then claim the remaining space and tell their canvas where it
 * lies, which hover positions depend on. A picture is kept as an SDL texture and copied by a
 * callback when the draw list is rendered, so copy_ must live unchanged until then. Waveforms and
 * notes are drawn as filled rectangles, and text is cut into lines once per entry shown.
 */
#include "entry_view_gui.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

namespace {

// Item k stands for zoom 1 << k; ZoomCombo relies on this order in both directions.
constexpr const char* kZooms[] = {"1x", "2x", "4x", "8x"};

// ImGui's colour of a value 0xRRGGBB.
ImU32 Hex(std::uint32_t c) { return IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255); }

// The canvas: the space left in the window, claimed by an invisible button so the mouse over
// it is the canvas's.
CanvasPlace PlaceCanvas() {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    // At least one pixel each way, even in a window with no room left: ImGui does not accept an
    // invisible button of size zero.
    CanvasPlace place{static_cast<int>(at.x), static_cast<int>(at.y), std::max(1, static_cast<int>(size.x)),
                      std::max(1, static_cast<int>(size.y))};
    ImGui::InvisibleButton("canvas", ImVec2(static_cast<float>(place.w), static_cast<float>(place.h)));
    return place;
}

void Fill(ImDrawList* list, int x, int y, int w, int h, ImU32 colour) {
    list->AddRectFilled(ImVec2(static_cast<float>(x), static_cast<float>(y)),
                        ImVec2(static_cast<float>(x + w), static_cast<float>(y + h)), colour);
}

// Called by the renderer backend in draw order: the picture's texture, copied one for one.
void CopyTexture(const ImDrawList*, const ImDrawCmd* command) {
    // This runs while the draw data is rendered, after Draw has returned, so it reads the values
    // copy_ holds then and not those at the time of AddCallback.
    const auto* copy = static_cast<const EntryViewGui::Copy*>(command->UserCallbackData);
    if (!copy->texture) return;
    const SDL_Rect clip{copy->clipX, copy->clipY, copy->clipW, copy->clipH};
    const SDL_Rect to{copy->x, copy->y, copy->w, copy->h};
    SDL_RenderSetClipRect(copy->renderer, &clip);
    SDL_RenderCopy(copy->renderer, copy->texture, nullptr, &to);
}

void ZoomCombo(EntryView& view, const std::function<void(std::function<void()>)>& later) {
    const int zoom = view.pictureCanvas().zoom();
    // The inverse of 1 << item: zoom 4 gives item 2, which the choice below turns back into 4.
    int item = zoom >= 8 ? 3 : zoom >= 4 ? 2 : zoom >= 2 ? 1 : 0;
    ImGui::SetNextItemWidth(60);
    if (ImGui::Combo("Zoom", &item, kZooms, 4)) later([&view, item] { view.SetZoom(1 << item); });
}

// A menu of names, the chosen one shown; chosen is told the item picked.
void NameCombo(const char* label, const std::vector<std::string>& names, int current, float width,
               const std::function<void(int)>& chosen) {
    ImGui::SetNextItemWidth(width);
    // A current item outside the list shows an empty preview instead of indexing past the names.
    const bool inRange = current >= 0 && static_cast<std::size_t>(current) < names.size();
    // False while the menu is closed; EndCombo may be called only when BeginCombo returned true,
    // hence the early return.
    if (!ImGui::BeginCombo(label, inRange ? names[static_cast<std::size_t>(current)].c_str() : "")) return;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The ids keep two levels of the same name apart.
        ImGui::PushID(static_cast<int>(k));
        if (ImGui::Selectable(names[k].c_str(), static_cast<int>(k) == current)) chosen(static_cast<int>(k));
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

}  // namespace

// The texture belongs to this object, the renderer does not. SDL frees a renderer's textures along
// with it, so this object has to go before the renderer does.
EntryViewGui::~EntryViewGui() {
    if (copy_.texture) SDL_DestroyTexture(copy_.texture);
}

void EntryViewGui::Draw(EntryView& view, const std::function<void(std::function<void()>)>& later,
                        const std::function<void(const std::string&, std::function<void(const std::string&)>)>& ask) {
    ImGui::TextUnformatted(view.Caption().c_str());
    switch (view.kind()) {
        case EntryView::Kind::kPictures: {
            PictureCanvas& canvas = view.pictureCanvas();
            ZoomCombo(view, later);
            ImGui::SameLine();
            const std::vector<std::string> names = view.PaletteNames();
            ImGui::SetNextItemWidth(170);
            if (ImGui::BeginCombo("Palette", names.empty() ? "" : names[static_cast<std::size_t>(view.paletteItem())].c_str())) {
                for (std::size_t k = 0; k < names.size(); ++k) {
                    if (ImGui::Selectable(names[k].c_str(), static_cast<int>(k) == view.paletteItem())) {
                        // Runs after Draw has returned, so k and ask are captured by value; the
                        // view is captured by reference and must outlive the queued command. A
                        // false result means the last item was chosen, which needs a name before
                        // any colours can change.
                        later([&view, ask, k] {
                            if (!view.ChoosePalette(static_cast<int>(k))) {
                                ask("The picture whose own palette to show this entry in:",
                                    [&view](const std::string& name) { view.UseOwnPaletteOf(name); });
                            }
                        });
                    }
                }
                ImGui::EndCombo();
            }
            ImGui::SameLine();
            ImGui::BeginDisabled(canvas.FrameCount() < 2);
            if (ImGui::Button(view.Playing() ? "Pause" : "Play", ImVec2(60, 0))) later([&view] { view.TogglePlaying(); });
            ImGui::SameLine();
            if (ImGui::Button("Step", ImVec2(50, 0))) later([&view] { view.StepFrame(); });
            ImGui::EndDisabled();
            ImGui::SameLine();
            ImGui::TextUnformatted(view.FrameText().c_str());
            ImGui::SameLine(0, 12);
            // DrawPicture sets hover_ further down, so the text shown here was found when the
            // picture was last drawn.
            ImGui::TextUnformatted(hover_.c_str());
            DrawPicture(view);
            return;
        }
        case EntryView::Kind::kMap: {
            ZoomCombo(view, later);
            ImGui::SameLine();
            NameCombo("Level", view.MapLevelNames(), view.mapLevelItem(), 200,
                      [&view, later](int item) { later([&view, item] { view.ChooseMapLevel(item); }); });
            ImGui::SameLine();
            NameCombo("Layer", view.MapLayerNames(), view.mapLayerItem(), 90,
                      [&view, later](int item) { later([&view, item] { view.ChooseMapLayer(item); }); });
            ImGui::SameLine(0, 12);
            ImGui::TextUnformatted(hover_.c_str());
            DrawPicture(view);
            return;
        }
        case EntryView::Kind::kSound:
        case EntryView::Kind::kMusic:
            if (ImGui::Button("Play", ImVec2(60, 0))) later([&view] { view.Play(); });
            ImGui::SameLine();
            if (ImGui::Button("Stop", ImVec2(60, 0))) later([&view] { view.Stop(); });
            view.kind() == EntryView::Kind::kSound ? DrawSound(view) : DrawMusic(view);
            return;
        case EntryView::Kind::kText:
            DrawText(view);
            return;
        case EntryView::Kind::kNone:
            return;
    }
}

void EntryViewGui::DrawPicture(EntryView& view) {
    PictureCanvas& canvas = view.pictureCanvas();
    const CanvasPlace place = PlaceCanvas();
    canvas.Place(place);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // IsItemHovered asks about the last item submitted, which is PlaceCanvas's button, so no other
    // widget may come between them. Place has to come first too, as HoverAt measures from the
    // canvas's corner.
    hover_ = ImGui::IsItemHovered() ? view.HoverAt(static_cast<int>(mouse.x), static_cast<int>(mouse.y)) : "";

    const int left = canvas.PictureLeft();
    const int top = canvas.PictureTop();
    PictureCanvas::Drawing drawing;
    // The frame is drawn anew only when its content or the room for it changed. The room runs from
    // the frame's corner to the canvas's far edge: a canvas at x 10, 400 wide, with the frame at x
    // 30 leaves 380 pixels. It can be zero or negative for a frame that starts past the edge;
    // Drawn then returns an empty drawing and no texture is made.
    if (canvas.version() != drawnVersion_ || place.x + place.w - left != textureWidth_ ||
        place.y + place.h - top != textureHeight_) {
        // The texture holds what shows of the frame, up to the canvas's far edges.
        textureWidth_ = place.x + place.w - left;
        textureHeight_ = place.y + place.h - top;
        drawnVersion_ = canvas.version();
        drawing = canvas.Drawn(textureWidth_, textureHeight_);
        if (copy_.texture) SDL_DestroyTexture(copy_.texture);
        copy_.texture = nullptr;
        if (drawing.width > 0 && drawing.height > 0) {
            // XBGR8888 has red in the lowest byte, the layout of Drawn's values, so they are
            // uploaded unconverted with four bytes to a pixel.
            copy_.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STATIC,
                                              drawing.width, drawing.height);
            if (copy_.texture) {
                SDL_SetTextureBlendMode(copy_.texture, SDL_BLENDMODE_NONE);
                SDL_UpdateTexture(copy_.texture, nullptr, drawing.colours.data(), drawing.width * 4);
            }
        }
        // The size actually drawn, which is smaller than the room when the frame ends before the
        // canvas does. Copying at this size keeps one texture pixel to one screen pixel.
        copy_.w = drawing.width;
        copy_.h = drawing.height;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 clipMin = list->GetClipRectMin();
    const ImVec2 clipMax = list->GetClipRectMax();
    // The callback sets SDL's clip rectangle itself, so the part ImGui lets this window cover is
    // worked out here, as the overlap of the canvas and the draw list's clip rectangle. The sizes
    // stop at 0 when the two do not meet.
    const int clipLeft = std::max(place.x, static_cast<int>(clipMin.x));
    const int clipTop = std::max(place.y, static_cast<int>(clipMin.y));
    copy_.renderer = renderer_;
    copy_.x = left;
    copy_.y = top;
    copy_.clipX = clipLeft;
    copy_.clipY = clipTop;
    copy_.clipW = std::max(0, std::min(place.x + place.w, static_cast<int>(clipMax.x)) - clipLeft);
    copy_.clipH = std::max(0, std::min(place.y + place.h, static_cast<int>(clipMax.y)) - clipTop);
    // Only the address of copy_ is queued. A second picture drawn through this object before
    // rendering would overwrite the first one's values.
    list->AddCallback(CopyTexture, &copy_);
    // CopyTexture leaves its own clip rectangle set on the renderer; this has the backend restore
    // its state before it draws what follows.
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void EntryViewGui::DrawSound(EntryView& view) {
    SoundCanvas& canvas = view.soundCanvas();
    const CanvasPlace p = PlaceCanvas();
    canvas.Place(p);
    ImDrawList* list = ImGui::GetWindowDrawList();
    Fill(list, p.x, p.y, p.w, p.h, IM_COL32(0, 0, 0, 255));
    Fill(list, p.x, p.y + p.h / 2, p.w, 1, IM_COL32(85, 85, 85, 255));
    if (canvas.empty()) return;
    // Each column shows the lowest and highest sample of its stretch of the sound.
    for (int column = 0; column < p.w; ++column) {
        auto [low, high] = canvas.Column(column, p.w);
        // Sample 255 falls on the top row and 0 on the bottom one. At a height of 101, a sample of
        // 128 lies 127 * 100 / 255 = 49 rows down. The 1 added to the height below keeps a column
        // of equal samples visible.
        const int from = p.y + (255 - high) * (p.h - 1) / 255;
        const int to = p.y + (255 - low) * (p.h - 1) / 255;
        Fill(list, p.x + column, from, 1, to - from + 1, IM_COL32(0, 255, 0, 255));
    }
}

void EntryViewGui::DrawMusic(EntryView& view) {
    MusicCanvas& canvas = view.musicCanvas();
    const CanvasPlace p = PlaceCanvas();
    canvas.Place(p);
    ImDrawList* list = ImGui::GetWindowDrawList();
    Fill(list, p.x, p.y, p.w, p.h, IM_COL32(24, 24, 32, 255));
    // A line at every C.
    for (int key = 0; key < 128; key += 12) Fill(list, p.x, p.y + p.h - 1 - key * p.h / 128, p.w, 1, IM_COL32(60, 60, 72, 255));
    const int keyHeight = std::max(1, p.h / 128);
    // 64 bits wide, so that the products of ticks and width below are formed in 64 bits and not in
    // int.
    const auto width = static_cast<std::uint64_t>(p.w);
    for (const MusicCanvas::Note& note : canvas.notes()) {
        // Ticks are scaled to the canvas: tick 480 of 1920 on a width of 600 starts 150 pixels in.
        // MusicCanvas keeps length at 1 or more, so the division is defined for an empty song too.
        // A note too short for a pixel is still drawn one wide.
        const int left = p.x + static_cast<int>(note.tick * width / canvas.length());
        const int right = p.x + static_cast<int>((note.tick + note.duration) * width / canvas.length());
        Fill(list, left, p.y + p.h - 1 - (note.key + 1) * p.h / 128, std::max(1, right - left), keyHeight,
             Hex(MusicCanvas::ChannelColour(note.channel)));
    }
}

void EntryViewGui::DrawText(EntryView& view) {
    const std::string& text = view.Text();
    // lines_ holds offsets into the view's text, so they are valid only for the entry they were
    // cut from; shownCount tells when to cut again.
    if (linesOf_ != view.shownCount()) {
        linesOf_ = view.shownCount();
        lines_.clear();
        // Each pair is a start and an end without the newline: "a\n\nb" gives (0,1), (2,2) and
        // (3,4). A newline at the very end adds no empty line.
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            lines_.push_back({at, end});
            at = end + 1;
        }
    }
    ImGui::BeginChild("text", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    // Only the lines in sight are submitted, which works because each line is one unwrapped row of
    // the same height.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(lines_.size()));
    while (clipper.Step()) {
        for (int line = clipper.DisplayStart; line < clipper.DisplayEnd; ++line) {
            const auto [from, to] = lines_[static_cast<std::size_t>(line)];
            ImGui::TextUnformatted(text.data() + from, text.data() + to);
        }
    }
    // Unlike EndCombo, EndChild has to be called whatever BeginChild returned.
    ImGui::EndChild();
}
