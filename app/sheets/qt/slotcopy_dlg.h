// frmCopy: the slot copy and channel copy of the setup editors (rules in
// app/sheets/slotcopy.h). The opener sets the caption to its button's
// caption and shows the dialog modally; App().PickCancelled tells it
// afterwards whether a copy was made (0) or not (1).
#pragma once

#include <QDialog>

#include "app/sheets/slotcopy.h"

namespace kiptel {

class CopyDestinationList;

class CopyDialog : public QDialog {
  Q_OBJECT
 public:
  // slotCopy: copy CurSlot to another slot; else copy channel `curCh` of
  // CurSlot to another channel. `hooks` copies the package records (may be
  // null).
  CopyDialog(bool slotCopy, int curCh, CopyPackageHooks* hooks = nullptr, QWidget* parent = nullptr);

 private:
  void OnOk();

  bool slotCopy_;
  int curCh_;
  CopyPackageHooks* hooks_;
  CopyDestinationList* dest_ = nullptr;
};

}  // namespace kiptel
