// The road tests of what the setup editors offer: the program on the demo
// unit (every slot's protocol in the ini, the definition files installed
// beside the program), its editors opened and their data brought through
// the menus. The including target defines KIPTEL_STAGE.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <vector>

#include "app/services/qt/dialogs/dialogs.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"

namespace kiptel::testing {

// A control a user enters data or acts with: a box, a list, a button, a
// check box or option, a grid, a text, a number box.
inline bool TakesInput(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const QAbstractItemView*>(w) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

template <typename Param>
class OfferRoad : public ProgramRoadOn<Param> {
 protected:
  explicit OfferRoad(const char* folder) : ProgramRoadOn<Param>({folder, devsim::demo_codes(), true, true, true}) {
    devsim::load_demo(this->sim);
  }
  // (the program default reads the definition files installed beside the program)
  void WriteProgramFiles() override { InstallDefinitionFiles(KIPTEL_STAGE, this->dir_.path); }

  // The editor of `slot`, opened through the slot menu and the setup menu.
  QWidget* OpenEditorOf(int slot) {
    this->SelectSlot(slot);
    this->Trigger("menuMainSetupEdit");
    return this->ActiveChild();
  }
  // The data menu's `item` (a read from the unit, the program default)
  // brings `slot` its data: the slot picker's OK on it, the result list
  // closed.
  void BringData(int slot, const char* item) {
    this->picker_.ExpectOk({slot});
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    this->Trigger(item);
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
  }
  // Each control of `names` in editor `e`, its sheet shown in the tab bar,
  // visible and offered (`when`: in what state of the editor).
  void ExpectOffered(QWidget* e, const std::vector<const char*>& names, const char* when) {
    for (const char* name : names) {
      SCOPED_TRACE(name);
      auto* w = e->findChild<QWidget*>(QString::fromLatin1(name));
      ASSERT_NE(w, nullptr);
      ASSERT_TRUE(ShowTabOf(w));
      EXPECT_TRUE(w->isVisible());
      EXPECT_TRUE(w->isEnabled()) << "not offered " << when;
    }
  }
};

}  // namespace kiptel::testing
