#pragma once
// A check box whose caption wraps over as many lines as the width needs; the
// caption text itself stays as given.

#include <QCheckBox>

namespace marlox {

class WrapCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrapCheckBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int textIndent() const;
    QRect textRectFor(int width) const;
};

}  // namespace marlox
