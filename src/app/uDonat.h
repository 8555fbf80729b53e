#pragma once
// "Понравилась программа?": how to support the maker. Nothing is read back.

#include <QDialog>
#include <memory>

namespace marlox {

namespace Ui {
class TfDonat;
}

class TfDonat : public QDialog {
    Q_OBJECT
public:
    explicit TfDonat(QWidget* parent = nullptr);
    ~TfDonat() override;

private:
    std::unique_ptr<Ui::TfDonat> ui;
};

}  // namespace marlox
