/*
 * Builds the gateway table dialog: a list of entry numbers, three rows of four octet boxes, the
 * table and the buttons. The window keeps no entry data itself; it hands form_, which finds
 * controls by object name, to a GatewayDialog and forwards the user's actions to that model. The
 * controls therefore have to exist under their names before the model loads, and the events are
 * connected only after loading.
 */
#include "app/sheets/qt/gatewaydlg.h"
#include "app/services/qt/keys/keyrules.h"

#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/sheets/qt/netpages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kiptel::setup {

using namespace kiptel::ui;

GatewayDialogWindow::GatewayDialogWindow(SetupState& setup, std::int16_t curSlot, Dialogs* dialogs, QWidget* parent)
    : QDialog(parent), form_(this) {
  setObjectName("frmSetupGateWayInfo");
  setWindowTitle(FromCp932(kGwCaption));
  auto* grid = new QGridLayout(this);
  grid->addWidget(NamedLabel(this, "lblX25_0", QString::fromUtf8("№")), 0, 0);
  QComboBox* no = NamedCombo(this, "cboNo", {});
  grid->addWidget(no, 0, 1);
  static constexpr const char* kCaptions[] = {"ｹﾞｰﾄｳｪｲIPｱﾄﾞﾚｽ", "宛先ﾈｯﾄﾜｰｸ", "宛先ﾈｯﾄﾏｽｸ"};
  for (int c = 0; c < 3; ++c) {
    grid->addWidget(NamedLabel(this, QString("lblX25_%1").arg(c + 1), QString::fromUtf8(kCaptions[c])), c + 1, 0);
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k) {
      // The twelve boxes share one running index, four to a row: the second octet of the third row
      // (c = 2, k = 1) is IPAddress_9.
      QLineEdit* e = NamedEdit(row, QString("IPAddress_%1").arg(4 * c + k), 3);
      TakesDigits(e);
      WatchBox(e, OnFocus::SelectAll, {}, {});  // nothing is stored before "確定"
      h->addWidget(e);
    }
    grid->addWidget(row, c + 1, 1);
  }
  QPushButton* ok = NamedButton(this, "cmdKakutei", QString::fromUtf8("確定"));
  grid->addWidget(ok, 4, 1);
  QTableWidget* table = NamedGrid(this, "MSFGateWay", 33, 4);
  grid->addWidget(table, 5, 0, 1, 2);
  QPushButton* cancel = NamedButton(this, "cmdCancelX25Koyu", QString::fromUtf8("ｷｬﾝｾﾙ"));
  QPushButton* close = NamedButton(this, "cmdCloseX25Sub", QString::fromUtf8("閉じる"));
  ui::CancelButton(cancel);
  grid->addWidget(cancel, 6, 0);
  grid->addWidget(close, 6, 1);

  model_ = std::make_unique<GatewayDialog>(form_, setup, curSlot, dialogs);
  model_->Load();
  FitGatewayGrid(table);
  // The dialog shows more of the table than the sheet: 12 of the 32 entries.
  ui::HoldRows(table, 12);
  connect(no, &QComboBox::activated, this, [this] { model_->OnChoose(); });
  connect(ok, &QPushButton::clicked, this, [this] { model_->Confirm(); });
  // Calls done() directly because reject() is overridden below to end with Accepted; going through
  // it would lose the Rejected result after the model has cancelled.
  connect(cancel, &QPushButton::clicked, this, [this] {
    model_->Cancel();
    done(QDialog::Rejected);
  });
  connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(table, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { model_->OnGridDoubleClick(r, c); });
}

// Ends with Accepted and leaves out the model's Cancel(), so entries already confirmed are kept,
// just as with 閉じる.
void GatewayDialogWindow::reject() { done(QDialog::Accepted); }

}  // namespace kiptel::setup
