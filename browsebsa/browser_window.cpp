/*
 * Runs the program's window over one ArchiveDocument, with SDL for events and ImGui for drawing.
 * Each frame takes events, draws, presents and then runs the commands queued through Later; menus,
 * keys and clicks only queue, so the document and the rows do not change while they are being
 * drawn. A command that edits the document calls Relist and UpdateTitle afterwards to bring rows
 * and title into line. Long work runs inside one command under WithProgress, which goes on drawing
 * with busy_ set to hold off further commands. selected_ is a row of listed_, and listed_ holds
 * entry indexes.
 */
#include "browser_window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <stdexcept>
#include "game_palette.h"
#include "platform.h"
#include "registry.h"
#include "type_names.h"

namespace {

constexpr float kListWidth = 360;
// DrawFrame reserves this height and DrawBottom fills it, so both must use the same value.
constexpr float kMessagesHeight = 110;

// Runs in step with kColumns: a table column's number is the index into both.
const char* const kColumnNames[] = {"Name", "Type", "Size", "State"};
constexpr SortColumn kColumns[] = {SortColumn::kName, SortColumn::kType, SortColumn::kSize, SortColumn::kState};

// The window's frame: all of the SDL window, no title, no moving.
constexpr ImGuiWindowFlags kWhole = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_MenuBar |
                                    ImGuiWindowFlags_NoBringToFrontOnFocus;

std::string SdlProblem(const std::string& what) { return what + ": " + SDL_GetError(); }

}  // namespace

std::string DroppedPath(const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.rfind("file://", 0) == 0) {
        line = line.substr(7);
        std::string decoded;
        for (std::size_t k = 0; k < line.size(); ++k) {
            // Needs two characters after the percent sign; one closer to the end is copied as it
            // stands.
            if (line[k] == '%' && k + 2 < line.size()) {
                decoded += static_cast<char>(std::stoi(line.substr(k + 1, 2), nullptr, 16));
                k += 2;
            } else {
                decoded += line[k];
            }
        }
        return decoded;
    }
    // Another kind of address names no local file. The empty result makes Dropped refuse it.
    if (line.find("://") != std::string::npos) return {};
    return line;
}


// ---- the window ----

