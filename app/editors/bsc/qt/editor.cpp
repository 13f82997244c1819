#include "app/editors/bsc/qt/editor.h"
#include "app/sheets/qt/sheetgrid.h"

#include "app/services/appstate.h"
#include "app/editors/bsc/check.h"
#include "app/editors/bsc/com3.h"
#include "app/editors/bsc/modem.h"
#include "app/editors/bsc/print.h"
#include "app/services/print.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"
#include "app/editors/bsc/sheets.h"
#include "app/services/childwin.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/defs.h"
#include "app/services/device_api.h"
#include "app/services/errmsg.h"
#include "app/setupdata/linemode.h"
#include "app/services/qt/coredialogs.h"
#include "app/services/ui_services.h"
#include "app/shell/windowopen.h"
#include "app/services/qt/mainwindow_base.h"
#include "app/services/qt/sheetwidgets.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "platform/cp932.h"

#include <QBrush>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kiptel::setup {

using namespace bsc;

namespace {

using ui::U;

const std::string kUnusedChannelMsg = Cp("未使用ﾁｬﾈﾙは選択出来ません。");

QComboBox* MakeCombo(QWidget* parent, const QString& name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  return c;
}

QTableWidget* MakeGrid(QWidget* parent, const char* name, std::span<const BscRow> rows) {
  auto* g = new QTableWidget(static_cast<int>(rows.size()), 4, parent);
  g->setObjectName(name);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setHorizontalHeaderLabels({"CH1", "CH2", "CH3", "CH4"});
  QStringList captions;
  for (const auto& r : rows) captions << U(r.caption);
  g->setVerticalHeaderLabels(captions);
  ShowGridWhole(g);
  return g;
}

// The label `lblTuusin2` of a communication (3) row on the edit panel.
QLabel* Com3Label(QWidget* parent, int row) {
  auto* label = new QLabel(ui::FromCp932(Com3ShortCaption(row)), parent);
  label->setObjectName(QString("lblTuusin2_%1").arg(row));
  return label;
}

void SetCell(QTableWidget* g, int row, int col, const QString& text) {
  QTableWidgetItem* it = g->item(row, col);
  if (!it) {
    it = new QTableWidgetItem;
    it->setTextAlignment(Qt::AlignCenter);
    g->setItem(row, col, it);
  }
  it->setText(text);
}

QString Cell(QTableWidget* g, int row, int col) {
  const QTableWidgetItem* it = g->item(row, col);
  return it ? it->text() : QString();
}

void ClearGrid(QTableWidget* g) {
  for (int r = 0; r < g->rowCount(); ++r)
    for (int c = 0; c < g->columnCount(); ++c) SetCell(g, r, c, {});
}

void FillChannelCombo(QComboBox* c, int last) {
  c->clear();
  for (int ch = 0; ch <= last; ++ch) c->addItem(QString("CH%1").arg(ch + 1));
  c->setCurrentIndex(-1);
}

EditorFrame::Layout BscLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfo);
  l.noticeFirstTab = BscEditorWindow::kTabCom1;
  l.noticeLastTab = BscEditorWindow::kTabCom2;
  l.code3ReadOnly = true;
  l.chCopyOffForInsDirect = true;
  return l;
}

}  // namespace

BscEditorWindow::BscEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::EditorHooksHolder(std::move(hooks)),
      SetupEditorWindow(BscLayout(), "frmSetupInfo",
                        QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報(BSC)"),
                        env, true, parent) {
  BuildCom1Page();
  BuildCom1_2Page();
  BuildCom2Page();
  BuildModemPage();
  AddNetworkSheets();
  QComboBox* combos[4] = {cboCom1Ch_, cboCom1_2Ch_, cboCom2Ch_, cboModemCh_};
  for (int i = 0; i < 4; ++i) {
    FillChannelCombo(combos[i], LastCh());
    AddChannelTab(kTabCom1 + i, combos[i]);
  }
  for (QWidget* f : frames_) AddEditFrame(f);
  for (QTableWidget* g : {grdCom1_, grdCom1_2_, grdCom2_}) AddModel3Grid(g, 0, 0, true);
  AddModel3Grid(grdModem_, 0, 0, false);

  // The terminal-adapter patterns of the model.
  {
    DispGuard guard(DispFlag());
    for (const auto& p : TachPatterns(Env().app.ModelKind)) cboTach_->addItem(p.text, p.code);
    cboTach_->setCurrentIndex(-1);
  }
  connect(cboTach_, &QComboBox::currentIndexChanged, this, [this] { OnTach(); });
  Tabs()->setTabEnabled(kTabModem, LineTypeOf(Channels()) == kLineModemDirect);
  static_assert(kTabSnmp == kTabModem + 1 && kTabSntp == kTabSnmp + 1);
}

