/*
 * Builds the hourly-limits dialog from the action-kind table: one spin box per kind, in the grid
 * row given by its kind index. limits_ holds the values that count, and showLimits copies them
 * into the fields. That copy runs on construction, after setLimits and on every show. accept
 * copies the fields back before closing. Fields and limit members are matched by the same kind
 * index.
 */
#include "uHourLimits.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ClampedSpinBox.h"
#include "WindowFont.h"
#include "accounts/ActionKinds.h"

namespace marlox {

namespace {

constexpr int kLargestLimit = 999999999;
constexpr int kFieldWidth = 90;

}  // namespace

TfHourLimits::TfHourLimits(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfHourLimits"));
    setFont(ClassicWindowFont());
    setWindowTitle(QStringLiteral("Лимиты в час"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // The row comes from IndexOf, not from the position in kActionKinds, so the grid order and the
    // fields_ slot both follow the kind index.
    for (const ActionKindInfo& kind : kActionKinds) {
        const int row = static_cast<int>(IndexOf(kind.kind));
        auto* field = new ClampedSpinBox(this);
        // Object names count from one: the field in row 0 is "seHour1".
        field->setObjectName(QStringLiteral("seHour%1").arg(row + 1));
        field->setRange(kHourlyLimitOff, kLargestLimit);
        field->setSingleStep(10);
        field->setFixedWidth(kFieldWidth);
        auto* label = new QLabel(QString::fromUtf8(kind.caption.data(), static_cast<qsizetype>(kind.caption.size())));
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        fields_[IndexOf(kind.kind)] = field;
    }
    auto* hint = new QLabel(QStringLiteral("0 — без лимита"));
    hint->setObjectName(QStringLiteral("lblHourHint"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfHourLimits::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfHourLimits::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    // With a fixed size constraint, the dialog takes its layout's size and cannot be resized by
    // the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Before any setLimits, the fields show the default-constructed limits_.
    showLimits();
}

void TfHourLimits::setLimits(const HourlyLimits& limits) {
    // Every member listed in kHourlyLimitFields is copied. A value of -5, for example, is stored
    // as kHourlyLimitOff.
    for (int HourlyLimits::*field : kHourlyLimitFields) limits_.*field = std::max(limits.*field, kHourlyLimitOff);
    showLimits();
}

void TfHourLimits::accept() {
    // The fields_ slot and the kHourlyLimitFields entry are paired by the same index, so both must
    // stay in kind-index order for a value to reach its own member.
    for (std::size_t kind = 0; kind < kActionKindCount; ++kind) {
        limits_.*kHourlyLimitFields[kind] = fields_[kind]->value();
    }
    // Only after the copy does the base accept close the dialog with Accepted; the main window
    // checks for that before reading limits().
    QDialog::accept();
}

void TfHourLimits::showEvent(QShowEvent* event) {
    // What was typed and then cancelled does not come back.
    showLimits();
    QDialog::showEvent(event);
}

void TfHourLimits::showLimits() {
    for (std::size_t kind = 0; kind < kActionKindCount; ++kind) {
        fields_[kind]->setValue(limits_.*kHourlyLimitFields[kind]);
    }
}

}  // namespace marlox
