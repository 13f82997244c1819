#include "app/editors/x25/qt/editor.h"
#include "app/services/qt/focus/focusreturn.h"
#include "app/sheets/qt/sheetgrid.h"

#include "app/deviceops/clockdlg.h"
#include "app/destins/qt/destdlg.h"
#include "app/editors/x25/print.h"
#include "app/editors/x25/qt/netref_dlg.h"
#include "app/editors/x25/qt/plp_dlg.h"
#include "app/services/appstate.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/netcheck.h"
#include "app/setupdata/x25rules.h"
#include "app/sheets/qt/mismatch_dlg.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/sheets/qt/snmp_sheet.h"
#include "app/sheets/qt/sntp_sheet.h"
#include "app/services/slotstate_ui.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"
#include "app/shell/windowopen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <vector>

namespace kiptel::setup {

using namespace kiptel::x25;

namespace {

using ui::U;

EditorFrame::Layout X25Layout(Variant v) {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(v == Variant::Four ? ChildKind::SetupInfoX25_4CH : ChildKind::SetupInfoX25);
  l.tabs = "stabSetupX25";
  l.snmpTab = X25EditorWindow::kTabSnmp;
  l.sntpTab = X25EditorWindow::kTabSntp;
  l.x25NetCheck = true;
  l.tcpRangeCheck = false;
  l.netTabCheck = false;
  l.netSuffix = "X25";
  l.readSourceCaption = kReadSourceCaptionSpaced;
  l.netStyle.laFromRecord = true;
  l.netStyle.destChannels = v == Variant::Four ? 4 : 1;
  l.netStyle.destStride = v == Variant::Four ? kLcnCapacityFour : 1;
  // Entering the common, VC 1/2 and PVC 1/2 sheets shows the input-order
  // notice; the first showing of slot 0 starts on the last tab, a slot change
  // on the overview.
  l.noticeFirstTab = X25EditorWindow::kTabCom1;
  l.noticeLastTab = X25EditorWindow::kTabCom1 + 2;
  l.firstShowLastTabOnSlot0 = true;
  l.slotChangeLastTabOnSlot0 = false;
  return l;
}

QString Caption(Variant v, std::string_view part) {
  return U(v == Variant::Four ? "ｾｯﾄｱｯﾌﾟ情報(X25_4CH " : "ｾｯﾄｱｯﾌﾟ情報(X25 ") + U(part);
}

// The speed list of the common sheet as the line rules fill it.
class ComboSpeeds : public SpeedCombo {
 public:
  explicit ComboSpeeds(QComboBox* c) : c_(c) {}
  void Clear() override { c_->clear(); }
  void AddItem(const std::string& text, std::uint8_t code) override { c_->addItem(QString::fromStdString(text), code); }

 private:
  QComboBox* c_;
};

// Calls `onFocus` whenever the watched widget gets the input focus.
class FocusIn : public QObject {
 public:
  FocusIn(QWidget* w, std::function<void()> onFocus) : QObject(w), on_(std::move(onFocus)) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) on_();
    return false;
  }

 private:
  std::function<void()> on_;
};

std::string TrimmedBlanks(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

X25EditorWindow::X25EditorWindow(x25::Variant variant, FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::EditorHooksHolder(std::move(hooks)),
      SetupEditorWindow(X25Layout(variant), variant == Variant::Four ? "frmSetupInfoX25_4CH" : "frmSetupInfoX25",
                        Caption(variant, "共通)"), env, false, parent),
      variant_(variant) {
  for (int s = 0; s < kSheets; ++s) {
    BuildComPage(s);
    const SheetWidgets& w = sheets_[static_cast<std::size_t>(s)];
    AddChannelTab(kTabCom1 + s, w.selector, w.channelParts);
  }
  // The four-channel board's network (1) buttons choose a channel for the
  // reference; leaving the sheet takes the channel back from the common
  // sheet's selector.
  if (Four()) AddChannelTab(1, sheets_[0].selector);
  AddNetworkSheets();
  {
    DispGuard guard(DispFlag());
    for (int t = 4; t <= 7; ++t) Tabs()->setTabEnabled(t, false);
  }
  // Network (1): the reference of a channel's destinations; the four-channel
  // board has a button per channel.
  Net1().openDestinations = [this] { OpenNetRef(0); };
  if (Four()) Net1().UseChannelButtons(LastChannel());
  for (int i = 1; i <= 3 && Four(); ++i) {
    if (auto* b = findChild<QPushButton*>(QString("Command1_%1").arg(i))) {
      b->setEnabled(true);
      connect(b, &QPushButton::clicked, this, [this, i] { OpenNetRef(i); });
    }
  }
  Net2().Sheet().onComRedisplay = [this] {
    DispComCh(1, 0);
    DispComInp(1, 0);
  };
  // The caption names the sheet shown.
  connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) {
    const bool com = index >= kTabCom1 && index < kTabCom1 + kSheets;
    setWindowTitle(Caption(variant_, com ? Spec(index - kTabCom1).titlePart : "共通)"));
  });
  if (auto* b = findChild<QPushButton*>("cmdSlotCopy")) b->setEnabled(false);
  if (auto* b = findChild<QPushButton*>("cmdChCopy")) b->setEnabled(false);
}