void BscEditorWindow::BuildCom1Page() {
  auto* page = new QWidget;
  // The grid beside its edit frame (one below the other where the window is narrow).
  auto* sides = new QHBoxLayout(page);
  auto* lay = new QVBoxLayout;
  auto* edit = new QVBoxLayout;
  sides->addLayout(lay);
  sides->addLayout(edit);
  grdCom1_ = MakeGrid(page, "grdCom1", Com1Rows());
  lay->addWidget(grdCom1_);

  auto* setLxu = new QGroupBox(page);
  setLxu->setObjectName("setLXU");
  auto* lxuLay = new QHBoxLayout(setLxu);
  auto* labelLxu = new QLabel(U("発　呼："), setLxu);
  labelLxu->setObjectName("labelLXU");
  lxuLay->addWidget(labelLxu);
  const char* names[4] = {"optLVU", "optLTU", "optLXU", "optMODEM"};
  const QString captions[4] = {"V.25 bis", U("INS直収"), "x.21 call",
                               U("ﾓﾃﾞﾑ直収")};
  for (int i = 0; i < 4; ++i) {
    opt_[i] = new QRadioButton(captions[i], setLxu);
    opt_[i]->setObjectName(names[i]);
    lxuLay->addWidget(opt_[i]);
    connect(opt_[i], &QRadioButton::clicked, this, [this, i] { ChooseLineType(static_cast<std::int16_t>(i)); });
  }
  lay->addWidget(setLxu);

  auto* fraTach = new QGroupBox(page);
  fraTach->setObjectName("fraTACH");
  auto* tachLay = new QHBoxLayout(fraTach);
  auto* lblTach = new QLabel(U("使用回線の選択："), fraTach);
  lblTach->setObjectName("lblTACH");
  cboTach_ = MakeCombo(fraTach, "cboTACH");
  lblTachNote_ = new QLabel(fraTach);
  lblTachNote_->setObjectName("lblTACHNote");
  auto* labelKobInit = new QLabel(U("INS直収KOB初期化ﾓｰﾄﾞ："), fraTach);
  labelKobInit->setObjectName("labelKOBInit");
  lblKobInitValue_ = new QLabel(fraTach);
  lblKobInitValue_->setObjectName("lblKOBInitValue");
  for (QWidget* w : {static_cast<QWidget*>(lblTach), static_cast<QWidget*>(cboTach_),
                     static_cast<QWidget*>(lblTachNote_), static_cast<QWidget*>(labelKobInit),
                     static_cast<QWidget*>(lblKobInitValue_)})
    tachLay->addWidget(w);
  lay->addWidget(fraTach);

  auto* fra = new QGroupBox(U("ﾃﾞｰﾀ編集"), page);
  fra->setObjectName("fraCom1Data");
  auto* grid = new QGridLayout(fra);
  grid->addWidget(new QLabel(U("編集対象 CH"), fra), 0, 0);
  cboCom1Ch_ = MakeCombo(fra, "cboCom1Ch");
  grid->addWidget(cboCom1Ch_, 0, 1);
  connect(cboCom1Ch_, &QComboBox::currentIndexChanged, this, [this] { OnChannel(cboCom1Ch_, prevChIndex_, 3); });
  const auto rows = Com1Rows();
  for (int i = 0; i < 13; ++i) {
    grid->addWidget(new QLabel(U(rows[static_cast<std::size_t>(i)].caption), fra), i + 1, 0);
    com1Data_[i] = MakeCombo(fra, QString("cboCom1Data_%1").arg(i));
    const auto& r = rows[static_cast<std::size_t>(i)];
    for (int k = 0; k < r.itemCount; ++k) com1Data_[i]->addItem(U(r.items[static_cast<std::size_t>(k)]));
    com1Data_[i]->setCurrentIndex(-1);
    grid->addWidget(com1Data_[i], i + 1, 1);
    connect(com1Data_[i], &QComboBox::currentIndexChanged, this, [this, i] { OnCom1Item(i); });
  }
  edit->addWidget(fra);
  lay->addStretch();
  edit->addStretch();
  frames_[0] = fra;
  frames_[1] = setLxu;
  frames_[2] = fraTach;
  AddPage(page, U("通信(1)"));
}

void BscEditorWindow::BuildCom1_2Page() {
  auto* page = new QWidget;
  // The grid beside its edit frame (one below the other where the window is narrow).
  auto* sides = new QHBoxLayout(page);
  auto* lay = new QVBoxLayout;
  auto* edit = new QVBoxLayout;
  sides->addLayout(lay);
  sides->addLayout(edit);
  grdCom1_2_ = MakeGrid(page, "grdCom1_2", Com2Rows());
  lay->addWidget(grdCom1_2_);
  auto* fra = new QGroupBox(U("ﾃﾞｰﾀ編集"), page);
  fra->setObjectName("fraCom1_2Data");
  auto* fra2 = new QGroupBox(U("ﾃﾞｰﾀ編集"), page);
  fra2->setObjectName("fraCom1_2_2Data");
  auto* g1 = new QGridLayout(fra);
  auto* g2 = new QGridLayout(fra2);
  g1->addWidget(new QLabel(U("編集対象 CH"), fra), 0, 0);
  cboCom1_2Ch_ = MakeCombo(fra, "cboCom1_2Ch");
  g1->addWidget(cboCom1_2Ch_, 0, 1);
  connect(cboCom1_2Ch_, &QComboBox::currentIndexChanged, this, [this] { OnChannel(cboCom1_2Ch_, prevChIndex_, 4); });
  const auto rows = Com2Rows();
  for (int j = 0; j < 14; ++j) {
    QWidget* host = j < 11 ? fra : fra2;
    QGridLayout* gl = j < 11 ? g1 : g2;
    const auto& r = rows[static_cast<std::size_t>(Com2ListRow(j))];
    com1_2Data_[j] = MakeCombo(host, QString("cboCom1_2Data_%1").arg(j));
    for (int k = 0; k < r.itemCount; ++k) com1_2Data_[j]->addItem(U(r.items[static_cast<std::size_t>(k)]));
    com1_2Data_[j]->setCurrentIndex(-1);
    gl->addWidget(new QLabel(U(r.caption), host), Com2ListRow(j) + 1, 0);
    gl->addWidget(com1_2Data_[j], Com2ListRow(j) + 1, 1);
    connect(com1_2Data_[j], &QComboBox::currentIndexChanged, this, [this, j] { OnCom1_2Item(j); });
  }
  for (int i = 0; i < 8; ++i) {
    QWidget* host = i < 5 ? fra : fra2;
    QGridLayout* gl = i < 5 ? g1 : g2;
    const auto& r = rows[static_cast<std::size_t>(Com2TextRow(i))];
    com1_2Text_[i] = new QLineEdit(host);
    com1_2Text_[i]->setObjectName(QString("txtCom1_2Data_%1").arg(i));
    ui::LimitTyping(com1_2Text_[i], kCom2TextMaxLen[static_cast<std::size_t>(i)],
                    i == 5 ? new QRegularExpressionValidator(QRegularExpression("[0-9]*")) : nullptr);
    gl->addWidget(new QLabel(U(r.caption), host), Com2TextRow(i) + 1, 0);
    gl->addWidget(com1_2Text_[i], Com2TextRow(i) + 1, 1);
    connect(com1_2Text_[i], &QLineEdit::textChanged, this, [this, i] { OnCom1_2Text(i); });
    connect(com1_2Text_[i], &QLineEdit::editingFinished, this, [this] {
      const int ch = cboCom1_2Ch_->currentIndex();
      if (Loaded() && ch >= 0) {
        DispCom1_2Ch(ch);
        DispCom1_2Inp(ch);
      }
    });
  }
  edit->addWidget(fra);
  edit->addWidget(fra2);
  lay->addStretch();
  edit->addStretch();
  frames_[3] = fra;
  frames_[4] = fra2;
  AddPage(page, U("通信(2)"));
}

