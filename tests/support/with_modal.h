// Drives a modal window in a GUI test: `inside` runs on the modal window that
// `open` shows, in the next pass of that window's own event loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kiptel::testing {

inline void WithModal(const std::function<void(QWidget*)>& inside, const std::function<void()>& open) {
  QTimer::singleShot(0, [inside] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    inside(modal);
  });
  open();
}

}  // namespace kiptel::testing
