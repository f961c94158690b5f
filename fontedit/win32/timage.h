// An image control of the Win32 window: a child window that shows a retained drawing surface of
// the editor model, like the VCL's TImage, and reports presses of any mouse button.
#pragma once

#include "editor.h"

#include <windows.h>

#include <functional>

namespace fontedit::win32 {

class TImage {
public:
    using MouseDownHandler = std::function<void(int x, int y)>;

    // Creates the control at `rect` in `parent`, showing `canvas` (which must outlive it). Until the
    // canvas is drawn the window background shows. A double click arrives as a second press.
    TImage(HWND parent, const design::Rect& rect, const Canvas& canvas, MouseDownHandler onMouseDown);
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    HWND handle() const { return handle_; }
    // Repaints the control from the canvas, after the model drew.
    void Refresh() const { InvalidateRect(handle_, nullptr, FALSE); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint() const;

    HWND handle_ = nullptr;
    const Canvas& canvas_;
    MouseDownHandler onMouseDown_;
};

}  // namespace fontedit::win32
