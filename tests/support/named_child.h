// The child widget of a window by object name, for GUI tests: a missing one
// fails the running test.
#pragma once

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace kiptel::testing {

template <typename W>
W* Child(QWidget* w, const char* name) {
  W* c = w->findChild<W*>(QString::fromUtf8(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

}  // namespace kiptel::testing
