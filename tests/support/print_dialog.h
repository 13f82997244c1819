// Qt's print dialog answered as a user answers it, on a machine without
// printers (the dialog offers a PDF file): the file's name typed over the
// one it shows, then OK (the question about replacing a file that is there
// answered Yes) or Cancel. Call it on the dialog from testing::WithModal.
#pragma once

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel::testing {

inline void AnswerPrintDialog(QWidget* dlg, const std::filesystem::path& pdf, bool ok = true) {
  auto* file = dlg->findChild<QLineEdit*>(QStringLiteral("filename"));
  auto* buttons = dlg->findChild<QDialogButtonBox*>();
  ASSERT_TRUE(file != nullptr && buttons != nullptr) << "no file name or buttons in the print dialog";
  const bool there = std::filesystem::exists(pdf);
  ASSERT_TRUE(ClickInto(file));
  ASSERT_TRUE(PressKey(Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(Type(QString::fromStdString(pdf.string())));
  if (!ok || !there) {
    EXPECT_TRUE(Click(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)));
    return;
  }
  WithModal(
      [](QWidget* question) {
        auto* box = qobject_cast<QMessageBox*>(question);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(Click(box->button(QMessageBox::Yes)));
      },
      [&] { EXPECT_TRUE(Click(buttons->button(QDialogButtonBox::Ok))); });
}

}  // namespace kiptel::testing
