// The controls of a Qt window as the core reaches them: by object name.
//
//   "<name>"              a widget whose objectName is <name>
//   "<tabs>_<i>"          page i of the QTabWidget <tabs> (text: tab caption,
//                         enabled: the tab's state); ListCount / ListIndex of
//                         <tabs> are its number of pages / the page shown
//   "<grid>_<row>_<col>"  a cell of the QTableWidget <grid> (fixed cells too)
//
// Texts cross as CP932 bytes. A getter answers nullopt, a setter false, for a
// name the window does not have.
#pragma once

#include "app/sheets/snmp_form.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace kiptel {

class WidgetForm : public SheetForm {
 public:
  explicit WidgetForm(QWidget* root) : root_(root) {}

  std::optional<std::string> Text(const std::string& control) override;
  bool SetText(const std::string& control, const std::string& text) override;
  // A text box: ui::ShowWhenTaken (services/qt/boxes/sheetwidgets.h).
  bool CorrectText(const std::string& control, const std::string& text) override;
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
  std::string FormName() override;

  // The widget of that object name (the root itself included), or null.
  QWidget* Find(const std::string& control) const;

 private:
  QPointer<QWidget> root_;
  // The widgets found so far by name: a window's sheets reach the same
  // controls on every redisplay, and a search of the whole widget tree for
  // each of them stalls the window. An entry counts only while its widget
  // lives, keeps its name and still sits under the root.
  mutable QHash<QString, QPointer<QWidget>> found_;

  // The widget found so far by `name` that still counts (see above), or null.
  QWidget* Found(const QString& name) const;
};

}  // namespace kiptel