BrowserWindow::BrowserWindow(int w, int h) : audio_(OpenAudioOut()), view_(*audio_) {
    // The destructor does not run for a constructor that throws, so each failure below takes down
    // by hand what was set up before it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SdlProblem("Cannot open a window"));
    sdlWindow_ = SDL_CreateWindow("browsebsa", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!sdlWindow_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(SdlProblem("Cannot open a window"));
    }
    renderer_ = SDL_CreateRenderer(sdlWindow_, -1, 0);
    if (!renderer_) {
        SDL_DestroyWindow(sdlWindow_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(SdlProblem("Cannot draw in the window"));
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    IMGUI_CHECKVERSION();
    // The context has to exist before the two backends are initialised, and the renderer before
    // the backend and the EntryViewGui that draw with it.
    imgui_ = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the working folder
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForSDLRenderer(sdlWindow_);
    ImGui_ImplSDLRenderer_Init(renderer_);
    viewGui_ = std::make_unique<EntryViewGui>(renderer_);

    view_.onMessage = [this](const std::string& line) { Say(line); };
    // Asked for anew at each call, so the choice follows whichever archive is open at the time.
    view_.palettes = [this] { return OtherPalettes(); };
    // Finds an entry by name, in any case, and decodes it through its type's converter to get at
    // the colours it carries. An entry whose pictures have no palette of their own is passed over
    // for a later one of the same name; one whose type has no converter ends the search.
    view_.ownPaletteOf = [this](const std::string& name) -> std::optional<ColourTable> {
        if (!document_) return std::nullopt;
        for (std::size_t k = 0; k < document_->Count(); ++k) {
            if (!SameInAnyCase(document_->Entry(k).name, name)) continue;
            const Converter* converter = ConverterFor(document_->Entry(k).TypeName());
            if (!converter) return std::nullopt;
            std::optional<Shown> shown = converter->Pictures(document_->ForConverter(k), document_->context());
            auto* pictures = shown ? std::get_if<EntryPictures>(&*shown) : nullptr;
            if (pictures && pictures->ownPalette) return pictures->colours;
        }
        return std::nullopt;
    };
    UpdateTitle();
}

BrowserWindow::~BrowserWindow() {
    // Taken down in reverse order: what draws with the renderer goes before the renderer, the
    // backends before the ImGui context, and the renderer before its window.
    audio_->Stop();
    viewGui_.reset();
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imgui_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(sdlWindow_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int BrowserWindow::Width() const {
    int w = 0;
    SDL_GetWindowSize(sdlWindow_, &w, nullptr);
    return w;
}

int BrowserWindow::Height() const {
    int h = 0;
    SDL_GetWindowSize(sdlWindow_, nullptr, &h);
    return h;
}

void BrowserWindow::TakeEvent(const void* data) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(data);
    if (event.type == SDL_DROPFILE) {
        const std::string path = event.drop.file ? event.drop.file : "";
        // SDL hands the dropped name over to the program, so it is copied and freed before
        // anything else, even when the drop is then ignored because work is running.
        SDL_free(event.drop.file);
        if (busy_) return;
        // Where the mouse is over the window: on a row or not.
        int mouseX = 0, mouseY = 0, windowX = 0, windowY = 0;
        // The drop event brings no position, so it is worked out: with the mouse at 500,300 on the
        // screen and the window at 400,100, the row is looked up at 100,200.
        SDL_GetGlobalMouseState(&mouseX, &mouseY);
        SDL_GetWindowPosition(sdlWindow_, &windowX, &windowY);
        const int row = RowAt(mouseX - windowX, mouseY - windowY);
        Later([this, path, row] { Dropped(path, row); });
        return;
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_KEYDOWN) Shortcut(&event.key);
    const bool closing =
        event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    // Closing the last window sends both events: one question is enough.
    if (closing && !busy_ && !quitAsked_) {
        quitAsked_ = true;
        // The flag is cleared before the question is asked, so a user who answers Cancel can close
        // the window again later.
        Later([this] {
            quitAsked_ = false;
            Quit();
        });
    }
}

// Only lowers the flag; Frame returns it, and Run leaves its loop.
void BrowserWindow::Quit() {
    if (MayDropChanges()) open_ = false;
}

bool BrowserWindow::Frame() {
    // A key pressed ends the events this frame takes: ImGui 1.86 reads keys as held or not when
    // the frame starts, and would miss one pressed and let go before it.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        TakeEvent(&event);
        if (event.type == SDL_KEYDOWN) break;
    }
    view_.Tick(static_cast<double>(SDL_GetTicks64()) / 1000);
    DrawFrame();
    SDL_RenderPresent(renderer_);
    // Comes after the frame is finished, because a command may draw whole frames of its own
    // through KeepDrawing, and one ImGui frame cannot start inside another.
    RunLater();
    return open_;
}

void BrowserWindow::Run() {
    // Two frames each time the window wakes: ImGui settles a change in the frame after it, and
    // a command chosen in a frame runs after it. Then it sleeps until something happens or the
    // next frame of an animation is due.
    while (Frame() && Frame()) {
        // Tick gives the seconds until the next animation frame, negative when there is none: 0.25
        // waits 250 ms, 0.0004 is raised to 1 ms, and -1 waits 500 ms. The wait gets no event to
        // fill, so what wakes it stays in the queue for Frame to take.
        const double due = view_.Tick(static_cast<double>(SDL_GetTicks64()) / 1000);
        SDL_WaitEventTimeout(nullptr, due >= 0 ? std::max(1, static_cast<int>(due * 1000)) : 500);
    }
}

void BrowserWindow::RunLater() {
    std::vector<std::function<void()>> commands;
    // The queue is emptied before any command runs: a command may queue another, which would
    // otherwise change the vector during the loop. The new one waits for the next frame.
    commands.swap(later_);
    for (const auto& command : commands) command();
}

// A frame from inside a running command. It leaves out RunLater, so no second command can start
// halfway through the first.
void BrowserWindow::KeepDrawing() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) TakeEvent(&event);
    DrawFrame();
    SDL_RenderPresent(renderer_);
}

// Reads back what was just drawn, so the read has to come before the present, after which the
// contents of the back buffer are not to be relied on.
std::vector<std::uint32_t> BrowserWindow::ReadPixels(int x, int y, int w, int h) {
    DrawFrame();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    const SDL_Rect area{x, y, w, h};
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
        throw std::runtime_error(SdlProblem("Cannot read the window's pixels"));
    }
    SDL_RenderPresent(renderer_);
    std::vector<std::uint32_t> colours;
    colours.reserve(rgb.size() / 3);
    for (std::size_t k = 0; k < rgb.size(); k += 3) {
        // Red goes in the lowest byte: the pixel 1, 2, 3 becomes 0x030201.
        colours.push_back(rgb[k] | std::uint32_t{rgb[k + 1]} << 8 | std::uint32_t{rgb[k + 2]} << 16);
    }
    return colours;
}

