// The SNTP sheet every setup editor shows: a thin window over the sheet
// procedures of app/sheets/sntp.h. Every edit goes into the record of
// CurSlot at once; only the address and port boxes mark the slot modified.
// The Zengin TCP/IP and TLS editors use the variant (`tcpVariant`), where
// only the time-server address can be edited.
#pragma once

#include <QWidget>

#include "app/sheets/qt/snmp_qtform.h"

namespace kiptel {

class SntpSheet : public QWidget {
  Q_OBJECT
 public:
  explicit SntpSheet(bool tcpVariant = false, QWidget* parent = nullptr);

  // Shows the SNTP settings of CurSlot.
  void DispSntpSheet();
  // The check the editor runs before leaving the sheet: tidies the set days,
  // always 0.
  std::int32_t Check(int slot);
  SheetForm& Form() { return form_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnList(const std::string& control);
  bool Loaded() const;

  bool tcp_;
  QtSheetForm form_;
  bool dispFlag_ = false;
};

}  // namespace kiptel
