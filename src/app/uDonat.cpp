#include "uDonat.h"

#include "MakerAddresses.h"
#include "WholeTextField.h"
#include "WindowFont.h"
#include "ui_uDonat.h"

namespace marlox {

namespace {

constexpr int kFieldGapToFrame = 8;

}  // namespace

TfDonat::TfDonat(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfDonat>()) {
    setFont(ClassicWindowFont());
    ui->setupUi(this);
    setFixedSize(447, 213);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    ui->Edit1->setText(MakerAddresses::WalletYandex());
    ui->Edit2->setText(MakerAddresses::WalletWebMoney());
    ui->Edit3->setText(MakerAddresses::ContactEmail());
    // The fields were sized for the maker's own addresses; longer ones grow
    // towards the frame's right edge instead of being cut.
    const int right = ui->Bevel1->geometry().right() - kFieldGapToFrame;
    for (QLineEdit* field : {ui->Edit1, ui->Edit2, ui->Edit3}) WidenToWholeText(field, right);
    // Read-only fields in the window's face colour, so the text can still be
    // selected and copied.
    for (QWidget* field :
         {static_cast<QWidget*>(ui->Edit1), static_cast<QWidget*>(ui->Edit2), static_cast<QWidget*>(ui->Edit3)}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        field->setPalette(palette);
    }
}

TfDonat::~TfDonat() = default;

}  // namespace marlox
