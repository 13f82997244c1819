// The controls of a setup editor's SNMP and SNTP sheets and of the SNMP trap
// dialog, as the sheet procedures of snmp.h and sntp.h reach them.
//
// The procedures find controls by object name; an item of a control array is
// "<array>_<index>" (ControlName of ui_services.h), e.g. "txtSnmpIp_4".
// `SheetForm` adds to `FormAccess` what those procedures need beyond texts,
// list choices and the enabled state: visibility, refilling a list, the input
// focus and the window's own name. A setter answers false for a control the
// window does not have; the procedures pass over such controls, so the trap
// dialog (which has only the trap entry controls) and the editors share them.
// Texts are CP932.
#pragma once

#include "app/services/ui_services.h"

#include <string>

namespace kiptel {

class SheetForm : public FormAccess {
 public:
  virtual bool SetVisible(const std::string& control, bool on) = 0;
  // Empties a list or combo box (no item chosen afterwards).
  virtual bool ClearList(const std::string& control) = 0;
  // Appends an item to a list or combo box.
  virtual bool AddListItem(const std::string& control, const std::string& text) = 0;
  // Gives the control the input focus.
  virtual bool SetFocus(const std::string& control) = 0;
  // The window's name, e.g. "frmSnmpTrap" or "frmSetupInfo".
  virtual std::string FormName() = 0;
};

}  // namespace kiptel