X25EditorWindow::~X25EditorWindow() = default;

const SheetSpec& X25EditorWindow::Spec(int sheet) const { return SpecOf(variant_, static_cast<Sheet>(sheet)); }

std::span<std::uint8_t> X25EditorWindow::Ch(int ch) {
  const int slot = std::clamp<int>(Env().app.CurSlot, 0, kSetupSlotCount - 1);
  return Env().setup.x25Records[static_cast<std::size_t>(slot)].ChImage(std::clamp(ch, 0, kChannels - 1));
}

bool X25EditorWindow::Loaded() { return Binder().Loaded(); }

int X25EditorWindow::LastChannel() {
  if (!Four()) return 0;
  return Env().app.ModelKind == 3 ? 1 : 3;
}

void X25EditorWindow::MarkModified() { MarkIfChanged(); }

QWidget* X25EditorWindow::Control(int sheet, std::string_view control) const {
  const auto& in = sheets_[static_cast<std::size_t>(sheet)].inputs;
  const auto it = in.find(std::string(control));
  return it == in.end() ? nullptr : it->second;
}

// ---- building ---------------------------------------------------------------------

void X25EditorWindow::BuildComPage(int sheet) {
  const SheetSpec& spec = Spec(sheet);
  SheetWidgets& w = sheets_[static_cast<std::size_t>(sheet)];
  auto* page = new QWidget;
  auto* lay = new QHBoxLayout(page);
  w.grid = ui::NamedGrid(page, U(spec.grid), static_cast<int>(spec.rows.size()) + 1, kChannels + 1);
  ShowGridWhole(w.grid);
  lay->addWidget(w.grid, 3);
  w.frame = new QGroupBox(U(spec.frameCaption), page);
  w.frame->setObjectName(U(spec.frame));
  auto* grid = new QGridLayout(w.frame);
  grid->addWidget(new QLabel(U("編集対象 CH"), w.frame), 0, 0);
  w.selector = ui::NamedCombo(w.frame, U(spec.selector), {"CH1", "CH2", "CH3", "CH4"});
  // The one-line board edits CH1 only; the TQ-5130 has two channels.
  while (w.selector->count() > LastChannel() + 1) w.selector->removeItem(w.selector->count() - 1);
  w.selector->setCurrentIndex(-1);
  grid->addWidget(w.selector, 0, 1);
  // The inputs of the channel chosen, below the selector.
  QGridLayout* rows = ChannelInputRows(grid);
  w.channelParts.push_back(rows->parentWidget());
  int row = 0;
  connect(w.selector, &QComboBox::currentIndexChanged, this, [this, sheet] { OnSelector(sheet); });
  connect(w.grid, &QTableWidget::currentCellChanged, this,
          [this, sheet](int, int column, int, int) { OnGridCell(sheet, column); });
  for (std::size_t index = 0; index < spec.rows.size(); ++index) {
    const Row& r = spec.rows[index];
    if (r.control.empty()) continue;
    QWidget* input = nullptr;
    if (InputOf(r.field) == x25::Input::Text || r.readOnly) {
      QLineEdit* e = ui::NamedEdit(w.frame, U(r.control), r.maxLength);
      // The box shows its grid cell (DispComInp), the addresses only up
      // to their first ".".
      if (r.field != Field::Dte && r.field != Field::SubAddr) {
        ui::ShowsCell(e, w.grid, static_cast<int>(index) + 1, w.selector);
      } else {
        KeepRoomForValues(w.grid, static_cast<int>(index) + 1, e, w.selector);
        ui::ScrollsWithCell(e, w.grid, static_cast<int>(index) + 1, w.selector);
      }
      // Without a channel chosen the box takes no typing.
      ui::NeedsChannel(e, w.selector);
      e->setEnabled(!r.readOnly);
      // The addresses keep their digits (the sub-address letters too): the
      // keys refuse the rest, and a paste drops it before it is cut.
      if (r.field == Field::Dte) ui::FilterKeys(e, ui::DigitKey);
      if (r.field == Field::SubAddr)
        ui::FilterKeys(e, [](int key) {
          return ui::DigitKey(key) || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
        });
      // Every other box a number, read as it is written ("9e99", "-5"): a
      // full-width digit shows as the digit it stands for.
      if (r.field != Field::Dte && r.field != Field::SubAddr) ui::ShowsNarrowDigits(e);
      if (!r.readOnly) {
        connect(e, &QLineEdit::textChanged, this, [this, sheet, &r] { OnText(sheet, r); });
        // (a click leaves the caret where it clicked: these boxes select
        // nothing of their own as they get the focus)
        ui::WatchBox(e, ui::OnFocus::KeepCaret, {}, [this, sheet](const std::string&) { OnTextLeft(sheet); });
      }
      input = e;
    } else if (r.field == Field::Speed) {
      speed_ = ui::NamedCombo(w.frame, U(r.control), {});
      FillSpeeds();
      connect(speed_, &QComboBox::currentIndexChanged, this, [this] { OnSpeed(); });
      new FocusIn(speed_, [this] { prevSpeedIndex_ = speed_->currentIndex(); });
      input = speed_;
    } else {
      QStringList items;
      for (std::string_view t : ChoiceItems(r.field)) items << U(t);
      QComboBox* c = ui::NamedCombo(w.frame, U(r.control), items);
      connect(c, &QComboBox::currentIndexChanged, this, [this, sheet, &r] { OnChoice(sheet, r); });
      // Fields that always store run again when the shown item is chosen once more.
      if (!ComparesFirst(variant_, static_cast<Sheet>(sheet), r.field))
        connect(c, &QComboBox::activated, this, [this, sheet, &r] { OnChoice(sheet, r); });
      input = c;
    }
    w.inputs[std::string(r.control)] = input;
    if (auto* c = qobject_cast<QComboBox*>(input)) ui::ShowsCell(c, w.grid, static_cast<int>(index) + 1, w.selector);
    rows->addWidget(new QLabel(U(r.label), w.frame), row, 0);
    rows->addWidget(input, row++, 1);
  }
  // What acts for the slot (the INS switch and settings) stands below them.
  row = grid->rowCount();
  if (sheet == 0) BuildCommonExtras(w.frame, grid, row);
  grid->setRowStretch(row, 1);
  // The sheet scrolls as a whole where the window is too small for it.
  lay->addWidget(w.frame, 2, Qt::AlignTop);
  AddPage(page, U(spec.tabCaption));
}

