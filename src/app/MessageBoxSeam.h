#pragma once
// Every modal message box of the program goes through here, so that tests
// can answer a box instead of blocking on it.

#include <QString>
#include <functional>

class QWidget;

namespace marlox {

class MessageBoxSeam {
public:
    enum class Kind { Error, Warning, Information };

    struct Box {
        Kind kind = Kind::Error;
        QString title;
        QString text;
        bool topMost = false;  // above every other window, also other programs'
    };

    using Handler = std::function<void(QWidget* parent, const Box& box)>;

    // Shows `box` modally and returns when the user has closed it.
    static void Show(QWidget* parent, const Box& box);
    // The standard error box of the application ("Marlox" in the title).
    static void ShowError(QWidget* parent, const QString& text);

    // Replaces the real box; an empty handler restores it.
    static void SetHandler(Handler handler);
};

}  // namespace marlox
