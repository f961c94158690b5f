// The platform's standard error message box, behind a replaceable function so tests can capture it.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace fontedit {

// What one error box shows.
struct MessageBoxRequest {
    QString caption;  // the program's title
    QString text;     // the message, after the "." rule
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;

// Replaces the function that shows boxes and returns the previous one. An empty handler restores the
// default, which builds the box with MakeMessageBox and runs it modally.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The program's title from the program file's path: the name without its directory, cut before its
// first dot, its first character unchanged and the others in lower case ("C:\\Tools\\FONTEDIT.EXE"
// gives "Fontedit").
QString ProgramTitle(const QString& programFilePath);

// The title of the running program (QCoreApplication::applicationFilePath()).
QString ProgramTitle();

// The exception message rule: "." is added when the last character's code is greater than that of
// "." (so not after a space, "-" or "."), and not to an empty text.
QString WithPeriod(const QString& message);

// The box the default handler shows for a request (not yet executed).
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* parent = nullptr);

// Shows an error message as the platform's exception box: caption ProgramTitle(), text
// WithPeriod(message), critical (stop) icon, an OK button. Returns when the box is closed.
void ShowErrorBox(const QString& message);

}  // namespace fontedit