void X25EditorWindow::BuildCommonExtras(QWidget* frame, QGridLayout* grid, int& row) {
  chkIns_ = new QCheckBox(U("INS直収"), frame);
  chkIns_->setObjectName("chkINSX25");
  grid->addWidget(chkIns_, row++, 0);
  // The user's switch only: a redisplay sets the box without switching.
  connect(chkIns_, &QCheckBox::clicked, this, [this](bool on) { OnInsClicked(on); });
  cmdIns_ = ui::NamedButton(frame, "cmdINSX25", U("INS直収設定"));
  cmdIns_->setEnabled(false);
  grid->addWidget(cmdIns_, row++, 0);
  connect(cmdIns_, &QPushButton::clicked, this, [this] { OnInsSettings(); });
  cmdLcgn_ = ui::NamedButton(frame, "cmdLCGNX25", U("詳細設定 ..."));
  cmdLcgn_->setEnabled(false);
  connect(cmdLcgn_, &QPushButton::clicked, this, [this] { OnPlpDetail(); });
  if (!Four()) {
    grid->addWidget(cmdLcgn_, row++, 0);
    return;
  }
  // The four-channel board's details are those of the chosen channel: with
  // none chosen (yet, or no longer) there are none to offer.
  auto* part = new QWidget(frame);
  auto* lay = new QHBoxLayout(part);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(cmdLcgn_);
  grid->addWidget(part, row++, 0);
  sheets_[0].channelParts.push_back(part);
}

void X25EditorWindow::OfferPlpDetail() { cmdLcgn_->setEnabled(true); }

std::optional<FaultPlace> X25EditorWindow::OwnFault(std::int32_t code, std::int16_t slot) {
  switch (code) {
    case kErrPvcOnInsC:
    case kErrLcnTotal:
    case kErrAddrConversion: return FaultPlace{kTabCom1, {}};
    default: return SetupEditorWindow::OwnFault(code, slot);
  }
}

void X25EditorWindow::FillSpeeds() {
  DispGuard guard(DispFlag());
  ComboSpeeds combo(speed_);
  FillSpeedCombo(Ctx(), combo);
  speed_->setCurrentIndex(-1);
  prevSpeedIndex_ = -1;
}

// ---- grids ------------------------------------------------------------------------

void X25EditorWindow::SetCell(int sheet, int row, int col, const std::string& cp932) {
  QTableWidget* g = sheets_[static_cast<std::size_t>(sheet)].grid;
  if (QTableWidgetItem* it = g->item(row, col)) it->setText(ui::FromUnit(cp932));
}

std::string X25EditorWindow::Cell(int sheet, int row, int col) const {
  const QTableWidgetItem* it = sheets_[static_cast<std::size_t>(sheet)].grid->item(row, col);
  return it != nullptr ? ui::ToCp932(it->text()) : std::string();
}

