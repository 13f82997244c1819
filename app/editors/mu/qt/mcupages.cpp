// The two sheets of the main control unit (slot 0): monitoring (tab 6) and
// the slot table (tab 7).
#include "app/editors/mu/frame.h"
#include "app/sheets/qt/sheetgrid.h"
#include "app/editors/mu/qt/editor.h"
#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/longop.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/setupdata/netcheck.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kiptel::setup {

using ui::Items;
using ui::OnFocusLeft;
using ui::U;

using namespace mu;

namespace {

QGroupBox* Frame(QWidget* parent, const char* name, std::string_view caption) {
  auto* f = new QGroupBox(U(caption), parent);
  f->setObjectName(name);
  return f;
}

// A heading of the slot table on two lines, so that its seventeen columns
// fit a window's width: before "ｱﾄﾞﾚｽ", or after the word it starts with.
QString SlotHeadingLines(const QString& heading) {
  static const QString kAddress = U("ｱﾄﾞﾚｽ");
  const QString core = heading.trimmed();
  qsizetype at = -1;
  if (core.size() > kAddress.size() && core.endsWith(kAddress)) {
    at = core.size() - kAddress.size();
  } else {
    // "自動切替" starts with "自動", so at becomes 2 and the rest goes on the second line. "ｸﾞﾙｰﾌﾟ"
    // matches no word: at stays -1 and the heading is returned as it came.
    for (const char* word : {"自動", "基板", "ﾁｬﾈﾙ", "FB"})
      if (const QString w = U(word); core.size() > w.size() && core.startsWith(w)) at = w.size();
  }
  return at < 0 ? heading : core.left(at) + QLatin1Char('\n') + core.mid(at);
}

}  // namespace

// ---- monitoring --------------------------------------------------------------------

