// Small pieces the MU sheets' windows share: table texts as widget texts,
// and leaving a control as the sheets redisplay on it (the focus going to
// another control of the program; the focus moving to a popup such as a
// list's drop down, to another window or to a message box does not count).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <string_view>

class QWidget;

namespace kiptel::setup {

// A UTF-8 table text, and a table's list items.
QString U(std::string_view utf8);
QStringList Items(std::span<const std::string_view> items);

void OnFocusLeft(QWidget* control, std::function<void()> left);

}  // namespace kiptel::setup