void X25EditorWindow::InitGrid(int sheet) {
  const SheetSpec& spec = Spec(sheet);
  const std::array<ConstImage, 4> none{};
  const Grid empty = BuildGrid(spec, none, {false, false, false, false});
  for (std::size_t r = 0; r < empty.size(); ++r)
    for (std::size_t c = 0; c < empty[r].size(); ++c) SetCell(sheet, static_cast<int>(r), static_cast<int>(c), empty[r][c]);
}

void X25EditorWindow::PaintUnusedColumns() {
  const int first = LastChannel() + 2;  // grid column of the first channel not in use
  const QBrush face = palette().brush(QPalette::Button);
  for (auto& w : sheets_) {
    for (int r = 1; r < w.grid->rowCount(); ++r)
      for (int c = 1; c < w.grid->columnCount(); ++c)
        if (QTableWidgetItem* it = w.grid->item(r, c)) it->setBackground(c >= first ? face : QBrush());
  }
}

void X25EditorWindow::OnGridCell(int sheet, int column) {
  // A column of a channel the window does not edit (the one-line board's
  // CH2 to CH4, the TQ-5130's CH3 and CH4) shows nothing and no focus frame,
  // whatever is shown; the record is not touched.
  QTableWidget* g = sheets_[static_cast<std::size_t>(sheet)].grid;
  if (column >= LastChannel() + 2) {
    g->setSelectionMode(QAbstractItemView::NoSelection);
    if (QTableWidgetItem* it = g->currentItem()) it->setText(QString());
  } else {
    g->setSelectionMode(QAbstractItemView::SingleSelection);
  }
}

// ---- sheet procedures ---------------------------------------------------------------

void X25EditorWindow::DispComSheet(int sheet) {
  DispGuard guard(DispFlag());
  InitGrid(sheet);
  if (!Loaded()) {
    DispComInp(sheet, -1);
    return;
  }
  for (int ch = 0; ch <= LastChannel(); ++ch) DispComCh(sheet, ch);
  DispComInp(sheet, sheets_[static_cast<std::size_t>(sheet)].selector->currentIndex());
}

void X25EditorWindow::DispComCh(int sheet, int ch) {
  if (ch < 0 || ch > LastChannel()) return;
  DispGuard guard(DispFlag());
  const SheetSpec& spec = Spec(sheet);
  const auto img = Ch(ch);
  for (std::size_t r = 0; r < spec.rows.size(); ++r)
    SetCell(sheet, static_cast<int>(r) + 1, ch + 1, CellText(spec.rows[r].field, img));
  if (sheet != 0) return;
  OfferPlpDetail();
  plpModeIndex_ = x25::PlpModeIndex(x25::At(img, kOffPlpMode));
  // The one-line board's packet-level tabs follow CH1's PLP mode; the
  // four-channel board's follow the chosen channel (SetChTabEnabled).
  if (!Four()) SetTabsByPlp(plpModeIndex_);
}

void X25EditorWindow::DispComInp(int sheet, int ch) {
  DispGuard guard(DispFlag());
  SheetWidgets& w = sheets_[static_cast<std::size_t>(sheet)];
  if (ch >= w.selector->count()) ch = -1;
  w.selector->setCurrentIndex(ch);
  const SheetSpec& spec = Spec(sheet);
  for (std::size_t r = 0; r < spec.rows.size(); ++r) {
    const Row& row = spec.rows[r];
    QWidget* input = Control(sheet, row.control);
    if (input == nullptr) continue;
    const std::string cell = ch < 0 ? std::string() : Cell(sheet, static_cast<int>(r) + 1, ch + 1);
    if (auto* e = qobject_cast<QLineEdit*>(input)) {
      std::string text = KeepsUntrimmed(static_cast<Sheet>(sheet)) ? cell : TrimmedBlanks(cell);
      if (row.field == Field::Dte || row.field == Field::SubAddr) text = GetDelimField(text, 0, '.');
      e->setText(ui::FromUnit(text));
      if (row.field == Field::SubAddr) e->setToolTip(text == Cp("なし") ? QString() : ui::FromUnit(text));
    } else if (auto* c = qobject_cast<QComboBox*>(input)) {
      if (ch < 0) c->setCurrentIndex(-1);
      else ui::ChooseCellItem(c, ui::FromUnit(cell));
    }
  }
  if (sheet == 0) prevSpeedIndex_ = speed_->currentIndex();
}

void X25EditorWindow::RefreshComSheet1() {
  for (int ch = 0; ch <= LastChannel(); ++ch) DispComCh(0, ch);
  const int sel = sheets_[0].selector->currentIndex();
  if (sel >= 0) DispComInp(0, sel);
}

void X25EditorWindow::SetTabsByPlp(int plpModeIndex) {
  DispGuard guard(DispFlag());
  const auto on = PacketTabsEnabled(plpModeIndex);
  for (int t = 0; t <= 3; ++t) Tabs()->setTabEnabled(t, true);
  for (int t = 0; t < 4; ++t) Tabs()->setTabEnabled(4 + t, on[static_cast<std::size_t>(t)]);
}

