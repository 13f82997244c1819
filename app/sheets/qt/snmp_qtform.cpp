/*
 * Answers the sheet procedures' requests for texts and list choices on Qt controls looked up by
 * name. The widget's type decides whether a request applies; accepted texts other than a list's go
 * on to WidgetForm. Choosing by index reports to `listSet`, while choosing by text does not.
 */
#include "app/sheets/qt/snmp_qtform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include "app/services/qt/dialogs/coredialogs.h"

namespace kiptel {

namespace {

// The controls whose text the sheets read and write.
bool HasText(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
         qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w);
}

}  // namespace

std::optional<std::string> QtSheetForm::Text(const std::string& control) {
  if (!HasText(Find(control))) return std::nullopt;
  return WidgetForm::Text(control);
}

bool QtSheetForm::SetText(const std::string& control, const std::string& text) {
  QWidget* w = Find(control);
  if (!HasText(w)) return false;
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setCurrentIndex(c->findText(ui::FromCp932(text)));
    return true;
  }
  return WidgetForm::SetText(control, text);
}

bool QtSheetForm::SetListIndex(const std::string& control, int index) {
  auto* c = qobject_cast<QComboBox*>(Find(control));
  if (!c || index < -1 || index >= c->count()) return false;
  c->setCurrentIndex(index);
  // Runs also when `index` was current already, a case in which Qt raises no change signal.
  if (listSet) listSet(control);
  return true;
}

bool QtSheetForm::AddListItem(const std::string& control, const std::string& text) {
  auto* c = qobject_cast<QComboBox*>(Find(control));
  if (!c) return false;
  const QSignalBlocker block(c);
  const int keep = c->currentIndex();
  c->addItem(ui::FromCp932(text));
  // Qt makes the first item of an empty list current; restoring `keep`, then -1, leaves nothing
  // chosen.
  c->setCurrentIndex(keep);
  return true;
}

}  // namespace kiptel