int BrowserWindow::RowAt(int x, int y) const {
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Searches the rectangles noted by the last DrawList, so only rows then drawn can be hit. The
    // right and bottom edges are left out, so a point on the border of two rows belongs to the
    // lower one.
    for (const DrawnRow& drawn : drawnRows_) {
        if (fx >= drawn.left && fx < drawn.right && fy >= drawn.top && fy < drawn.bottom) return drawn.row;
    }
    return -1;
}

void BrowserWindow::DrawFrame() {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(screen->Pos);
    ImGui::SetNextWindowSize(screen->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("browsebsa", nullptr, kWhole);
    // Begin has read the two values by now; taking them off here keeps them from the child windows
    // and popups drawn later.
    ImGui::PopStyleVar(2);
    // Menu, list and view go dead while work runs. DrawBottom comes after the matching
    // EndDisabled, so its Cancel button still works.
    ImGui::BeginDisabled(busy_);
    DrawMenu();
    // What the messages, the progress row and the spacing leave over: with 600 available, 110 for
    // messages, 23 for the row and 4 for spacing, the list and the view get 463.
    const float middle = ImGui::GetContentRegionAvail().y - kMessagesHeight - ImGui::GetFrameHeightWithSpacing() -
                         ImGui::GetStyle().ItemSpacing.y;
    ImGui::BeginChild("list", ImVec2(kListWidth, middle));
    DrawList();
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("view", ImVec2(0, middle));
    // The view is handed Later and Ask, so its commands wait for the end of the frame and its
    // questions use the same popup as the window's.
    viewGui_->Draw(
        view_, [this](std::function<void()> command) { Later(std::move(command)); },
        [this](const std::string& prompt, std::function<void(const std::string&)> action) {
            Ask(prompt, "", std::move(action));
        });
    ImGui::EndChild();
    ImGui::EndDisabled();
    DrawBottom();
    DrawAsk();
    ImGui::End();
    ImGui::Render();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
    SDL_RenderClear(renderer_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void BrowserWindow::Shortcut(const void* data) {
    // Taken from the key event itself, not from ImGui's key state of the next frame: that misses
    // a key pressed and let go between two frames.
    const SDL_KeyboardEvent& key = *static_cast<const SDL_KeyboardEvent*>(data);
    // Without the test for text input, Delete or an arrow key typed in the filter field would act
    // on the entries.
    if (busy_ || askShown_ || ImGui::GetIO().WantTextInput) return;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    // Scancodes stand for places on the keyboard and not for the letters of the user's layout.
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_O:
            if (ctrl) Later([this] { ChooseToOpen(); });
            break;
        case SDL_SCANCODE_S:
            // Both tests look at Shift, so that Ctrl+Shift+S does not save over the archive as
            // well.
            if (ctrl && shift) Later([this] { ChooseToSaveAs(); });
            if (ctrl && !shift) Later([this] { Save(); });
            break;
        case SDL_SCANCODE_R:
            if (ctrl) Later([this] { ChooseToReplace(); });
            break;
        case SDL_SCANCODE_E:
            if (ctrl) Later([this] { ChooseToExport(false, false); });
            break;
        case SDL_SCANCODE_Z:
            if (ctrl) Later([this] { UndoLast(); });
            break;
        case SDL_SCANCODE_Q:
            if (ctrl) Later([this] { Quit(); });
            break;
        case SDL_SCANCODE_DELETE:
            Later([this] { DeleteSelected(); });
            break;
        case SDL_SCANCODE_F2:
            Later([this] { ChooseNewName(); });
            break;
        case SDL_SCANCODE_DOWN:
            // The row is worked out when the command runs, so two quick presses move two rows.
            // With nothing selected, -1 + 1 gives row 0; on the last of three rows, min(3, 2)
            // stays at 2.
            if (!listed_.empty()) Later([this] { SelectRow(std::min(selected_ + 1, static_cast<int>(listed_.size()) - 1)); });
            break;
        case SDL_SCANCODE_UP:
            if (!listed_.empty()) Later([this] { SelectRow(std::max(selected_ - 1, 0)); });
            break;
        default:
            break;
    }
}

void BrowserWindow::DrawMenu() {
    if (!ImGui::BeginMenuBar()) return;
    const bool open = document_ != nullptr;
    // Relist sets the selection to -1 when the selected entry is not listed, so a row of 0 or more
    // means there is an entry to act on.
    const bool chosen = selected_ >= 0;
    if (ImGui::BeginMenu("File")) {
        // ImGui only displays the key text of a menu item; the key itself is handled in Shortcut,
        // and the two have to be kept in step by hand.
        if (ImGui::MenuItem("Open...", "Ctrl+O")) Later([this] { ChooseToOpen(); });
        if (ImGui::MenuItem("Save", "Ctrl+S", false, open)) Later([this] { Save(); });
        if (ImGui::MenuItem("Save As...", "Ctrl+Shift+S", false, open)) Later([this] { ChooseToSaveAs(); });
        ImGui::Separator();
        if (ImGui::MenuItem("Replace...", "Ctrl+R", false, chosen)) Later([this] { ChooseToReplace(); });
        if (ImGui::MenuItem("Add...", nullptr, false, open)) Later([this] { ChooseToAdd(); });
        if (ImGui::MenuItem("Export selected...", "Ctrl+E", false, chosen)) Later([this] { ChooseToExport(false, false); });
        if (ImGui::MenuItem("Export listed...", nullptr, false, open)) Later([this] { ChooseToExport(true, false); });
        if (ImGui::MenuItem("Export listed raw...", nullptr, false, open)) Later([this] { ChooseToExport(true, true); });
        ImGui::Separator();
        if (ImGui::MenuItem("Quit", "Ctrl+Q")) Later([this] { Quit(); });
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        if (ImGui::MenuItem("Undo", "Ctrl+Z", false, open)) Later([this] { UndoLast(); });
        if (ImGui::MenuItem("Delete", "Delete", false, chosen)) Later([this] { DeleteSelected(); });
        if (ImGui::MenuItem("Rename...", "F2", false, chosen)) Later([this] { ChooseNewName(); });
        ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
}

void BrowserWindow::DrawList() {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Filter");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    if (ImGui::InputText("##filter", filterText_, sizeof filterText_)) {
        // Copied, because the command runs after the frame, when the field may hold something
        // else.
        const std::string typed = filterText_;
        Later([this, typed] { SetFilter(typed); });
    }
    // Emptied before the early return below, so RowAt cannot find rows from an older frame when
    // the table is not drawn.
    drawnRows_.clear();
    constexpr ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV |
                                      ImGuiTableFlags_Resizable | ImGuiTableFlags_SizingFixedFit;
    if (!ImGui::BeginTable("entries", 4, flags)) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, 130);
    ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, 40);
    ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthFixed, 70);
    ImGui::TableSetupColumn("State", ImGuiTableColumnFlags_WidthStretch);
    // The headers: a click sorts by the column, a second one the other way round.
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    for (int column = 0; column < 4; ++column) {
        ImGui::TableSetColumnIndex(column);
        std::string label = kColumnNames[column];
        if (sortColumn_ == kColumns[column]) label += descending_ ? " v" : " ^";
        // ImGui takes a header's identity from what follows "###". "Size" and "Size ^" both end in
        // "###2", so the header stays the same item when the arrow comes or goes.
        label += "###" + std::to_string(column);
        ImGui::TableHeader(label.c_str());
        if (ImGui::IsItemClicked()) Later([this, column] { SortBy(kColumns[column]); });
    }
    // The clipper and the scrolling below both count on this being the true height of a row: a
    // line of text with the cell padding above and below it.
    const float rowHeight = ImGui::GetTextLineHeight() + 2 * ImGui::GetStyle().CellPadding.y;
    if (scrollToSelected_ && selected_ >= 0) {
        // Scrolls the selected row into sight, below the headers.
        const float at = static_cast<float>(selected_) * rowHeight;
        // Three rows' height is held back. With rows of 20 in a table 300 high this is 240, so
        // selecting row 20, at 400, from the top scrolls to 160.
        const float shown = ImGui::GetWindowHeight() - 3 * rowHeight;
        if (at < ImGui::GetScrollY()) ImGui::SetScrollY(at);
        if (at > ImGui::GetScrollY() + shown) ImGui::SetScrollY(at - shown);
    }
    scrollToSelected_ = false;
    ImGuiListClipper clipper;
    // Only rows in sight are visited, which keeps a long archive quick to draw and limits
    // drawnRows_ to what the user can see.
    clipper.Begin(static_cast<int>(listed_.size()), rowHeight);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const DocumentEntry& item = document_->Entry(listed_[static_cast<std::size_t>(row)]);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // An archive may hold the same name twice, so the row number keeps the ImGui items
            // apart.
            ImGui::PushID(row);
            const bool deleted = item.state == EntryState::kDeleted;
            // Pushed and popped on the same constant, so the style stack stays balanced for each
            // row.
            if (deleted) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
            if (ImGui::Selectable(item.name.c_str(), row == selected_, ImGuiSelectableFlags_SpanAllColumns)) {
                Later([this, row] { SelectRow(row); });
            }
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            drawnRows_.push_back({row, min.y, max.y, min.x, max.x});
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(item.TypeName().c_str());
            ImGui::TableSetColumnIndex(2);
            const std::string size = std::to_string(item.size);
            // Aligns the size to the right by moving the cursor over the width that the text
            // leaves free.
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetColumnWidth() - ImGui::CalcTextSize(size.c_str()).x);
            ImGui::TextUnformatted(size.c_str());
            ImGui::TableSetColumnIndex(3);
            const std::string_view state = StateName(item.state);
            // A string_view need not end in a null character, so its end is passed along.
            ImGui::TextUnformatted(state.data(), state.data() + state.size());
            if (deleted) ImGui::PopStyleColor();
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
}

