// What a user must see of a window, checked from its widgets: every grid's
// columns as wide as their widest text and heading, at least the rows its
// form gives it shown without scrolling, no column reachable only by
// scrolling sideways, no label or button narrower than its text, and no
// child placed outside the window or outside the scrolled area that holds
// it. With KIPTEL_LAYOUT_SHOTS naming a folder, Shot saves a window as a PNG
// there (QWidget::grab). The checks take the fonts as they are, so they hold
// on the offscreen platform and under X alike.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kiptel::testing {

inline std::string Named(const QWidget* w) {
  std::string path;
  for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
    const std::string n = p->objectName().isEmpty() ? p->metaObject()->className() : p->objectName().toStdString();
    path = path.empty() ? n : n + "/" + path;
    if (p->isWindow()) break;
  }
  return path;
}

// Width a text needs in a cell: the widest of its lines and the cell's air
// (the view's text margins on both sides).
inline int TextNeed(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
  return w == 0 ? 0 : w + 2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
}

// Every column of `grid` at least as wide as its widest cell and heading.
inline void ExpectColumnsHoldTheirTexts(const QTableWidget* grid) {
  SCOPED_TRACE(Named(grid));
  for (int c = 0; c < grid->columnCount(); ++c) {
    if (grid->isColumnHidden(c)) continue;
    int need = 0;
    std::string widest;
    const auto take = [&](const QTableWidgetItem* it, const QFont& font) {
      if (it == nullptr) return;
      const int n = TextNeed(QFontMetrics(it->font().resolve(font)), it->text());
      if (n > need) need = n, widest = it->text().toStdString();
    };
    for (int r = 0; r < grid->rowCount(); ++r) take(grid->item(r, c), grid->font());
    if (grid->horizontalHeader()->isVisible()) take(grid->horizontalHeaderItem(c), grid->horizontalHeader()->font());
    EXPECT_GE(grid->columnWidth(c), need) << "column " << c << " cuts \"" << widest << "\"";
  }
  if (grid->verticalHeader()->isVisible()) {
    int need = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
      if (const QTableWidgetItem* it = grid->verticalHeaderItem(r))
        need = std::max(need, TextNeed(QFontMetrics(grid->verticalHeader()->font()), it->text()));
    EXPECT_GE(grid->verticalHeader()->width(), need) << "the row headings are cut";
  }
}

// The first `rows` rows of `grid` shown whole in its viewport, and every
// column without scrolling sideways.
inline void ExpectGridShows(const QTableWidget* grid, int rows) {
  SCOPED_TRACE(Named(grid));
  int height = 0;
  for (int r = 0; r < std::min(rows, grid->rowCount()); ++r)
    if (!grid->isRowHidden(r)) height += grid->rowHeight(r);
  EXPECT_GE(grid->viewport()->height(), height) << "fewer than " << rows << " rows show";
  int width = 0;
  for (int c = 0; c < grid->columnCount(); ++c)
    if (!grid->isColumnHidden(c)) width += grid->columnWidth(c);
  EXPECT_GE(grid->viewport()->width(), width) << "columns reachable only sideways";
  EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
}

// Labels and buttons as wide as their texts; every shown child inside the
// window, or inside the scrolled page that holds it; every grid's columns
// as wide as their texts.
inline void ExpectNothingCut(const QWidget* window) {
  SCOPED_TRACE(Named(window));
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow()) continue;  // a hidden tab's page is laid out when it shows
    // The frame a child must lie in: the page of the nearest scroll area
    // (scrolled as a whole), else the window.
    const QWidget* frame = window;
    bool insideView = false;
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
      if (auto* s = qobject_cast<const QScrollArea*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
          s != nullptr && s->widget() == p) {
        frame = p;
        break;
      }
      // Parts of item views, combo popups and the like are their owner's.
      if (qobject_cast<const QAbstractScrollArea*>(p) != nullptr && qobject_cast<const QScrollArea*>(p) == nullptr) {
        insideView = true;
        break;
      }
    }
    if (insideView) continue;
    const QRect r(w->mapTo(frame, QPoint(0, 0)), w->size());
    EXPECT_TRUE(frame->rect().contains(r))
        << Named(w) << " lies outside " << Named(frame) << ": " << r.x() << "," << r.y() << " " << r.width() << "x"
        << r.height() << " in " << frame->width() << "x" << frame->height();
    if (auto* l = qobject_cast<const QLabel*>(w); l != nullptr && !l->wordWrap() && !l->text().isEmpty()) {
      EXPECT_GE(l->width(), l->minimumSizeHint().width()) << Named(l) << " cuts \"" << l->text().toStdString() << "\"";
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b != nullptr && !b->text().isEmpty()) {
      EXPECT_GE(b->width(), b->minimumSizeHint().width()) << Named(b) << " cuts \"" << b->text().toStdString() << "\"";
    }
    if (auto* g = qobject_cast<const QTableWidget*>(w)) ExpectColumnsHoldTheirTexts(g);
  }
}

// `w` saved as <KIPTEL_LAYOUT_SHOTS>/<name>.png when the variable names a folder.
inline void Shot(QWidget* w, const std::string& name) {
  const char* dir = std::getenv("KIPTEL_LAYOUT_SHOTS");
  if (dir == nullptr || *dir == '\0') return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  QApplication::processEvents();
  const QString file = QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromStdString(name) + ".png");
  EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
}

}  // namespace kiptel::testing
