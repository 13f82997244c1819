/*
 * Shows and edits the packet details of one channel, leaving the rules to a PlpDetail model that
 * the constructor creates and fills the controls from. LCN counts and the PLP mode go to the model
 * while the user works, and the controls are then set to what the model accepted. Window size,
 * packet size and blocking size stay in their boxes until the dialog is closed. Closing commits a
 * pending count, validates, stores and accepts, in that order; cancelling rejects without calling
 * Store.
 */
#include "app/editors/x25/qt/plp_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include "app/destins/qt/destdlg.h"
#include "app/editors/x25/netref.h"
#include "app/editors/x25/sheets.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/elidinglabel.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/windows/titlebar.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/x25rules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace kiptel::setup {

using namespace kiptel::x25;

namespace {

using ui::U;

// Gathers what the model needs to know about the board and the line. Only the single variant can
// have extended LCGNs: with ExtLcgn set, its count comes from LcgnCount, for example 16; in all
// other cases it is 4, whatever LcgnCount holds. INS direct is read for the whole slot, the speed
// class and the clock mode for the channel.
PlpDetail::Policy PolicyOf(const SetupCtx& c, int slot, int ch, Variant v) {
  PlpDetail::Policy p;
  p.variant = v;
  p.channel = ch;
  p.extended = v == Variant::Single && c.app.ExtLcgn != 0;
  p.lcgnCount = p.extended ? c.app.LcgnCount : 4;
  p.insDirect = IsX25FullMode(c, slot) == kFlagSet;
  p.insC = GetChSpeed(c, slot, ch) == kChClassInsC;
  p.limit = GetChClockMode(c, slot, ch);
  return p;
}

}  // namespace

