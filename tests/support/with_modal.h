// Drives a modal window in a GUI test: `inside` runs on the modal window that
// `open` shows, in a pass of that window's own event loop. The window is
// waited for (`open` may turn the event loop before it shows the window, as
// a user's click through the menus does); one that was already open when
// this was called is not taken for it. ClosingEveryModal closes with the
// keyboard every modal window a press opens.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kiptel::testing {

inline void WithModal(const std::function<void(QWidget*)>& inside, const std::function<void()>& open) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  QPointer<QTimer> poll = new QTimer;
  poll->setInterval(5);
  const QDeadlineTimer deadline(20000);
  QTimer* timer = poll;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, before, deadline, inside] {
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal == nullptr || modal == before) && !deadline.hasExpired()) return;
    timer->stop();
    timer->deleteLater();
    if (modal == nullptr || modal == before) {
      ADD_FAILURE() << "no modal window opened";
      return;
    }
    inside(modal);
  });
  timer->start();
  // A window `open` leaves to a later pass of the event loop is still
  // waited for after it returns.
  open();
}

// Every modal window that opens while `press` runs is closed once the focus
// is in it: with Esc, else (a window that has no cancel key) with Enter on
// the button that has the focus, else with Space on it (a window whose
// buttons are no default button). A window none of them closes fails the
// test and is closed, so that the test cannot hold. The names of the
// windows it closed (their class for one without a name), in order.
inline QStringList ClosingEveryModal(const std::function<void()>& press) {
  QPointer<QWidget> base = QApplication::activeModalWidget();
  QTimer closer;
  int waited = 0;
  QPointer<QWidget> noted, escaped, entered, spaced;
  QStringList closed;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == base) return;
    if (noted != modal) {
      noted = modal;
      closed << (modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                               : modal->objectName());
    }
    QWidget* focus = QApplication::focusWidget();
    if ((focus == nullptr || focus->window() != modal) && ++waited < 2000) return;
    waited = 0;
    QWidget* target = focus != nullptr && focus->window() == modal ? focus : modal;
    const bool onButton = qobject_cast<QPushButton*>(target) != nullptr;
    if (escaped != modal) {
      escaped = modal;
      QTest::keyClick(target, Qt::Key_Escape);
    } else if (entered != modal && onButton) {
      entered = modal;
      QTest::keyClick(target, Qt::Key_Return);
    } else if (spaced != modal && onButton) {
      spaced = modal;
      QTest::keyClick(target, Qt::Key_Space);
    } else {
      ADD_FAILURE() << "neither Esc nor Enter closes " << modal->windowTitle().toStdString();
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      else modal->close();
    }
  });
  closer.start();
  press();
  closer.stop();
  return closed;
}

}  // namespace kiptel::testing
