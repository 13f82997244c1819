// frmDiag: the self-diagnosis mode dialog ("自己診断ﾓｰﾄﾞ"). Internal test
// preselected; OK keeps the chosen mode, Cancel, Escape and the close box
// leave the command cancelled.
#pragma once

#include <QDialog>
#include <cstdint>

class QRadioButton;

namespace kiptel {

class DiagModeDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DiagModeDialog(QWidget* parent = nullptr);
  // 1 external ("外部"), 2 internal ("内部"): valid after OK.
  std::int16_t Mode() const;

 private:
  QRadioButton* external_;
  QRadioButton* internal_;
};

}  // namespace kiptel
