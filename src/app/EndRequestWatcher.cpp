#include "EndRequestWatcher.h"

namespace marlox {

namespace {

// A request is answered within this; the idle program wakes no more often.
constexpr int kPollMs = 200;

}  // namespace

EndRequestWatcher::EndRequestWatcher(QObject* parent) : QObject(parent), requests_(platform::CatchEndRequests()) {
    connect(&poll_, &QTimer::timeout, this, &EndRequestWatcher::poll);
    poll_.start(kPollMs);
}

void EndRequestWatcher::poll() {
    if (requests_->Take()) emit endRequested();
}

}  // namespace marlox
