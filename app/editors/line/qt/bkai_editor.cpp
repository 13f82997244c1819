#include "app/editors/line/qt/bkai_editor.h"

#include "app/services/appstate.h"
#include "app/setupdata/defs.h"
#include "app/services/device_api.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/sheets/sheetprint.h"
#include "app/services/slotstate_ui.h"
#include "app/services/qt/coredialogs.h"
#include "app/services/qt/sheetwidgets.h"
#include "app/sheets/userinfo.h"
#include "app/services/qt/mainwindow_base.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/editors/line/qt/lapb_linepage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>

namespace kiptel::setup {

using ui::FromCp932;
using ui::ToCp932;

static_assert(BkaiEditorWindow::kTabCom1 == LineEditorWindow::kFirstComTab);
static_assert(BkaiEditorWindow::kTabSnmp == LineEditorWindow::kFirstComTab + 3);

namespace {

constexpr int kCom1TextRows[] = {11, 12, 16};

EditorFrame::Layout BkaiLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfoBkaihan);
  l.readSourceCaption = Cp(bkai::kReadSourceLabel);
  l.code3ReadOnly = true;
  l.ownChecksInSetupData = false;
  l.chCopyOffForInsDirect = true;
  return l;
}

}  // namespace

BkaiEditorWindow::BkaiEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : LineEditorWindow(BkaiLayout(), 3, "frmSetupInfoBkaihan", bkai::kCaption, env, std::move(hooks), true, parent) {
  static constexpr std::string_view kTabs[] = {"通信(1)", "通信(2)", "通信(3)"};
  for (int s = 1; s <= 3; ++s) {
    const QString n = QString::number(s);
    // Communication (1) sets its many rows in two columns below its wide grid,
    // so that the sheet shows whole on a 1024 x 768 window.
    auto* page = new LineComPage(bkai::ComItems(s), bkai::ComLabels(s),
                                 {"grdCom" + n, "fraCom" + n + "Data", "cboCom" + n + "Ch", s == 1 ? 2 : 1}, Tabs());
    pages_[static_cast<std::size_t>(s - 1)] = page;
    AddComSheet(page, Utf8(kTabs[s - 1]));
    page->onText = [this, s](int row, const std::string& t) { OnText(s, row, t); };
    page->onLeave = [this, s, page](int) {
      if (Loaded() && page->SelectedChannel() >= 0) RefreshChannel(s, page->SelectedChannel());
    };
  }
  Page(1).onChoice = [this](int row, int pos) { OnChoice(row, pos); };
  // The speed and the station type put the timer and counter defaults back
  // also when the item shown is chosen again.
  Page(1).ReportChoiceAgain(bkai::kRowSpeed);
  Page(1).ReportChoiceAgain(bkai::kRowStation);
  for (int row : kCom1TextRows)
    if (auto* edit = qobject_cast<QLineEdit*>(Page(1).Input(row)))
      ui::LimitTyping(edit, ui::TypingLimit(edit), new QRegularExpressionValidator(QRegularExpression("[0-9]*")));
  // The unit pairs of the timers.
  for (int pair = 0; pair < 7; ++pair) {
    auto* box = new QWidget;
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < 2; ++i) {
      auto* b = new QRadioButton(QString::fromUtf8(i == 0 ? "0.5秒" : "0.2秒"), box);
      b->setObjectName(QString("OptTim%1_%2").arg(pair).arg(i));
      group->addButton(b, i);
      lay->addWidget(b);
      units_[static_cast<std::size_t>(pair)][static_cast<std::size_t>(i)] = b;
      connect(b, &QRadioButton::clicked, this, [this, pair, i] { OnUnit(pair, i == 1); });
    }
    Page(2).AddBeside(bkai::PairRow(pair), box);
  }
  AddNetworkSheets();
}

BkaiEditorWindow::~BkaiEditorWindow() = default;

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
    const auto& item = bkai::ComItems(2)[static_cast<std::size_t>(row - 1)];
    const bool fifths = (img[item.offset] & 0x80) != 0;
    for (int i = 0; i < 2; ++i) {
      QRadioButton* b = units_[static_cast<std::size_t>(pair)][static_cast<std::size_t>(i)];
      b->setEnabled(inUse);
      if (inUse && (i == 1) == fifths) b->setChecked(true);
    }
  }
}

