#pragma once
// Marlox's loaders against logs that are being written: every account is a
// favourite and every refresh period asks for a load of each, as the
// window's auto refresh does. When the stop file appears (the writer has
// finished), one last load of each account is made and its counts are
// compared with the ground truth.

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>

#include "accounts/AccountTable.h"
#include "loader/LoaderCoordinator.h"

namespace marlox::soak {

struct SoakSettings {
    int refreshMs = 1000;
    QString stopFile;
    QString truthFile;
};

class SoakRun : public QObject {
    Q_OBJECT
public:
    SoakRun(AccountTable& accounts, LogReaderOptions options, SoakSettings settings);
    ~SoakRun() override;

    void start();

Q_SIGNALS:
    void finished(int exitCode);

private:
    void tick();
    void loadFinished(int accId, ReadOutcome outcome);
    void roundOver();
    int verdict() const;

    AccountTable& accounts_;
    SoakSettings settings_;
    // Moved on before the last round so the reader's ten-second throttle
    // does not skip it.
    std::shared_ptr<std::atomic<double>> clockOffset_;
    std::unique_ptr<LoaderCoordinator> loaders_;
    QTimer timer_;
    bool stopping_ = false;
    bool lastRound_ = false;
    bool firstFullReadReported_ = false;
    long long rounds_ = 0, completed_ = 0, throttled_ = 0, accessFailed_ = 0, badDateOrTime_ = 0;
};

}  // namespace marlox::soak
