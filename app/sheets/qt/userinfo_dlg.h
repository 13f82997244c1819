// frmUserInfo "ﾕｰｻﾞｰ情報": shows and edits the setup's user information
// (app/sheets/userinfo.h). Modal; OK stores every box into the record,
// Cancel leaves it. Neither button is the default or the cancel button:
// Enter and Escape in the dialog do nothing.
#pragma once

#include <QDialog>
#include <vector>

#include "app/sheets/userinfo.h"

class QLineEdit;

namespace kiptel {

class UserInfoDialog : public QDialog {
  Q_OBJECT
 public:
  // Edits `record` (the program's record by default).
  explicit UserInfoDialog(QWidget* parent = nullptr, UserInfoRecord* record = nullptr);

  // Fills every box from the record.
  void DispForm();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnOk();

  UserInfoRecord* record_;
  std::vector<QLineEdit*> boxes_;  // in the record's field order
};

// Shows the dialog modally over `parent`, then brings the main window to
// the front.
void ShowUserInfoForm(QWidget* parent);

}  // namespace kiptel
