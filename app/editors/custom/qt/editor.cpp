#include "app/editors/custom/qt/editor.h"

#include "app/editors/custom/text.h"
#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/boxes/textarea.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"
#include "app/zgpkg/record.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>

#include <utility>

namespace kiptel::setup {

using ui::FromCp932;
using ui::FromUnit;
using ui::ToCp932;

namespace {

constexpr int kTextMax = 65535;  // characters of the text box
constexpr int kCodeCustom = 82;
constexpr int kPrintSteps = 8;

EditorFrame::Layout CusLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfoCus);
  l.readSourceCaption = kReadSourceCaptionSpaced;
  l.netAddrCheck = false;
  l.netTabCheck = false;
  l.tcpRangeCheck = false;
  l.paramWrite = false;
  l.programDefaultMenu = false;
  return l;
}

std::vector<std::string>& TextOf(int slot) {
  return ZgPkg().cusText[static_cast<std::size_t>(std::clamp(slot, 0, kZgSlotCount - 1))];
}

}  // namespace

CusEditorWindow::CusEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::EditorHooksHolder(std::move(hooks)),
      SetupEditorWindow(CusLayout(), "frmSetupInfoCus", QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報（ｶｽﾀﾑ）"), env, false, parent),
      entered_(custom::BoxTextRefusal) {
  // The frame's sheets stay covered: nothing fills or stores network (2).
  Net2().Sheet().SetInert(true);
  sstab_ = new QTabWidget(this);
  sstab_->setObjectName("SSTab1");
  cusText_ = new ui::TextArea;
  cusText_->setObjectName("cusText");
  cusText_->SetMaxLength(kTextMax);
  // Tab goes on to the next control, as from any box (the text holds no tabs).
  cusText_->setTabChangesFocus(true);
  cusText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  cusText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  cusText_->setAttribute(Qt::WA_InputMethodEnabled, false);
  // Leaving the box with a text the slot's text did not take refuses it;
  // a text that passes is the box's value from then on.
  const auto passed = [this] {
    if (CurSlotLoaded()) entered_.Shown(Env().app.CurSlot, ToCp932(cusText_->toPlainText()));
  };
  leaving_ = new ui::RefusalOnLeaving(cusText_, {[this] { return RefusedText(); }, [this] { PresentRefusedLine(); },
                                                 [](const std::string& refusal) { ShowErrText(refusal); }, passed});
  sstab_->addTab(cusText_, QString::fromUtf8("ｶｽﾀﾑ"));
  CoverSheets(sstab_, cusText_);
  connect(cusText_, &QPlainTextEdit::textChanged, this, [this] { OnTextChanged(); });
  if (Env().mainWindow) Env().mainWindow->SetMenu("menuMaintJournalOperation", MenuProp::Enabled, false);
}

CusEditorWindow::~CusEditorWindow() = default;

void CusEditorWindow::DispSheets() {
  // DispCom1Sheet: the slot's text, also for a slot without data.
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  const std::string text = custom::TextOfLines(TextOf(slot));
  // A refused text the user is putting right stays while the slot's text is unchanged.
  if (entered_.Keeps(ToCp932(cusText_->toPlainText()), slot, text)) return;
  cusText_->setPlainText(FromUnit(text));
  entered_.Shown(slot, text);
}

void CusEditorWindow::SetFormExtra() {}

void CusEditorWindow::OnTextChanged() {
  // (a slot without data has its text grey: the window's rule)
  if (DispFlag() != 0 || !CurSlotLoaded()) return;
  // (the box keeps the user to its maximum length itself: nothing here
  // replaces the text inside its own change) A text with a line the setup
  // file would take for one of its own is not stored: the slot's text keeps
  // what the box showed or last took. The slot is marked all the same, for
  // the typing is not saved.
  TextOf(Env().app.CurSlot) = custom::LinesOfText(entered_.Taken(ToCp932(cusText_->toPlainText())));
  Env().setup.SlotModified[static_cast<std::size_t>(Env().app.CurSlot)] = kFlagSet;
}

std::optional<std::string> CusEditorWindow::RefusedText() {
  if (!CurSlotLoaded()) return std::nullopt;
  return entered_.Refusal(ToCp932(cusText_->toPlainText()));
}

std::vector<std::string> CusEditorWindow::CheckedLines(std::int16_t slot) {
  if (slot == Env().app.CurSlot && RefusedText()) return custom::LinesOfText(ToCp932(cusText_->toPlainText()));
  return TextOf(slot);
}

void CusEditorWindow::PresentRefusedLine() {
  cusText_->setFocus(Qt::OtherFocusReason);
  const int line = custom::RefusedLine(custom::LinesOfText(ToCp932(cusText_->toPlainText())));
  if (line < 0) return;
  // (the cursor at the line's start, which the message shows)
  const QTextBlock block = cusText_->document()->findBlockByNumber(line);
  QTextCursor c(block);
  c.setPosition(block.position() + block.length() - 1);
  c.setPosition(block.position(), QTextCursor::KeepAnchor);
  cusText_->setTextCursor(c);
  cusText_->ensureCursorVisible();
}

std::int32_t CusEditorWindow::CheckOwnSheets(std::int16_t slot) { return custom::CheckSetupCom1(CheckedLines(slot)); }

std::int32_t CusEditorWindow::CheckEnteredTexts(std::int16_t slot) {
  if (slot != Env().app.CurSlot || !RefusedText()) return 0;
  return custom::CheckSetupCom1(CheckedLines(slot));
}

std::string CusEditorWindow::CheckMessage(std::int32_t code, std::int16_t slot) {
  if (code == custom::kCodeMarkerLine || code == custom::kCodeSectionLine) {
    // A text the box holds and did not take: its refusal, the box presented
    // (the program gives the focus back to it after the message).
    if (slot == Env().app.CurSlot) {
      if (std::optional<std::string> refused = RefusedText()) {
        leaving_->Present();
        return std::move(*refused);
      }
    }
    if (std::string text = custom::CheckText(TextOf(slot)); !text.empty()) {
      // The slot's own text (from the board, a file) shown with its line
      // selected while the message is up, as the box's typing is.
      if (slot == Env().app.CurSlot && cusText_->isVisible() && cusText_->isEnabled()) PresentRefusedLine();
      return text;
    }
  }
  return SetupEditorWindow::CheckMessage(code, slot);
}

std::optional<FaultPlace> CusEditorWindow::OwnFault(std::int32_t /*code*/, std::int16_t /*slot*/) {
  return FaultPlace{-1, cusText_->objectName().toStdString()};
}

void CusEditorWindow::PointAtFault(const FaultPlace& place) {
  SetupEditorWindow::PointAtFault(place);
  if (place.control == cusText_->objectName().toStdString() && cusText_->isVisible() && cusText_->isEnabled())
    PresentRefusedLine();
}

std::int32_t CusEditorWindow::DataDefault() {
  const int slot = Env().app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount) return 0;
  // A missing or damaged definition file is said, never passed over.
  const bool read = custom::ReadZGTCPCUSDefault(Ctx(), slot, TextOf(slot));
  Env().setup.SlotFailed[static_cast<std::size_t>(slot)] = read ? kFlagClear : kFlagSet;
  if (!read) {
    ShowDefFileFailure(Ctx());
    return kErrDefFileMissing;
  }
  MarkLoadedFromDefaults(Ctx(), slot, kCodeCustom);
  Redisplay();
  return 0;
}

