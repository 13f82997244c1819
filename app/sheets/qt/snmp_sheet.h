// The SNMP sheet every setup editor shows, and its trap dialog
// frmSnmpTrap: thin windows over the sheet procedures of
// app/sheets/snmp.h. Every edit goes into the record of CurSlot at once;
// only the address and port boxes mark the slot modified.
#pragma once

#include <QDialog>
#include <QWidget>

#include "app/sheets/qt/snmp_qtform.h"

class QComboBox;
class QLineEdit;

namespace kiptel {

class SnmpSheet : public QWidget {
  Q_OBJECT
 public:
  explicit SnmpSheet(QWidget* parent = nullptr);

  // Shows the SNMP settings of CurSlot.
  void DispSnmpSheet();
  // The check the editor runs before leaving the sheet: 0 or 200100.
  std::int32_t Check(int slot);
  SheetForm& Form() { return form_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnList(const std::string& control);
  void SwitchClicked();
  void EntryEnableClicked(int index);
  void IpEdited(int box, const QString& text);
  void TextButton(int button);
  bool Loaded() const;

  QtSheetForm form_;
  bool dispFlag_ = false;
};

class SnmpTrapDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SnmpTrapDialog(QWidget* parent = nullptr);
  SheetForm& Form() { return form_; }

  // Closing runs the trap-entry check; an incomplete enabled entry keeps
  // the dialog open.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnList(const std::string& control);
  void ShowEntry();
  void EntryEnableClicked();
  bool Loaded() const;

  QtSheetForm form_;
  bool dispFlag_ = false;
};

// Shows the trap dialog modally.
void ShowSnmpTrapDialog(QWidget* parent);

}  // namespace kiptel
