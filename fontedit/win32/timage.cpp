/*
 * Shows the model's canvas in a child window and hands mouse presses to the owner's callback.
 * Creation passes the object's own pointer through Windows, and the window procedure stores it in
 * the window at WM_NCCREATE, so that later messages find their object. Painting reads the canvas
 * afresh at each WM_PAINT and keeps no copy of the picture, so what the model drew appears with
 * the next repaint.
 */
#include "timage.h"

#include <windowsx.h>

#include "window_class.h"

#include <utility>

namespace fontedit::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TImage";

}  // namespace

TImage::TImage(HWND parent, const design::Rect& rect, const Canvas& canvas, MouseDownHandler onMouseDown)
    : canvas_(canvas), onMouseDown_(std::move(onMouseDown)) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    RegisterWindowClass(instance, kClassName, WindowProc);
    // The last argument comes back as lpCreateParams in WM_NCCREATE, where WindowProc sets handle_
    // while this call is still running.
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, rect.x, rect.y, rect.width, rect.height,
                              parent, nullptr, instance, this);
}

void TImage::Paint() const {
    PAINTSTRUCT paint;
    // BeginPaint runs even when there is nothing to draw: it validates the update region, without
    // which Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(handle_, &paint);
    if (canvas_.drawn()) {
        // The canvas's 0xFFRRGGBB words are a 32-bit top-down bitmap (the top byte is ignored).
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = canvas_.width;
        // A negative height marks the first row in memory as the top one; a positive height would
        // show the picture upside down.
        info.bmiHeader.biHeight = -canvas_.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(dc, 0, 0, canvas_.width, canvas_.height, 0, 0, canvas_.width, canvas_.height,
                      canvas_.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
    EndPaint(handle_, &paint);
}

LRESULT CALLBACK TImage::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* created = static_cast<TImage*>(create->lpCreateParams);
        created->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<TImage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A message that arrives before WM_NCCREATE has stored the pointer has no object to go to.
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_ERASEBKGND:
        if (self->canvas_.drawn()) {
            return 1;  // the picture covers the whole control
        }
        // With no picture yet, the default handler fills the control with the class's background
        // brush.
        break;
    case WM_PAINT:
        self->Paint();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        // These are client coordinates, and the picture is drawn unscaled from (0, 0), so they are
        // canvas pixels as well.
        self->onMouseDown_(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return message == WM_XBUTTONDOWN ? TRUE : 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace fontedit::win32