void BscEditorWindow::BuildCom2Page() {
  auto* page = new QWidget;
  // The grid beside its edit frame (one below the other where the window is narrow).
  auto* sides = new QHBoxLayout(page);
  auto* lay = new QVBoxLayout;
  auto* edit = new QVBoxLayout;
  sides->addLayout(lay);
  sides->addLayout(edit);
  grdCom2_ = new QTableWidget(kCom3Rows, 4, page);
  grdCom2_->setObjectName("grdCom2");
  grdCom2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCom2_->setHorizontalHeaderLabels({"CH1", "CH2", "CH3", "CH4"});
  QStringList captions;
  for (int r = 0; r < kCom3Rows; ++r) captions << ui::FromCp932(Com3Caption(r));
  grdCom2_->setVerticalHeaderLabels(captions);
  ShowGridWhole(grdCom2_);
  lay->addWidget(grdCom2_);
  auto* fra = new QGroupBox(U("ﾃﾞｰﾀ編集"), page);
  fra->setObjectName("fraCom2Data");
  auto* gl = new QGridLayout(fra);
  gl->addWidget(new QLabel(U("編集対象 CH"), fra), 0, 0);
  cboCom2Ch_ = MakeCombo(fra, "cboCom2Ch");
  gl->addWidget(cboCom2Ch_, 0, 1);
  connect(cboCom2Ch_, &QComboBox::currentIndexChanged, this, [this] { OnChannel(cboCom2Ch_, prevChIndex_, kTabCom2); });
  for (int i = 0; i < kCom3Boxes; ++i) {
    com2Text_[i] = new QLineEdit(fra);
    com2Text_[i]->setObjectName(QString("txtCom2Data_%1").arg(i));
    ui::LimitTyping(com2Text_[i], 5);
    gl->addWidget(Com3Label(fra, Com3TextRow(i)), Com3TextRow(i) + 1, 0);
    gl->addWidget(com2Text_[i], Com3TextRow(i) + 1, 1);
    connect(com2Text_[i], &QLineEdit::textChanged, this, [this, i] { OnCom2Text(i); });
    connect(com2Text_[i], &QLineEdit::editingFinished, this, [this] {
      const int ch = cboCom2Ch_->currentIndex();
      if (Loaded() && ch >= 0) {
        DispCom2Ch(ch);
        DispCom2Inp(ch);
      }
    });
  }
  for (int j = 0; j < kCom3Lists; ++j) {
    com2Data_[j] = MakeCombo(fra, QString("cboCom2Data_%1").arg(j));
    com2Data_[j]->addItem(ui::FromCp932(Com3ListItem(0)));
    com2Data_[j]->addItem(ui::FromCp932(Com3ListItem(1)));
    com2Data_[j]->setCurrentIndex(-1);
    gl->addWidget(Com3Label(fra, Com3ListRow(j)), Com3ListRow(j) + 1, 0);
    gl->addWidget(com2Data_[j], Com3ListRow(j) + 1, 1);
    connect(com2Data_[j], &QComboBox::currentIndexChanged, this, [this, j] { OnCom2Item(j); });
  }
  edit->addWidget(fra);
  lay->addStretch();
  edit->addStretch();
  frames_[5] = fra;
  AddPage(page, U("通信(3)"));
}

void BscEditorWindow::BuildModemPage() {
  auto* page = new QWidget;
  // The grid beside its edit frame (one below the other where the window is narrow).
  auto* sides = new QHBoxLayout(page);
  auto* lay = new QVBoxLayout;
  auto* edit = new QVBoxLayout;
  sides->addLayout(lay);
  sides->addLayout(edit);
  grdModem_ = new QTableWidget(kModemItems, 4, page);
  grdModem_->setObjectName("grdModem");
  grdModem_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdModem_->setHorizontalHeaderLabels({"CH1", "CH2", "CH3", "CH4"});
  QStringList captions;
  for (int i = 0; i < kModemItems; ++i) captions << ui::FromCp932(ModemCaption(i));
  grdModem_->setVerticalHeaderLabels(captions);
  ShowGridWhole(grdModem_);
  lay->addWidget(grdModem_);
  auto* fra = new QGroupBox(U("ﾃﾞｰﾀ編集"), page);
  fra->setObjectName("fraMODEM");
  auto* gl = new QGridLayout(fra);
  auto* chLabel = new QLabel(U("編集対象 CH"), fra);
  chLabel->setObjectName("ModemCHl");
  gl->addWidget(chLabel, 0, 0);
  cboModemCh_ = MakeCombo(fra, "cboModemCh");
  gl->addWidget(cboModemCh_, 0, 1);
  connect(cboModemCh_, &QComboBox::currentIndexChanged, this, [this] {
    if (DispFlag() != 0) return;
    DispModemInp(cboModemCh_->currentIndex());
  });
  for (int i = 0; i < kModemItems; ++i) {
    auto* label = new QLabel(ui::FromCp932(ModemCaption(i)), fra);
    label->setObjectName(QString("MIU_Label_%1").arg(i));
    modem_[i] = MakeCombo(fra, QString("MIU_para_%1").arg(i));
    for (const auto& t : ModemListItems(i)) modem_[i]->addItem(ui::FromCp932(t));
    modem_[i]->setCurrentIndex(-1);
    gl->addWidget(label, i + 1, 0);
    gl->addWidget(modem_[i], i + 1, 1);
    connect(modem_[i], &QComboBox::currentIndexChanged, this, [this, i] {
      const int ch = cboModemCh_->currentIndex();
      const int k = modem_[i]->currentIndex();
      if (DispFlag() != 0 || !Loaded() || ch < 0 || k < 0) return;
      BscChannels chs = Channels();
      WriteModemItem(chs, ch, i, k);
      DispModemCh(ch);
      DispModemInp(ch);
      MarkModified();
    });
  }
  edit->addWidget(fra);
  lay->addStretch();
  edit->addStretch();
  frames_[6] = fra;
  AddPage(page, U("ﾓﾃﾞﾑ"));
}

