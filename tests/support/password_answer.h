// Answers the next Zengin password dialog of a road test when it shows: the
// password typed into both boxes, then "設定".
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/tab_of.h"

namespace kiptel::testing {

// `dialog`: the dialog's object name ("frmZGAuthPass", "frmZGConPass").
inline void TypePasswordNext(const char* dialog, const QString& pw) {
  auto* timer = new QTimer(qApp);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, dialog, pw] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m->objectName() != QLatin1String(dialog)) {
      if (++*tries < 2000) return;
      ADD_FAILURE() << dialog << " was not shown";
    } else {
      for (int i = 0; i < 2; ++i) EXPECT_TRUE(TypeInto(m->findChild<QLineEdit*>(QStringLiteral("PassText_%1").arg(i)), pw));
      EXPECT_TRUE(testing::Click(m->findChild<QPushButton*>(QStringLiteral("cmdOK"))));
    }
    timer->stop();
    timer->deleteLater();
  });
  timer->start(5);
}

}  // namespace kiptel::testing
