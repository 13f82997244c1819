// Leaving a control, as the MU sheets redisplay on it: the focus going to
// another control of the program. The focus moving to a popup (a list's drop
// down), to another window or to a message box does not count.
#pragma once

#include <functional>

class QWidget;

namespace kiptel::setup {

void OnFocusLeft(QWidget* control, std::function<void()> left);

}  // namespace kiptel::setup
