// frmReadErrProtcol "ファイル読込": the slots a setup-file read skipped
// because of a protocol mismatch; frmWarningCom: the notice on the order of
// entering communication parameters. Both modal, rules in
// app/sheets/mismatch.h.
#pragma once

#include <QDialog>

#include "app/sheets/mismatch.h"

class QCheckBox;

namespace kiptel {

class ProtocolMismatchDialog : public QDialog {
  Q_OBJECT
 public:
  ProtocolMismatchDialog(const cfgfile::ProtocolScanResult& scan, std::int16_t modelKind, QWidget* parent = nullptr);
};

class ComNoticeDialog : public QDialog {
  Q_OBJECT
 public:
  // Closing stores the choice in `state` (the program's by default).
  explicit ComNoticeDialog(QWidget* parent = nullptr, ComNoticeState* state = nullptr);

 protected:
  void reject() override;  // Esc and the close box act as OK

 private:
  void OnOk();
  ComNoticeState* state_;
  QCheckBox* next_ = nullptr;
};

// Shows the mismatch list of a setup-file read modally (the wait state of
// the read is lifted while it is open).
void ShowReadErrProtocol(QWidget* parent, const cfgfile::ProtocolScanResult& scan);

// Shows the notice when an editor switches to a communication sheet of a
// loaded slot and the user has not silenced it; true when it was shown.
bool ShowComNoticeIfWanted(QWidget* parent, bool slotLoaded);

}  // namespace kiptel
