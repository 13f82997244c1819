// Answers the real slot picker ("frmSlotSetup") of the next menu commands
// as a user does: exactly the given slots ticked, then OK. For the road
// tests that run Kiptel2's main window.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <vector>

#include "tests/support/user_hands.h"

namespace kiptel::testing {

class PickerDriver {
 public:
  PickerDriver() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  // The slots ticked in the next picker shown.
  void Next(std::vector<int> ticked) { picks_.push_back(std::move(ticked)); }
  bool done() const { return picks_.empty(); }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != "frmSlotSetup" || picks_.empty() || modal == answered_) return;
    answered_ = modal;
    // (the pick stays queued until OK: a watcher of pickers nobody asked for
    // sees this one asked for while the clicks turn the event loop)
    const std::vector<int> ticked = picks_.front();
    QPointer<QWidget> open = modal;
    for (int s = 0; s < 15 && open; ++s) {
      auto* box = modal->findChild<QCheckBox*>(QStringLiteral("chkSlot_%1").arg(s));
      // (a slot the picker does not show is not a user's to tick)
      if (box == nullptr || !box->isVisible() || !box->isEnabled()) continue;
      const bool want = std::find(ticked.begin(), ticked.end(), s) != ticked.end();
      if (box->isChecked() != want) {
        EXPECT_TRUE(testing::Click(box));
      }
    }
    if (!open) {
      picks_.pop_front();
      ADD_FAILURE() << "the slot picker closed while its slots were ticked";
      return;
    }
    EXPECT_TRUE(testing::Click(modal->findChild<QPushButton*>("cmdOk")));
    picks_.pop_front();
  }
  QTimer timer_;
  std::deque<std::vector<int>> picks_;
  // Null once that picker is gone: the next one may be made at its address.
  QPointer<QWidget> answered_;
};

}  // namespace kiptel::testing
