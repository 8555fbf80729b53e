/*
 * Shows a message box, or passes it to a handler set with SetHandler instead. The handler is held
 * in a function-local static until an empty handler replaces it. The real box is modal with a
 * single OK button and can be kept on top. ShowError titles its box with the application name.
 */
#include "MessageBoxSeam.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace marlox {

namespace {

MessageBoxSeam::Handler& CurrentHandler() {
    static MessageBoxSeam::Handler handler;
    return handler;
}

QMessageBox::Icon IconOf(MessageBoxSeam::Kind kind) {
    switch (kind) {
        case MessageBoxSeam::Kind::Error:
            return QMessageBox::Critical;
        case MessageBoxSeam::Kind::Warning:
            return QMessageBox::Warning;
        case MessageBoxSeam::Kind::Information:
            return QMessageBox::Information;
    }
    // Reached only with a value outside the enum's three named kinds.
    return QMessageBox::NoIcon;
}

void ShowRealBox(QWidget* parent, const MessageBoxSeam::Box& box) {
    QMessageBox message(IconOf(box.kind), box.title, box.text, QMessageBox::Ok, parent);
    if (box.topMost) message.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    message.exec();
}

}  // namespace

void MessageBoxSeam::Show(QWidget* parent, const Box& box) {
    if (CurrentHandler()) {
        CurrentHandler()(parent, box);
        return;
    }
    ShowRealBox(parent, box);
}

void MessageBoxSeam::ShowError(QWidget* parent, const QString& text) {
    Show(parent, Box{Kind::Error, QCoreApplication::applicationName(), text, false});
}

void MessageBoxSeam::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

}  // namespace marlox