void BrowserWindow::DrawBottom() {
    ImGui::BeginChild("messages", ImVec2(0, kMessagesHeight), true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(messages_.c_str(), messages_.c_str() + messages_.size());
    // Done once for each batch of new lines and not in each frame, so the user can scroll back and
    // stay there.
    if (scrollMessages_) ImGui::SetScrollHereY(1.0f);
    scrollMessages_ = false;
    ImGui::EndChild();
    ImGui::ProgressBar(done_, ImVec2(-90, 0), working_.c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(!busy_);
    // Only raises a flag. WithProgress reads it after the entry in hand, and the work stops there.
    if (ImGui::Button("Cancel", ImVec2(-1, 0))) cancelled_ = true;
    ImGui::EndDisabled();
}

// Returns at once, without an answer: it stores the question, DrawAsk shows it from the next drawn
// frame on, and the action runs with the text once the user accepts.
void BrowserWindow::Ask(const std::string& prompt, const std::string& initial,
                        std::function<void(const std::string&)> action) {
    askPrompt_ = prompt;
    // Cuts an initial text that is too long for the field and still ends it with a null character.
    std::snprintf(askText_, sizeof askText_, "%s", initial.c_str());
    askAction_ = std::move(action);
    askOpening_ = true;
}

void BrowserWindow::DrawAsk() {
    // ImGui ties a popup to the window being drawn, so it has to be opened here, inside the frame,
    // and not in Ask, which runs between frames.
    if (askOpening_) ImGui::OpenPopup("browsebsa###ask");
    // At most 560 wide, less in a small window: one of 400 gives 380.
    ImGui::SetNextWindowSize(ImVec2(std::min(560.0f, ImGui::GetMainViewport()->Size.x - 20), 0));
    askShown_ = ImGui::BeginPopupModal("browsebsa###ask", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (!askShown_) return;
    ImGui::TextUnformatted(askPrompt_.c_str());
    ImGui::SetNextItemWidth(-1);
    // Only in the popup's first frame; asking for the focus each time would keep it from the
    // buttons.
    if (askOpening_) ImGui::SetKeyboardFocusHere();
    askOpening_ = false;
    const bool entered = ImGui::InputText("##text", askText_, sizeof askText_, ImGuiInputTextFlags_EnterReturnsTrue);
    if (ImGui::Button("OK", ImVec2(80, 0)) || entered) {
        // Action and text are copied into the command, since the action may itself call Ask and
        // overwrite both members.
        Later([action = askAction_, text = std::string(askText_)] { action(text); });
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(80, 0)) || ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE)) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

std::string BrowserWindow::StartFolder() const {
    const std::filesystem::path folder =
        document_ ? platform::FsPath(document_->path()).parent_path() : std::filesystem::current_path();
    // Joining with an empty name adds the separator at the end, so that a file name can be typed
    // straight after it.
    return platform::PathString(folder / "");
}

void BrowserWindow::ChooseToOpen() {
    Ask("Open the archive at:", StartFolder(), [this](const std::string& path) { OpenArchive(path); });
}

void BrowserWindow::ChooseToSaveAs() {
    if (!document_) return;
    Ask("Save the archive as:", document_->path(), [this](const std::string& path) { SaveAs(path); });
}

void BrowserWindow::ChooseToReplace() {
    if (selected_ < 0) return Refuse("Select the entry to replace first.");
    Ask("Replace the entry from the file:", StartFolder(), [this](const std::string& path) { ReplaceSelected(path); });
}

void BrowserWindow::ChooseToAdd() {
    Ask("Add an entry from the file:", StartFolder(), [this](const std::string& path) { AddFile(path); });
}

void BrowserWindow::ChooseToExport(bool listed, bool raw) {
    if (!listed && selected_ < 0) return Refuse("Select an entry to export.");
    // The entries are fixed when the question is put, and the action uses this copy and not the
    // list as it is when the answer comes.
    std::vector<std::size_t> entries =
        listed ? listed_ : std::vector<std::size_t>{EntryAt(static_cast<std::size_t>(selected_))};
    const char* prompt = !listed ? "Export the entry into the folder:"
                         : raw   ? "Export the listed entries as stored into the folder:"
                                 : "Export the listed entries into the folder:";
    Ask(prompt, StartFolder(),
        [this, entries, raw](const std::string& folder) { ExportEntries(entries, folder, raw); });
}

void BrowserWindow::ChooseNewName() {
    if (!document_ || selected_ < 0) return Refuse("Select an entry to rename.");
    const std::string old = document_->Entry(EntryAt(static_cast<std::size_t>(selected_))).name;
    Ask("New name of " + old + " (at most 14 characters):", old,
        [this](const std::string& name) { RenameSelected(name); });
}

void BrowserWindow::Say(const std::string& line) {
    messages_ += line + "\n";
    scrollMessages_ = true;
}

// The refusal also goes into the messages, where it can be read after the box is closed. With
// "quiet" set there is no box, so nothing waits for a click.
void BrowserWindow::Refuse(const std::string& message) {
    Say(message);
    if (!quiet) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "browsebsa", message.c_str(), sdlWindow_);
}

// Nothing watches the document for changes, so each command that may alter the name or the
// modified state has to call this.
void BrowserWindow::UpdateTitle() {
    title_ = document_ ? document_->FileName() + (document_->Modified() ? "*" : "") + " - browsebsa" : "browsebsa";
    SDL_SetWindowTitle(sdlWindow_, title_.c_str());
}

bool BrowserWindow::MayDropChanges() {
    // With "quiet" set the answer is yes without asking, and unsaved changes are dropped.
    if (!document_ || !document_->Modified() || quiet) return true;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Save"},
        {0, 2, "Discard"},
    };
    const std::string text = document_->FileName() + " has unsaved changes.";
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, sdlWindow_, "browsebsa", text.c_str(), 3, buttons, nullptr};
    int chosen = 0;
    // If the question cannot be shown, the changes are kept.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return false;
    switch (chosen) {
        case 1:
            // A save that fails or is cancelled returns false, so the archive stays open with its
            // changes.
            return Save();
        case 2:
            return true;
        // Covers Cancel and a box closed without a button.
        default:
            return false;
    }
}