PlpDetailDialog::PlpDetailDialog(const SetupCtx& c, int slot, int ch, Variant variant, QWidget* parent)
    : QDialog(parent), c_(c), slot_(slot) {
  const bool four = variant == Variant::Four;
  setObjectName(four ? "frmSetupInfoX25Sub_4CH" : "frmSetupInfoX25Sub");
  // The window stays disabled until the constructor has filled it, and loading_ makes OnLcgn
  // return early meanwhile.
  setEnabled(false);
  model_ = std::make_unique<PlpDetail>(c, slot, PolicyOf(c, slot, ch, variant), SharedLcnDest());
  const PlpDetail& m = *model_;
  setWindowTitle(U(ModelCaptionName(c.app.ModelKind)) + " " +
                 U(four ? "ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ -[ｾｯﾄｱｯﾌﾟ情報（X25_4CH PLP詳細）]" : "ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ -[ｾｯﾄｱｯﾌﾟ情報（X25 PLP詳細）]"));

  auto* top = new QVBoxLayout(this);
  auto* labels = new QHBoxLayout;
  const auto s = static_cast<std::size_t>(slot);
  std::string mac;
  // An unloaded slot leaves the address empty, and command line mode shows dashes in its place.
  // std::as_const selects the const access to the record, as the address is only read.
  if (c.setup.SlotLoaded[s] != 0)
    mac = c.app.CmdLineMode != 0 ? "-- -- -- -- -- --"
                                  : MacAddrToText(std::as_const(c.setup).Record(slot).CommonBlock().subspan<kCbMacAdr, 6>());
  labels->addWidget(new QLabel(U("読込元 ："), this));
  labels->addWidget(ui::NamedElidingLabel(this, "lblYomikomi", ui::FromCp932(c.setup.SlotSource[s])));
  labels->addWidget(new QLabel(U("MACｱﾄﾞﾚｽ："), this));
  labels->addWidget(ui::NamedLabel(this, "lblMacAddrX25Sub", QString::fromStdString(mac)));
  labels->addStretch();
  top->addLayout(labels);

  auto* frame = new QGroupBox(four ? U("ﾃﾞｰﾀ編集(詳細) CH") + QString::number(ch + 1) : U("ﾃﾞｰﾀ編集(詳細)"), this);
  frame->setObjectName("fraComDatalapb");
  top->addWidget(frame);
  auto* g = new QGridLayout(frame);
  int row = 0;
  QStringList lcgns;
  for (int k = 0; k < m.LcgnCount(); ++k) lcgns << QString::number(k);
  g->addWidget(new QLabel("LCGN", frame), row, 0);
  lcgn_ = ui::NamedCombo(frame, "cboLCGNX25", lcgns);
  g->addWidget(lcgn_, row, 1);
  g->addWidget(new QLabel("LCN", frame), row, 2);
  lcn_ = ui::NamedEdit(frame, "txtLCN", 3);
  ui::TakesDigits(lcn_);
  lcn_->setText("0");
  g->addWidget(lcn_, row, 3);
  g->addWidget(new QLabel(U("残り："), frame), row, 4);
  // The capacity is only a first value; the end of the constructor replaces it with the model's
  // remaining count.
  left_ = ui::NamedLabel(frame, "lblZan", QString::number(four ? kLcnCapacityFour : kLcnCapacitySingle));
  g->addWidget(left_, row++, 5);
  grid_ = ui::NamedGrid(frame, "LC_Grid1", 2, m.LcgnCount() + 1);
  grid_->item(0, 0)->setText("LCGN");
  grid_->item(1, 0)->setText("LCN");
  // Column 0 holds the row headings, so LCGN k - 1 stands in column k: the count of LCGN 3 is in
  // column 4.
  for (int k = 1; k <= m.LcgnCount(); ++k) {
    grid_->item(0, k)->setText(QString::number(k - 1));
    SetCell(k, m.Count(k - 1));
  }
  // The LCN row below its LCGN heading and every LCGN in view: no sideways
  // scrolling, also with 16 LCGNs.
  ui::CompactRows(grid_);
  ui::FitColumns(grid_, std::vector<QString>(static_cast<std::size_t>(grid_->columnCount()), QStringLiteral("248")));
  ui::HoldRows(grid_, 1);
  g->addWidget(grid_, row++, 0, 1, 6);
  g->addWidget(new QLabel(U("  PLPﾓｰﾄﾞ"), frame), row, 0);
  mode_ = ui::NamedCombo(frame, "CboPLP_Mode", {"VC", "PVC", U("その他")});
  mode_->setCurrentIndex(m.ModeIndex());
  mode_->setEnabled(m.ModeEnabled());
  g->addWidget(mode_, row++, 1);
  QStringList windows, packets;
  for (std::string_view w : kWindowSizes) windows << U(w);
  for (std::string_view p : kPacketSizes) packets << U(p);
  // The property is set in both cases, so the state can be read without parsing the style sheet.
  // The marks are set here once and do not follow later choices in the boxes.
  const auto marked = [](QWidget* w, bool on) {
    if (on) w->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 0);"));
    w->setProperty("marked", on);
  };
  g->addWidget(new QLabel(U("ｳｲﾝﾄﾞｳｻｲｽﾞ"), frame), row, 0);
  window_ = ui::NamedCombo(frame, "cboComDataX25Sub_2", windows);
  window_->setCurrentIndex(m.WindowIndex());
  marked(window_, m.WindowMarked());
  g->addWidget(window_, row++, 1);
  g->addWidget(new QLabel(U("ﾊﾟｹｯﾄｻｲｽﾞ"), frame), row, 0);
  packet_ = ui::NamedCombo(frame, "cboComDataX25Sub_1", packets);
  packet_->setCurrentIndex(m.PacketIndex());
  marked(packet_, m.PacketMarked());
  g->addWidget(packet_, row++, 1);
  g->addWidget(ui::NamedLabel(frame, "lblX25_2", U("受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ (最大4096ﾊﾞｲﾄ)")), row, 0);
  size_ = ui::NamedEdit(frame, "txtSize", 4);
  ui::TakesDigits(size_);
  size_->setText(ui::FromUnit(m.BlockingText()));
  g->addWidget(size_, row++, 1);

  auto* buttons = new QHBoxLayout;
  QPushButton* dest = ui::NamedButton(this, "cmdSyousaiX25", U("宛先設定 ..."));
  close_ = ui::NamedButton(this, "cmdCloseX25Sub", U("閉じる"));
  close_->setEnabled(m.CloseEnabled());
  QPushButton* cancel = ui::NamedButton(this, "cmdCancelX25", U("ｷｬﾝｾﾙ"));
  for (QPushButton* b : {dest, close_, cancel}) buttons->addWidget(b);
  ui::CancelButton(cancel);
  top->addLayout(buttons);

  connect(lcgn_, &QComboBox::currentIndexChanged, this, [this] { OnLcgn(); });
  // Entering the count box selects its text and shows the most the chosen
  // LCGN may have.
  ui::WatchBox(lcn_, ui::OnFocus::SelectAll, {}, [this](const std::string&) { CommitCount(); },
               [this](const std::string&) { ShowRoom(); });
  // activated fires only on a choice by the user, so setting the index from code does not run the
  // mode check; currentIndexChanged, used for the LCGN, fires on changes from code too.
  connect(mode_, &QComboBox::activated, this, [this](int i) { OnMode(i); });
  connect(dest, &QPushButton::clicked, this, [this] { OnDestinations(); });
  connect(close_, &QPushButton::clicked, this, [this] { OnClose(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  loading_ = false;
  // Count and remaining count are set directly because setCurrentIndex(0) emits nothing when index
  // 0 is already current, and OnLcgn would then not run.
  lcn_->setText(QString::number(m.Count(0)));
  lcgn_->setCurrentIndex(0);
  left_->setText(QString::number(m.Remaining()));
  setEnabled(true);
  // The caption names the model, the program and the slot's kind: long.
  ui::KeepTitleWhole(this);
}

PlpDetailDialog::~PlpDetailDialog() = default;

// Qt calls this at every showing, so firstShow_ limits the model's notice to the first. The
// timer's lambda copies the text, which is gone once this function returns, and having the dialog
// as context drops the call if the dialog is destroyed first.
void PlpDetailDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!firstShow_) return;
  firstShow_ = false;
  const std::string notice = model_->FirstNotice();
  if (notice.empty()) return;
  // After the window is up, as its first activation.
  QTimer::singleShot(0, this, [this, notice] { Ask(notice, Cp("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ"), false, false); });
}