void BkaiEditorWindow::RefreshChannel(int sheet, int ch) {
  LineComPage& page = Page(sheet);
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  if (Loaded() && ch >= 0) page.SetColumn(ch, bkai::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind));
  page.FillInputs(Loaded() ? ch : -1);
  if (!Loaded() || ch < 0) return;
  if (sheet == 1) {
    const auto img = std::as_const(Env().setup).Record(slot).ChImage(ch);
    page.SetInputEnabled(16, (img[25] | img[26]) != 0);
  } else if (sheet == 2) {
    FillTimerPairs(ch);
  }
}

void BkaiEditorWindow::OnKind(int ch, int position) {
  const int slot = Env().app.CurSlot;
  auto img = Binder().Record().ChImage(ch);
  if (position == bkai::kOtherKind) {
    Redisplay();  // nothing stored: the box shows the stored kind again
    return;
  }
  if (img[bkai::kOffKind] == position + 1) return;
  const SetupCtx ctx = Ctx();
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

void BkaiEditorWindow::OnChoice(int row, int position) {
  const int ch = Page(1).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  if (row == bkai::kRowKind) {
    OnKind(ch, position);
    return;
  }
  if (!bkai::StoreChoice(row, Binder().Record().ChImage(ch), position)) return;
  RefreshChannel(1, ch);
  MarkIfChanged();
}

void BkaiEditorWindow::OnText(int sheet, int row, const std::string& text) {
  const int ch = Page(sheet).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const auto& item = bkai::ComItems(sheet)[static_cast<std::size_t>(row - 1)];
  line::StoreTyped(item, Binder().Record().ChImage(ch), text);
  const int slot = Env().app.CurSlot;
  DispGuard guard(DispFlag());
  // The grid shows the stored value; the box keeps the typed text.
  Page(sheet).SetColumn(ch, bkai::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind));
  if (sheet == 2) MarkIfChanged();
}

void BkaiEditorWindow::OnUnit(int pair, bool fifths) {
  const int ch = Page(2).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const int row = bkai::PairRow(pair);
  auto* edit = qobject_cast<QLineEdit*>(Page(2).Input(row));
  const std::string boxText = edit != nullptr ? ToCp932(edit->text()) : std::string();
  if (bkai::ChangeUnit(row, Binder().Record().ChImage(ch), fifths, boxText) && Env().dialogs != nullptr) {
    MessageRequest req;
    req.text = bkai::UnitResetMessage(pair);
    req.title = Env().app.AppTitle;
    req.icon = MsgIcon::Critical;
    req.systemModal = true;
    Env().dialogs->Message(req);
  }
  RefreshChannel(2, ch);
  MarkIfChanged();
}

void BkaiEditorWindow::DispComSheet(int sheet) {
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  LineComPage& page = Page(sheet);
  page.SetGrid(bkai::ComGrid(sheet, Loaded() ? Images(slot) : std::vector<line::ConstImage>{}, slot,
                             Env().app.ModelKind));
  const int ch = Loaded() ? page.SelectedChannel() : -1;
  if (ch >= 0) RefreshChannel(sheet, ch);
  else page.FillInputs(-1);
}

std::int32_t BkaiEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  if (tab < kTabCom1 || tab > kTabCom1 + 2 || slot < 0 || slot >= kSetupSlotCount) return 0;
  const bool loaded = Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
  return bkai::CheckCom(tab - kTabCom1 + 1, Images(slot), loaded, slot, Env().app.ModelKind);
}

void BkaiEditorWindow::PrintComSheet(int sheet) {
  const int slot = Env().app.CurSlot;
  const std::string source = SourceLine();
  const auto grid = bkai::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind);
  for (const auto& l : bkai::PrintComSection(sheet, grid, GetSlotName(slot), source)) PrintText(Printer(), l);
}

void BkaiEditorWindow::PrintProc() {
  PrintByPlan(bkai::PrintPlan(Env().app.CmdLineMode != 0, Env().app.SntpSnmpMode), 8);
}

void RegisterBkaiEditorWindow() {
  RegisterLineEditor(ChildKind::SetupInfoBkaihan,
                     [](FrameEnv env, std::unique_ptr<DefaultsHooks> hooks) -> LineEditorWindow* {
                       return new BkaiEditorWindow(env, std::move(hooks));
                     });
}

}  // namespace kiptel::setup
