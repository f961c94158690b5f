#include "browser_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <filesystem>

#include "failure.h"
#include "game_palette.h"
#include "platform.h"
#include "registry.h"
#include "type_names.h"

namespace {

constexpr int kMenuHeight = 25;
constexpr int kFilterHeight = 26;
constexpr int kListWidth = 360;
constexpr int kMessagesHeight = 110;
constexpr int kProgressHeight = 24;

const char* const kColumnNames[] = {"Name", "Type", "Size", "State"};
constexpr SortColumn kColumns[] = {SortColumn::kName, SortColumn::kType, SortColumn::kSize, SortColumn::kState};


// A file picked in the system's dialogue, or "" when none was.
std::string PickFile(const char* title, int type, const char* filter = nullptr) {
    Fl_Native_File_Chooser chooser;
    chooser.title(title);
    chooser.type(type);
    if (filter) chooser.filter(filter);
    if (chooser.show() != 0 || !chooser.filename()) return {};
    return chooser.filename();
}

BrowserWindow* WindowOf(Fl_Widget* widget) {
    Fl_Window* window = widget->window() ? widget->window() : widget->as_window();
    return static_cast<BrowserWindow*>(window);
}

}  // namespace

std::string DroppedPath(const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.rfind("file://", 0) == 0) {
        line = line.substr(7);
        std::string decoded;
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (line[k] == '%' && k + 2 < line.size()) {
                decoded += static_cast<char>(std::stoi(line.substr(k + 1, 2), nullptr, 16));
                k += 2;
            } else {
                decoded += line[k];
            }
        }
        return decoded;
    }
    if (line.find("://") != std::string::npos) return {};
    return line;
}

// ---- the list ----

EntryTable::EntryTable(int x, int y, int w, int h, BrowserWindow& window)
    : Fl_Table_Row(x, y, w, h), window_(window) {
    cols(4);
    col_header(1);
    col_width(0, 140);
    col_width(1, 50);
    col_width(2, 80);
    col_width(3, 72);
    row_height_all(18);
    type(SELECT_SINGLE);
    end();
}

void EntryTable::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) {
    switch (context) {
        case CONTEXT_COL_HEADER: {
            fl_push_clip(x, y, w, h);
            fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_BACKGROUND_COLOR);
            fl_color(FL_BLACK);
            fl_font(FL_HELVETICA_BOLD, 12);
            std::string label = kColumnNames[column];
            if (window_.sortColumn_ == kColumns[column]) label += window_.descending_ ? " v" : " ^";
            fl_draw(label.c_str(), x + 4, y, w - 4, h, FL_ALIGN_LEFT);
            fl_pop_clip();
            return;
        }
        case CONTEXT_CELL: {
            if (!window_.document_ || static_cast<std::size_t>(row) >= window_.listed_.size()) return;
            const DocumentEntry& item = window_.document_->Entry(window_.listed_[static_cast<std::size_t>(row)]);
            fl_push_clip(x, y, w, h);
            fl_color(row_selected(row) ? FL_SELECTION_COLOR : FL_WHITE);
            fl_rectf(x, y, w, h);
            fl_color(row_selected(row) ? FL_WHITE : item.state == EntryState::kDeleted ? FL_DARK3 : FL_BLACK);
            fl_font(FL_HELVETICA, 12);
            std::string text;
            Fl_Align align = FL_ALIGN_LEFT;
            switch (column) {
                case 0:
                    text = item.name;
                    break;
                case 1:
                    text = item.TypeName();
                    break;
                case 2:
                    text = std::to_string(item.size);
                    align = FL_ALIGN_RIGHT;
                    break;
                default:
                    text = StateName(item.state);
            }
            fl_draw(text.c_str(), x + 4, y, w - 8, h, align);
            fl_pop_clip();
            return;
        }
        default:
            return;
    }
}

int EntryTable::handle(int event) {
    switch (event) {
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_RELEASE:
            return 1;
        case FL_PASTE: {
            int row = -1, column = -1;
            ResizeFlag flag;
            TableContext context = cursor2rowcol(row, column, flag);
            window_.Dropped(Fl::event_text(), context == CONTEXT_CELL ? row : -1);
            return 1;
        }
        default:
            break;
    }
    const int handled = Fl_Table_Row::handle(event);
    if (event == FL_RELEASE || event == FL_KEYUP) {
        if (callback_context() == CONTEXT_COL_HEADER && event == FL_RELEASE) {
            window_.SortBy(kColumns[callback_col()]);
        } else {
            for (int row = 0; row < rows(); ++row) {
                if (row_selected(row)) {
                    if (row != window_.selected_) window_.SelectRow(row);
                    break;
                }
            }
        }
    }
    return handled;
}

// ---- the window ----

