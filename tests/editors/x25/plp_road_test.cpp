// The PLP details' 残り with a user's hands: the X.25 slot (5) and the
// four-channel X.25 slot (6) of the demo unit read from the device simulator
// through the data menu, 詳細設定 ... opened from 通信(1) with a channel
// chosen, an LCN count typed into the LCN box of an LCGN and left with Tab,
// then a click back into the box: leaving shows what is left of the line's
// LCNs, entering the box again the most that LCGN may have while the others
// keep theirs.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "app/editors/x25/image.h"
#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/real_boxes.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

// One LCGN's count typed (and left with Tab).
struct Typed {
  int lcgn;
  const char* count;
};
struct RoomCase {
  const char* name;
  int slot;
  int channel;   // chosen on 通信(1)
  Typed before;  // typed first into another LCGN (null count: nothing)
  Typed typed;   // typed, left, and clicked into again
  int afterTab;  // 残り once the box is left
  int entering;  // 残り once it is clicked into again
  bool lan = true;
};
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class PlpRoomRoad : public testing::ProgramRoadOn<RoomCase> {
 protected:
  PlpRoomRoad() : ProgramRoadOn({"x25plproom", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
};

TEST_P(PlpRoomRoad, EnteringTheLcnBoxShowsTheMostItsLcgnMayHave) {
  const RoomCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({c.slot}));
  SelectSlot(c.slot);
  if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
  QWidget* ed = ActiveChild();
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(c.slot)], kFlagSet);
  auto* channels = ed->findChild<QComboBox*>("cboX25Ch");
  ASSERT_TRUE(testing::ShowTabOf(channels));
  ASSERT_TRUE(testing::ChooseItem(channels, c.channel));

  // The demo's channels hold no LCNs: what is typed is all there is.
  const x25::LcgnCounts none{};
  ASSERT_EQ(x25::CountLcns(std::as_const(kiptel::Setup()).x25Records[static_cast<std::size_t>(c.slot)].ChImage(c.channel),
                           248, false),
            none);

  QString left, entered, count;
  bool walked = false;
  testing::RealBoxes notices(&W());
  testing::WithModal(
      [&](QWidget* plp) {
        [&] {
          auto* lcgns = plp->findChild<QComboBox*>("cboLCGNX25");
          auto* box = plp->findChild<QLineEdit*>("txtLCN");
          auto* room = plp->findChild<QLabel*>("lblZan");
          ASSERT_TRUE(lcgns != nullptr && box != nullptr && room != nullptr);
          for (const Typed& t : {c.before, c.typed}) {
            if (t.count == nullptr) continue;
            if (lcgns->currentIndex() != t.lcgn) {
              ASSERT_TRUE(testing::ChooseItem(lcgns, t.lcgn));
            }
            ASSERT_TRUE(testing::TypeInto(box, t.count) && testing::PressKey(Qt::Key_Tab));
            ASSERT_NE(QApplication::focusWidget(), box);
          }
          left = room->text();
          ASSERT_TRUE(testing::ClickInto(box));
          ASSERT_EQ(QApplication::focusWidget(), box);
          entered = room->text();
          count = box->text();
          walked = true;
        }();
        EXPECT_TRUE(testing::Click(plp, "cmdCancelX25"));
      },
      [&] { EXPECT_TRUE(testing::Click(ed, "cmdLCGNX25")); });
  ASSERT_TRUE(walked);
  EXPECT_EQ(count.toStdString(), c.typed.count);
  EXPECT_EQ(left.toStdString(), std::to_string(c.afterTab)) << "once left";
  EXPECT_EQ(entered.toStdString(), std::to_string(c.entering)) << "once clicked into again";
  EXPECT_TRUE(notices.texts.isEmpty()) << notices.texts.join(" | ").toStdString();
}

// The X.25 line has 248 LCNs, the four-channel board's channel 16.
INSTANTIATE_TEST_SUITE_P(
    Demo, PlpRoomRoad,
    ::testing::Values(RoomCase{"x25_lcgn0", 5, 0, {0, nullptr}, {0, "5"}, 243, 248},
                      RoomCase{"x25_lcgn3_beside_lcgn1", 5, 0, {1, "40"}, {3, "7"}, 201, 208},
                      RoomCase{"four_channel_ch3_lcgn0", 6, 2, {0, nullptr}, {0, "3"}, 13, 16},
                      RoomCase{"four_channel_ch2_lcgn2_beside_lcgn0", 6, 1, {0, "4"}, {2, "5"}, 7, 12}),
    [](const ::testing::TestParamInfo<RoomCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel
