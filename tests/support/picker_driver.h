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
    const std::vector<int> ticked = picks_.front();
    picks_.pop_front();
    for (int s = 0; s < 15; ++s) {
      auto* box = modal->findChild<QCheckBox*>(QStringLiteral("chkSlot_%1").arg(s));
      if (box == nullptr || !box->isEnabled()) continue;
      const bool want = std::find(ticked.begin(), ticked.end(), s) != ticked.end();
      if (box->isChecked() != want) box->click();
    }
    modal->findChild<QPushButton*>("cmdOk")->click();
  }
  QTimer timer_;
  std::deque<std::vector<int>> picks_;
  // Null once that picker is gone: the next one may be made at its address.
  QPointer<QWidget> answered_;
};

}  // namespace kiptel::testing
