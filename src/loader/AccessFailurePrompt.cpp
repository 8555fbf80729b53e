/*
 * Hands a loader's message to this object's thread and blocks the loader until the box closes.
 * present merges waiters of the same account into followers and queues the others. The first call
 * drains the queue, running the presenter and then release for each. The mutex and condition
 * variable sit in a Shared block that callers also hold by shared_ptr, so shutDown can wake
 * everyone while the object is going away.
 */
#include "loader/AccessFailurePrompt.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace marlox {

AccessFailurePrompt::AccessFailurePrompt(QObject* parent) : QObject(parent) {}

AccessFailurePrompt::~AccessFailurePrompt() { shutDown(); }

void AccessFailurePrompt::setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

int AccessFailurePrompt::waitingCount() const {
    // The waiter on show is not counted, only its followers; each queued waiter counts itself plus
    // its followers.
    std::size_t count = showing_ ? showing_->followers.size() : 0;
    for (const auto& queued : queue_) count += 1 + queued->followers.size();
    return static_cast<int>(count);
}

void AccessFailurePrompt::shutDown() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->shutDown = true;
    }
    shared_->changed.notify_all();
}

void AccessFailurePrompt::release(Shared& shared, Waiter& waiter) {
    {
        std::lock_guard lock(shared.mutex);
        waiter.closed = true;
        // Followers are released with the waiter they joined, since one box answers them all.
        for (const auto& follower : waiter.followers) follower->closed = true;
    }
    shared.changed.notify_all();
}

void AccessFailurePrompt::showAndWait(int accountId, const QString& message) {
    auto waiter = std::make_shared<Waiter>();
    waiter->accountId = accountId;
    waiter->message = message;
    const std::shared_ptr<Shared> shared = shared_;

    // On the object's own thread present runs directly: it returns after draining the queue it
    // started, or at once when a message is already up.
    if (QThread::currentThread() == thread()) {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->shutDown) return;
        }
        present(std::move(waiter));
        return;
    }

    std::unique_lock lock(shared->mutex);
    if (shared->shutDown) return;
    // Posted under the lock: shutDown() cannot slip in between, and once it
    // has run nothing is posted to an object on its way out (the destructor
    // drops what was posted before).
    QMetaObject::invokeMethod(
        this, [this, waiter] { present(waiter); }, Qt::QueuedConnection);
    shared->changed.wait(lock, [&] { return waiter->closed || shared->shutDown; });
}

void AccessFailurePrompt::present(std::shared_ptr<Waiter> waiter) {
    const std::shared_ptr<Shared> shared = shared_;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->shutDown) return;
    }
    if (showing_ && showing_->accountId == waiter->accountId) {
        showing_->followers.push_back(std::move(waiter));
        return;
    }
    for (const auto& queued : queue_) {
        if (queued->accountId == waiter->accountId) {
            queued->followers.push_back(std::move(waiter));
            return;
        }
    }
    queue_.push_back(std::move(waiter));
    if (showing_) return;  // the loop below, further up this thread's stack, shows it

    // The presenter runs a modal loop; this object may be destroyed inside it.
    const QPointer<AccessFailurePrompt> alive(this);
    while (!queue_.empty()) {
        showing_ = queue_.front();
        queue_.pop_front();
        const std::shared_ptr<Waiter> current = showing_;
        // Copied so that a presenter replaced during the modal loop does not destroy the function
        // that is running.
        const Presenter presenter = presenter_;
        bool shuttingDown = false;
        {
            std::lock_guard lock(shared->mutex);
            shuttingDown = shared->shutDown;
        }
        if (presenter && !shuttingDown) presenter(current->accountId, current->message);
        release(*shared, *current);
        // The object may have died inside the modal loop, so its members are left alone; the local
        // shared pointer kept Shared alive for the release above.
        if (!alive) return;
        showing_.reset();
    }
}

}  // namespace marlox
