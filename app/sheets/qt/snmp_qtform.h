// The controls of a Qt window as the SNMP and SNTP sheet procedures reach
// them (`SheetForm`, app/sheets/snmp_form.h): a `WidgetForm` (found by object
// name below a root widget; texts converted between CP932 and the widgets'
// UTF-8) with the sheets' own rules for texts and list choices.
//
// A list choice set through the form reports itself to `listSet` (as a
// user's choice does through the window's own signal), so the window's
// click handling runs for choices the procedures make as well.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/sheets/qt/formaccess.h"

namespace kiptel {

class QtSheetForm : public WidgetForm {
 public:
  QtSheetForm(QWidget* root, std::string formName) : WidgetForm(root), formName_(std::move(formName)) {}

  std::function<void(const std::string& control)> listSet;

  // Only text-bearing controls answer; a list's text chooses the item of
  // that text (none when no item has it).
  std::optional<std::string> Text(const std::string& control) override;
  bool SetText(const std::string& control, const std::string& text) override;
  // An index outside the list is refused; a choice made reports to `listSet`.
  bool SetListIndex(const std::string& control, int index) override;
  // Adding an item keeps the choice and raises no change signal.
  bool AddListItem(const std::string& control, const std::string& text) override;
  std::string FormName() override { return formName_; }

 private:
  std::string formName_;
};

}  // namespace kiptel
