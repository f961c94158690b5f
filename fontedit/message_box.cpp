/*
 * Error messages pass from ShowErrorBox to a single process-wide handler, which callers can swap
 * out. The default one runs a modal box, so ShowErrorBox then returns only after the user has
 * dismissed it.
 */
#include "message_box.h"

#include "editor.h"

#include <QApplication>
#include <QCoreApplication>

namespace fontedit {

namespace {

void DefaultHandler(const MessageBoxRequest& request) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(request, QApplication::activeWindow());
    box->exec();
}

MessageBoxHandler& CurrentHandler() {
    // Built on first use, so a handler can be set at any point, even during static initialization.
    static MessageBoxHandler handler = DefaultHandler;
    return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = CurrentHandler();
    // Calling an empty std::function throws std::bad_function_call, so the default takes its place
    // here and ShowErrorBox can call without a test.
    CurrentHandler() = handler ? std::move(handler) : MessageBoxHandler(DefaultHandler);
    return previous;
}

QString ProgramTitle() {
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty() && !QCoreApplication::arguments().isEmpty()) {
        path = QCoreApplication::arguments().first();
    }
    return QString::fromStdString(ProgramTitle(path.toStdString()));
}

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(request.icon, request.caption, request.text, request.buttons, parent);
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

void ShowErrorBox(const std::string& message) {
    MessageBoxRequest request;
    request.caption = ProgramTitle();
    request.text = QString::fromStdString(message);
    // A copy, so a handler that replaces itself while running stays alive.
    MessageBoxHandler handler = CurrentHandler();
    handler(request);
}

}  // namespace fontedit