bool BrowserWindow::OpenArchive(const std::string& path) {
    if (!MayDropChanges()) return false;
    try {
        // Opened into a local first, so that a failure leaves the present document, its view and
        // its messages alone.
        Result<std::unique_ptr<ArchiveDocument>> opened = ArchiveDocument::Open(path);
        if (!opened) {
            Refuse(opened.problem);
            return false;
        }
        audio_->Stop();
        document_ = std::move(*opened.value);
    } catch (const std::exception& failure) {
        Refuse(std::string(failure.what()) + ".");
        return false;
    }
    messages_.clear();
    Say("Opened " + path + ": " + std::to_string(document_->Count()) + " entries.");
    for (const std::string& note : document_->openNotes()) Say(note);
    // Cleared before Relist, which would otherwise carry the old archive's entry index over into
    // the new one.
    selected_ = -1;
    view_.Clear();
    Relist();
    UpdateTitle();
    return true;
}

// Builds the rows again and looks for the selected entry by its index, since its row may move.
// With rows 4, 7, 9 and row 1 selected, a new order 9, 4, 7 moves the selection to row 2; if a
// filter hides entry 7, it becomes -1. SIZE_MAX stands for no selection and matches no entry.
void BrowserWindow::Relist() {
    const std::size_t selectedEntry = selected_ >= 0 && static_cast<std::size_t>(selected_) < listed_.size()
                                          ? listed_[static_cast<std::size_t>(selected_)]
                                          : SIZE_MAX;
    listed_ = document_ ? ListedEntries(*document_, filter_, sortColumn_, descending_) : std::vector<std::size_t>{};
    selected_ = -1;
    for (std::size_t row = 0; row < listed_.size(); ++row) {
        if (listed_[row] == selectedEntry) {
            selected_ = static_cast<int>(row);
        }
    }
}

