#pragma once
// Draws an EntryView with Dear ImGui in the space left in the current ImGui window: the caption,
// the controls of the entry's kind, and its canvas or text. A picture is copied to the screen
// as an SDL texture one screen pixel for one, so it is drawn exactly in its colours.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entry_views.h"

struct SDL_Renderer;
struct SDL_Texture;

class EntryViewGui {
public:
    explicit EntryViewGui(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~EntryViewGui();
    EntryViewGui(const EntryViewGui&) = delete;
    EntryViewGui& operator=(const EntryViewGui&) = delete;

    // Draws the view; a command its controls choose goes to later, to run after the frame, and
    // a question for a line of text (another picture's name) to ask.
    void Draw(EntryView& view, const std::function<void(std::function<void()>)>& later,
              const std::function<void(const std::string&, std::function<void(const std::string&)>)>& ask);

    // Where the texture is copied to, for the draw list's callback.
    struct Copy {
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0;              // the picture
        int clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // the part of the window it may cover
    };

private:
    void DrawPicture(EntryView& view);
    void DrawSound(EntryView& view);
    void DrawMusic(EntryView& view);
    void DrawText(EntryView& view);

    SDL_Renderer* renderer_;
    Copy copy_;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    std::uint64_t drawnVersion_ = UINT64_MAX;
    std::string hover_;
    // The text pane's lines, for drawing only those in sight.
    std::uint64_t linesOf_ = UINT64_MAX;
    std::vector<std::pair<std::size_t, std::size_t>> lines_;
};
