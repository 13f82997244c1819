// Windows whose titles show whole: a window manager cuts a title that its
// title bar has no room for ("ﾒ…" for the program's title on a narrow message
// box), so a dialog is kept at least as wide as its title needs.
#pragma once

#include <QString>

class QWidget;

namespace kiptel::ui {

// The width a title bar needs for `title` on `window`: the title in a bold
// face of the title-bar font, a quarter wider for a window manager's larger
// face, and four title-bar squares for the icon and the buttons.
int TitleBarWidth(const QWidget* window, const QString& title);

// Keeps `window` (a dialog with its layout set) at least as wide as its
// title needs, also when the title changes: its layout gets a blank of that
// width. A message box gets it once its texts and buttons are set.
void KeepTitleWhole(QWidget* window);

}  // namespace kiptel::ui
