// The demo unit read from the device simulator into the real main window,
// driven as a user drives it: on the TLS board (slot C) a cipher suite is
// switched with Space on its row of "暗号ｽｲｰﾄ", as a click switches it; on the
// four-channel X.25 board (slot 6) a channel copy carried out leaves
// "ｽﾛｯﾄｺﾋﾟｰ" to be pressed.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/record.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::PressKey;
using testing::Road;

class CopyKeysDemo : public testing::ProgramRoad {
 protected:
  CopyKeysDemo() : ProgramRoad({"copykeys", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  void WriteProgramFiles() override {
    for (const auto& e : std::filesystem::directory_iterator(KIPTEL_STAGE))
      if (e.path().extension() == ".def") std::filesystem::copy_file(e.path(), dir_.path / e.path().filename());
  }
  QWidget* Editor() { return ActiveChild(); }
  // Every slot of the unit from the device, then the editor of `slot`.
  void ReadAllAndEdit(int slot) {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
    SelectSlot(slot);
    if (Editor() == nullptr) Trigger("menuMainSetupEdit");
    QApplication::processEvents();
    ASSERT_NE(Editor(), nullptr);
  }
  template <typename T>
  T* Named(const char* name) {
    auto* w = Editor()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The tab captioned `caption`, chosen with a click on it.
  bool ChooseTab(QTabWidget* tabs, const char* caption) {
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == QString::fromUtf8(caption)) return testing::ChooseTab(tabs, i);
    ADD_FAILURE() << "no tab " << caption;
    return false;
  }
};

// Tab pressed until `target` has the focus; false when it never comes.
bool TabTo(QWidget* target) {
  for (int i = 0; i < 200; ++i) {
    if (QApplication::focusWidget() == target) return true;
    if (!PressKey(Qt::Key_Tab)) return false;
  }
  return QApplication::focusWidget() == target;
}

TEST_P(CopyKeysDemo, SpaceOnACipherSuiteRowSwitchesIt) {
  constexpr int kSlotC = 12;
  ASSERT_NO_FATAL_FAILURE(ReadAllAndEdit(kSlotC));
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(ChooseTab(tabs, "暗号ｽｲｰﾄ"));
  auto* grid = Named<QTableWidget>("grdCiphersuite");
  ASSERT_NE(grid, nullptr);
  const auto& suites = ZgPkg().ztls[kSlotC].ServerCertBlocks[0].Suites;
  ASSERT_FALSE(suites[1].SuiteName.empty()) << "the demo unit offers two suites";
  const std::int16_t first = suites[0].Selected;
  const std::int16_t second = suites[1].Selected;
  kiptel::Setup().SlotModified[kSlotC] = kFlagClear;
  ASSERT_TRUE(TabTo(grid));
  // Down to the second suite's row (row 0 holds the headings).
  while (grid->currentRow() < 2) ASSERT_TRUE(PressKey(Qt::Key_Down));
  ASSERT_EQ(grid->currentRow(), 2);
  ASSERT_TRUE(PressKey(Qt::Key_Space));
  EXPECT_EQ(suites[1].Selected, second != 0 ? 0 : -1) << "Space leaves the suite as it was";
  EXPECT_EQ(suites[0].Selected, first);
  EXPECT_EQ(grid->item(2, 1)->text(), second != 0 ? QString() : QString::fromUtf8("レ"));
  EXPECT_EQ(kiptel::Setup().SlotModified[kSlotC], kFlagSet);
  // The focus stays on the row: Space again switches it back.
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentRow(), 2);
  ASSERT_TRUE(PressKey(Qt::Key_Space));
  EXPECT_EQ(suites[1].Selected, second);
  EXPECT_EQ(grid->item(2, 1)->text(), second != 0 ? QString::fromUtf8("レ") : QString());
}

TEST_P(CopyKeysDemo, TheSlotCopyStaysAfterAChannelCopy) {
  ASSERT_NO_FATAL_FAILURE(ReadAllAndEdit(6));
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  auto* channel = Named<QComboBox>("cboX25Ch");
  auto* chCopy = Named<QPushButton>("cmdChCopy");
  auto* slotCopy = Named<QPushButton>("cmdSlotCopy");
  ASSERT_TRUE(channel != nullptr && chCopy != nullptr && slotCopy != nullptr);
  ASSERT_TRUE(testing::ChooseTab(tabs, 3));
  ASSERT_TRUE(testing::ChooseItem(channel, 0));
  EXPECT_TRUE(slotCopy->isEnabled());
  bool copied = false;
  testing::WithModal(
      [&](QWidget* dlg) {
        auto* dest = dlg->findChild<QComboBox*>(QStringLiteral("cboCopy_1"));
        ASSERT_NE(dest, nullptr);
        ASSERT_GT(dest->count(), 0);
        EXPECT_TRUE(testing::ChooseItem(dest, dest->count() - 1));
        copied = testing::Click(dlg, "cmdOk");
      },
      [&] { ASSERT_TRUE(testing::Click(chCopy)); });
  ASSERT_TRUE(copied);
  QApplication::processEvents();
  EXPECT_EQ(App().PickCancelled, 0) << "the channel copy was carried out";
  EXPECT_TRUE(slotCopy->isEnabled()) << "ｽﾛｯﾄｺﾋﾟｰ is grey after the channel copy";
  EXPECT_TRUE(chCopy->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Lan, CopyKeysDemo, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel
