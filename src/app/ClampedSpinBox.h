#pragma once
// An integer field that reads an emptied text as 0, as the classic spin edit
// does, so its change handler sees the 0 and can put the lowest value back.

#include <QSpinBox>

namespace marlox {

class ClampedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
};

}  // namespace marlox