// Without a dialog service a question counts as answered No and a notice as confirmed, so OnClose
// does not store past an unasked question. A question gets the critical icon whatever error says;
// only a plain notice gets the exclamation icon.
std::int16_t PlpDetailDialog::Ask(const std::string& text, const std::string& title, bool question, bool error) {
  if (c_.dialogs == nullptr) return question ? kAnswerNo : kAnswerOk;
  MessageRequest req;
  req.text = text;
  req.title = title;
  req.buttons = question ? MsgButtons::YesNo : MsgButtons::Ok;
  req.icon = error || question ? MsgIcon::Critical : MsgIcon::Exclamation;
  req.defaultButton = question ? 1 : 0;
  return c_.dialogs->Message(req);
}

void PlpDetailDialog::SetCell(int col, int value) {
  if (QTableWidgetItem* it = grid_->item(1, col)) it->setText(QString::number(value));
}

// Shows the count the model holds for the chosen LCGN, replacing whatever text is in the box. An
// index of -1 counts as LCGN 0. The focus moves only when the window is visible.
void PlpDetailDialog::OnLcgn() {
  if (loading_) return;
  const int g = std::max(lcgn_->currentIndex(), 0);
  lcn_->setText(QString::number(model_->Count(g)));
  ShowRoom();
  if (isVisible()) lcn_->setFocus();
}

// Works from the text now in the box, committed or not, so the figure can differ from Remaining(),
// which covers the counts the model holds.
void PlpDetailDialog::ShowRoom() {
  left_->setText(QString::number(model_->RemainingFor(ui::ToCp932(lcn_->text()))));
}

