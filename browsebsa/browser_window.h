#pragma once
// The window: menus, the entry list with its filter, the view of the selected entry, the
// message pane and the progress of long work. It wires the document to the views; every
// change goes through the document.

#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Table_Row.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <memory>
#include <string>
#include <vector>

#include "archive_document.h"
#include "audio.h"
#include "entry_views.h"

class BrowserWindow;

// The entry list: a virtual table that draws only the rows in sight, so 65,535 entries cost
// no more than 20.
class EntryTable : public Fl_Table_Row {
public:
    EntryTable(int x, int y, int w, int h, BrowserWindow& window);
    void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;
    int handle(int event) override;

private:
    BrowserWindow& window_;
};

class BrowserWindow : public Fl_Double_Window {
public:
    BrowserWindow(int w, int h);
    ~BrowserWindow() override;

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

    EntryView& view() { return *view_; }
    // The message pane's text.
    std::string Messages() const;
    // The window's title.
    std::string Title() const { return title_; }
    // Set by tests: message boxes become lines of the message pane, so nothing waits for a click.
    bool quiet = false;

    // Messages and errors, for the pane and a box.
    void Say(const std::string& line);
    void Refuse(const std::string& message);

    int handle(int event) override;

private:
    friend class EntryTable;
    void BuildMenu();
    void Relist();
    void UpdateTitle();
    void ShowSelected();
    // Runs long work with the progress bar and its Cancel button; returns false when it was
    // cancelled or failed (and said why).
    bool WithProgress(const std::string& what, const std::function<void(const Progress&)>& work);
    std::vector<std::pair<std::string, ColourTable>> OtherPalettes();

    std::unique_ptr<AudioOut> audio_;
    std::unique_ptr<ArchiveDocument> document_;
    std::vector<std::size_t> listed_;
    std::string filter_;
    SortColumn sortColumn_ = SortColumn::kArchiveOrder;
    bool descending_ = false;
    int selected_ = -1;
    std::string title_;
    bool cancelled_ = false;

    Fl_Menu_Bar* menu_;
    Fl_Input* filterInput_;
    EntryTable* table_;
    EntryView* view_;
    Fl_Text_Display* messages_;
    Fl_Text_Buffer messageBuffer_;
    Fl_Progress* progress_;
    Fl_Button* cancel_;
};

// The path of a dropped file from the text a drop gives ("file:///games/GLOBAL.BSA" or a plain
// path, one a line), or "" when it names no local file.
std::string DroppedPath(const std::string& text);
