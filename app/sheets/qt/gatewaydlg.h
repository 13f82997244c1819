// frmSetupGateWayInfo: the gateway table dialog of the network (1) sheet.
#pragma once

#include "app/sheets/gateway.h"
#include "app/sheets/qt/formaccess.h"

#include <QDialog>

#include <memory>

namespace kiptel::setup {

class GatewayDialogWindow : public QDialog {
 public:
  // Works on the record of `curSlot`; messages go to `dialogs`.
  GatewayDialogWindow(SetupState& setup, std::int16_t curSlot, Dialogs* dialogs, QWidget* parent = nullptr);
  GatewayDialog& Model() { return *model_; }

 protected:
  void reject() override;  // close box and Escape: closes, confirmed entries stay

 private:
  WidgetForm form_;
  std::unique_ptr<GatewayDialog> model_;
};

}  // namespace kiptel::setup
