// The network reference `frmSetupInfoX25Net`: where the LCNs of one channel
// of an X.25 slot are routed, read only (app/editors/x25/netref.h).
#pragma once

#include "app/setupdata/slot_state.h"

#include <QDialog>

namespace kiptel::setup {

class NetRefDialog : public QDialog {
 public:
  NetRefDialog(const SetupCtx& c, int slot, int ch, QWidget* parent = nullptr);
};

}  // namespace kiptel::setup
