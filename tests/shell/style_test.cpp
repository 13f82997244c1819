// The program's style: the menu bar's overflow chevron is drawn, in both
// directions and at the sizes asked for, and the other icons are the
// desktop style's own.
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/services/qt/windows/style.h"

namespace kiptel::ui {
namespace {

// The bounding box of the pixels drawn at least half opaque.
QRect Drawn(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) >= 128) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(ProgramStyle, OverflowChevronIsDrawnAlongTheBar) {
  ProgramStyle style;
  for (int size : {16, 32}) {
    const QRect right = Drawn(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(size, size));
    const QRect down = Drawn(style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).pixmap(size, size));
    ASSERT_FALSE(right.isEmpty()) << size;
    // The two are one drawing turned a quarter: the chevrons side by side
    // point right, stacked they point down.
    EXPECT_LE(std::abs(down.width() - right.height()), 1) << size;
    EXPECT_LE(std::abs(down.height() - right.width()), 1) << size;
    EXPECT_LE(std::abs(down.left() - right.top()), 1) << size;
    EXPECT_LE(std::abs(down.top() - right.left()), 1) << size;
  }
  EXPECT_FALSE(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(8, 8).isNull());
  // Other icons come from the desktop style.
  EXPECT_FALSE(style.standardIcon(QStyle::SP_MessageBoxWarning).isNull());
}

TEST(ProgramStyle, MenuBarOfTheProgramCarriesTheDrawnChevron) {
  InstallProgramStyle();
  QMenuBar bar;
  EXPECT_NE(dynamic_cast<ProgramStyle*>(bar.style()), nullptr);
}

}  // namespace
}  // namespace kiptel::ui
