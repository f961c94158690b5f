// The platform's standard error message box, behind a replaceable function so tests can capture it.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace fontedit {

// What one error box shows.
struct MessageBoxRequest {
    QString caption;  // the program's title
    QString text;     // the message
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;

// Replaces the function that shows boxes and returns the previous one. An empty handler restores the
// default, which builds the box with MakeMessageBox and runs it modally.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The title of the running program (ProgramTitle of QCoreApplication::applicationFilePath()).
QString ProgramTitle();

// The box the default handler shows for a request (not yet executed).
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* parent = nullptr);

// Shows an editor message (UTF-8, as the editor model words it) as the platform's exception box:
// caption ProgramTitle(), critical (stop) icon, an OK button. Returns when the box is closed.
void ShowErrorBox(const std::string& message);

}  // namespace fontedit