void BscEditorWindow::DispModemSheet() {
  DispGuard guard(DispFlag());
  ClearGrid(grdModem_);
  if (!Loaded()) {
    DispModemInp(-1);
    return;
  }
  DispModemCh(0);
  if (Env().app.CurSlot != 0) {
    DispModemCh(1);
    if (Env().app.ModelKind != 3) {
      DispModemCh(2);
      DispModemCh(3);
    }
  }
  DispModemInp(cboModemCh_->currentIndex());
}

void BscEditorWindow::DispModemCh(int ch) {
  if (ch < 0 || ch > 3) return;
  DispGuard guard(DispFlag());
  const BscChannels chs = Channels();
  for (int i = 0; i < kModemItems; ++i) SetCell(grdModem_, i, ch, ui::FromCp932(ModemCellText(chs, ch, i)));
}

void BscEditorWindow::DispModemInp(int ch) {
  DispGuard guard(DispFlag());
  cboModemCh_->setCurrentIndex(ch);
  const BscChannels chs = Channels();
  for (int i = 0; i < kModemItems; ++i) {
    if (ch < 0) {
      modem_[i]->setCurrentIndex(-1);
      continue;
    }
    const ModemParam p = GetModemParam(chs, ch, i);
    modem_[i]->setCurrentIndex(p.listIndex);
    modem_[i]->setEnabled(p.enabled);
  }
}

// ---- state helpers --------------------------------------------------------------

BscChannels BscEditorWindow::Channels() {
  const int slot = std::clamp<int>(Env().app.CurSlot, 0, kSetupSlotCount - 1);
  return BscChannels::Of(Env().setup.stdRecords[static_cast<std::size_t>(slot)]);
}

bool BscEditorWindow::Loaded() {
  const int slot = Env().app.CurSlot;
  return slot >= 0 && slot < kSetupSlotCount && Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
}

bool BscEditorWindow::EditEnabled() { return isEnabled() && !inSlotDisplay_; }

int BscEditorWindow::LastCh() { return LastChannel(Env().app.ModelKind); }

void BscEditorWindow::Message(const std::string& text, bool exclamation) {
  if (!Env().dialogs) return;
  MessageRequest req;
  req.text = text;
  req.title = Env().app.AppTitle;
  req.icon = exclamation ? MsgIcon::Exclamation : MsgIcon::None;
  Env().dialogs->Message(req);
}

void BscEditorWindow::MarkModified() {
  if (!inSlotDisplay_) MarkIfChanged();
}

void BscEditorWindow::SetModemTab(bool on) {
  // A disabled modem tab cannot stay the current one: the overview is shown
  // instead, as a switch that runs no page check.
  DispGuard guard(DispFlag());
  if (!on && Tabs()->currentIndex() == kTabModem) Tabs()->setCurrentIndex(0);
  Tabs()->setTabEnabled(kTabModem, on);
}

void BscEditorWindow::FlagDefaultAll() { SetRecordFlagDefault(Ctx(), -1); }

void BscEditorWindow::SetTauFromMenus() {
  const bool on = LineTypeOf(Channels()) == kLineInsDirect && Env().app.ConnIsLan != 0;
  if (Env().mainWindow) {
    Env().mainWindow->SetMenu("menuMainMaintTAUFROM", MenuProp::Enabled, on);
    Env().mainWindow->SetMenu("menuMainCeTAUFROM", MenuProp::Enabled, on);
  }
}

void BscEditorWindow::FillSpeedList() {
  DispGuard guard(DispFlag());
  com1Data_[2]->clear();
  for (const auto& s : SpeedList(LineTypeOf(Channels()))) com1Data_[2]->addItem(QString::fromStdString(s));
  com1Data_[2]->setCurrentIndex(-1);
}

// ---- frame ----------------------------------------------------------------------

void BscEditorWindow::DispSheets() {
  inSlotDisplay_ = true;
  {
    BscChannels chs = Channels();
    LXUchange(chs, Env().app.ModelKind, 0);
  }
  DispCom1Sheet();
  DispCom1_2Sheet();
  DispCom2Sheet();
  DispModemSheet();
  SetModemTab(LineTypeOf(Channels()) == kLineModemDirect);
  inSlotDisplay_ = false;
}

std::int32_t BscEditorWindow::CheckOwnSheets(std::int16_t slot) {
  const std::int32_t code = CheckSetupCom1(Ctx(), slot);
  return code != 0 ? code : CheckSetupCom1_2(Ctx(), slot);
}

std::int32_t BscEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  if (tab == kTabCom1) return CheckSetupCom1(Ctx(), slot);
  if (tab == kTabCom1_2) return CheckSetupCom1_2(Ctx(), slot);
  return 0;
}