// Gives the typed count to the model for the LCGN selected at the time of the call, so it has to
// run before the selection moves on. The box takes the text the model returns, and the grid cell
// is read back from the model, so both show what was accepted. The count was taken if the returned
// text equals the typed number: with 12 typed and "12" returned, the remaining count is refreshed.
void PlpDetailDialog::CommitCount() {
  const int g = std::max(lcgn_->currentIndex(), 0);
  const std::string typed = ui::ToCp932(lcn_->text());
  const auto number = CountOfText(typed);
  const std::string text = model_->CommitCount(g, typed);
  lcn_->setText(ui::FromUnit(text));
  if (!number) return;  // not a number: the box alone goes back to "0"
  SetCell(g + 1, model_->Count(g));
  // A refused count leaves the remaining count as it was.
  if (text == std::to_string(*number)) left_->setText(QString::number(model_->Remaining()));
}

// An empty refusal means the model took the mode. Otherwise the message comes first and the box
// then returns to the mode the model still holds, with its signals blocked meanwhile.
void PlpDetailDialog::OnMode(int index) {
  const std::string refusal = model_->ChooseMode(index);
  if (refusal.empty()) return;
  Ask(refusal, Cp("入力値ｴﾗｰ"), false, true);
  const QSignalBlocker block(mode_);
  mode_->setCurrentIndex(model_->ModeIndex());
}

void PlpDetailDialog::OnDestinations() {
  // The count in the box has to reach the model before BeforeDestinations, so that the
  // destinations are prepared for the counts on screen.
  CommitCount();
  model_->BeforeDestinations();
  // The dialog edits the working table; Close brings it into the record.
  const PlpDetail::Policy& p = model_->GetPolicy();
  // This is the same shared table the model was constructed with, so both work on one set of
  // destinations.
  destins::ShowDestinationDialog(
      this, c_,
      {slot_, p.channel, p.variant == Variant::Four ? destins::DestLayout::X25FourChannel : destins::DestLayout::X25,
       &SharedLcnDest()});
}

void PlpDetailDialog::OnClose() {
  // A count still in its box counts as entered.
  const int g = std::max(lcgn_->currentIndex(), 0);
  // Comparing with the model's count avoids committing again a value it already has.
  if (lcn_->text() != QString::number(model_->Count(g))) CommitCount();
  const PlpDetail::Check check = model_->Validate(packet_->currentIndex(), ui::ToCp932(size_->text()));
  if (check.refusal != PlpDetail::Refusal::None) {
    if (check.question) {
      // Only Yes goes on to Store; any other answer keeps the dialog open with nothing stored.
      if (Ask(check.text, check.title, true, true) != kAnswerYes) {
        // The count asked about in its box, selected for the user to type over.
        lcn_->setFocus(Qt::OtherFocusReason);
        lcn_->selectAll();
        return;
      }
    } else {
      const bool error = check.refusal != PlpDetail::Refusal::Blocking;
      Ask(check.text, check.title, false, error);
      // These two refusals lead to the mode box. If it is disabled, the focus stays where it was.
      if (check.refusal == PlpDetail::Refusal::InsCPvc || check.refusal == PlpDetail::Refusal::LcnTotal) {
        if (mode_->isEnabled()) mode_->setFocus();
      } else if (check.refusal == PlpDetail::Refusal::Blocking) {
        // The refused size in its box, selected for the user to type over.
        size_->setFocus(Qt::OtherFocusReason);
        size_->selectAll();
      }
      return;
    }
  }
  // Reached only with no refusal or one the user agreed to. storedMode_ takes the mode Store
  // returns, and is set before accept() so that it is ready once the dialog ends.
  storedMode_ = model_->Store(packet_->currentIndex(), window_->currentIndex(), ui::ToCp932(size_->text()));
  accept();
}

}  // namespace kiptel::setup
