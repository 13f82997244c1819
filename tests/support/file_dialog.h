// Qt's file dialog answered as a user answers it: the file's path typed over
// the name its name box shows, then Enter. Call it on the dialog from
// testing::WithModal.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/user_hands.h"

namespace kiptel::testing {

inline void ChooseFileByName(QWidget* dlg, const QString& path) {
  auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(ClickInto(name) && PressKey(Qt::Key_A, Qt::ControlModifier) && Type(path));
  // The name box's list of completions, opened and closed again while the
  // name was typed, hands the keys back to the dialog, as the window system
  // does (without one, the list stays the active window).
  hands_detail::Activate(name);
  EXPECT_TRUE(PressKey(Qt::Key_Return));
}

}  // namespace kiptel::testing
