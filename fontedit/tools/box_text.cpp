// fontedit_boxtext.exe CAPTION: prints the text of the shown message box titled CAPTION and the
// captions of its buttons, one line each, in UTF-8; then closes the box with OK and returns once it
// is gone. For the tests of fontedit.exe under wine (tests/fontedit/wine_test.sh), which wait for
// the box to appear first.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "text.h"

namespace {

using fontedit::win32::Utf8;
constexpr int kMessageTextId = 0xFFFF;  // the static control that holds a message box's text


std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK AddButton(HWND child, LPARAM buttons) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Button") == 0) {
        auto& list = *reinterpret_cast<std::wstring*>(buttons);
        list += (list.empty() ? L"" : L" ") + Text(child);
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fontedit_boxtext CAPTION\n");
        return 2;
    }
    // A box just closed may linger hidden until its dialog loop ends: only a shown one counts.
    HWND box = nullptr;
    do {
        box = FindWindowExW(nullptr, box, L"#32770", argv[1]);  // the dialog class of message boxes
    } while (box != nullptr && !IsWindowVisible(box));
    if (box == nullptr) {
        std::fprintf(stderr, "fontedit_boxtext: no message box is open with that caption\n");
        return 1;
    }
    std::wstring buttons;
    EnumChildWindows(box, AddButton, reinterpret_cast<LPARAM>(&buttons));
    const std::string out = Utf8(Text(GetDlgItem(box, kMessageTextId))) + "\n" + Utf8(buttons) + "\n";
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(out.data(), 1, out.size(), stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // The box goes when the program's MessageBox call returns: for at most a minute.
    for (int tries = 0; IsWindow(box) && tries < 6000; ++tries) {
        Sleep(10);
    }
    return IsWindow(box) ? 1 : 0;
}