void MuEditorWindow::BuildMcuPage() {
  auto* page = new QWidget;
  page->setObjectName("fraSetupMu_6");
  auto* lay = new QVBoxLayout(page);
  const auto frames = McuFrameCaptions();
  QGroupBox* f1 = Frame(page, "fraMcuSlot", frames[0]);
  QGroupBox* f2 = Frame(page, "fraSetupMu2", frames[1]);
  QGroupBox* f3 = Frame(page, "fraSetupMu3", frames[2]);
  QGroupBox* f4 = Frame(page, "fraSetupMu4", frames[3]);
  for (QGroupBox* f : {f1, f2, f3, f4}) {
    new QGridLayout(f);
    lay->addWidget(f);
  }
  // Appends one row to a frame. rowCount() grows with the widgets added, so the order of the calls
  // below is the order on the sheet. The cast relies on the QGridLayout each frame was given just
  // above.
  auto row = [](QGroupBox* f, QWidget* label, QWidget* input) {
    auto* gl = static_cast<QGridLayout*>(f->layout());
    const int r = gl->rowCount();
    gl->addWidget(label, r, 0);
    gl->addWidget(input, r, 1);
  };
  // Makes one numbered box. The number is its place in mcuTexts_, the tail of its object name and
  // the field StoreMcuText is asked to write. DispMcuSheet fills kMcuTexts places without a null
  // test, so none of them may be left out here.
  auto text = [this](QGroupBox* f, int box, int maxLength) {
    mcuTexts_[static_cast<std::size_t>(box)] = ui::NamedEdit(f, QString("txtMcuDataMu_%1").arg(box), maxLength);
    QLineEdit* e = mcuTexts_[static_cast<std::size_t>(box)];
    // A number; the two monitoring boxes take "A" too (the value 255).
    if (box <= 1)
      ui::TakesDigitsAnd(e, ui::kNumberLetterA);
    else
      ui::TakesDigits(e);
    ui::WatchBox(e, ui::OnFocus::SelectAll, [this, box](const std::string&) { OnMcuText(box); }, {});
    // Leaving the box shows the record again, so typed text the record did not take is replaced by
    // what it holds.
    OnFocusLeft(e, [this] {
      if (Loaded()) DispMcuSheet();
    });
    return e;
  };
  mcuStatus_ = ui::NamedCombo(f1, "cboMcuDataMu", Items(McuStatusItems()));
  row(f1, new QLabel(U("状態通知"), f1), mcuStatus_);
  row(f1, new QLabel(U(McuTextLabel(0)), f1), text(f1, 0, 3));
  row(f1, new QLabel(U(McuTextLabel(1)), f1), text(f1, 1, 3));
  row(f2, new QLabel(U(McuTextLabel(2)), f2), text(f2, 2, 3));
  mcuReset_ = ui::NamedCombo(f2, "cboMcuDataMu2", Items(McuResetItems()));
  row(f2, new QLabel(U("ﾌｫｰﾙﾊﾞｯｸｽｲｯﾁ再設定"), f2), mcuReset_);
  auto* ip = new QWidget(f3);
  auto* ipLay = new QHBoxLayout(ip);
  ipLay->setContentsMargins(0, 0, 0, 0);
  // Boxes 3 to 6 share one label, and so do 7 to 12 below; McuTextLabel is asked only for the
  // first number of each run.
  for (int box = 3; box <= 6; ++box) ipLay->addWidget(text(f3, box, 3));
  row(f3, new QLabel(U(McuTextLabel(3)), f3), ip);
  auto* times = new QWidget(f3);
  auto* timesLay = new QHBoxLayout(times);
  timesLay->setContentsMargins(0, 0, 0, 0);
  for (int box = 7; box <= 12; ++box) timesLay->addWidget(text(f3, box, 2));
  row(f3, new QLabel(U(McuTextLabel(7)), f3), times);
  row(f3, new QLabel(U(McuTextLabel(13)), f3), text(f3, 13, 2));
  row(f3, new QLabel(U(McuTextLabel(14)), f3), text(f3, 14, 2));
  row(f3, new QLabel(U(McuTextLabel(15)), f3), text(f3, 15, 5));
  const auto garpLabels = GarpLabels();
  // OnMcuList numbers the lists of the sheet in one run: 0 is mcuStatus_, 1 is mcuReset_, and 2 to
  // 4 are these three. It takes the 2 off again to get the box.
  for (int box = 0; box < 3; ++box) {
    garp_[static_cast<std::size_t>(box)] = ui::NamedCombo(f4, QString("cboMCUGarp_%1").arg(box), Items(GarpItems(box)));
    row(f4, new QLabel(U(garpLabels[static_cast<std::size_t>(box)]), f4), garp_[static_cast<std::size_t>(box)]);
    connect(garp_[static_cast<std::size_t>(box)], &QComboBox::currentIndexChanged, this,
            [this, box](int index) { OnMcuList(2 + box, index); });
  }
  garpTimer_ = ui::NamedEdit(f4, "txtMCUGarp", 3);
  ui::TakesDigits(garpTimer_);
  row(f4, new QLabel(U(garpLabels[3]) + U("（3～127）"), f4), garpTimer_);
  // (the resend timer keeps the caret where it is put: unlike the boxes
  // above, it selects nothing as it gets the focus)
  ui::WatchBox(garpTimer_, ui::OnFocus::KeepCaret, [this](const std::string&) { OnMcuText(-1); }, {});
  OnFocusLeft(garpTimer_, [this] { OnGarpTimerLeft(); });
  connect(mcuStatus_, &QComboBox::currentIndexChanged, this, [this](int index) { OnMcuList(0, index); });
  connect(mcuReset_, &QComboBox::currentIndexChanged, this, [this](int index) { OnMcuList(1, index); });
  for (QComboBox* c : {mcuStatus_, mcuReset_})
    OnFocusLeft(c, [this] {
      if (Loaded()) DispMcuSheet();
    });
  lay->addStretch();
  AddPage(page, U(TabCaption(kTabMcu)));
}

// Shows slot 0's record on the monitoring sheet, and does nothing while another slot is current or
// slot 0 is not loaded. The setters below set off OnMcuText and OnMcuList, which return while
// DispFlag is non-zero. The guard must therefore last until the final setter, or showing the
// record would store it again.
void MuEditorWindow::DispMcuSheet() {
  if (Env().app.CurSlot != 0 || !Loaded0()) return;
  DispGuard guard(DispFlag());
  bool corrected = false;
  const McuShown s = DispMcu(McuImage(), corrected);
  // A byte no box can show was put right in the record: the slot now holds
  // data its saved copies do not.
  if (corrected) Env().setup.SlotModified[0] = kFlagSet;
  mcuStatus_->setCurrentIndex(s.status);
  for (int k = 0; k < kMcuTexts; ++k) mcuTexts_[static_cast<std::size_t>(k)]->setText(ui::FromUnit(s.texts[k]));
  mcuReset_->setCurrentIndex(s.fallbackReset);
  for (int k = 0; k < 3; ++k) garp_[static_cast<std::size_t>(k)]->setCurrentIndex(s.garp[k]);
  garpTimer_->setText(ui::FromUnit(s.garpTimer));
  garpTimer_->setEnabled(s.garpTimerEnabled);
}

