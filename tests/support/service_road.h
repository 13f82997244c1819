// The service mode as a user turns it on: "NUVKO.CE(&E)" of the options menu,
// the access code typed into the dialog's box and its OK pressed.
#pragma once

#include <QLineEdit>
#include <QMainWindow>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel::testing {

// The manufacturer's access code (the program's shipped setting).
inline const QString kServiceAccessCode = QStringLiteral("/tmavrl.ce");

// True when the dialog showed and took the code (the service menu is then
// shown); a failure names what a user could not do.
inline bool EnterServiceMode(QMainWindow& w, const QString& code = kServiceAccessCode) {
  bool shown = false;
  bool done = true;
  WithModal(
      [&](QWidget* dlg) {
        shown = true;
        EXPECT_EQ(dlg->objectName(), QStringLiteral("frmNuvkoCe"));
        done = ClickInto(dlg->findChild<QLineEdit*>(QStringLiteral("txtPassword"))) && Type(code) &&
               Click(dlg, "cmdOk");
        // A code the dialog refused leaves it open: closed as a user gives up.
        if (done && dlg->isVisible()) {
          ADD_FAILURE() << "the access code was refused";
          Click(dlg, "cmdCancel");
          done = false;
        }
      },
      [&] { done = ChooseMenu(w, "menuOptionCe") && done; });
  return shown && done;
}

}  // namespace kiptel::testing
