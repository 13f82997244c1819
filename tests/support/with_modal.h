// Drives a modal window in a GUI test: `inside` runs on the modal window that
// `open` shows, in a pass of that window's own event loop. The window is
// waited for (`open` may turn the event loop before it shows the window, as
// a user's click through the menus does); one that was already open when
// this was called is not taken for it.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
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

}  // namespace kiptel::testing
