#include "EndRequestWatcher.h"

#include <QtGlobal>
#include <system_error>

namespace marlox {

namespace {

// A request is answered within this; the idle program wakes no more often.
constexpr int kPollMs = 200;

}  // namespace

EndRequestWatcher::EndRequestWatcher(QObject* parent) : QObject(parent) {
    try {
        requests_ = platform::CatchEndRequests();
    } catch (const std::system_error& error) {
        qWarning("Marlox: the program's end requests are not caught: %s", error.what());
        return;
    }
    connect(&poll_, &QTimer::timeout, this, &EndRequestWatcher::poll);
    poll_.start(kPollMs);
}

void EndRequestWatcher::poll() {
    if (requests_->Take()) emit endRequested();
}

}  // namespace marlox
