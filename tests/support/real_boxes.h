// Message boxes shown for real in a road test: while it lives, every message
// box the program asks for is the box the program shows (Dialogs::MessageBox,
// over the window given), and a user's hand presses Enter in it once it is
// the active window: its default button, or the button that has the focus.
// The texts are kept. Any other dialog (a file dialog, an input box) fails
// the test and is cancelled. ProgramBoxes shows every box where the program
// itself shows it, for the test's hands to answer.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/services/qt/dialogs/dialogs.h"
#include "tests/support/user_hands.h"

namespace kiptel::testing {

class RealBoxes {
 public:
  explicit RealBoxes(QWidget* over) {
    ui::Dialogs::SetAnswerer([this, over](const ui::DialogRequest& r) { return Show(over, r); });
  }
  ~RealBoxes() { ui::Dialogs::SetAnswerer(nullptr); }
  RealBoxes(const RealBoxes&) = delete;
  RealBoxes& operator=(const RealBoxes&) = delete;

  QStringList texts;

 private:
  ui::DialogResponse Show(QWidget* over, const ui::DialogRequest& r) {
    if (r.kind != ui::DlgKind::Message) {
      ADD_FAILURE() << "unexpected dialog: " << r.text.toStdString();
      return {ui::DlgAnswer::Cancel, {}};
    }
    texts << r.text;
    const std::unique_ptr<QMessageBox> box = ui::Dialogs::MessageBox(over, r);
    QPointer<QMessageBox> shown(box.get());
    // Enter, once the box is the window the keys go to.
    QTimer::singleShot(0, [shown] {
      if (shown == nullptr) return;
      if (!hands_detail::WaitFor([shown] { return shown == nullptr || QApplication::activeWindow() == shown; }) ||
          shown == nullptr)
        return;
      EXPECT_TRUE(PressKey(Qt::Key_Return));
    });
    const int pressed = box->exec();
    switch (pressed) {
      case QMessageBox::Ok: return {ui::DlgAnswer::Ok, {}};
      case QMessageBox::Cancel: return {ui::DlgAnswer::Cancel, {}};
      case QMessageBox::Yes: return {ui::DlgAnswer::Yes, {}};
      case QMessageBox::No: return {ui::DlgAnswer::No, {}};
      case QMessageBox::Retry: return {ui::DlgAnswer::Retry, {}};
      case QMessageBox::Abort: return {ui::DlgAnswer::Abort, {}};
      case QMessageBox::Ignore: return {ui::DlgAnswer::Ignore, {}};
      default: return {r.defaultAnswer, {}};
    }
  }
};

// While it lives, every message box the program asks for is shown as the
// program shows it (its place, its owner), for the test to answer with a
// user's keys (ClosingEveryModal, WithModal); what each asked for is kept.
class ProgramBoxes {
 public:
  ProgramBoxes() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      asked.push_back(r);
      ui::DialogResponse shown;
      shown.show = true;
      return shown;
    });
  }
  ~ProgramBoxes() { ui::Dialogs::SetAnswerer(nullptr); }
  ProgramBoxes(const ProgramBoxes&) = delete;
  ProgramBoxes& operator=(const ProgramBoxes&) = delete;

  std::vector<ui::DialogRequest> asked;
};

}  // namespace kiptel::testing