// Takes a box's text into slot 0's record. Box -1 stands for the resend timer, which is not in
// mcuTexts_.
void MuEditorWindow::OnMcuText(int box) {
  if (DispFlag() != 0 || Env().app.CurSlot != 0 || !Loaded()) return;
  if (box < 0) {
    // The timer is stored and marked at once. The check that can warn waits for OnGarpTimerLeft,
    // so the first digit of 120 brings no message from here.
    StoreGarpTimer(McuImage(), ui::ToCp932(garpTimer_->text()));
    MarkModified();
    return;
  }
  // The sheet counts as modified only if StoreMcuText returns true.
  if (StoreMcuText(McuImage(), box, ui::ToCp932(mcuTexts_[static_cast<std::size_t>(box)]->text()))) MarkModified();
}

void MuEditorWindow::OnMcuList(int which, int index) {
  if (DispFlag() != 0 || Env().app.CurSlot != 0 || !Loaded()) return;
  if (which <= 1) {
    StoreMcuChoice(McuImage(), which == 1, index);
  } else {
    StoreGarpChoice(McuImage(), which - 2, index);
    // List 4 is the third of garp_; only its first item makes the timer box usable. It is set here
    // because this handler does not redisplay the sheet. An index of -1, no choice, leaves the box
    // as it was.
    if (which == 4 && index >= 0) garpTimer_->setEnabled(index == 0);
  }
  MarkModified();
}

void MuEditorWindow::OnGarpTimerLeft() {
  if (Env().app.CurSlot != 0 || !Loaded()) return;
  // A true result both marks the record and calls for the warning. The mark comes first and does
  // not depend on dialogs being present.
  if (LeaveGarpTimer(McuImage(), ui::ToCp932(garpTimer_->text()))) {
    MarkModified();
    if (Env().dialogs) {
      MessageRequest req;
      req.text = GarpTimerWarning();
      req.title = "Kiptel2";
      req.icon = MsgIcon::Critical;
      req.systemModal = true;
      Env().dialogs->Message(req);
    }
  }
  // Runs with or without a warning, so the timer box ends up showing the record and not the typed
  // text.
  DispMcuSheet();
}

// ---- slot table ----------------------------------------------------------------------