void X25EditorWindow::SetChTabEnabled(int ch) {
  if (ch < 0) return;
  const int mode = x25::PlpModeIndex(x25::At(Ch(ch), kOffPlpMode));
  // A packet-level tab of the other PLP mode cannot stay shown: the window
  // goes to the common sheet first, as the user's tab change does, so that
  // the sheet left hands its channel over; then the tabs follow the mode.
  const int shown = Tabs()->currentIndex();
  const int packetTab = shown - (kTabCom1 + 1);
  if (packetTab >= 0 && packetTab < 4 && !PacketTabsEnabled(mode)[static_cast<std::size_t>(packetTab)])
    Tabs()->setCurrentIndex(kTabCom1);
  plpModeIndex_ = mode;
  SetTabsByPlp(plpModeIndex_);
}

void X25EditorWindow::Mujun() {
  if (DispFlag() != 0) return;
  const int ch = Four() ? CurChannel() : 0;
  if (ch < 0) return;
  for (const Highlight& h : x25::Mujun(Ch(ch))) {
    QWidget* w = findChild<QWidget*>(U(h.control));
    if (w == nullptr) continue;
    w->setProperty("marked", h.yellow);
    w->setStyleSheet(h.yellow ? QStringLiteral("background-color: rgb(255, 255, 0);") : QString());
  }
}

// ---- handlers -------------------------------------------------------------------------

void X25EditorWindow::OnChoice(int sheet, const Row& row) {
  if (DispFlag() != 0) return;
  const int ch = sheets_[static_cast<std::size_t>(sheet)].selector->currentIndex();
  auto* combo = qobject_cast<QComboBox*>(Control(sheet, row.control));
  if (ch < 0 || combo == nullptr || combo->currentIndex() < 0) return;
  if (!StoreChoice(row.field, Ch(ch), combo->currentIndex(), ComparesFirst(variant_, static_cast<Sheet>(sheet), row.field)))
    return;
  SetCell(sheet, RowOf(Spec(sheet), row.field), ch + 1, CellText(row.field, Ch(ch)));
  MarkModified();
}

void X25EditorWindow::OnText(int sheet, const Row& row) {
  if (DispFlag() != 0) return;
  const int ch = sheets_[static_cast<std::size_t>(sheet)].selector->currentIndex();
  auto* box = qobject_cast<QLineEdit*>(Control(sheet, row.control));
  if (ch < 0 || box == nullptr) return;
  std::string text = ui::ToCp932(box->text());
  const Typed t = StoreTyped(row.field, Ch(ch), text);
  if (t.rewriteBox) {
    // The box keeps what is stored: only digits (DTE address), letters and
    // digits (sub-address).
    text = t.box;
    DispGuard guard(DispFlag());
    const int pos = box->cursorPosition();
    box->setText(ui::FromUnit(text));
    box->setCursorPosition(std::min<int>(pos, static_cast<int>(box->text().size())));
    if (row.field == Field::SubAddr) box->setToolTip(box->text());
  }
  SetCell(sheet, RowOf(Spec(sheet), row.field), ch + 1, KeepsUntrimmed(static_cast<Sheet>(sheet)) ? text : TrimmedBlanks(text));
  if (t.stored) MarkModified();
}

void X25EditorWindow::OnTextLeft(int sheet) {
  const int ch = sheets_[static_cast<std::size_t>(sheet)].selector->currentIndex();
  if (!Loaded() || ch < 0) return;
  DispComCh(sheet, ch);
  DispComInp(sheet, ch);
}

void X25EditorWindow::OnSpeed() {
  const int ch = sheets_[0].selector->currentIndex();
  const int index = speed_->currentIndex();
  if (DispFlag() != 0 || ch < 0 || index < 0 || CurChannel() < 0) return;
  const std::string text = speed_->currentText().toStdString();
  if (CheckSpeedText(Ctx(), ch, text) == kFlagClear) {
    if (Env().dialogs != nullptr) {
      MessageRequest req;
      req.text = Cp("無効な通信速度です。");
      req.title = Cp("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ");
      req.icon = MsgIcon::Critical;
      Env().dialogs->Message(req);
    }
    // The previous speed comes back as it was shown; it is not checked again.
    DispGuard guard(DispFlag());
    speed_->setCurrentIndex(prevSpeedIndex_ < speed_->count() ? prevSpeedIndex_ : -1);
    return;
  }
  prevSpeedIndex_ = index;
  SetCell(0, 1, ch + 1, text);
  Ch(ch)[kOffSpeed] = SpeedTextToCode(text);
  GetChFieldText(Ctx(), ch);
  MarkModified();
}

