// frmSetupInfoX25Koyu, the destination dialog, and frmINSX25, the INS
// direct-connection dialog: thin windows over app/destins.
//
// Entry points for the editors:
//   - the standard-layout editors' network (1) "詳細..." and the X.25 PLP
//     detail dialogs' "宛先設定 ..." call ShowDestinationDialog with the slot,
//     the channel (the four-channel board's 16 entries) and the layout; the
//     X.25 callers first fill the working table (destins::LcnDestWork, the
//     program's SharedLcnDest() unless they pass their own), set its dlgFlag
//     to 1, and copy it back into the record when their own dialog closes;
//   - the X.25 editors' "INS直収設定" calls ShowInsDialog with the current
//     slot and the hooks through which the dialog refreshes the editor.
// Both are modal and return when the dialog has closed.
#pragma once

#include "app/destins/destdialog.h"
#include "app/destins/insdialog.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kiptel::destins {

class DestinationDialog : public QDialog {
 public:
  DestinationDialog(const SetupCtx& c, const DestinationOpen& open, QWidget* parent = nullptr);
  ~DestinationDialog() override;
  DestDialogModel& Model() { return *model_; }

 private:
  // LCNs the X.25 layouts' grid shows below its heading without scrolling.
  static constexpr int kX25ShownRows = 5;

  void Sync();
  void FitGrid();
  void OnClose();
  // Shows why "確定" or "閉じる" stored nothing; false when there is nothing to say.
  bool ShowRefusal();

  SetupCtx ctx_;
  std::unique_ptr<DestDialogModel> model_;
  QRadioButton* same_ = nullptr;
  QRadioButton* individual_ = nullptr;
  QLineEdit* boxes_[10] = {};
  QComboBox* ch_ = nullptr;
  QComboBox* lcgn_ = nullptr;
  QComboBox* lcn_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QTableWidget* grid_ = nullptr;
  bool filling_ = false;
};

class InsDialog : public QDialog {
 public:
  InsDialog(const SetupCtx& c, int slot, InsEditorHooks hooks, QWidget* parent = nullptr);
  ~InsDialog() override;
  InsDialogModel& Model() { return *model_; }

 private:
  void Sync();
  void OnClose();

  SetupCtx ctx_;
  InsEditorHooks hooks_;
  std::unique_ptr<InsDialogModel> model_;
  QComboBox* pattern_ = nullptr;
  QComboBox* contract_[2] = {};
  QComboBox* adr_[4] = {};
  QComboBox* speed_[4] = {};
  QLineEdit* tei_[4] = {};
  QWidget* chLabel_[4] = {};
  bool filling_ = false;
};

// Shows the destination dialog modally over `c`'s records.
void ShowDestinationDialog(QWidget* parent, const SetupCtx& c, const DestinationOpen& open);
// Shows the INS dialog modally for `slot` (the current slot).
void ShowInsDialog(QWidget* parent, const SetupCtx& c, int slot, const InsEditorHooks& hooks);

}  // namespace kiptel::destins