void BscEditorWindow::PrintGrid(PrintSink& out, QTableWidget* grid, int grd, int firstRow, int endRow, bool heading) {
  const auto which = static_cast<BscGrid>(grd);
  const auto headings = GridHeadings(which);
  const int extra = GridExtraWidth(which);
  if (heading) PrintText(out, GridPrintLine(headings, headings, extra, true));
  for (int r = firstRow; r < std::min(endRow, grid->rowCount()); ++r) PrintText(out, GridPrintLine(GridRow(grid, r), headings, extra, false));
}

std::vector<std::string> BscEditorWindow::GridRow(QTableWidget* grid, int r) {
  std::vector<std::string> cells{ui::ToCp932(grid->verticalHeaderItem(r) ? grid->verticalHeaderItem(r)->text() : QString())};
  for (int c = 0; c < 4; ++c) cells.push_back(ui::ToCp932(Cell(grid, r, c)));
  return cells;
}

void BscEditorWindow::PrintProc() {
  PrintSink& out = Printer();
  const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
  const bool param = Env().app.CmdLineMode != 0;
  EditorPrintJob job(Env().hooks, 8);
  if (!param) {
    PrintUserInfo(out, ProgramUserInfo());
    PrintLines(out, "", 2);
    job.Step();
  }
  PrintGatewayTab(out, w);
  PrintLines(out, "", 2);
  job.Step();
  PrintPageStart(out);
  PrintTcpParamTab(out, w);
  PrintLines(out, "", 2);
  job.Step();
  // Communication (1): the line type, the adapter choice, the grid.
  PrintTabHeading(out, w, kTabCom1);
  std::string line = ui::ToCp932(findChild<QLabel*>("labelLXU")->text());
  for (int i : {3, 1, 2, 0}) {
    if (opt_[i]->isChecked()) {
      line += ui::ToCp932(opt_[i]->text());
      break;
    }
  }
  PrintText(out, line);
  PrintText(out, ui::ToCp932(findChild<QLabel*>("labelKOBInit")->text() + lblKobInitValue_->text()));
  const QString tach = findChild<QLabel*>("lblTACH")->text();
  PrintText(out, ui::ToCp932(opt_[1]->isChecked() ? tach + cboTach_->currentText() + "[" + lblTachNote_->text() + "]"
                                                  : tach));
  PrintText(out, "");
  PrintGrid(out, grdCom1_, static_cast<int>(BscGrid::Com1), 0, grdCom1_->rowCount(), true);
  PrintLines(out, "", 2);
  job.Step();
  // Communication (2): the table, the two address rows as address lines,
  // then the rest of the table.
  PrintPageStart(out);
  PrintTabHeading(out, w, kTabCom1_2);
  const int com2 = static_cast<int>(BscGrid::Com2);
  const auto headings = GridHeadings(BscGrid::Com2);
  PrintGrid(out, grdCom1_2_, com2, 0, kCom2OwnAddressRow, true);
  for (int r : {kCom2OwnAddressRow, kCom2OwnAddressRow + 1}) {
    PrintText(out, "");
    for (const auto& l : GridAddressLines(GridRow(grdCom1_2_, r), headings, GridExtraWidth(BscGrid::Com2), LastCh() + 1))
      PrintText(out, l);
  }
  PrintGrid(out, grdCom1_2_, com2, kCom2OwnAddressRow + 2, grdCom1_2_->rowCount(), false);
  PrintLines(out, "", 2);
  job.Step();
  PrintTabHeading(out, w, kTabCom2);
  PrintGrid(out, grdCom2_, static_cast<int>(BscGrid::Com3), 0, grdCom2_->rowCount(), true);
  PrintLines(out, "", 2);
  job.Step();
  if (LineTypeOf(Channels()) == kLineModemDirect) {
    PrintTabHeading(out, w, kTabModem);
    PrintGrid(out, grdModem_, static_cast<int>(BscGrid::Modem), 0, grdModem_->rowCount(), true);
    PrintLines(out, "", 2);
    job.Step();
  }
  if (!param || Env().app.SntpSnmpMode == 1) {
    PrintPageStart(out);
    PrintSnmpTab(out, w);
    PrintLines(out, "", 2);
    job.Step();
    PrintSntpTab(out, w);
    PrintLines(out, "", 2);
    job.Step();
  }
  PrintNewPage(out);
}

void BscEditorWindow::DispTab(int tab) {
  if (tab == kTabCom1) DispCom1Sheet();
  if (tab == kTabCom1_2) DispCom1_2Sheet();
  if (tab == kTabCom2) DispCom2Sheet();
  if (tab == kTabModem) DispModemSheet();
}

void BscEditorWindow::OnChannel(QComboBox* combo, int prev, int which) {
  if (DispFlag() != 0) return;
  if (opt_[1]->isChecked() && combo->currentIndex() >= 0 &&
      !cboTach_->currentText().contains(combo->currentText(), Qt::CaseInsensitive)) {
    Message(kUnusedChannelMsg, true);
    DispGuard guard(DispFlag());
    combo->setCurrentIndex(prev);
  }
  const int ch = combo->currentIndex();
  prevChIndex_ = ch;
  if (which == kTabCom1) DispCom1Inp(ch);
  if (which == kTabCom1_2) DispCom1_2Inp(ch);
  if (which == kTabCom2) DispCom2Inp(ch);
}

// ---- communication (1) ----------------------------------------------------------

