// frmZGAuthPass / frmZGConPass: the modal dialogs in which the user sets the
// authentication-information encryption password or the access-control
// password of the current slot's package. Both write the current slot's
// entry of the package encryption state on "設定" and leave it on cancel.
#pragma once

#include <QDialog>

#include "app/services/ui_services.h"
#include "app/zgpkg/pass.h"

class QLineEdit;

namespace kiptel {

class ZgPassDialog : public QDialog {
 public:
  ZgPassDialog(ZgPassKind kind, int slot, QWidget* parent = nullptr);

 private:
  void OnChanged(QLineEdit* box);
  void OnOk();

  ZgPassKind kind_;
  int slot_;
  QLineEdit* boxes_[2] = {nullptr, nullptr};
};

// Shows the dialog of `kind` modally for App().CurSlot.
void ShowZgPassDialog(ZgPassKind kind, QWidget* parent = nullptr);

// The dialogs as the core asks for them (Ui().zgPassword).
class ZgPassPrompt final : public ZgPasswordPrompt {
 public:
  explicit ZgPassPrompt(QWidget* parent = nullptr) : parent_(parent) {}
  void AskAuthPassword() override;
  void AskAccessPassword() override;

 private:
  QWidget* parent_;
};

}  // namespace kiptel
