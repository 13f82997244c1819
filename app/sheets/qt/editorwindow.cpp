#include "app/sheets/qt/editorwindow.h"

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/services/qt/coredialogs.h"
#include "app/services/qt/sheetwidgets.h"
#include "app/services/textutil.h"
#include "app/setupdata/optionkind.h"
#include "app/sheets/qt/gatewaydlg.h"
#include "app/sheets/qt/slotcopy_dlg.h"
#include "app/sheets/qt/userinfo_dlg.h"
#include "app/sheets/sheetprint.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kiptel::setup {

using namespace kiptel::ui;

// ---- overview grid ---------------------------------------------------------------

void TableNetListGrid::Clear() { t_->clearContents(); }
void TableNetListGrid::SetCols(int cols) { t_->setColumnCount(cols); }
int TableNetListGrid::Rows() { return t_->rowCount(); }
void TableNetListGrid::SetRows(int rows) { t_->setRowCount(rows); }
void TableNetListGrid::SetScrollBars(int bars) {
  t_->setHorizontalScrollBarPolicy((bars & 1) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  t_->setVerticalScrollBarPolicy((bars & 2) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
void TableNetListGrid::SetColAlignment(int /*col*/, int /*alignment*/) {}
void TableNetListGrid::SetColWidth(int col, int twips) { t_->setColumnWidth(col, twips / 15); }
void TableNetListGrid::SetTextMatrix(int row, int col, const std::string& text) {
  if (row < 0 || col < 0 || row >= t_->rowCount() || col >= t_->columnCount()) return;
  auto* item = new QTableWidgetItem(FromCp932(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  t_->setItem(row, col, item);
}

// ---- the frame window -------------------------------------------------------------

SetupEditorWindow::SetupEditorWindow(Layout layout, const QString& objectName, const QString& caption,
                                     FrameEnv env, bool fullWidthParens, QWidget* parent)
    : QWidget(parent),
      detail::FormHolder(this),
      EditorFrame(std::move(layout), widgets, std::move(env)),
      binder_(widgets, Env().setup, Env().app.CurSlot, DispFlag()) {
  setObjectName(objectName);
  setWindowTitle(caption);
  auto* top = new QVBoxLayout(this);
  auto* labels = new QHBoxLayout;
  labels->addWidget(NamedLabel(this, "lblYomimoto", QString::fromUtf8("読込元：")));
  labels->addWidget(NamedLabel(this, "lblRead", QString()));
  labels->addWidget(NamedLabel(this, "Label1", QString::fromUtf8("MACｱﾄﾞﾚｽ：")));
  labels->addWidget(NamedLabel(this, "lblMacAddr", QString()));
  labels->addStretch();
  top->addLayout(labels);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QString::fromStdString(GetLayout().tabs));
  top->addWidget(tabs_);
  overview_ = new QTableWidget(tabs_);
  overview_->setObjectName("MSFNwAll");
  overview_->horizontalHeader()->hide();
  overview_->verticalHeader()->hide();
  overview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tabs_->addTab(overview_, QString::fromUtf8("ﾈｯﾄ情報"));
  net1_ = new NetSheet1Page(binder_, Env().app, tabs_, GetLayout().netSuffix);
  net1_->Sheet().SetStyle(GetLayout().netStyle);
  net1_->openGateways = [this] { OnGateways(); };
  tabs_->addTab(net1_, QString::fromUtf8(fullWidthParens ? "ﾈｯﾄﾜｰｸ（1）" : "ﾈｯﾄﾜｰｸ(1)"));
  net2_ = new NetSheet2Page(binder_, Env().dialogs, tabs_);
  tabs_->addTab(net2_, QString::fromUtf8(fullWidthParens ? "ﾈｯﾄﾜｰｸ（2）" : "ﾈｯﾄﾜｰｸ(2)"));

  auto* buttons = new QHBoxLayout;
  QPushButton* user = NamedButton(this, "cmdUser", QString::fromUtf8("ﾕｰｻﾞｰ情報"));
  QPushButton* slotCopy = NamedButton(this, "cmdSlotCopy", QString::fromUtf8("ｽﾛｯﾄｺﾋﾟｰ"));
  QPushButton* chCopy = NamedButton(this, "cmdChCopy", QString::fromUtf8("ﾁｬﾈﾙｺﾋﾟｰ"));
  QPushButton* close = NamedButton(this, "cmdClose", QString::fromUtf8("閉じる"));
  for (QPushButton* b : {user, slotCopy, chCopy, close}) buttons->addWidget(b);
  top->addLayout(buttons);

  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
  connect(user, &QPushButton::clicked, this, [this] { ShowUserInfoForm(this); });
  connect(slotCopy, &QPushButton::clicked, this, [this] { OnSlotCopy(true); });
  connect(chCopy, &QPushButton::clicked, this, [this] { OnSlotCopy(false); });
  connect(close, &QPushButton::clicked, this, [this] {
    closingByCode_ = true;
    this->close();
    closingByCode_ = false;
  });
}

int SetupEditorWindow::AddPage(QWidget* page, const QString& caption) { return tabs_->addTab(page, caption); }

void SetupEditorWindow::DispAllSheet() {
  DispGuard guard(DispFlag());
  TableNetListGrid grid(overview_);
  DispNetworkList(grid, Env().app, Env().setup, Env().app.CurSlot);
}

void SetupEditorWindow::DispForm() {
  const int slot = Env().app.CurSlot;
  const bool loaded = binder_.Loaded();
  widgets.SetText("lblRead", slot >= 0 && slot < kSetupSlotCount ? Env().setup.SlotSource[slot] : std::string());
  std::string mac;
  if (loaded) {
    const auto cb = std::as_const(Env().setup).Record(slot).CommonBlock();
    mac = MacAddrToText(cb.subspan<kCbMacAdr, 6>());
  }
  widgets.SetText("lblMacAddr", mac);
  DispAllSheet();
  net1_->Sheet().Disp();
  net2_->Disp();
  SetMenuBar(true);
}

void SetupEditorWindow::PrintProc() {
  const SheetWindow w{widgets, ToCp932(windowTitle()), GetLayout().tabs};
  PrintGatewayTab(Printer(), w);
  PrintTcpParamTab(Printer(), w);
}

void SetupEditorWindow::OnGateways() {
  GatewayDialogWindow dlg(Env().setup, Env().app.CurSlot, Env().dialogs, this);
  dlg.exec();
}

void SetupEditorWindow::OnSlotCopy(bool slotCopy) {
  AppState& app = Env().app;
  const int slot = app.CurSlot;
  if (!binder_.Loaded()) return;
  std::int16_t cur = app.CurSlot;
  if (QuerySlotChange(cur) != 0) return;
  int ch = -1;
  if (!slotCopy) {
    ch = selectedChannel ? selectedChannel() : -1;
    if (ch < 0 || GetOptionKind(Env().setup, slot) == 1) return;
  }
  CopyDialog dlg(slotCopy, ch, nullptr, this);
  dlg.setWindowTitle(findChild<QPushButton*>(slotCopy ? "cmdSlotCopy" : "cmdChCopy")->text());
  dlg.exec();
  raise();
  if (!slotCopy && app.PickCancelled == 0) {
    if (afterChannelCopy) afterChannelCopy();
    else Redisplay();
  }
}

void SetupEditorWindow::OnTabChanged(int index) {
  if (DispFlag() != 0) {
    lastTab_ = index;
    return;
  }
  const std::int32_t code = CheckTab(lastTab_, Env().app.CurSlot);
  if (code != 0) {
    {
      DispGuard guard(DispFlag());
      tabs_->setCurrentIndex(lastTab_);
    }
    ShowErrMsg(code);
    return;
  }
  lastTab_ = index;
  if (index == 2) net2_->Disp();
}

void SetupEditorWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!shown_) {
    shown_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
      frameHost_ = sub;
      sub->installEventFilter(this);
    }
    if (QWidget* top = window(); top != this) {
      topHost_ = top;
      top->installEventFilter(this);
    }
    {
      DispGuard guard(DispFlag());
      tabs_->setCurrentIndex(0);
    }
    if (Env().app.CmdLineMode != 0) {
      for (const char* b : {"cmdUser", "cmdSlotCopy", "cmdClose"}) widgets.SetEnabled(b, false);
    }
  }
  Redisplay();
}

bool SetupEditorWindow::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::Close && obj != this) {
    if (obj == topHost_) mainClosing_ = true;
    else if (obj == frameHost_ && e->spontaneous()) closeBox_ = true;
    // Both marks hold for the close being delivered only.
    QTimer::singleShot(0, this, [this] {
      mainClosing_ = false;
      closeBox_ = false;
    });
  }
  return QWidget::eventFilter(obj, e);
}

void SetupEditorWindow::closeEvent(QCloseEvent* e) {
  CloseMode mode = CloseMode::Code;
  if (mainClosing_) mode = CloseMode::Shutdown;
  else if (closeBox_ || (!closingByCode_ && e->spontaneous())) mode = CloseMode::CloseBox;
  closeBox_ = false;
  if (QueryClose(mode)) e->accept();
  else e->ignore();
}

}  // namespace kiptel::setup
