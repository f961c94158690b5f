// The window classes of the editor's own windows (the form and its two images).
#pragma once

#include <windows.h>

namespace fontedit::win32 {

// Registers the class the first time a window of it is made: the arrow cursor and the button-face
// background, as the designer's forms have them. No CS_DBLCLKS: the second press of a double
// click comes as a press, not as a double click.
inline void RegisterWindowClass(HINSTANCE instance, const wchar_t* className, WNDPROC windowProc) {
    WNDCLASSW windowClass{};
    if (GetClassInfoW(instance, className, &windowClass)) return;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
}

}  // namespace fontedit::win32