void BscEditorWindow::DispCom1Sheet() {
  DispGuard guard(DispFlag());
  ClearGrid(grdCom1_);
  if (!Loaded()) {
    DispCom1Inp(-1);
    return;
  }
  const int slot = Env().app.CurSlot;
  DispCom1Ch(0);
  if (slot != 0) {
    DispCom1Ch(1);
    if (Env().app.ModelKind != 3) {
      DispCom1Ch(2);
      DispCom1Ch(3);
    }
  }
  FillSpeedList();
  DispCom1Inp(cboCom1Ch_->currentIndex());
  const std::int16_t kind = LineTypeOf(Channels());
  // Showing the line type writes nothing and does not mark the slot.
  const bool wasDisplaying = inSlotDisplay_;
  inSlotDisplay_ = true;
  lxuFlag_ = kind == kLineX21Call;
  modemFlag_ = kind == kLineModemDirect;
  x21Flag_ = kind == kLineX21Call;
  ChooseLineType(kind);
  inSlotDisplay_ = wasDisplaying;
  // "TAU-FROMﾛｰﾄﾞ" / "通常"
  lblKobInitValue_->setText(Channels().Get(0, kOffInitMode) != 0 ? U("TAU-FROMﾛｰﾄﾞ")
                                                                  : U("通常"));
}

void BscEditorWindow::DispCom1Ch(int ch) {
  if (ch < 0 || ch > 3) return;
  DispGuard guard(DispFlag());
  const BscChannels chs = Channels();
  const auto rows = Com1Rows();
  for (std::size_t r = 0; r < rows.size(); ++r)
    SetCell(grdCom1_, static_cast<int>(r), ch, ui::FromCp932(CellText(rows[r], chs, ch)));
}

void BscEditorWindow::DispCom1Inp(int ch) {
  DispGuard guard(DispFlag());
  cboCom1Ch_->setCurrentIndex(ch);
  if (ch < 0) {
    for (QComboBox* c : com1Data_) c->setCurrentIndex(-1);
    return;
  }
  const auto en = Com1Enabled(Channels(), ch, LineTypeOf(Channels()));
  for (int i = 0; i < 13; ++i) {
    com1Data_[i]->setCurrentIndex(com1Data_[i]->findText(Cell(grdCom1_, i, ch), Qt::MatchExactly));
    com1Data_[i]->setEnabled(en[static_cast<std::size_t>(i)]);
  }
  prevCom1DataIndex_ = com1Data_[2]->currentIndex();
}

void BscEditorWindow::ChooseLineType(std::int16_t kind) {
  BscChannels chs = Channels();
  const std::int16_t model = Env().app.ModelKind;
  const bool en = EditEnabled();
  const int sel = cboCom1Ch_->currentIndex();
  if (en) {
    WriteLineTypeBytes(chs, kind, model);
    if (kind == kLineX21Call) ClearChBit6All(chs, model);
  }
  if (kind == kLineX21Call) {
    LXUchange(chs, model, lxuFlag_ ? 0 : 1);
    lxuFlag_ = true;
  } else if (en) {
    if (x21Flag_) ResetX21Leftovers(chs);
    else if (kind == kLineV25bis) SetIncBitAll(chs, false);
  }
  if (kind != kLineInsDirect || en) MarkModified();
  x21Flag_ = false;
  {
    DispGuard guard(DispFlag());
    for (int i = 0; i < 4; ++i) opt_[i]->setChecked(i == kind);
  }
  const bool ins = kind == kLineInsDirect;
  if (!ins) cboTach_->setCurrentIndex(-1);
  for (const char* name : {"cboTACH", "lblTACH", "labelKOBInit", "lblKOBInitValue"})
    if (auto* w = findChild<QWidget*>(name)) w->setEnabled(ins);
  // The channel copy follows the line type where setForm offers it at all:
  // on the channel sheets, and never while the sheets only show.
  const int tab = Tabs()->currentIndex();
  if (auto* chCopy = findChild<QPushButton*>("cmdChCopy"))
    chCopy->setEnabled(!ins && !EditLocked() && tab >= kTabCom1 && tab <= kTabModem);
  SetTauFromMenus();
  FillSpeedList();
  SetModemTab(kind == kLineModemDirect);
  if (ins) {
    lxuFlag_ = false;
    ApplyTachFromBytes();
    if (en) {
      SetIncBitModel(chs, model, true);
      FlagDefaultAll();
    }
  }
  if (kind == kLineModemDirect) {
    if (en) SetIncBitAll(chs, true);
    ApplyModemBits(chs);
  }
  if (kind == kLineX21Call || kind == kLineModemDirect)
    for (int ch = 0; ch <= 3; ++ch) DispCom1Ch(ch);
  if (model == 3) {
    if (auto* slotCopy = findChild<QPushButton*>("cmdSlotCopy")) slotCopy->setEnabled(false);
  }
  modemFlag_ = kind == kLineModemDirect;
  if (kind == kLineX21Call) x21Flag_ = true;
  if (!ins && sel >= 0) {
    DispCom1Ch(sel);
    DispCom1Inp(sel);
    if (kind != kLineX21Call) lxuFlag_ = false;
    if (en) FlagDefaultAll();
  }
}

void BscEditorWindow::ApplyTachFromBytes() {
  const std::int16_t code = TachPatternCode(Channels(), Env().app.ModelKind);
  const int idx = cboTach_->findData(code);
  cboTach_->setCurrentIndex(idx);  // runs the adapter choice when it changes
}

void BscEditorWindow::OnTach() {
  const int idx = cboTach_->currentIndex();
  const std::int16_t model = Env().app.ModelKind;
  const std::int16_t code = idx < 0 ? 0 : static_cast<std::int16_t>(cboTach_->itemData(idx).toInt());
  lblTachNote_->setText(idx < 0 ? QString() : ui::FromCp932(TachNote(model, code)));
  if (idx < 0) return;
  const QString text = cboTach_->itemText(idx);
  if (!text.contains(cboCom1Ch_->currentText(), Qt::CaseSensitive)) {
    DispGuard guard(DispFlag());
    cboCom1Ch_->setCurrentIndex(-1);
    cboCom1_2Ch_->setCurrentIndex(-1);
    cboCom2Ch_->setCurrentIndex(-1);
  }
  BscChannels chs = Channels();
  const TachResult r = ApplyTachChoice(chs, model, text.toStdString(), code, EditEnabled(), tachSpeedAllowed_);
  if (r.speedMessage) Message(kSpeedCorrectedMsg, true);
  for (int ch = 0; ch <= 3; ++ch) DispCom1Ch(ch);
  if (cboCom1Ch_->currentIndex() >= 0) DispCom1Inp(cboCom1Ch_->currentIndex());
}

