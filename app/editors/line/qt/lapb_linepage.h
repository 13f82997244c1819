// A communication sheet of the line-protocol editors (LAPB, SDLC,
// "B改半二重"): the display-only grid, and beside it the frame "ﾃﾞｰﾀ編集"
// with the channel selector and one input control per item of the sheet's
// item table (app/editors/line/items.h). The page stores nothing itself: the
// editor's callbacks write the record and refill the page.
#pragma once

#include "app/editors/line/items.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QWidget>

#include <functional>
#include <span>
#include <string>
#include <vector>

class QComboBox;
class QGridLayout;
class QTableWidget;

namespace kiptel::setup {

class LineComPage : public QWidget {
 public:
  struct Names {
    QString grid;      // e.g. "grdComDataLapb"
    QString frame;     // e.g. "fraComDatalapb"
    QString selector;  // e.g. "cboLapbCh"
    // What an item's text box does with its text as it gets the focus.
    ui::OnFocus focus;
    // The frame's rows (the selector's first) set out in this many columns,
    // down the first one, then the next.
    int columns = 1;
  };
  LineComPage(std::span<const line::LineItem> items, std::span<const line::ItemLabel> labels, const Names& names,
              QWidget* parent = nullptr);

  // Writes the whole grid (CP932 cells).
  void SetGrid(const line::Grid& grid);
  // Writes one channel column (rows 1..n) of a grid.
  void SetColumn(int ch, const line::Grid& grid);
  // Selects `ch` in the selector and loads the inputs from its grid column;
  // -1 empties them. `trim` removes blanks around the texts.
  void FillInputs(int ch, bool trim = false);
  // Offers CH1..CHn in the selector.
  void SetChannelCount(int n);
  // Writes a grid cell with the text as typed (UTF-8).
  void SetCell(int row, int ch, const QString& text);
  int SelectedChannel() const;
  // Enables or disables the input control of `row` (1-based).
  void SetInputEnabled(int row, bool on);
  // The input control of `row` (1-based), or null.
  QWidget* Input(int row) const;
  // Places a further control beside the input of `row`.
  void AddBeside(int row, QWidget* w);
  // The list of `row` also reports a choice of the item it already shows
  // (for lists whose choice does more than store the item).
  void ReportChoiceAgain(int row);
  QTableWidget* Grid() const { return grid_; }
  QComboBox* Selector() const { return selector_; }
  // The frame "ﾃﾞｰﾀ編集" with the channel selector and the inputs.
  QWidget* Frame() const { return frame_; }
  // The part of the frame below the selector that holds the inputs (and what
  // AddBeside places beside them).
  QWidget* Inputs() const;

  // The user's actions (none while the page fills its controls).
  std::function<void(int ch)> onChannel;
  std::function<void(int row, int position)> onChoice;
  std::function<void(int row, const std::string& text)> onText;  // CP932
  std::function<void(int row)> onLeave;

 private:
  // A new cell of the grid, aligned as the grid's design aligns it.
  void PutCell(int row, int col, const QString& text);

  std::span<const line::LineItem> items_;
  QTableWidget* grid_ = nullptr;
  QComboBox* selector_ = nullptr;
  QWidget* frame_ = nullptr;
  std::vector<QWidget*> inputs_;  // per row: QComboBox or QLineEdit
  QGridLayout* form_ = nullptr;
  bool filling_ = false;
};

}  // namespace kiptel::setup
