#pragma once
// Shows the log reader's access-failure message on the UI thread while the
// loader that met the failure waits for the user to close it.
//
// One message is up at a time; the others wait their turn. An account whose
// message is up or waiting gets no second one: its loader waits for the box
// already there. After shutDown() every waiting loader goes on at once and
// later ones do not wait at all, so closing the program never hangs on a box
// nobody will answer.

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace marlox {

class AccessFailurePrompt : public QObject {
    Q_OBJECT
public:
    // Shows `message` modally for the account and returns once it was closed.
    using Presenter = std::function<void(int accountId, const QString& message)>;

    explicit AccessFailurePrompt(QObject* parent = nullptr);
    ~AccessFailurePrompt() override;

    // Without a presenter a message is dropped and its loader goes on.
    void setPresenter(Presenter presenter);

    // From a loader thread: has the message shown on this object's thread and
    // returns when it was closed, or when the prompt shuts down. Called on
    // this object's own thread, it shows the message (unless one is already
    // up) without waiting for anything else.
    void showAndWait(int accountId, const QString& message);

    // Releases all waiting loaders; nothing is shown from now on.
    void shutDown();

    // On this object's thread: whether a message is up, and how many loaders
    // wait behind it (for their own message or for the one of their account
    // already up).
    bool isShowing() const { return showing_ != nullptr; }
    int waitingCount() const;

private:
    struct Waiter {
        int accountId = 0;
        QString message;
        bool closed = false;                             // guarded by Shared::mutex
        std::vector<std::shared_ptr<Waiter>> followers;  // same account, shown with this one
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool shutDown = false;
    };

    void present(std::shared_ptr<Waiter> waiter);
    static void release(Shared& shared, Waiter& waiter);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    Presenter presenter_;
    std::shared_ptr<Waiter> showing_;
    std::deque<std::shared_ptr<Waiter>> queue_;
};

}  // namespace marlox