void BscEditorWindow::OnCom1Item(int index) {
  const int ch = cboCom1Ch_->currentIndex();
  const int k = com1Data_[index]->currentIndex();
  if (DispFlag() != 0 || !Loaded() || ch < 0 || k < 0) return;
  const bool ins = opt_[1]->isChecked();
  if (index == 2 && ins) {
    if (k >= 8 || tachSpeedAllowed_[static_cast<std::size_t>(k)] == 0) {
      Message(SheetMsgText(SheetMsg::SpeedRefused), true);
      const int back = prevCom1DataIndex_;
      {
        DispGuard guard(DispFlag());
        com1Data_[2]->setCurrentIndex(back);
      }
      // The restored speed is stored like a choice when the pattern allows it.
      if (back >= 0 && back < 8 && back != k && tachSpeedAllowed_[static_cast<std::size_t>(back)] != 0)
        OnCom1Item(2);
      return;
    }
    prevCom1DataIndex_ = k;
  }
  BscChannels chs = Channels();
  const SetupCtx ctx = Ctx();
  const int slot = Env().app.CurSlot;
  if (index == 0) {
    if (KIoffCheck(chs, ch) && k == 2) {
      MessageRequest req;
      req.text = SheetMsgText(SheetMsg::ProtocolRefused);
      if (Env().dialogs) Env().dialogs->Message(req);
      return;
    }
    if (k != 3) {
      if (ReadDefFile(ctx, slot, 0) == 0) {
        // Without its definition file the channel keeps its values, and the
        // choice shows them again.
        ShowDefFileFailure(ctx);
        DispCom1Inp(ch);
        return;
      }
      const bool keep = LineTypeOf(chs) == kLineInsDirect;
      const bool pub = chs.Bit(ch, kOffLineKind, 1);
      const bool inc = chs.Bit(ch, kOffHeader, 6);
      // Bytes 368-383 and the adapter area 384-479 survive the reload.
      constexpr int kKeptA = 368;
      constexpr int kKeptB = static_cast<int>(kOffTaUnused);
      const auto a = CopyBytesOut(chs.Image(ch), kKeptA, kKeptB - 1);
      const auto b = CopyBytesOut(chs.Image(ch), kKeptB, 479);
      const std::uint8_t speed = chs.Get(ch, kOffSpeed);
      const std::uint8_t lk = chs.Get(ch, kOffLineKind);
      ApplyDefToSlot(ctx, 0, k, slot, ch);
      if (opt_[2]->isChecked()) {
        chs.Set(ch, kOffHeader, static_cast<std::uint8_t>(chs.Get(ch, kOffHeader) | 0x80));
        chs.Set(ch, kOffV25Char, 43);
        chs.Set(ch, kOffTimer115, 6);
        chs.Set(ch, kOffTimer118, 4);
        chs.Set(ch, kOffTimer119, 12);
        WriteLineTypeBytes(chs, kLineX21Call, Env().app.ModelKind);
      }
      if (keep) {
        chs.SetBit(ch, kOffLineKind, 1, pub);
        chs.SetBit(ch, kOffHeader, 6, inc);
        CopyBytesIn(chs.MutableImage(ch), a, kKeptA);
        CopyBytesIn(chs.MutableImage(ch), b, kKeptB);
        chs.Set(ch, kOffSpeed, speed);
        chs.Set(ch, kOffLineKind, static_cast<std::uint8_t>((chs.Get(ch, kOffLineKind) & 0x7F) | (lk & 0x80)));
      }
      if (modemFlag_) ChooseLineType(kLineModemDirect);
    }
  } else {
    Com1Env env;
    env.lineType = LineTypeOf(chs);
    env.modelKind = Env().app.ModelKind;
    env.insSelected = ins;
    const WriteOutcome out = WriteCom1Item(chs, ch, index, k, env);
    if (!out.written) return;
    if (out.msg == SheetMsg::HeaderPowerOnOff && Env().dialogs) {
      MessageRequest req;
      req.text = SheetMsgText(out.msg);
      req.title = kAppTitleStart;
      req.icon = MsgIcon::Exclamation;
      req.systemModal = true;
      Env().dialogs->Message(req);
    }
    if (out.flagDefault) SetRecordFlagDefault(ctx, ch);
  }
  DispCom1Ch(ch);
  DispCom1Inp(ch);
  MarkModified();
}

// ---- communication (2) ----------------------------------------------------------

void BscEditorWindow::DispCom1_2Sheet() {
  DispGuard guard(DispFlag());
  ClearGrid(grdCom1_2_);
  if (!Loaded()) {
    DispCom1_2Inp(-1);
    return;
  }
  DispCom1_2Ch(0);
  DispCom1_2Ch(1);
  if (Env().app.ModelKind != 3) {
    DispCom1_2Ch(2);
    DispCom1_2Ch(3);
  }
  DispCom1_2Inp(cboCom1_2Ch_->currentIndex());
}

void BscEditorWindow::DispCom1_2Ch(int ch) {
  if (ch < 0 || ch > 3) return;
  DispGuard guard(DispFlag());
  const BscChannels chs = Channels();
  for (int r = 0; r < static_cast<int>(Com2Rows().size()); ++r)
    SetCell(grdCom1_2_, r, ch, ui::FromCp932(Com2CellText(r, chs, ch)));
}

