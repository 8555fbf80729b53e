#pragma once
// The four panels of the status bar: account count, loading text, update
// notice (with its icon, clickable, hidden until there is news) and the
// contact address.

#include <QObject>
#include <QString>
#include <array>

class QLabel;
class QStatusBar;
class QToolButton;
class QWidget;

namespace marlox {

class StatusPanels : public QObject {
    Q_OBJECT
public:
    static constexpr int kAccounts = 0;
    static constexpr int kLoading = 1;
    static constexpr int kUpdate = 2;
    static constexpr int kContact = 3;

    explicit StatusPanels(QStatusBar* bar);

    void setText(int panel, const QString& text);
    QString text(int panel) const;
    void setToolTip(int panel, const QString& toolTip);
    void setPanelVisible(int panel, bool visible);
    QWidget* panel(int panel) const;

signals:
    void updatePanelClicked();

private:
    QLabel* accounts_;
    QLabel* loading_;
    QToolButton* update_;
    QLabel* contact_;
    std::array<QWidget*, 4> panels_{};
};

}  // namespace marlox
