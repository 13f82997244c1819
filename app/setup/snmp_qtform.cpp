/*
 * Carries out the sheet procedures' reads and changes on real Qt widgets. Each call looks its
 * control up afresh by name and casts it to a fitting widget type; a missing or unsuitable control
 * gives nullopt or false instead of an error. Changes use the ordinary Qt setters, so the widgets'
 * signals fire as usual, except while AddListItem fills a list.
 */
#include "app/setup/snmp_qtform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include "app/common/ui/coredialogs.h"

namespace kiptel {

// findChild searches only below the root, so the root's own name is compared first. The result is
// null when nothing matches, which the qobject_casts of the callers pass on as null.
QWidget* QtSheetForm::Find(const std::string& control) const {
  const QString name = QString::fromStdString(control);
  if (root_->objectName() == name) return root_;
  return root_->findChild<QWidget*>(name);
}

std::optional<std::string> QtSheetForm::Text(const std::string& control) {
  QWidget* w = Find(control);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return ui::ToCp932(e->text());
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return ui::ToCp932(e->toPlainText());
  if (auto* c = qobject_cast<QComboBox*>(w)) return ui::ToCp932(c->currentText());
  if (auto* l = qobject_cast<QLabel*>(w)) return ui::ToCp932(l->text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return ui::ToCp932(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return ui::ToCp932(g->title());
  return std::nullopt;
}

bool QtSheetForm::SetText(const std::string& control, const std::string& text) {
  QWidget* w = Find(control);
  const QString t = ui::FromCp932(text);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(t);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    e->setPlainText(t);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A text that is not in the list gives index -1, which clears the choice, and the call still
    // returns true. Unlike SetListIndex, this path does not call listSet.
    c->setCurrentIndex(c->findText(t));
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(t);
  } else {
    return false;
  }
  return true;
}

std::optional<bool> QtSheetForm::Checked(const std::string& control) {
  if (auto* b = qobject_cast<QAbstractButton*>(Find(control))) return b->isChecked();
  return std::nullopt;
}

bool QtSheetForm::SetChecked(const std::string& control, bool on) {
  auto* b = qobject_cast<QAbstractButton*>(Find(control));
  if (!b) return false;
  // Qt ignores this for a button that is not checkable, yet the result is still true.
  b->setChecked(on);
  return true;
}

std::optional<bool> QtSheetForm::Enabled(const std::string& control) {
  // Qt also reports false when a parent is disabled, so this can differ from the last SetEnabled.
  if (QWidget* w = Find(control)) return w->isEnabled();
  return std::nullopt;
}

bool QtSheetForm::SetEnabled(const std::string& control, bool on) {
  QWidget* w = Find(control);
  if (!w) return false;
  w->setEnabled(on);
  return true;
}

std::optional<int> QtSheetForm::ListIndex(const std::string& control) {
  if (auto* c = qobject_cast<QComboBox*>(Find(control))) return c->currentIndex();
  return std::nullopt;
}

bool QtSheetForm::SetListIndex(const std::string& control, int index) {
  auto* c = qobject_cast<QComboBox*>(Find(control));
  // Index -1 is allowed and clears the choice; a list of three items accepts -1 to 2.
  if (!c || index < -1 || index >= c->count()) return false;
  c->setCurrentIndex(index);
  // Called even when the index was already set, a case in which Qt itself sends no change signal.
  if (listSet) listSet(control);
  return true;
}

std::optional<int> QtSheetForm::ListCount(const std::string& control) {
  if (auto* c = qobject_cast<QComboBox*>(Find(control))) return c->count();
  return std::nullopt;
}

std::optional<std::string> QtSheetForm::ListText(const std::string& control, int item) {
  auto* c = qobject_cast<QComboBox*>(Find(control));
  if (!c || item < 0 || item >= c->count()) return std::nullopt;
  return ui::ToCp932(c->itemText(item));
}

bool QtSheetForm::SetVisible(const std::string& control, bool on) {
  QWidget* w = Find(control);
  if (!w) return false;
  w->setVisible(on);
  return true;
}

bool QtSheetForm::ClearList(const std::string& control) {
  auto* c = qobject_cast<QComboBox*>(Find(control));
  if (!c) return false;
  c->clear();
  c->setCurrentIndex(-1);
  return true;
}

bool QtSheetForm::AddListItem(const std::string& control, const std::string& text) {
  auto* c = qobject_cast<QComboBox*>(Find(control));
  if (!c) return false;
  // Qt selects the first item added to an empty list by itself. Restoring the old index, -1 in
  // that case, undoes this, and the blocker keeps both changes from looking like a user's choice.
  const QSignalBlocker block(c);
  const int keep = c->currentIndex();
  c->addItem(ui::FromCp932(text));
  c->setCurrentIndex(keep);
  return true;
}

bool QtSheetForm::SetFocus(const std::string& control) {
  QWidget* w = Find(control);
  if (!w) return false;
  w->setFocus();
  return true;
}

}  // namespace kiptel