void X25EditorWindow::OnSelector(int sheet) {
  if (DispFlag() != 0) return;
  QComboBox* sel = sheets_[static_cast<std::size_t>(sheet)].selector;
  const int ch = sel->currentIndex();
  if (!Four()) {
    SetCurChannel(ch);
    DispComInp(sheet, ch);
    return;
  }
  if (IsSpeedSelectable(Ctx(), ch) == kFlagClear) {
    if (Env().dialogs != nullptr) {
      MessageRequest req;
      req.text = Cp("このチャネルは選択できません");
      req.title = Env().app.AppTitle;
      Env().dialogs->Message(req);
    }
    DispComInp(sheet, CurChannel());
    return;
  }
  DispComInp(sheet, ch);
  SetChTabEnabled(ch);
  SetCurChannel(ch);
  Mujun();
}

void X25EditorWindow::ShowIns(bool on, bool switched) {
  // What the INS switch changes on the window, also when a redisplay shows
  // the slot's state: the buttons, the common sheet and the destination
  // buttons. A redisplay changes no data and shows no warning.
  if (switched) {
    // The switch holds the channel copy off while INS is on (until the next
    // setForm); on the one-line board only its clearing offers it.
    insCopy_ = !on;
    SetCopyButtons();
  }
  if (Loaded()) RefreshComSheet1();
  EnableNetRefButtons();
}

void X25EditorWindow::EnableNetRefButtons() {
  for (int i = 0; i <= LastChannel(); ++i)
    if (auto* b = findChild<QPushButton*>(QString("Command1_%1").arg(i)))
      b->setEnabled(IsSpeedSelectable(Ctx(), i) != kFlagClear);
}

void X25EditorWindow::OnInsClicked(bool on) {
  const bool loaded = Loaded();
  ComboSpeeds combo(speed_);
  {
    DispGuard guard(DispFlag());
    if (!on) {
      cmdIns_->setEnabled(false);
      CheckLineSpeed(Ctx(), kFlagClear, kFlagSet, combo);
    } else if (loaded) {
      cmdIns_->setEnabled(true);
      CheckLineSpeed(Ctx(), kFlagSet, kFlagSet, combo);
    }
    speed_->setCurrentIndex(-1);
    prevSpeedIndex_ = -1;
  }
  insShown_ = on ? 1 : 0;
  if (loaded) MarkModified();
  ShowIns(on, true);
  if (IsChSpeedValid(Ctx(), Env().app.CurSlot) == kFlagSet && Env().dialogs != nullptr) {
    MessageRequest req;
    req.text = kPvcOnInsCText;
    req.title = Cp("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ");
    req.icon = MsgIcon::Exclamation;
    Env().dialogs->Message(req);
  }
}

void X25EditorWindow::OnInsSettings() {
  const std::uint8_t before0 = Ch(0)[kOffLineCode];
  const std::uint8_t before2 = Ch(2)[kOffLineCode];
  // After storing, the dialog has the common sheet, the chosen channel and
  // the destination buttons follow the new lines.
  destins::InsEditorHooks hooks;
  hooks.refreshComSheet1 = [this] { RefreshComSheet1(); };
  hooks.selectedChannel = [this] { return sheets_[0].selector->currentIndex(); };
  // A channel left without a line is no longer chosen: the choice of no
  // channel runs as the user's does, so that the sheet's inputs are emptied
  // and no channel is edited.
  hooks.clearChannel = [this] { sheets_[0].selector->setCurrentIndex(-1); };
  hooks.setDetailButton = [this](int index, bool enabled) {
    Widgets().SetEnabled("Command1_" + std::to_string(index), enabled);
  };
  destins::ShowInsDialog(this, Ctx(), Env().app.CurSlot, hooks);
  const int cdRow = RowOf(Spec(0), Field::CdOffTimer);
  const auto contractChanged = [](std::uint8_t before, std::uint8_t now) {
    return now != before && (now == 'C' || now == 'D' || now == 'E');
  };
  // A general INS-P contract watches CD off for 2 seconds.
  for (int ch : {0, 2}) {
    if (ch > LastChannel() || !contractChanged(ch == 0 ? before0 : before2, Ch(ch)[kOffLineCode])) continue;
    Ch(ch)[kOffCdOffTimer] = 2;
    SetCell(0, cdRow, ch + 1, "2");
    MarkModified();
  }
  if (CurChannel() == 0 || (Four() && CurChannel() == 2)) {
    if (auto* box = qobject_cast<QLineEdit*>(Control(0, "txtX25ComData_5")))
      box->setText(ui::FromUnit(Cell(0, cdRow, CurChannel() + 1)));
  }
}

void X25EditorWindow::OnPlpDetail() {
  int ch = 0;
  if (Four()) {
    ch = sheets_[0].selector->currentIndex();
    if (ch < 0) return;
    SetCurChannel(ch);
  }
  PlpDetailDialog dlg(Ctx(), Env().app.CurSlot, ch, variant_, this);
  if (dlg.exec() == QDialog::Accepted) {
    // The packet-level tabs follow the PLP mode stored.
    plpModeIndex_ = dlg.StoredMode();
    SetTabsByPlp(plpModeIndex_);
  }
  DispComCh(0, ch);
  if (sheets_[0].selector->currentIndex() == ch) DispComInp(0, ch);
}