void BscEditorWindow::DispCom1_2Inp(int ch) {
  DispGuard guard(DispFlag());
  cboCom1_2Ch_->setCurrentIndex(ch);
  if (ch < 0) {
    for (QComboBox* c : com1_2Data_) {
      c->setCurrentIndex(-1);
      c->setEnabled(true);
    }
    for (QLineEdit* t : com1_2Text_) {
      t->setText({});
      t->setEnabled(true);
    }
    return;
  }
  BscChannels chs = Channels();
  const Com2Enabled en = Com2EnabledFor(chs, ch, LineTypeOf(chs));
  for (int j = 0; j < 14; ++j) {
    const QString cell = Cell(grdCom1_2_, Com2ListRow(j), ch);
    com1_2Data_[j]->setCurrentIndex(com1_2Data_[j]->findText(cell, Qt::MatchExactly));
    if (j == 8 && !en.lists[8]) com1_2Data_[j]->setCurrentIndex(-1);
    if (j == 13 && en.clearCsMonitor) ClearChBit6(chs, ch);
    com1_2Data_[j]->setEnabled(en.lists[static_cast<std::size_t>(j)]);
  }
  for (int i = 0; i < 8; ++i) {
    const QString cell = Cell(grdCom1_2_, Com2TextRow(i), ch);
    com1_2Text_[i]->setText(cell);
    if (i == 3 || i == 4) com1_2Text_[i]->setToolTip(cell);
    com1_2Text_[i]->setEnabled(en.boxes[static_cast<std::size_t>(i)]);
  }
}

void BscEditorWindow::OnCom1_2Item(int index) {
  const int ch = cboCom1_2Ch_->currentIndex();
  const int k = com1_2Data_[index]->currentIndex();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  BscChannels chs = Channels();
  std::string lpad;
  const WriteOutcome out = WriteCom2Item(chs, ch, index, k, &lpad);
  if (!out.written) return;
  if (out.msg != SheetMsg::None) Message(SheetMsgText(out.msg), true);
  if (!lpad.empty()) com1_2Text_[6]->setText(QString::fromStdString(lpad));
  DispCom1_2Ch(ch);
  DispCom1_2Inp(ch);
  MarkModified();
}

void BscEditorWindow::OnCom1_2Text(int box) {
  const int ch = cboCom1_2Ch_->currentIndex();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const QString text = com1_2Text_[box]->text();
  SetCell(grdCom1_2_, Com2TextRow(box), ch, text);
  BscChannels chs = Channels();
  const std::string kept =
      WriteCom2Text(chs, ch, box, ui::ToCp932(text), com1_2Data_[3]->currentIndex() == 0);
  if ((box == 3 || box == 4) && QString::fromStdString(kept) != text) {
    DispGuard guard(DispFlag());
    com1_2Text_[box]->setText(QString::fromStdString(kept));
    com1_2Text_[box]->setToolTip(QString::fromStdString(kept));
  }
  MarkModified();
}

// ---- communication (3) ----------------------------------------------------------

void BscEditorWindow::DispCom2Sheet() {
  DispGuard guard(DispFlag());
  ClearGrid(grdCom2_);
  if (!Loaded()) {
    DispCom2Inp(-1);
    return;
  }
  DispCom2Ch(0);
  if (Env().app.CurSlot != 0) {
    DispCom2Ch(1);
    if (Env().app.ModelKind != 3) {
      DispCom2Ch(2);
      DispCom2Ch(3);
    }
  }
  DispCom2Inp(cboCom2Ch_->currentIndex());
}

void BscEditorWindow::DispCom2Ch(int ch) {
  if (ch < 0 || ch > 3) return;
  DispGuard guard(DispFlag());
  const BscChannels chs = Channels();
  for (int r = 0; r < kCom3Rows; ++r) SetCell(grdCom2_, r, ch, ui::FromCp932(Com3CellText(r, chs, ch)));
}

void BscEditorWindow::DispCom2Inp(int ch) {
  DispGuard guard(DispFlag());
  cboCom2Ch_->setCurrentIndex(ch);
  if (ch < 0) {
    for (QLineEdit* t : com2Text_) t->setText({});
    for (QComboBox* c : com2Data_) c->setCurrentIndex(-1);
    return;
  }
  const BscChannels chs = Channels();
  const Com3Enabled en = Com3EnabledFor(chs, ch, LineTypeOf(chs));
  for (int i = 0; i < kCom3Boxes; ++i) {
    com2Text_[i]->setText(Cell(grdCom2_, Com3TextRow(i), ch));
    com2Text_[i]->setEnabled(en.boxes[static_cast<std::size_t>(i)]);
  }
  for (int j = 0; j < kCom3Lists; ++j) {
    com2Data_[j]->setCurrentIndex(com2Data_[j]->findText(Cell(grdCom2_, Com3ListRow(j), ch), Qt::MatchExactly));
    com2Data_[j]->setEnabled(en.lists[static_cast<std::size_t>(j)]);
  }
}

void BscEditorWindow::OnCom2Item(int index) {
  const int ch = cboCom2Ch_->currentIndex();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  BscChannels chs = Channels();
  WriteCom3Item(chs, ch, index, com2Data_[index]->currentIndex());
  DispCom2Ch(ch);
  DispCom2Inp(ch);
  MarkModified();
}

void BscEditorWindow::OnCom2Text(int box) {
  const int ch = cboCom2Ch_->currentIndex();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const QString text = com2Text_[box]->text();
  SetCell(grdCom2_, Com3TextRow(box), ch, text);
  BscChannels chs = Channels();
  WriteCom3Text(chs, ch, box, ui::ToCp932(text));
  MarkModified();
}

// ---- registration -----------------------------------------------------------------

void RegisterBscEditorWindow() {
  MainWindowBase::RegisterChildWindow(static_cast<int>(ChildKind::SetupInfo), [](MainWindowBase& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return new BscEditorWindow(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
