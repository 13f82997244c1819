/*
 * Fills a read-only window with the routing of one channel's LCNs, all of it in the constructor.
 * x25::BuildNetRef turns the slot, the channel and the shared destination table into display
 * texts, and the rest lays them out as labels and a grid. The view is local to the constructor, so
 * an open window does not follow later changes to the slot; a new dialog has to be built to show
 * them.
 */
#include "app/editors/x25/qt/netref_dlg.h"

#include "app/editors/x25/netref.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/elidinglabel.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/windows/titlebar.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kiptel::setup {

NetRefDialog::NetRefDialog(const SetupCtx& c, int slot, int ch, QWidget* parent) : QDialog(parent) {
  setObjectName("frmSetupInfoX25Net");
  const x25::NetRefView v = x25::BuildNetRef(c, slot, ch, x25::SharedLcnDest());
  // The view mixes encodings: caption, readSource and mode are converted from CP932, while the
  // other texts are read as UTF-8. Exchanging the conversions would garble any Japanese text.
  setWindowTitle(ui::FromCp932(v.caption));
  auto* top = new QVBoxLayout(this);
  auto* labels = new QHBoxLayout;
  labels->addWidget(ui::NamedLabel(this, "lblYomimoto", QString::fromUtf8("読込元 ：")));
  labels->addWidget(ui::NamedElidingLabel(this, "lblYomikomi", ui::FromCp932(v.readSource)));
  labels->addWidget(ui::NamedLabel(this, "lblMacAddX25Sub", QString::fromUtf8("MACｱﾄﾞﾚｽ：")));
  labels->addWidget(ui::NamedLabel(this, "lblMacAddrX25Sub", QString::fromStdString(v.mac)));
  labels->addStretch();
  top->addLayout(labels);
  auto* frame = new QGroupBox(QString::fromStdString(v.frameCaption), this);
  frame->setObjectName("KoyuSetFrameX25");
  auto* inner = new QVBoxLayout(frame);
  inner->addWidget(ui::NamedLabel(frame, "lblDouituKobetu", ui::FromCp932(v.mode)));
  // Row 0 holds the headings, so entry r goes to row r + 1, and a view without entries leaves the
  // heading row alone.
  auto* grid = ui::NamedGrid(frame, "NetGrid1", static_cast<int>(v.rows.size()) + 1, 4);
  const char* heads[] = {"LCGN", "LCN", "宛先IPｱﾄﾞﾚｽ", "PA"};
  const int widths[] = {1000, 1000, 1600, 750};
  for (int c2 = 0; c2 < 4; ++c2) {
    grid->item(0, c2)->setText(QString::fromUtf8(heads[c2]));
    // The widths are divided by 15 as integers: 1000 gives 66, 1600 gives 106 and 750 gives 50.
    grid->setColumnWidth(c2, widths[c2] / 15);
  }
  for (std::size_t r = 0; r < v.rows.size(); ++r) {
    const auto& row = v.rows[r];
    const int gr = static_cast<int>(r) + 1;
    grid->item(gr, 0)->setText(QString::fromStdString(row.lcgn));
    grid->item(gr, 1)->setText(QString::fromStdString(row.lcn));
    grid->item(gr, 2)->setText(QString::fromStdString(row.address));
    grid->item(gr, 3)->setText(QString::fromStdString(row.pa));
  }
  // The form's widths, widened to the addresses; five LCNs in view below
  // the heading, the rest by scrolling.
  ui::CompactRows(grid);
  ui::FitColumns(grid, {QString(), QString(), QStringLiteral("000.000.000.000"), QStringLiteral("000")});
  // This has to follow FitColumns: it raises a fitted column to the form's width where that is
  // larger and never narrows one.
  for (int c2 = 0; c2 < 4; ++c2) grid->setColumnWidth(c2, std::max(grid->columnWidth(c2), widths[c2] / 15));
  ui::HoldRows(grid, 5);
  inner->addWidget(grid);
  top->addWidget(frame);
  QPushButton* close = ui::NamedButton(this, "cmdCloseX25Sub", QString::fromUtf8("閉じる"));
  top->addWidget(close);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // The caption names the model, the program and the slot's kind: long.
  ui::KeepTitleWhole(this);
}

}  // namespace kiptel::setup