void X25EditorWindow::OpenNetRef(int ch) {
  SetCurChannel(ch);
  NetRefDialog dlg(Ctx(), Env().app.CurSlot, ch, this);
  dlg.exec();
}

// ---- the window ---------------------------------------------------------------------

void X25EditorWindow::SetFormExtra() {
  DispGuard guard(DispFlag());
  // The one-line board offers the channel copy only after a redisplay that
  // cleared the INS check box (until the next setForm); the four-channel
  // board on its communication tabs, as the frame decides.
  insCopy_ = Four() || (displaying_ && chCopyByIns_);
  displaying_ = false;
  chCopyByIns_ = false;
  // Read mode locks the frames of tabs 0 to 5; those of tabs 6 to 9 stay usable.
  for (int t = 0; t <= 5; ++t)
    if (QWidget* page = Tabs()->widget(t)) page->setEnabled(!ReadMode());
  ApplyModelLimits();
}

bool X25EditorWindow::ChCopyOffered(int tab) {
  // The four-channel board's network (1) chooses a channel for its
  // references, not for a copy.
  return insCopy_ && !(Four() && tab == 1);
}

void X25EditorWindow::ApplyModelLimits() {
  PaintUnusedColumns();
  DispGuard guard(DispFlag());
  const QBrush face = palette().brush(QPalette::Button);
  for (int n = LastChannel() + 2; n <= 4; ++n) {
    for (int i = 0; i < 4; ++i) {
      if (auto* e = findChild<QLineEdit*>(QString("txtAteCh%1X25_%2").arg(n).arg(i))) {
        e->clear();
        e->setEnabled(false);
        QPalette p = e->palette();
        p.setBrush(QPalette::Base, face);
        e->setPalette(p);
      }
    }
    if (auto* l = findChild<QLabel*>(QString("lblAteCh%1X25").arg(n))) l->setEnabled(false);
  }
}

void X25EditorWindow::DispSheets() {
  for (int sheet = 0; sheet < kSheets; ++sheet) DispComSheet(sheet);
  const int slot = Env().app.CurSlot;
  // Inconsistent INS line attributes are corrected, with their notice; the
  // frame marks the slot modified when bytes changed.
  if (Loaded()) CheckLineAttr(Ctx());
  const bool on = IsX25FullMode(Ctx(), slot) == kFlagSet;
  cmdIns_->setEnabled(on);
  const bool switched = insShown_ != (on ? 1 : 0);
  // Only a box that was ticked and is now cleared offers the channel copy.
  chCopyByIns_ = chkIns_->isChecked() && !on;
  if (switched) {
    DispGuard guard(DispFlag());
    chkIns_->setChecked(on);
    FillSpeeds();
    insShown_ = on ? 1 : 0;
  }
  ShowIns(on, switched);
  displaying_ = true;
}

void X25EditorWindow::DispTab(int tab) {
  if (tab < kTabCom1 || tab >= kTabCom1 + kSheets) return;
  DispComSheet(tab - kTabCom1);
  // On the four-channel board the channel carried over decides the
  // packet-level tabs and the highlight, as choosing it does.
  if (Four() && CurChannel() >= 0) {
    SetChTabEnabled(CurChannel());
    Mujun();
  }
}

void X25EditorWindow::AfterChannelCopy() {
  Redisplay();
  Mujun();
}

bool X25EditorWindow::Activated() {
  SetupEditorWindow::Activated();
  // Every activation shows the slot again with its consistency highlight.
  Mujun();
  if (Env().updateChAddrFlags) Env().updateChAddrFlags(Env().app.CurSlot);
  return true;
}

void X25EditorWindow::SlotChange(std::int16_t& oldSlot) {
  if (oldSlot != Env().app.CurSlot) {
    DispGuard guard(DispFlag());
    Tabs()->setCurrentIndex(StartTab(Tabs()->count(), true));
  }
  const int slot = Env().app.CurSlot;
  if (Four() && slot >= 0 && slot < kSetupSlotCount) {
    Env().setup.SlotCopyMark[static_cast<std::size_t>(slot)] = kFlagClear;
    // A channel that has no line under the slot's INS settings is not kept.
    if (CurChannel() >= 0 && IsX25FullMode(Ctx(), slot) == kFlagSet &&
        GetChSpeed(Ctx(), slot, CurChannel()) == kChClassUnused) {
      SetCurChannel(-1);
      DispGuard guard(DispFlag());
      for (auto& w : sheets_) w.selector->setCurrentIndex(-1);
    }
    SetChTabEnabled(CurChannel());
  }
  Redisplay();
}

// ---- data commands -------------------------------------------------------------------

