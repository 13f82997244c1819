// frmNuvkoCe: the access-code dialog of the service mode, a thin window over
// app/deviceops/servicemode.h. Enter and Escape both press "ｷｬﾝｾﾙ"; the code
// counts only through "OK".
#pragma once

#include <QDialog>

class QLineEdit;

namespace kiptel {

class NuvkoCeDialog : public QDialog {
  Q_OBJECT
 public:
  explicit NuvkoCeDialog(QWidget* parent = nullptr);

 private:
  void OnOk();
  QLineEdit* box_ = nullptr;
};

}  // namespace kiptel
