// The editor's native Windows window, with the form designer's names: a view of the editor model
// built on the Win32 API and its common controls.
#pragma once

#include "editor.h"
#include "timage.h"

#include <windows.h>

#include <memory>
#include <string>

namespace fontedit::win32 {

class TForm1 {
public:
    // Builds the window and its controls, then runs FormCreate, all before the window is shown.
    // `path` is the first command-line argument in UTF-8 (empty when there was none).
    TForm1(HINSTANCE instance, std::string path);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void Show(int showCommand);
    HWND handle() const { return handle_; }

    // What the editor does and holds: the font, the selection, both images.
    Editor editor;

    // Controls.
    std::unique_ptr<TImage> Image1;  // overview
    std::unique_ptr<TImage> Image2;  // zoom
    HWND TrackBar1 = nullptr;        // the selected glyph's width
    HWND Button1 = nullptr;          // "Save Font"

    // Handlers: each passes the event to the editor, then shows what it says.
    void FormCreate();
    void Image1MouseDown(int x, int y);
    void Image2MouseDown(int x, int y);
    void TrackBar1Change();
    void Button1Click();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ShowEditor();
    void Report(const std::string& message) const;

    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    HWND focused_ = nullptr;  // the control to give the focus back to
};

// The program's window, created by wWinMain.
extern TForm1* Form1;

}  // namespace fontedit::win32
