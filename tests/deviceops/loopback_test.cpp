// Loopback test: address boxes, single and continuous tests, stopping,
// failures and the LAN refusal.
#include <gtest/gtest.h>

#include <limits>

#include "app/deviceops/loopback.h"
#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

using testing::FakeDevice;
using testing::FakeUi;

// One row holds the four box texts, the code expected back and the values expected in the output
// array. The values are compared for accepted rows and for the all-255 row.
struct AddrCase {
  std::array<std::string, 4> boxes;
  std::int32_t code;
  std::array<std::int32_t, 4> addr;
};

TEST(LoopbackAddr, BoxesToValues) {
  const AddrCase cases[] = {
      {{"10", "", "", ""}, 0, {10, 0, 0, 0}},
      {{"", "", "", ""}, kErrBadDestAddr, {0, 0, 0, 0}},
      {{"255", "255", "255", "255"}, kErrBadDestAddr, {255, 255, 255, 255}},
      {{"300", "1", "2", "3"}, 0, {300, 1, 2, 3}},   // no range check: the library takes the low byte
      {{"1.5", "2.5", "x", "7a"}, 0, {2, 2, 0, 7}},  // rounded half to even; leading number only
      {{"", "", "", "9999999999"}, 0, {0, 0, 0, std::numeric_limits<std::int32_t>::max()}},
  };
  for (const auto& c : cases) {
    // Starting from -1, a value nobody wrote would show up, since an empty box has to give 0.
    std::array<std::int32_t, 4> addr{-1, -1, -1, -1};
    EXPECT_EQ(LoopbackAddrFromBoxes(c.boxes, addr), c.code) << c.boxes[0];
    // The all-255 row is refused with kErrBadDestAddr, yet its values must still have been written
    // out. For the all-empty row the code alone counts.
    if (c.code == 0 || c.addr[0] == 255) {
      EXPECT_EQ(addr, c.addr) << c.boxes[0];
    }
  }
  // The count starts again at 0 after the largest 32-bit value, so a long continuous test cannot
  // overflow a signed integer.
  EXPECT_EQ(NextLoopbackCount(std::numeric_limits<std::int32_t>::max()), 0);
  EXPECT_EQ(NextLoopbackCount(41), 42);
}

class LoopbackRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each text is appended rather than overwritten, so the tests can check the order of the
    // updates as well as the last one.
    view.setCounter = [this](const std::string& t) { counter.push_back(t); };
    view.setMac = [this](const std::string& t) { mac = t; };
    view.enableCancel = [this](bool on) { cancel.push_back(on); };
  }
  void Ok(LoopbackCommand cmd, bool lan = false) { LoopbackOk(state, &dev, 4, lan, boxes, cmd, view); }

  FakeUi ui;
  FakeDevice dev;
  LoopbackState state;
  LoopbackView view;
  std::array<std::string, 4> boxes{"192", "168", "3", "44"};
  std::vector<std::string> counter;
  std::string mac;
  std::vector<bool> cancel;
};

TEST_F(LoopbackRun, SingleTestShowsCountAndMac) {
  dev.Fill("ExecLoopback", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
  Ok(LoopbackCommand::Single);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "ExecLoopback", "EndCom"}));
  EXPECT_EQ(dev.calls().at(1).slot, 4);
  EXPECT_EQ(dev.calls().at(1).args, (std::vector<std::int32_t>{192, 168, 3, 44}));
  // "0" is shown before the exchange and "1" once it has succeeded; a failed exchange leaves "0"
  // as the last text.
  EXPECT_EQ(counter, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(mac, "00 1A 2B 3C 4D 5E");
  EXPECT_EQ(state.LoopbackRunning, 0);
  EXPECT_EQ(state.LoopbackStop, kFlagSet);
}

TEST_F(LoopbackRun, FailedSingleTestClosesTheLineThenTells) {
  dev.Return("ExecLoopback", 12370);
  ui.dialogs.ExpectMessage(kAnswerOk);
  Ok(LoopbackCommand::Single);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "ExecLoopback", "EndCom"}));
  EXPECT_EQ(counter, (std::vector<std::string>{"0"}));
  EXPECT_NE(ui.dialogs.messages().at(0).text.find("12370"), std::string::npos);
}

TEST_F(LoopbackRun, LineNotReadySkipsTheTest) {
  dev.Return("StartCom", 322);
  ui.dialogs.ExpectMessage(kAnswerOk);
  Ok(LoopbackCommand::Continuous);
  // EndCom follows even though StartCom failed, and the cancel button is enabled again on this
  // path too.
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "EndCom"}));
  EXPECT_EQ(cancel, (std::vector<bool>{false, true}));
}

TEST_F(LoopbackRun, ContinuousTestRunsUntilStopped) {
  dev.Fill("SetLoopback", {1, 2, 3, 4, 5, 6});
  int exchanges = 0;
  // The yield hook calls LoopbackOk again while the outer continuous call is still running. The
  // Single command on the second pass must leave no trace in the device calls, and Stop on the
  // third ends the loop after exactly three exchanges.
  view.yield = [&] {
    if (++exchanges == 3) Ok(LoopbackCommand::Stop);  // the user's "停止" + OK
    if (exchanges == 2) Ok(LoopbackCommand::Single);  // refused while running
  };
  Ok(LoopbackCommand::Continuous);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "SetLoopback", "ExecLoopback2", "ExecLoopback2",
                                                   "ExecLoopback2", "EndCom"}));
  EXPECT_EQ(counter, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(mac, "01 02 03 04 05 06");
  EXPECT_EQ(state.LoopbackCount, 3);
  EXPECT_EQ(state.LoopbackRunning, 0);
  // Disabled at the start, still disabled by the stop (test running), enabled at the end.
  EXPECT_EQ(cancel, (std::vector<bool>{false, false, true}));
}

TEST_F(LoopbackRun, ContinuousTestEndingInFailureKeepsTheCount) {
  // Scripted results are used up in order: the first exchange succeeds, the second fails with
  // 12305. The count therefore stays at 1.
  dev.Return("ExecLoopback2", 0);
  dev.Return("ExecLoopback2", 12305);
  ui.dialogs.ExpectMessage(kAnswerOk);
  Ok(LoopbackCommand::Continuous);
  EXPECT_EQ(state.LoopbackCount, 1);
  EXPECT_EQ(counter.back(), "1");
  EXPECT_EQ(dev.Names().back(), "EndCom");
}

TEST_F(LoopbackRun, RefusedInputStartsNothing) {
  ui.dialogs.ExpectMessage(kAnswerOk);  // LAN
  Ok(LoopbackCommand::Single, true);
  EXPECT_EQ(ui.dialogs.messages().at(0).text, kLoopbackLanText);
  boxes = {"", "", "", ""};
  ui.dialogs.ExpectMessage(kAnswerOk);  // 20010
  Ok(LoopbackCommand::Continuous);
  EXPECT_EQ(ui.dialogs.messages().at(1).text, GetErrMsg(kErrBadDestAddr));
  // Both refusals come before the line is opened, so not even StartCom is sent.
  EXPECT_TRUE(dev.calls().empty());
  // Stop needs no address.
  Ok(LoopbackCommand::Stop);
  EXPECT_EQ(state.LoopbackStop, kFlagSet);
  // The single entry comes from Stop, so the two refused commands never touched the cancel button.
  // With no test running Stop enables it, whereas during a test it leaves it disabled.
  EXPECT_EQ(cancel, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace kiptel
