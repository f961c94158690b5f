#include "tform1.h"

#include "text.h"
#include "window_class.h"

#include <commctrl.h>

#include <utility>

namespace fontedit::win32 {

TForm1* Form1 = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
constexpr int kTrackBar1Id = 101;  // not IDOK or IDCANCEL, which the dialog keys send
constexpr int kButton1Id = 102;

HWND CreateControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, const design::Rect& rect,
                   int id) {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect.x, rect.y, rect.width,
                           rect.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

// The caption of the error box: the program file's title.
std::wstring ProgramTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return Wide(fontedit::ProgramTitle(Utf8(path)));
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, std::string path) : editor(std::move(path)) {
    RegisterWindowClass(instance, kClassName, WindowProc);
    // Outer position and size as designed, frame and caption included; sizeable.
    CreateWindowExW(0, kClassName, Wide(design::kCaption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                    design::kLeft, design::kTop, design::kOuterWidth, design::kOuterHeight, nullptr, nullptr, instance,
                    this);
    font_ = CreateFontW(-design::kFontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                        Wide(design::kFontFace).c_str());

    Image1 = std::make_unique<TImage>(handle_, design::kImage1, editor.image1(),
                                      [this](int x, int y) { Image1MouseDown(x, y); });
    Image2 = std::make_unique<TImage>(handle_, design::kImage2, editor.image2(),
                                      [this](int x, int y) { Image2MouseDown(x, y); });

    // Created in tab order: the slider, then the button.
    TrackBar1 = CreateControl(handle_, TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM, design::kTrackBar1,
                              kTrackBar1Id);
    SendMessageW(TrackBar1, TBM_SETRANGE, FALSE, MAKELPARAM(design::kTrackBarMin, design::kTrackBarMax));
    SendMessageW(TrackBar1, TBM_SETTICFREQ, 1, 0);
    SendMessageW(TrackBar1, TBM_SETLINESIZE, 0, design::kTrackBarLine);
    SendMessageW(TrackBar1, TBM_SETPAGESIZE, 0, design::kTrackBarPage);
    SendMessageW(TrackBar1, TBM_SETPOS, TRUE, editor.trackBarPosition());

    Button1 = CreateControl(handle_, L"BUTTON", Wide(design::kButton1Caption).c_str(), BS_PUSHBUTTON, design::kButton1,
                            kButton1Id);

    for (HWND control : {TrackBar1, Button1}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }

    FormCreate();
}

TForm1::~TForm1() {
    if (handle_ != nullptr) {
        DestroyWindow(handle_);
    }
    DeleteObject(font_);
}

void TForm1::Show(int showCommand) {
    ShowWindow(handle_, showCommand);
    UpdateWindow(handle_);
    SetFocus(TrackBar1);  // first in the tab order
}

void TForm1::FormCreate() {
    Report(editor.FormCreate());
    ShowEditor();
}

void TForm1::Image1MouseDown(int x, int y) {
    editor.Image1MouseDown(x, y);
    ShowEditor();
}

void TForm1::Image2MouseDown(int x, int y) {
    editor.Image2MouseDown(x, y);
    ShowEditor();
}

void TForm1::TrackBar1Change() {
    editor.TrackBar1Change(static_cast<int>(SendMessageW(TrackBar1, TBM_GETPOS, 0, 0)));
    ShowEditor();
}

void TForm1::Button1Click() {
    Report(editor.Button1Click());
}

// The slider where the editor put it (setting it sends no notification), and both images
// repainted from its surfaces.
void TForm1::ShowEditor() {
    SendMessageW(TrackBar1, TBM_SETPOS, TRUE, editor.trackBarPosition());
    Image1->Refresh();
    Image2->Refresh();
}

// The standard error box: stop icon, OK, the program's title as caption. Before the window is
// shown it has no owner.
void TForm1::Report(const std::string& message) const {
    if (!message.empty()) {
        HWND owner = IsWindowVisible(handle_) ? handle_ : nullptr;
        MessageBoxW(owner, Wide(message).c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONSTOP);
    }
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = static_cast<TForm1*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_HSCROLL:
        // Every scroll notification of the slider, also one that leaves it where it was.
        if (reinterpret_cast<HWND>(lParam) == self->TrackBar1) {
            self->TrackBar1Change();
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kButton1Id && HIWORD(wParam) == BN_CLICKED) {
            self->Button1Click();
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // The control that had the focus gets it back when the window is active again, after an
        // error box or another program.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            self->focused_ = focus != nullptr && IsChild(window, focus) ? focus : self->focused_;
        }
        break;
    case WM_SETFOCUS:
        SetFocus(self->focused_ != nullptr ? self->focused_ : self->TrackBar1);
        return 0;
    case WM_DESTROY:
        self->handle_ = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace fontedit::win32