void X25EditorWindow::DataKobRead() {
  EditorFrame::DataKobRead();
  OfferPlpDetail();
}

void X25EditorWindow::ShowAfterDeviceRead() {
  const int slot = Env().app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount || Env().setup.SlotSelected[static_cast<std::size_t>(slot)] == 0) return;
  DispForm();
  Mujun();
}

void X25EditorWindow::DataFileRead() {
  if (Env().files == nullptr || !Env().files->ReadSetupFile()) return;
  if (Env().updateChAddrFlags) Env().updateChAddrFlags(Env().app.CurSlot);
  Redisplay();
  Mujun();
  OfferPlpDetail();
}

void X25EditorWindow::DataFileSave() {
  EditorFrame::DataFileSave();
  Mujun();
}

std::int32_t X25EditorWindow::DataDefault() {
  const SetupCtx c = Ctx();
  // The X.25 board fills all four channel images from its definition file.
  std::int32_t code = Four() ? SetProgramDefaultAll(c, Env().hooks) : SetProgramDefaultAllCh(c, Env().hooks);
  if (code == 0) code = SetExtDefaultAll(c, Env().hooks);
  Redisplay();
  OfferPlpDetail();
  return code;
}

// ---- printing -----------------------------------------------------------------------

void X25EditorWindow::PrintProc() {
  DefaultsHooks& hooks = Env().hooks;
  const AppState& app = Env().app;
  const bool ins = chkIns_->isChecked();
  // The windows come back on every way out, a printer error included.
  EditorPrintJob job(hooks, Four() ? (ins ? 11 : 10) : 8);
  PrintSink& out = Printer();
  const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
  const bool param = app.CmdLineMode != 0;
  const auto two = [&] {
    PrintLines(out, "", 2);
    hooks.ProgressStep();
  };
  if (!param) {
    PrintUserInfo(out, ProgramUserInfo());
    two();
  }
  PrintGatewayTabX25(out, w);
  two();
  PrintTcpParamTab(out, w);
  two();

  const int slot = app.CurSlot;
  const auto& rec = std::as_const(Env().setup).Record(slot);
  std::array<ConstImage, 4> images{};
  for (int ch = 0; ch < kChannels; ++ch) images[static_cast<std::size_t>(ch)] = rec.ChImage(ch);
  ChannelMask shown{};
  for (int ch = 0; ch <= LastChannel() && Loaded(); ++ch) shown[static_cast<std::size_t>(ch)] = true;
  PageInfo info{GetSlotName(slot), Widgets().Text("lblYomimoto").value_or("") + Widgets().Text("lblRead").value_or("")};
  const auto page = [&](int sheet) {
    const Grid grid = BuildGrid(Spec(sheet), images, shown);
    ComPageArgs a;
    a.variant = variant_;
    a.sheet = static_cast<Sheet>(sheet);
    a.grid = &grid;
    a.images = images;
    a.channels = LastChannel() + 1;
    a.lcgnCount = app.LcgnCount;
    a.extLcgn = app.ExtLcgn != 0;
    a.info = info;
    for (const auto& line : ComPageLines(a)) PrintText(out, line);
  };
  PrintPageStart(out);
  page(0);
  two();
  if (Four()) {
    // Both the VC and the PVC pages; cells of other modes print "---".
    page(1);
    two();
    page(2);
    hooks.ProgressStep();
    PrintPageStart(out);
    page(3);
    two();
    page(4);
    two();
  } else if (plpModeIndex_ == 0 || plpModeIndex_ == 1) {
    const int first = plpModeIndex_ == 0 ? 1 : 3;
    page(first);
    two();
    page(first + 1);
    two();
  }
  if (ins) {
    std::vector<std::int16_t> classes;
    for (int ch = 0; ch < kChannels; ++ch) classes.push_back(GetChSpeed(Ctx(), slot, ch));
    for (const auto& line : InsPageLines(info, images, classes, LastChannel() + 1)) PrintText(out, line);
    hooks.ProgressStep();
  }
  if (!param || Tabs()->isTabEnabled(kTabSnmp)) {
    PrintPageStart(out);
    PrintSnmpTab(out, w);
    two();
    PrintSntpTab(out, w);
    two();
  }
  PrintEndDoc(out);
}

// ---- registration -----------------------------------------------------------------------

void RegisterX25EditorWindows() {
  for (Variant v : {Variant::Single, Variant::Four}) {
    const int kind = static_cast<int>(v == Variant::Four ? ChildKind::SetupInfoX25_4CH : ChildKind::SetupInfoX25);
    MainWindowBase::RegisterChildWindow(kind, [v](MainWindowBase& main) -> QWidget* {
      auto hooks = main.MakeDefaultsHooks();
      FrameEnv env = ProgramFrameEnv(main, *hooks);
      return new X25EditorWindow(v, env, std::move(hooks));
    });
  }
}

}  // namespace kiptel::setup