void MuEditorWindow::BuildSlotPage() {
  auto* page = new QWidget;
  auto* lay = new QHBoxLayout(page);
  // One row more than there are slots: row 0 takes the headings, which makes a grid row's number
  // equal to its slot number in the handlers below.
  slotGrid_ = ui::NamedGrid(page, "grdSlotMu", kTableSlots + 1, kSlotGridCols);
  QFont font = slotGrid_->font();
  // Qt takes the first family it finds on the system, so the later names serve where the first is
  // not installed.
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
  slotGrid_->setFont(font);
  // All its rows; wider than the room the edit frame leaves it, it scrolls
  // its columns beside the frame.
  ShowGridWhole(slotGrid_);
  lay->addWidget(slotGrid_, 3);
  QGroupBox* frame = Frame(page, "fraSlotDataMu", "ﾃﾞｰﾀ編集");
  lay->addWidget(frame, 1);
  auto* gl = new QGridLayout(frame);
  gl->addWidget(new QLabel(U("編集対象ｽﾛｯﾄ"), frame), 0, 0);
  slotSelector_ = ui::NamedCombo(frame, "cboMuSlot", Items(SlotSelectorItems()));
  gl->addWidget(slotSelector_, 0, 1);
  // List items count from 0 and slots from 1, so item 0 is slot 1; no item becomes -1, which
  // ShowSlotInput takes as no slot. The flag test matters because ShowSlotInput sets this list
  // itself and would otherwise be entered again.
  connect(slotSelector_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (DispFlag() == 0) ShowSlotInput(index < 0 ? -1 : index + 1);
  });
  // What stores into the slot chosen there, below it: grey until one is,
  // so that nothing is typed or chosen for no slot.
  QGridLayout* rows = ChannelInputRows(gl);
  QWidget* inputs = rows->parentWidget();
  int ir = 0;
  // The four boxes below their label, across the frame: each as wide as its
  // longest value (three characters of any kind), the frame no wider.
  auto* ip = new QWidget(inputs);
  auto* ipLay = new QGridLayout(ip);
  ipLay->setContentsMargins(0, 0, 0, 0);
  ipLay->addWidget(new QLabel(U(SlotDataLabel(-1)), ip), 0, 0, 1, 4);
  for (int k = 0; k < 4; ++k) {
    slotIp_[static_cast<std::size_t>(k)] = ui::NamedEdit(ip, QString("txtSlotDataMu_%1").arg(k), 3);
    ui::TakesDigits(slotIp_[static_cast<std::size_t>(k)]);
    ipLay->addWidget(slotIp_[static_cast<std::size_t>(k)], 1, k);
    ui::WatchBox(slotIp_[static_cast<std::size_t>(k)], ui::OnFocus::SelectAll,
                 [this, k](const std::string&) { OnSlotOwnIp(k); }, {});
  }
  rows->addWidget(ip, ir++, 0, 1, 2);
  // List k edits grid column k + 2: columns 0 and 1 are the slot's name and its own address. Input
  // reads the cells back with the same offset, so the two must change together.
  for (int k = 0; k < 7; ++k) {
    QComboBox* c = ui::NamedCombo(inputs, QString("cboSlotDataMu_%1").arg(k), Items(SlotDataItems(k)));
    slotData_[static_cast<std::size_t>(k)] = c;
    rows->addWidget(new QLabel(U(SlotDataLabel(k)), inputs), ir, 0);
    rows->addWidget(c, ir++, 1);
    connect(c, &QComboBox::currentIndexChanged, this, [this, k, c] { OnSlotList(k + 2, c); });
  }
  for (int n = 1; n <= 4; ++n) {
    auto* chFrame = new QGroupBox(QString("CH%1").arg(n) + U("ｱﾄﾞﾚｽ"), inputs);
    auto* cl = new QHBoxLayout(chFrame);
    // Little room above and below the row, so that the four frames and the
    // buttons show beside the grid on a 1024 x 768 window.
    const QMargins m = cl->contentsMargins();
    cl->setContentsMargins(m.left(), 2, m.right(), 2);
    QComboBox* unit = ui::NamedCombo(chFrame, QString("cboFBUnitAddress_%1").arg(n), Items(FbUnitItems()));
    QStringList addresses;
    // A starting list of 0 to 15. ShowSlotInput refills it to suit the slot and the format; in
    // both places the item's index equals the address.
    for (int a = 0; a < 16; ++a) addresses << QString::number(a);
    QComboBox* addr = ui::NamedCombo(chFrame, QString("cboFBSlotAddress_%1").arg(n), addresses);
    cl->addWidget(new QLabel("UNIT", chFrame));
    cl->addWidget(unit);
    cl->addWidget(new QLabel(U("ｽﾛｯﾄ"), chFrame));
    cl->addWidget(addr);
    fbUnit_[static_cast<std::size_t>(n - 1)] = unit;
    fbSlot_[static_cast<std::size_t>(n - 1)] = addr;
    // Each channel has two neighbouring columns, unit and then slot address: for CH3 they are
    // kColUnit1 + 4 and kColUnit1 + 5.
    connect(unit, &QComboBox::currentIndexChanged, this, [this, n, unit] { OnSlotList(kColUnit1 + 2 * (n - 1), unit); });
    connect(addr, &QComboBox::currentIndexChanged, this,
            [this, n, addr] { OnSlotList(kColUnit1 + 2 * (n - 1) + 1, addr); });
    rows->addWidget(chFrame, ir++, 0, 1, 2);
  }
  // Each column keeps the room of the widest value its control can put
  // there, from the first display on: the grid's width, and the sheet's
  // arrangement, follow the window's size, never what is typed or chosen.
  KeepColumnRoom(slotGrid_, kColOwnIp, [this](const QFont& cells) {
    QStringList octets;
    for (const QLineEdit* box : slotIp_) octets << ui::WidestValue(box, cells);
    return octets.join(QLatin1Char('.'));
  });
  for (int k = 0; k < 7; ++k) KeepColumnRoom(slotGrid_, k + 2, slotData_[static_cast<std::size_t>(k)]);
  for (int n = 0; n < 4; ++n) {
    KeepColumnRoom(slotGrid_, kColUnit1 + 2 * n, fbUnit_[static_cast<std::size_t>(n)]);
    KeepColumnRoom(slotGrid_, kColUnit1 + 2 * n + 1, fbSlot_[static_cast<std::size_t>(n)]);
  }
  auto* set = ui::NamedButton(frame, "cmdSetMu", U("設定"));
  auto* cancel = ui::NamedButton(frame, "cmdCancelMu", U("ｷｬﾝｾﾙ"));
  // Read only now, so that the buttons land below what gl already holds.
  const int last = gl->rowCount();
  gl->addWidget(set, last, 0);
  gl->addWidget(cancel, last, 1);
  connect(set, &QPushButton::clicked, this, [this] { OnSetSlotTable(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancelSlotTable(); });
  // Enter in the frame presses neither button: "ｷｬﾝｾﾙ" would throw away
  // every cell typed, "設定" takes them in only when asked for.
  AddPage(page, U(TabCaption(kTabSlot)));
  AddEntryInputs(slotSelector_, {inputs});
}