void BrowserWindow::SetFilter(const std::string& filter) {
    filter_ = filter;
    // Typed text is in the field already; a filter set from elsewhere has to be copied there to be
    // seen.
    if (filter_ != filterText_) std::snprintf(filterText_, sizeof filterText_, "%s", filter_.c_str());
    Relist();
}

void BrowserWindow::SortBy(SortColumn column) {
    // Has to come before sortColumn_ is set, as it compares with the old column. Three clicks on
    // Size give ascending, descending, ascending.
    descending_ = sortColumn_ == column && !descending_;
    sortColumn_ = column;
    Relist();
}

void BrowserWindow::SelectRow(int row) {
    // The row may have been queued before the list changed, so one that no longer exists is
    // ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
    selected_ = row;
    scrollToSelected_ = true;
    ShowSelected();
}

void BrowserWindow::ShowSelected() {
    if (selected_ < 0 || !document_) return view_.Clear();
    // An entry that cannot be read or decoded gives a message and stays selected, so it can still
    // be replaced or deleted.
    try {
        view_.ShowEntry(document_->ForConverter(EntryAt(static_cast<std::size_t>(selected_))), document_->context());
    } catch (const std::exception& failure) {
        Refuse(std::string(failure.what()) + ".");
    }
}

// The built-in palette is there even with no archive open. The other two are offered only when the
// context gives exactly these names for its palettes, so the list has one to three.
std::vector<std::pair<std::string, ColourTable>> BrowserWindow::OtherPalettes() {
    std::vector<std::pair<std::string, ColourTable>> palettes = {{"built-in", PaletteColours(BuiltInPalette)}};
    if (!document_) return palettes;
    const ConversionContext& context = document_->context();
    if (context.paletteName == "PAL.COL") palettes.push_back({"PAL.COL", context.colours});
    if (context.portraitPaletteName == "CHARSHT.COL") palettes.push_back({"CHARSHT.COL", PaletteColours(context.portraitPalette)});
    return palettes;
}

