#pragma once
// "Лимиты в час": the optional hourly limits of follows, unfollows and likes;
// 0 leaves a kind without one. The dialog keeps the values that count; its
// fields show them each time it opens and take effect only with OK.

#include <QDialog>
#include <array>

#include "accounts/ActionKind.h"
#include "accounts/HourlyLimits.h"

class QSpinBox;

namespace marlox {

class TfHourLimits : public QDialog {
    Q_OBJECT
public:
    explicit TfHourLimits(QWidget* parent = nullptr);

    const HourlyLimits& limits() const { return limits_; }
    // A value below 0 is taken as 0, as the field would show it.
    void setLimits(const HourlyLimits& limits);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLimits();

    HourlyLimits limits_;
    std::array<QSpinBox*, kActionKindCount> fields_{};
};

}  // namespace marlox
