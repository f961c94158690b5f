// fontedit.exe: the bitmap font editor's native Windows window. The first command-line argument is
// the font file; it is taken in UTF-16, so a path outside the ANSI code page works.
#include "text.h"
#include "tform1.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace {

std::string FirstArgument() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string first = arguments != nullptr && count > 1 ? fontedit::win32::Utf8(arguments[1]) : std::string();
    LocalFree(arguments);
    return first;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    fontedit::win32::TForm1 form(instance, FirstArgument());
    fontedit::win32::Form1 = &form;
    form.Show(showCommand);

    // The dialog keys: Tab moves between the slider and the button.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(form.handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    fontedit::win32::Form1 = nullptr;
    return static_cast<int>(message.wParam);
}
