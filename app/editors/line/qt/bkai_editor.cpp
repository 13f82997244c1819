/*
 * Builds the "B改半二重" setup window and adds what its item table alone does not do: choosing a kind
 * loads that kind's defaults, and each of seven timers gets a pair of unit buttons. The base class
 * makes the pages and handles ordinary edits, calling StoreChoice for a list choice and AfterFill
 * once a frame is filled. Changes go into the current slot's record first, and the display is then
 * refreshed from it.
 */
#include "app/editors/line/qt/bkai_editor.h"

#include "app/setupdata/defs.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/editors/line/qt/lapb_linepage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace kiptel::setup {

using ui::ToCp932;

namespace {

// Row numbers count from 1; the boxes of these rows accept digit keys only.
constexpr int kCom1TextRows[] = {11, 12, 16};

}  // namespace

BkaiEditorWindow::BkaiEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : ComSheetsEditorWindow(bkai::kSheets, ChildKind::SetupInfoBkaihan, "stabSetup", "frmSetupInfoBkaihan", env,
                            std::move(hooks), parent) {
  // The speed and the station type put the timer and counter defaults back
  // also when the item shown is chosen again.
  Page(1).ReportChoiceAgain(bkai::kRowSpeed);
  Page(1).ReportChoiceAgain(bkai::kRowStation);
  for (int row : kCom1TextRows)
    if (auto* edit = qobject_cast<QLineEdit*>(Page(1).Input(row)))
      ui::FilterKeys(edit, ui::DigitKey);
  // The unit pairs of the timers.
  for (int pair = 0; pair < 7; ++pair) {
    auto* box = new QWidget;
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    // One group per pair makes its two buttons exclude each other without touching the other
    // timers.
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < 2; ++i) {
      auto* b = new QRadioButton(QString::fromUtf8(i == 0 ? "0.5秒" : "0.2秒"), box);
      b->setObjectName(QString("OptTim%1_%2").arg(pair).arg(i));
      group->addButton(b, i);
      lay->addWidget(b);
      units_[static_cast<std::size_t>(pair)][static_cast<std::size_t>(i)] = b;
      // `clicked` is not raised by setChecked, so FillTimerPairs can show a channel's units
      // without storing anything.
      connect(b, &QRadioButton::clicked, this, [this, pair, i] { OnUnit(pair, i == 1); });
    }
    Page(2).AddBeside(bkai::PairRow(pair), box);
  }
  // The base constructor has already added the communication tabs, so these sheets come after
  // them.
  AddNetworkSheets();
}

BkaiEditorWindow::~BkaiEditorWindow() = default;

void BkaiEditorWindow::AfterFill(int sheet, int ch) {
  if (sheet == 2) FillTimerPairs(ch);
}

// Must run after the boxes are filled, because an empty box is what marks a timer as not in use
// here.
void BkaiEditorWindow::FillTimerPairs(int ch) {
  LineComPage& page = Page(2);
  const auto img = std::as_const(Env().setup).Record(Env().app.CurSlot).ChImage(ch);
  for (int row = 1; row <= 8; ++row) {
    const auto* edit = qobject_cast<QLineEdit*>(page.Input(row));
    const bool inUse = edit != nullptr && !edit->text().isEmpty();
    page.SetInputEnabled(row, inUse);
  }
  for (int pair = 0; pair < 7; ++pair) {
    const int row = bkai::PairRow(pair);
    const auto* edit = qobject_cast<QLineEdit*>(page.Input(row));
    const bool inUse = edit != nullptr && !edit->text().isEmpty();
    const auto& item = Sheets().ComItems(2)[static_cast<std::size_t>(row - 1)];
    const bool fifths = (img[item.offset] & 0x80) != 0;
    for (int i = 0; i < 2; ++i) {
      QRadioButton* b = units_[static_cast<std::size_t>(pair)][static_cast<std::size_t>(i)];
      b->setEnabled(inUse);
      // The buttons of an unused timer are only disabled; their former check mark stays.
      if (inUse && (i == 1) == fifths) b->setChecked(true);
    }
  }
}

void BkaiEditorWindow::OnKind(int ch, int position) {
  const int slot = Env().app.CurSlot;
  auto img = Binder().Record().ChImage(ch);
  if (position == bkai::kOtherKind) {
    Redisplay();  // nothing stored: the box shows the stored kind again
    return;
  }
  // The stored kind is the list position plus 1, so a byte of 2 is position 1. Choosing the stored
  // kind again ends here, which keeps edited values from being replaced by the defaults.
  if (img[bkai::kOffKind] == position + 1) return;
  const SetupCtx ctx = Ctx();
  // The definition is read before the image is touched, so a failed read (0) leaves nothing half
  // applied.
  if (ReadBkaihanDefVariant(ctx, slot, position) == 0) {
    // Without the kind's definition file the channel keeps its values.
    ShowDefFileFailure(ctx);
    Redisplay();
    return;
  }
  ApplyDefToSlot(ctx, 6, 0, slot, ch);
  Redisplay();
  RefreshChannel(1, ch);
  Binder().MarkModified();
}

// Returning false after OnKind keeps OnChoice from refreshing and marking a second time.
bool BkaiEditorWindow::StoreChoice(int sheet, int row, int ch, int position) {
  if (sheet != 1 || row != bkai::kRowKind) return ComSheetsEditorWindow::StoreChoice(sheet, row, ch, position);
  // The kind stores, redisplays and marks by itself.
  OnKind(ch, position);
  return false;
}

void BkaiEditorWindow::OnUnit(int pair, bool fifths) {
  const int ch = Page(2).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const int row = bkai::PairRow(pair);
  auto* edit = qobject_cast<QLineEdit*>(Page(2).Input(row));
  const std::string boxText = edit != nullptr ? ToCp932(edit->text()) : std::string();
  // ChangeUnit stands first in the condition so that it runs even without a dialog service; its
  // result only decides whether the message appears.
  if (bkai::ChangeUnit(row, Binder().Record().ChImage(ch), fifths, boxText) && Env().dialogs != nullptr) {
    MessageRequest req;
    req.text = bkai::UnitResetMessage(pair);
    req.title = Env().app.AppTitle;
    req.icon = MsgIcon::Critical;
    req.systemModal = true;
    Env().dialogs->Message(req);
  }
  // The refresh brings column, box and buttons back in line with the stored byte, whichever way
  // the change went.
  RefreshChannel(2, ch);
  MarkIfChanged();
}

void RegisterBkaiEditorWindow() { RegisterLineEditor<BkaiEditorWindow>(ChildKind::SetupInfoBkaihan); }

}  // namespace kiptel::setup