BrowserWindow::BrowserWindow(int w, int h) : Fl_Double_Window(w, h), audio_(OpenAudioOut()) {
    menu_ = new Fl_Menu_Bar(0, 0, w, kMenuHeight);
    filterInput_ = new Fl_Input(45, kMenuHeight + 2, kListWidth - 50, kFilterHeight - 4, "Filter");
    filterInput_->when(FL_WHEN_CHANGED);
    filterInput_->callback([](Fl_Widget* widget, void*) {
        WindowOf(widget)->SetFilter(static_cast<Fl_Input*>(widget)->value());
    });
    const int top = kMenuHeight + kFilterHeight;
    const int middle = h - top - kMessagesHeight - kProgressHeight;
    table_ = new EntryTable(0, top, kListWidth, middle, *this);
    view_ = new EntryView(kListWidth, kMenuHeight, w - kListWidth, middle + kFilterHeight, *audio_);
    view_->onMessage = [this](const std::string& line) { Say(line); };
    view_->palettes = [this] { return OtherPalettes(); };
    view_->ownPaletteOf = [this](const std::string& name) -> std::optional<ColourTable> {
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
    messages_ = new Fl_Text_Display(0, top + middle, w, kMessagesHeight);
    messages_->buffer(&messageBuffer_);
    messages_->textsize(12);
    progress_ = new Fl_Progress(0, h - kProgressHeight, w - 80, kProgressHeight);
    progress_->minimum(0);
    progress_->maximum(1);
    cancel_ = new Fl_Button(w - 80, h - kProgressHeight, 80, kProgressHeight, "Cancel");
    cancel_->callback([](Fl_Widget* widget, void*) { WindowOf(widget)->cancelled_ = true; });
    cancel_->deactivate();
    resizable(view_);
    end();
    BuildMenu();
    callback([](Fl_Widget* widget, void*) {
        auto* window = static_cast<BrowserWindow*>(widget);
        // Escape does not close the window; the close button and File > Quit ask first.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        if (window->MayDropChanges()) window->hide();
    });
    UpdateTitle();
}

BrowserWindow::~BrowserWindow() {
    audio_->Stop();
    // The message pane goes with the window, after the buffer it shows.
    messages_->buffer(nullptr);
}

void BrowserWindow::BuildMenu() {
    auto item = [this](const char* path, int shortcut, void (*action)(BrowserWindow&), int flags = 0) {
        menu_->add(path, shortcut, [](Fl_Widget* widget, void* data) {
            reinterpret_cast<void (*)(BrowserWindow&)>(data)(*WindowOf(widget));
        }, reinterpret_cast<void*>(action), flags);
    };
    item("&File/&Open...", FL_COMMAND + 'o', [](BrowserWindow& w) {
        std::string path = PickFile("Open an archive", Fl_Native_File_Chooser::BROWSE_FILE, "Archives\t*.{BSA,bsa}");
        if (!path.empty()) w.OpenArchive(path);
    });
    item("&File/&Save", FL_COMMAND + 's', [](BrowserWindow& w) { w.Save(); });
    item("&File/Save &As...", FL_COMMAND + FL_SHIFT + 's', [](BrowserWindow& w) {
        std::string path = PickFile("Save the archive as", Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
        if (!path.empty()) w.SaveAs(path);
    }, FL_MENU_DIVIDER);
    item("&File/&Replace...", FL_COMMAND + 'r', [](BrowserWindow& w) {
        std::string path = PickFile("Replace the entry from a file", Fl_Native_File_Chooser::BROWSE_FILE);
        if (!path.empty()) w.ReplaceSelected(path);
    });
    item("&File/A&dd...", 0, [](BrowserWindow& w) {
        std::string path = PickFile("Add an entry from a file", Fl_Native_File_Chooser::BROWSE_FILE);
        if (!path.empty()) w.AddFile(path);
    });
    item("&File/&Export selected...", FL_COMMAND + 'e', [](BrowserWindow& w) {
        if (w.selected_ < 0) return w.Refuse("Select an entry to export.");
        std::string folder = PickFile("Export into the folder", Fl_Native_File_Chooser::BROWSE_DIRECTORY);
        if (!folder.empty()) w.ExportEntries({w.EntryAt(static_cast<std::size_t>(w.selected_))}, folder, false);
    });
    item("&File/Export &listed...", 0, [](BrowserWindow& w) {
        std::string folder = PickFile("Export the listed entries into the folder", Fl_Native_File_Chooser::BROWSE_DIRECTORY);
        if (!folder.empty()) w.ExportEntries(w.listed_, folder, false);
    });
    item("&File/Export listed ra&w...", 0, [](BrowserWindow& w) {
        std::string folder = PickFile("Export the listed entries as stored into the folder",
                                      Fl_Native_File_Chooser::BROWSE_DIRECTORY);
        if (!folder.empty()) w.ExportEntries(w.listed_, folder, true);
    }, FL_MENU_DIVIDER);
    item("&File/&Quit", FL_COMMAND + 'q', [](BrowserWindow& w) {
        if (w.MayDropChanges()) w.hide();
    });
    item("&Edit/&Undo", FL_COMMAND + 'z', [](BrowserWindow& w) { w.UndoLast(); });
    item("&Edit/&Delete", FL_Delete, [](BrowserWindow& w) { w.DeleteSelected(); });
    item("&Edit/Re&name...", FL_F + 2, [](BrowserWindow& w) {
        if (w.selected_ < 0) return w.Refuse("Select an entry to rename.");
        const std::string old = w.document_->Entry(w.EntryAt(static_cast<std::size_t>(w.selected_))).name;
        if (const char* name = fl_input("New name of %s (at most 14 characters):", old.c_str(), old.c_str())) {
            w.RenameSelected(name);
        }
    });
}

void BrowserWindow::Say(const std::string& line) {
    messageBuffer_.append((line + "\n").c_str());
    messages_->insert_position(messageBuffer_.length());
    messages_->show_insert_position();
}

void BrowserWindow::Refuse(const std::string& message) {
    Say(message);
    if (!quiet) fl_alert("%s", message.c_str());
}

std::string BrowserWindow::Messages() const {
    char* text = messageBuffer_.text();
    std::string copy = text ? text : "";
    free(text);
    return copy;
}

void BrowserWindow::UpdateTitle() {
    title_ = document_ ? document_->FileName() + (document_->Modified() ? "*" : "") + " - browsebsa" : "browsebsa";
    label(title_.c_str());
}

bool BrowserWindow::MayDropChanges() {
    if (!document_ || !document_->Modified() || quiet) return true;
    switch (fl_choice("%s has unsaved changes.", "Cancel", "Save", "Discard", document_->FileName().c_str())) {
        case 1:
            return Save();
        case 2:
            return true;
        default:
            return false;
    }
}

bool BrowserWindow::OpenArchive(const std::string& path) {
    if (!MayDropChanges()) return false;
    try {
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
    messageBuffer_.text("");
    Say("Opened " + path + ": " + std::to_string(document_->Count()) + " entries.");
    for (const std::string& note : document_->openNotes()) Say(note);
    selected_ = -1;
    view_->Clear();
    Relist();
    UpdateTitle();
    return true;
}

void BrowserWindow::Relist() {
    const std::size_t selectedEntry = selected_ >= 0 && static_cast<std::size_t>(selected_) < listed_.size()
                                          ? listed_[static_cast<std::size_t>(selected_)]
                                          : SIZE_MAX;
    listed_ = document_ ? ListedEntries(*document_, filter_, sortColumn_, descending_) : std::vector<std::size_t>{};
    table_->rows(static_cast<int>(listed_.size()));
    table_->select_all_rows(0);
    selected_ = -1;
    for (std::size_t row = 0; row < listed_.size(); ++row) {
        if (listed_[row] == selectedEntry) {
            selected_ = static_cast<int>(row);
            table_->select_row(selected_, 1);
        }
    }
    table_->redraw();
}

void BrowserWindow::SetFilter(const std::string& filter) {
    filter_ = filter;
    if (filterInput_->value() != filter) filterInput_->value(filter.c_str());
    Relist();
}

void BrowserWindow::SortBy(SortColumn column) {
    descending_ = sortColumn_ == column && !descending_;
    sortColumn_ = column;
    Relist();
}

void BrowserWindow::SelectRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
    selected_ = row;
    table_->select_all_rows(0);
    table_->select_row(row, 1);
    table_->row_position(std::max(0, std::min(row, table_->row_position())));
    ShowSelected();
}

void BrowserWindow::ShowSelected() {
    if (selected_ < 0 || !document_) return view_->Clear();
    try {
        view_->ShowEntry(document_->ForConverter(EntryAt(static_cast<std::size_t>(selected_))), document_->context());
    } catch (const std::exception& failure) {
        Refuse(std::string(failure.what()) + ".");
    }
}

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
    ShowSelected();
}

bool BrowserWindow::WithProgress(const std::string& what, const std::function<void(const Progress&)>& work) {
    cancelled_ = false;
    cancel_->activate();
    progress_->value(0);
    progress_->label(what.c_str());
    menu_->deactivate();
    bool done = false;
    try {
        work([this](std::size_t finished, std::size_t total) {
            // Draw and take clicks every few entries, so the window stays responsive.
            if (finished % 16 == 0 || finished == total) {
                progress_->value(total ? static_cast<float>(finished) / static_cast<float>(total) : 1.0f);
                Fl::check();
            }
            return !cancelled_;
        });
        done = true;
    } catch (const Cancelled&) {
        Say(what + " cancelled.");
    } catch (const std::exception& failure) {
        Refuse(std::string(failure.what()) + ".");
    }
    menu_->activate();
    cancel_->deactivate();
    progress_->label("");
    progress_->value(0);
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
    Relist();
    UpdateTitle();
    return saved;
}

void BrowserWindow::Dropped(const std::string& text, int row) {
    const std::string path = DroppedPath(text);
    if (path.empty() || !IsRegularFile(path)) {
        return Refuse("Only a file can be dropped here, not \"" + text.substr(0, text.find_first_of("\r\n")) + "\".");
    }
    if (row >= 0 && document_) {
        SelectRow(row);
        ReplaceSelected(path);
    } else {
        OpenArchive(path);
    }
}

int BrowserWindow::handle(int event) {
    switch (event) {
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_RELEASE:
            return 1;
        case FL_PASTE:
            Dropped(Fl::event_text(), -1);
            return 1;
        default:
            return Fl_Double_Window::handle(event);
    }
}
