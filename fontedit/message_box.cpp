#include "message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

namespace fontedit {

namespace {

void DefaultHandler(const MessageBoxRequest& request) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(request, QApplication::activeWindow());
    box->exec();
}

MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler = DefaultHandler;
    return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = CurrentHandler();
    CurrentHandler() = handler ? std::move(handler) : MessageBoxHandler(DefaultHandler);
    return previous;
}

QString ProgramTitle(const QString& programFilePath) {
    QString name = programFilePath;
    // The name without its directory, whichever separator the path uses.
    qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(slash + 1);
    qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.size() > 1) {
        name = name.left(1) + name.mid(1).toLower();
    }
    return name;
}

QString ProgramTitle() {
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty() && !QCoreApplication::arguments().isEmpty()) {
        path = QCoreApplication::arguments().first();
    }
    return ProgramTitle(path);
}

QString WithPeriod(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + u'.';
    }
    return message;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(request.icon, request.caption, request.text, request.buttons, parent);
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

void ShowErrorBox(const QString& message) {
    MessageBoxRequest request;
    request.caption = ProgramTitle();
    request.text = WithPeriod(message);
    // A copy, so a handler that replaces itself while running stays alive.
    MessageBoxHandler handler = CurrentHandler();
    handler(request);
}

}  // namespace fontedit
