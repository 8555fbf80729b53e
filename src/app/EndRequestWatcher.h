#pragma once
// Turns the system's requests to end the program (a signal, the console's
// closing; see platform::CatchEndRequests) into a Qt signal on the GUI
// thread, so the window closes as its own "Выход" does and the settings are
// written.

#include <QObject>
#include <QTimer>
#include <memory>

#include "platform/platform.h"

namespace marlox {

class EndRequestWatcher : public QObject {
    Q_OBJECT
public:
    // Catches the requests from now on, for as long as the watcher lives.
    // Should the system refuse, the program runs on as it would without the
    // watcher (a request ends it at once) and says why on stderr.
    explicit EndRequestWatcher(QObject* parent = nullptr);

signals:
    // Once per request, from the event loop.
    void endRequested();

private:
    void poll();

    std::unique_ptr<platform::EndRequests> requests_;
    QTimer poll_;
};

}  // namespace marlox