bool BrowserWindow::ReplaceSelected(const std::string& file) {
    if (!document_ || selected_ < 0) {
        Refuse("Select the entry to replace first.");
        return false;
    }
    // Taken before the edit, because Relist may give the entry another row.
    const std::size_t index = EntryAt(static_cast<std::size_t>(selected_));
    try {
        std::vector<std::string> notes = document_->Replace(index, file);
        Say("Replaced " + document_->Entry(index).name + " from " + file + ".");
        for (const std::string& note : notes) Say(note);
    } catch (const std::exception& failure) {
        Refuse(std::string(failure.what()) + ".");
        return false;
    }
    Relist();
    UpdateTitle();
    // Comes after Relist, which finds the entry's new row; the view then shows the new bytes.
    ShowSelected();
    return true;
}

bool BrowserWindow::AddFile(const std::string& file) {
    if (!document_) {
        Refuse("Open an archive first.");
        return false;
    }
    std::optional<std::string> typeName = TypeOfAddedFile(file);
    if (!typeName) {
        Refuse("Cannot tell which type of entry " + file +
               " is for: name it with the type's extension (A.IMG), or keep it in a folder named after the "
               "type, as unpackbsa's GLOBAL/IMG.");
        return false;
    }
    try {
        std::vector<std::string> notes = document_->Add(file, *typeName);
        // Add puts the new entry at the end of the document, whatever row the list gives it.
        Say("Added " + document_->Entry(document_->Count() - 1).name + " from " + file + ".");
        for (const std::string& note : notes) Say(note);
    } catch (const std::exception& failure) {
        Refuse(std::string(failure.what()) + ".");
        return false;
    }
    Relist();
    UpdateTitle();
    return true;
}