void CusEditorWindow::SlotChange(std::int16_t& oldSlot) {
  const int slot = Env().app.CurSlot;
  if (slot >= 0 && slot < kSetupSlotCount && IsSlotMarked(Env().setup.SlotCopyMark, slot))
    ClearSlotMark(Env().setup.SlotCopyMark, slot);
  SetupEditorWindow::SlotChange(oldSlot);
}

void CusEditorWindow::PrintProc() {
  PrintSink& out = Printer();
  EditorPrintJob job(Env().hooks, kPrintSteps);
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
  const auto blankLinesAndStep = [&] {
    PrintText(out, "");
    PrintText(out, "");
    job.Step();
  };
  if (Env().app.CmdLineMode == 0) {
    PrintUserInfo(out, ProgramUserInfo());
    blankLinesAndStep();
  }
  const SheetWindow w{Widgets(), ToCp932(windowTitle()), "SSTab1"};
  custom::PrintCom1(out, w, custom::LinesOfText(ToCp932(cusText_->toPlainText())));
  blankLinesAndStep();
  PrintPageStart(out);
  PrintNewPage(out);
}

void RegisterCusEditorWindow() {
  MainWindowBase::RegisterChildWindow(static_cast<int>(ChildKind::SetupInfoCus), [](MainWindowBase& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return new CusEditorWindow(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
