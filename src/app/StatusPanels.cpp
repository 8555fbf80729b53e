/*
 * Builds the status bar's four panels: three sunken plain-text labels and a flat, blue tool
 * button. It adds them to the bar in index order and keeps them in panels_, so callers reach each
 * one by its constant index. Text calls go to the button for the update panel and to the labels
 * for the rest. An index out of range makes every call do nothing, or return empty.
 */
#include "StatusPanels.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include "ImageList.h"

namespace marlox {

namespace {

QLabel* MakeLabel(QStatusBar* bar, const char* name, int width) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(width);
    // Plain text keeps a caption that holds markup characters from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

StatusPanels::StatusPanels(QStatusBar* bar) : QObject(bar) {
    bar->setSizeGripEnabled(true);
    bar->setFixedHeight(18);
    bar->setContentsMargins(0, 0, 0, 0);

    // Equal minimum and maximum widths fix the first two panels at 150 and 120 pixels, so a
    // changing count or loading text does not shift the panels after them.
    accounts_ = MakeLabel(bar, "StatusBar1Panel0", 150);
    accounts_->setMaximumWidth(150);
    loading_ = MakeLabel(bar, "StatusBar1Panel1", 120);
    loading_->setMaximumWidth(120);

    update_ = new QToolButton(bar);
    update_->setObjectName(QStringLiteral("StatusBar1Panel2"));
    update_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    update_->setAutoRaise(true);
    update_->setIcon(ImageList::Icon(ImageList::kNewVersion));
    update_->setIconSize(QSize(14, 14));
    update_->setFixedWidth(190);
    update_->setCursor(Qt::PointingHandCursor);
    update_->setStyleSheet(QStringLiteral("QToolButton { color: rgb(0, 0, 255); border: none; padding: 0px; }"));
    connect(update_, &QToolButton::clicked, this, &StatusPanels::updatePanelClicked);

    // The last panel takes what width is left, its text kept off the grip.
    contact_ = MakeLabel(bar, "StatusBar1Panel3", 50);
    contact_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    contact_->setContentsMargins(0, 0, 6, 0);

    bar->addWidget(accounts_);
    bar->addWidget(loading_);
    bar->addWidget(update_);
    bar->addWidget(contact_, 1);
    panels_ = {accounts_, loading_, update_, contact_};
}

QWidget* StatusPanels::panel(int index) const {
    if (index < 0 || index >= static_cast<int>(panels_.size())) return nullptr;
    return panels_[static_cast<std::size_t>(index)];
}

void StatusPanels::setText(int index, const QString& text) {
    if (index == kUpdate) {
        update_->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(panel(index))) {
        label->setText(text);
    }
}

QString StatusPanels::text(int index) const {
    if (index == kUpdate) return update_->text();
    if (auto* label = qobject_cast<QLabel*>(panel(index))) return label->text();
    // An index out of range, or a panel that is not a label, gives an empty string.
    return {};
}

void StatusPanels::setToolTip(int index, const QString& toolTip) {
    if (QWidget* widget = panel(index)) widget->setToolTip(toolTip);
}

void StatusPanels::setPanelVisible(int index, bool visible) {
    if (QWidget* widget = panel(index)) widget->setVisible(visible);
}

}  // namespace marlox
