// The controls of a Qt window as the SNMP and SNTP sheet procedures reach
// them (`SheetForm`, app/common/snmp_form.h): found by object name below a
// root widget; texts converted between CP932 and the widgets' UTF-8.
//
// A list choice set through the form reports itself to `listSet` (as a
// user's choice does through the window's own signal), so the window's
// click handling runs for choices the procedures make as well.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/common/snmp_form.h"

namespace kiptel {

class QtSheetForm : public SheetForm {
 public:
  QtSheetForm(QWidget* root, std::string formName) : root_(root), formName_(std::move(formName)) {}

  std::function<void(const std::string& control)> listSet;

  std::optional<std::string> Text(const std::string& control) override;
  bool SetText(const std::string& control, const std::string& text) override;
  std::optional<bool> Checked(const std::string& control) override;
  bool SetChecked(const std::string& control, bool on) override;
  std::optional<bool> Enabled(const std::string& control) override;
  bool SetEnabled(const std::string& control, bool on) override;
  std::optional<int> ListIndex(const std::string& control) override;
  bool SetListIndex(const std::string& control, int index) override;
  std::optional<int> ListCount(const std::string& control) override;
  std::optional<std::string> ListText(const std::string& control, int item) override;
  bool SetVisible(const std::string& control, bool on) override;
  bool ClearList(const std::string& control) override;
  bool AddListItem(const std::string& control, const std::string& text) override;
  bool SetFocus(const std::string& control) override;
  std::string FormName() override { return formName_; }

 private:
  QWidget* Find(const std::string& control) const;

  QWidget* root_;
  std::string formName_;
};

}  // namespace kiptel