void BrowserWindow::DeleteSelected() {
    if (!document_ || selected_ < 0) return Refuse("Select the entry to delete first.");
    document_->Delete(EntryAt(static_cast<std::size_t>(selected_)));
    // The entry stays in the list, greyed and marked, so its row and its index are still good.
    Relist();
    UpdateTitle();
}

bool BrowserWindow::RenameSelected(const std::string& newName) {
    if (!document_ || selected_ < 0) {
        Refuse("Select the entry to rename first.");
        return false;
    }
    try {
        document_->Rename(EntryAt(static_cast<std::size_t>(selected_)), newName);
    } catch (const std::exception& failure) {
        Refuse(std::string(failure.what()) + ".");
        return false;
    }
    // The new name may sort elsewhere or no longer match the filter, and then the selection is
    // lost. The bytes are the same, so the view is not refreshed.
    Relist();
    UpdateTitle();
    return true;
}

void BrowserWindow::UndoLast() {
    if (!document_) return;
    if (std::optional<std::string> what = document_->Undo()) {
        Say("Undone: " + *what + ".");
    } else {
        Say("Nothing to undo.");
    }
    Relist();
    UpdateTitle();
    // Undo may have brought back other bytes or removed the entry shown; with no selection left
    // this clears the view.
    ShowSelected();
}

// Runs the work to its end before returning, so callers may capture their locals by reference.
// Returns true only when the work was neither cancelled nor failed.
bool BrowserWindow::WithProgress(const std::string& what, const std::function<void(const Progress&)>& work) {
    cancelled_ = false;
    busy_ = true;
    done_ = 0;
    working_ = what;
    bool done = false;
    try {
        work([this](std::size_t finished, std::size_t total) {
            // Draw and take clicks every few entries, so the window stays responsive.
            if (finished % 16 == 0 || finished == total) {
                // With 40 entries the bar moves after 16, 32 and 40. These are also the moments
                // when a click on Cancel is taken in, and the return below passes it on at once.
                done_ = total ? static_cast<float>(finished) / static_cast<float>(total) : 1.0f;
                KeepDrawing();
            }
            return !cancelled_;
        });
        done = true;
    } catch (const Cancelled&) {
        Say(what + " cancelled.");
    } catch (const std::exception& failure) {
        Refuse(std::string(failure.what()) + ".");
    }
    // Reached after success, cancel and failure alike. If busy_ stayed set, the menu, the list and
    // the shortcuts would stay dead.
    busy_ = false;
    working_.clear();
    done_ = 0;
    return done;
}

bool BrowserWindow::ExportEntries(const std::vector<std::size_t>& entries, const std::string& folder, bool raw) {
    if (!document_) return false;
    return WithProgress("Exporting", [&](const Progress& progress) {
        for (const std::string& warning : document_->Export(entries, folder, raw, progress)) Say(warning);
        Say("Exported " + std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries") + " into " +
            folder + ".");
    });
}

bool BrowserWindow::Save() { return document_ && SaveAs(document_->path()); }

bool BrowserWindow::SaveAs(const std::string& path) {
    if (!document_) return false;
    bool saved = WithProgress("Saving", [&](const Progress& progress) {
        for (const std::string& line : document_->SaveAs(path, progress)) Say(line);
        Say("Saved " + path + ".");
    });
    // A save takes the deleted entries out of the document, so the rows must be rebuilt before the
    // next frame looks entries up through them.
    Relist();
    UpdateTitle();
    return saved;
}

void BrowserWindow::Dropped(const std::string& text, int row) {
    const std::string path = DroppedPath(text);
    // Refuses folders, missing files and addresses that DroppedPath turned into nothing.
    if (path.empty() || !IsRegularFile(path)) {
        return Refuse("Only a file can be dropped here, not \"" + text.substr(0, text.find_first_of("\r\n")) + "\".");
    }
    if (row >= 0 && document_) {
        // ReplaceSelected works on the selected row, so the row under the mouse is selected first.
        // A drop anywhere else opens the file as an archive.
        SelectRow(row);
        ReplaceSelected(path);
    } else {
        OpenArchive(path);
    }
}
