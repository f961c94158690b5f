#pragma once
// The window: menus, the entry list with its filter, the view of the selected entry, the
// message pane and the progress of long work, drawn with Dear ImGui on an SDL window and its
// 2D renderer. It wires the document to the view; every change goes through the document.
//
// ImGui draws the whole window anew each frame from this state. A command chosen in a frame
// (a menu item, a click on a row) runs after the frame is drawn, so that long work can draw
// frames of its own progress.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive_document.h"
#include "audio.h"
#include "entry_view_gui.h"
#include "entry_views.h"

struct SDL_Window;
struct SDL_Renderer;
struct ImGuiContext;

class BrowserWindow {
public:
    // Opens the window, w x h pixels, on SDL's video (initialised here); throws a runtime_error when
    // there is no display.
    BrowserWindow(int w, int h);
    ~BrowserWindow();
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    // Opens an archive, after asking about unsaved changes; says why it cannot in a message box.
    bool OpenArchive(const std::string& path);
    ArchiveDocument* document() { return document_.get(); }

    // What the menus do, also for tests to call.
    void SetFilter(const std::string& filter);
    void SortBy(SortColumn column);
    std::size_t ListedCount() const { return listed_.size(); }
    // The document index of a listed row.
    std::size_t EntryAt(std::size_t row) const { return listed_[row]; }
    // Selects a listed row and shows its entry.
    void SelectRow(int row);
    int SelectedRow() const { return selected_; }
    bool ReplaceSelected(const std::string& file);
    bool AddFile(const std::string& file);
    void DeleteSelected();
    bool RenameSelected(const std::string& newName);
    void UndoLast();
    bool ExportEntries(const std::vector<std::size_t>& entries, const std::string& folder, bool raw);
    bool Save();
    bool SaveAs(const std::string& path);
    // Asks about unsaved changes: true when the window may drop them (saved, or discarded).
    bool MayDropChanges();
    // Takes a dropped file: on a row, it replaces that entry; anywhere else, it opens.
    void Dropped(const std::string& text, int row);

    EntryView& view() { return view_; }
    // The message pane's text.
    std::string Messages() const { return messages_; }
    // The window's title.
    std::string Title() const { return title_; }
    // Set by tests: message boxes become lines of the message pane, so nothing waits for a click.
    bool quiet = false;

    // Messages and errors, for the pane and a box.
    void Say(const std::string& line);
    void Refuse(const std::string& message);

    // Takes the events waiting, draws a frame and runs the commands chosen in it; false once
    // the window was closed.
    bool Frame();
    // Runs the window until it is closed.
    void Run();
    // The pixels of the rectangle as the next frame draws them, as colour values R + 256 G +
    // 65536 B a row after the other.
    std::vector<std::uint32_t> ReadPixels(int x, int y, int w, int h);
    int Width() const;
    int Height() const;
    // The listed row drawn at window pixel x, y in the last frame, or -1.
    int RowAt(int x, int y) const;

private:
    struct DrawnRow {
        int row;
        float top, bottom, left, right;
    };

    void DrawFrame();
    void DrawMenu();
    void DrawList();
    void DrawBottom();
    void DrawAsk();
    // The keys of the menu commands, from an SDL_KeyboardEvent.
    void Shortcut(const void* key);
    void TakeEvent(const void* event);
    void RunLater();
    // Draws frames while long work runs, for its progress and Cancel.
    void KeepDrawing();
    void Quit();
    // The menu commands that ask for a path or a name first.
    void ChooseToOpen();
    void ChooseToSaveAs();
    void ChooseToReplace();
    void ChooseToAdd();
    void ChooseToExport(bool listed, bool raw);
    void ChooseNewName();
    // A command for after the frame.
    void Later(std::function<void()> command) { later_.push_back(std::move(command)); }
    // Asks for a line of text in a small dialogue; action gets it when OK is chosen.
    void Ask(const std::string& prompt, const std::string& initial, std::function<void(const std::string&)> action);
    // The folder the path dialogue starts in, ending in the separator.
    std::string StartFolder() const;
    void Relist();
    void UpdateTitle();
    void ShowSelected();
    // Runs long work with the progress bar and its Cancel button; returns false when it was
    // cancelled or failed (and said why).
    bool WithProgress(const std::string& what, const std::function<void(const Progress&)>& work);
    std::vector<std::pair<std::string, ColourTable>> OtherPalettes();

    SDL_Window* sdlWindow_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    std::unique_ptr<AudioOut> audio_;
    EntryView view_;
    std::unique_ptr<EntryViewGui> viewGui_;
    std::unique_ptr<ArchiveDocument> document_;
    std::vector<std::size_t> listed_;
    std::string filter_;
    char filterText_[256] = {};
    SortColumn sortColumn_ = SortColumn::kArchiveOrder;
    bool descending_ = false;
    int selected_ = -1;
    bool scrollToSelected_ = false;
    std::vector<DrawnRow> drawnRows_;
    std::string title_;
    std::string messages_;
    bool scrollMessages_ = false;
    bool open_ = true;
    bool quitAsked_ = false;
    std::vector<std::function<void()>> later_;

    // Long work under way.
    bool busy_ = false;
    bool cancelled_ = false;
    float done_ = 0;
    std::string working_;

    // The dialogue that asks for a line of text.
    bool askOpening_ = false;
    bool askShown_ = false;
    std::string askPrompt_;
    char askText_[1024] = {};
    std::function<void(const std::string&)> askAction_;
};

// The path of a dropped file from the text a drop gives ("file:///games/GLOBAL.BSA" or a plain
// path, one a line), or "" when it names no local file.
std::string DroppedPath(const std::string& text);