// Rebuilds the slot table in three steps: slotTable_ decodes the stored bytes to texts, the texts
// are copied to the grid, and the input frame is filled for the selected slot. A notice about
// addresses set back to 0 comes between the last two, when the grid already shows the new values.
void MuEditorWindow::DispSlotSheet() {
  if (Env().app.CurSlot != 0) return;
  SlotFlags reset{};
  {
    DispGuard guard(DispFlag());
    // The returned flags must be kept: DispAll clears its own marks while it displays the slots,
    // so they cannot be asked for afterwards. With slot 0 not loaded the grid has only headings
    // and slot names.
    if (Loaded0()) reset = slotTable_.DispAll(NewFormat());
    else slotTable_.InitGrid();
  }
  const auto& cells = slotTable_.Cells();
  {
    DispGuard guard(DispFlag());
    for (int r = 0; r <= kTableSlots; ++r)
      for (int c = 0; c < kSlotGridCols; ++c) {
        const QString text = ui::FromUnit(cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        // item() gives null for a cell without an item, so the grid must have one in each cell
        // before this runs.
        slotGrid_->item(r, c)->setText(r == 0 ? SlotHeadingLines(text) : text);
      }
  }
  if (SetupState::AnySet(reset)) {
    const std::string text = UnitAddrNoticeText(reset);
    if (!text.empty() && Env().dialogs) {
      MessageRequest req;
      req.text = text;
      req.title = Env().app.AppTitle;
      Env().dialogs->Message(req);
    }
    if (Env().mainWindow) Env().mainWindow->BringToFront();
  }
  // The slot chosen before stays chosen across a redisplay; without data or a choice the frame is
  // shown for no slot.
  ShowSlotInput(Loaded0() && slotSelector_->currentIndex() >= 0 ? slotSelector_->currentIndex() + 1 : -1);
}

// Fills the input frame for one slot, with -1 for none; 0 and numbers above kTableSlots are
// ignored. Values and enabled states come from the table's cells through Input, so a change has to
// reach the cells before this is called.
void MuEditorWindow::ShowSlotInput(int slot) {
  if (slot == 0 || slot > kTableSlots) return;
  DispGuard guard(DispFlag());
  const SlotInput in = slotTable_.Input(slot, NewFormat());
  slotSelector_->setCurrentIndex(in.selector);
  for (int k = 0; k < 4; ++k) {
    slotIp_[static_cast<std::size_t>(k)]->setText(ui::FromUnit(in.ownIp[static_cast<std::size_t>(k)]));
    slotIp_[static_cast<std::size_t>(k)]->setEnabled(in.ownIpEnabled);
  }
  for (int k = 0; k < 7; ++k) {
    slotData_[static_cast<std::size_t>(k)]->setCurrentIndex(in.data[static_cast<std::size_t>(k)]);
    slotData_[static_cast<std::size_t>(k)]->setEnabled(in.dataEnabled[static_cast<std::size_t>(k)]);
  }
  for (int n = 0; n < 4; ++n) {
    QComboBox* unit = fbUnit_[static_cast<std::size_t>(n)];
    QComboBox* addr = fbSlot_[static_cast<std::size_t>(n)];
    // The list is refilled before an index is set, since an index needs its item to exist. In the
    // old format with two channels, CH1 gets 15 items (0 to 14) and CH2 gets 16, as CH2 lies one
    // above CH1. A count of 0 leaves the list empty.
    if (const auto items = in.slotAddrItems[static_cast<std::size_t>(n)]) {
      addr->clear();
      for (int a = 0; a < *items; ++a) addr->addItem(QString::number(a));
    }
    // With no slot selected the unit and address lists keep what they showed.
    if (!in.keepAddresses) {
      unit->setCurrentIndex(in.unit[static_cast<std::size_t>(n)]);
      addr->setCurrentIndex(in.slotAddr[static_cast<std::size_t>(n)]);
    }
    unit->setEnabled(in.unitEnabled[static_cast<std::size_t>(n)]);
    addr->setEnabled(in.slotAddrEnabled[static_cast<std::size_t>(n)]);
    // Old format: channels 2 to 4 only show the addresses derived from channel 1.
    const bool locked = in.locked && n > 0;
    // A locked list is not disabled by this: it keeps its look but takes neither mouse nor focus.
    // Both settings are written each time, so a list locked for one display is freed by the next
    // that needs it.
    for (QComboBox* c : {unit, addr}) {
      c->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
      c->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    }
  }
}

void MuEditorWindow::OnSlotList(int col, QComboBox* box) {
  // No selection is index -1 and gives slot 0, which the test below turns away.
  const int slot = slotSelector_->currentIndex() + 1;
  if (DispFlag() != 0 || !Loaded() || Env().app.CurSlot != 0 || slot < 1) return;
  slotTable_.ChooseCell(slot, col, ui::ToCp932(box->currentText()), NewFormat());
  {
    DispGuard guard(DispFlag());
    // The whole row is copied, not just the chosen column, because one choice can blank or fill
    // others: "未装着" empties every cell after the board. Column 0, the slot's name, does not
    // change.
    for (int c = 1; c < kSlotGridCols; ++c) slotGrid_->item(slot, c)->setText(ui::FromUnit(slotTable_.Cell(slot, c)));
  }
  // The choice may also change which controls are enabled and how many addresses each list offers.
  ShowSlotInput(slot);
}

// Takes the four boxes as one address whenever one of them changes. ShowSlotInput is not called,
// as it would set the text of all four while one is being typed in; only the address cell is
// updated.
void MuEditorWindow::OnSlotOwnIp(int box) {
  const int slot = slotSelector_->currentIndex() + 1;
  if (DispFlag() != 0 || !Loaded() || Env().app.CurSlot != 0 || slot < 1) return;
  std::array<std::string, 4> boxes;
  for (int k = 0; k < 4; ++k) boxes[static_cast<std::size_t>(k)] = ui::ToCp932(slotIp_[static_cast<std::size_t>(k)]->text());
  slotTable_.TypeOwnIp(slot, boxes);
  {
    DispGuard guard(DispFlag());
    slotGrid_->item(slot, kColOwnIp)->setText(ui::FromUnit(slotTable_.Cell(slot, kColOwnIp)));
  }
  // The box holds an octet as every address box does: "999" typed shows
  // as the 255 it gives the slot once the box is left (its cell with it).
  const std::string& typed = boxes[static_cast<std::size_t>(box)];
  // An empty box is left empty rather than being filled with a 0.
  if (typed.empty()) return;
  const std::string held = std::to_string(TypedOctet(typed));
  // Leading zeros make the texts differ as well: "007" is held as 7.
  if (held != typed) ui::ShowWhenTaken(slotIp_[static_cast<std::size_t>(box)], ui::FromUnit(held));
}

// Asks with OK and Cancel. Without dialogs the answer is no, so neither setting nor cancelling the
// table goes ahead unasked.
bool MuEditorWindow::Confirm(std::string_view questionUtf8) {
  MessageRequest ask;
  ask.text = Cp(questionUtf8);
  ask.title = Env().app.AppTitle;
  ask.buttons = MsgButtons::OkCancel;
  return Env().dialogs != nullptr && Env().dialogs->Message(ask) == kAnswerOk;
}

void MuEditorWindow::OnSetSlotTable() {
  if (!Loaded() || Env().app.CurSlot != 0 || !Confirm("入力値を有効にします。よろしいですか?")) return;
  // The check comes before Commit, which does not check anything itself. A code other than 0 is
  // shown as its message and the records stay as they were.
  const std::int32_t code = slotTable_.CheckInput();
  if (code != 0) ShowErrMsg(code);
  else slotTable_.Commit(NewFormat());
  Redisplay();
}

void MuEditorWindow::OnCancelSlotTable() {
  if (!Loaded() || Env().app.CurSlot != 0 || !Confirm("入力値を無効にします。よろしいですか?")) return;
  // Redisplay has to follow, since Cancel puts the stored data back but leaves the cells with the
  // discarded texts.
  slotTable_.Cancel();
  Redisplay();
}

}  // namespace kiptel::setup
