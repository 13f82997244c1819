// The custom-protocol editor with a user's hands: slot B of the demo unit,
// its text read from the device simulator through the data menu, then
// edited in its box with the keys. Pastes while the clipboard changes hands
// (an owner that offers nothing yet, or is gone when its text is asked for)
// leave the program running and the text within its limit; a character the
// setup file cannot hold, or a control character no key types, never gets
// in, pasted by any way (under X from another program too); a line the
// setup file would take for one of its own is refused by name, from the
// editor, from the save and from the read of a file that holds one. The
// printout into a PDF file has as many pages as its text fills, none empty.
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QMimeData>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/editors/custom/qt/editor.h"
#include "app/editors/custom/text.h"
#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/record.h"
#include "platform/cp932.h"
#include "platform/zipfile.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/menu_snapshot.h"
#include "tests/support/mismatch_watch.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_road.h"
#include "tests/support/real_boxes.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"
#include "tests/support/x_clipboard.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::ChooseMenu;
using testing::ClickInto;
using testing::PressKey;

constexpr int kSlot = 11;         // the demo unit's custom board, slot B
constexpr int kTextMax = 65535;   // characters of the box

// An owner that lists text but is gone when the text is asked for.
class GoneOwner : public QMimeData {
 public:
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }

 protected:
  QVariant retrieveData(const QString&, QMetaType) const override { return {}; }
};

class CustomRoad : public testing::ProgramRoad {
 protected:
  CustomRoad() : ProgramRoad({"customroad", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }

  // The board's package of slot B: a system.conf whose text holds a line
  // of its own that a user cannot type ("[BEGIN_SETUP_05]").
  void BoardHoldsCustomPackage() {
    const std::string package = "protocol=CUSTOM\n[BEGIN_SETUP_05]\nPROTCOLKIND=8\n";
    const std::pair<std::string, std::vector<std::uint8_t>> members[] = {
        {"system.conf", std::vector<std::uint8_t>(package.begin(), package.end())}};
    std::vector<std::uint8_t> zip;
    ASSERT_EQ(ZipWriteBuffer(members, zip), ZipError::None);
    sim.memory(kSlot).values[devsim::xfer::kPackageOut] = zip;
  }
  // Slot B written to the board through the data menu, its restart
  // declined; `list` (when given) takes the result list's text.
  void WriteToBoard(QString* list = nullptr) {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    script.ExpectMessage(QStringLiteral("ｽﾛｯﾄBを再起動しますか？"), {}, ui::DlgAnswer::No);
    picker_.ExpectOk({kSlot});
    ASSERT_TRUE(ChooseMenu(W(), "menuDataKobWrite"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    if (list != nullptr) {
      ASSERT_FALSE(script.seen().empty());
      *list = script.seen().front().text;
    }
  }
  setup::CusEditorWindow* ReadSlotB() {
    EXPECT_TRUE(ChooseMenu(W(), "menuSlotCheck_11"));
    if (ActiveChild() == nullptr) {
      EXPECT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
    }
    auto* e = dynamic_cast<setup::CusEditorWindow*>(ActiveChild());
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk({kSlot});
    EXPECT_TRUE(ChooseMenu(W(), "menuDataKobRead"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    EXPECT_FALSE(e->TextBox()->toPlainText().isEmpty());
    return e;
  }
  // The `chosen` slots read from the device, or from the setup file `file`,
  // through the data menu of the open editor; the result list's text.
  QString DataCommand(const char* menu, const std::vector<int>& chosen, const fs::path& file = {},
                      ui::DlgKind fileDialog = ui::DlgKind::OpenFile, const QString& before = {}) {
    ui::DialogScript script;
    if (!file.empty()) script.Expect(fileDialog, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    if (!before.isEmpty()) script.ExpectMessage(before, {});
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk(chosen);
    EXPECT_TRUE(ChooseMenu(W(), menu));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << menu << script.failures().join('\n').toStdString();
    return script.seen().empty() ? QString() : script.seen().back().text;
  }
  // Slot B's box after ReadSlotB, clicked into, the cursor at its end (on a
  // line of its own with `newLine`).
  QPlainTextEdit* BoxAtTheEnd(bool newLine) {
    setup::CusEditorWindow* e = ReadSlotB();
    if (e == nullptr) return nullptr;
    QPlainTextEdit* box = e->TextBox();
    EXPECT_TRUE(ClickInto(box));
    EXPECT_TRUE(PressKey(Qt::Key_End, Qt::ControlModifier));
    if (newLine) {
      EXPECT_TRUE(PressKey(Qt::Key_Return));
    }
    return box;
  }
  // A fresh program, slot B's editor open and the slot read from `file`.
  setup::CusEditorWindow* FreshFromFile(const fs::path& file) {
    Start();
    EXPECT_TRUE(ChooseMenu(W(), "menuSlotCheck_11"));
    EXPECT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
    auto* e = dynamic_cast<setup::CusEditorWindow*>(ActiveChild());
    EXPECT_NE(e, nullptr);
    EXPECT_TRUE(DataCommand("menuDataFileRead", {kSlot}, file).contains(QStringLiteral("正常終了")));
    return e;
  }
  // The slot's stored text is what its box shows.
  static void ExpectStoredAsShown(const QPlainTextEdit* box) {
    EXPECT_EQ(ZgPkg().cusText[kSlot], custom::LinesOfText(ui::ToCp932(box->toPlainText())));
  }
};

// The window gives the focus only ever to a control it shows, never to the
// network and channel sheets its text covers: as it opens through the
// menus (on the text) and its slot is read, after a dialog of its own (back
// on the button pressed), and as it opens again after another slot's
// editor (on the text).
TEST_P(CustomRoad, TheFocusGoesOnlyToWhatTheWindowShows) {
  QStringList hidden;
  QObject watch;
  QObject::connect(qApp, &QApplication::focusChanged, &watch, [&hidden](QWidget*, QWidget* now) {
    if (now == nullptr || now->isVisible()) return;
    for (QWidget* p = now; p != nullptr; p = p->parentWidget())
      if (dynamic_cast<setup::CusEditorWindow*>(p) != nullptr)
        hidden << now->objectName() + "/" + now->metaObject()->className();
  });
  const auto focusOn = [this](const char* after, const char* name) {
    auto* e = dynamic_cast<setup::CusEditorWindow*>(ActiveChild());
    ASSERT_NE(e, nullptr) << after;
    QWidget* expected = e->findChild<QWidget*>(QLatin1String(name));
    EXPECT_TRUE(testing::hands_detail::WaitFor([expected] { return QApplication::focusWidget() == expected; }))
        << "after " << after << " the focus is on "
        << testing::hands_detail::Named(QApplication::focusWidget()).toStdString() << ", not " << name;
  };
  setup::CusEditorWindow* e = ReadSlotB();
  ASSERT_NE(e, nullptr);
  focusOn("the editor opened and its slot read", "cusText");
  testing::ClosingEveryModal([e] { EXPECT_TRUE(testing::Click(e, "cmdUser")); });
  focusOn("the user information closed", "cmdUser");
  ASSERT_TRUE(ChooseMenu(W(), "menuSlotCheck_12"));
  ASSERT_TRUE(ChooseMenu(W(), "menuSlotCheck_11"));
  focusOn("another slot's editor and back", "cusText");
  EXPECT_TRUE(hidden.isEmpty()) << "the focus went to " << hidden.join(", ").toStdString();
}

TEST_P(CustomRoad, PastesWhileTheClipboardChangesHandsAcrossTheLimit) {
  // Slot B without data takes nothing, a paste no more than a key: its text
  // is grey (the keys go to the tab bar, the focus waiting there).
  ASSERT_TRUE(ChooseMenu(W(), "menuSlotCheck_11"));
  ASSERT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
  auto* empty = dynamic_cast<setup::CusEditorWindow*>(ActiveChild());
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->TextBox()->isVisible());
  EXPECT_FALSE(empty->TextBox()->isEnabled());
  QApplication::clipboard()->setText(QStringLiteral("timer=30"));
  ASSERT_TRUE(PressKey(Qt::Key_Insert, Qt::ShiftModifier));
  ASSERT_TRUE(testing::Type(QStringLiteral("x")));
  EXPECT_TRUE(empty->TextBox()->toPlainText().isEmpty());
  EXPECT_TRUE(ZgPkg().cusText[kSlot].empty());

  QPlainTextEdit* box = BoxAtTheEnd(false);
  ASSERT_NE(box, nullptr);
  const QString read = box->toPlainText();
  ASSERT_TRUE(PressKey(Qt::Key_Return));

  // Another program's text: two pastes of it pass the box's limit.
  QString lines;
  while (lines.size() < kTextMax / 2 + 100) lines += QStringLiteral("timer=30,line=1,19200,8,N,1\r\n");
  const struct {
    const char* owner;
    std::function<QMimeData*()> offers;
  } kOwners[] = {
      {"another program with a long text",
       [&lines] {
         auto* m = new QMimeData;
         m->setText(lines);
         return m;
       }},
      {"an owner that offers nothing yet", [] { return new QMimeData; }},
      {"an owner gone when its text is asked for", [] { return new GoneOwner; }},
      {"an owner that offers no text",
       [] {
         auto* m = new QMimeData;
         m->setHtml(QStringLiteral("<b>timer=30</b>"));
         return m;
       }},
  };
  for (int round = 0; round < 3; ++round) {
    for (const auto& o : kOwners) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", " << o.owner);
      QApplication::clipboard()->setMimeData(o.offers());
      ASSERT_TRUE(PressKey(Qt::Key_Insert, Qt::ShiftModifier));
      ASSERT_TRUE(PressKey(Qt::Key_Insert, Qt::ShiftModifier));
      ASSERT_LE(box->toPlainText().size(), kTextMax);
      ExpectStoredAsShown(box);
    }
  }
  // The pastes went in up to the limit, after the text read and its new line.
  const QString text = box->toPlainText();
  EXPECT_EQ(text.size(), kTextMax);
  EXPECT_TRUE(text.startsWith(read + QStringLiteral("\n") + QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).left(100)));
  EXPECT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagSet);
  // A full box takes no more typing.
  ASSERT_TRUE(testing::Type(QStringLiteral("z")));
  ASSERT_TRUE(PressKey(Qt::Key_Return));
  EXPECT_EQ(box->toPlainText().toStdString(), text.toStdString());
  ExpectStoredAsShown(box);
}

// A character the setup file cannot hold (not in CP932, or NUL, which ends a
// line read back) never gets into the text: a key that types one does
// nothing, a paste that holds one inserts nothing and names it.
TEST_P(CustomRoad, ACharacterTheFileCannotHoldIsRefusedAtEntry) {
  QPlainTextEdit* box = BoxAtTheEnd(true);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(testing::Type(QStringLiteral("mode=ｶｽﾀﾑ")));
  const QString typed = box->toPlainText();
  ASSERT_TRUE(typed.endsWith(QStringLiteral("mode=ｶｽﾀﾑ")));
  const std::vector<std::string> stored = ZgPkg().cusText[kSlot];

  ASSERT_TRUE(testing::Type(QStringLiteral("😀é")));
  EXPECT_EQ(box->toPlainText().toStdString(), typed.toStdString());

  auto* m = new QMimeData;
  m->setText(QStringLiteral("a=1\r\nb=😀") + QChar(0) + QStringLiteral("é"));
  QApplication::clipboard()->setMimeData(m);
  ui::DialogScript script;
  script.ExpectMessage(QStringLiteral("貼り付ける文字列に使用できない文字があるため、貼り付けませんでした。\r\n"
                                      "使用できない文字：「😀」(U+1F600)、U+0000、「é」(U+00E9)"),
                       {});
  ASSERT_TRUE(PressKey(Qt::Key_V, Qt::ControlModifier));
  EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  EXPECT_EQ(box->toPlainText().toStdString(), typed.toStdString());
  EXPECT_EQ(ZgPkg().cusText[kSlot], stored);
}

// The message of a paste refused for the characters `named`.
QString RefusedPaste(const QString& named) {
  return QStringLiteral("貼り付ける文字列に使用できない文字があるため、貼り付けませんでした。\r\n"
                        "使用できない文字：") +
         named;
}

// The control characters no key types into the box (Tab leaves it), each
// with its name in the refusal.
const struct {
  char16_t c;
  const char* code;
} kControls[] = {{u'\t', "U+0009"}, {u'\x01', "U+0001"}, {u'\x1b', "U+001B"},
                 {u'\x7f', "U+007F"}, {u'\x0b', "U+000B"}, {u'\x0c', "U+000C"}};

// The ways a user pastes into the box: the middle button where the window
// system has a selection (under X).
std::vector<testing::PasteWay> PasteWays() {
  std::vector<testing::PasteWay> ways{testing::PasteWay::CtrlV, testing::PasteWay::ShiftInsert,
                                      testing::PasteWay::Menu};
  if (QGuiApplication::clipboard()->supportsSelection()) ways.push_back(testing::PasteWay::MiddleButton);
  return ways;
}

// A control character no key types (TAB, for Tab leaves the box; SOH, ESC,
// DEL, VT, FF) never gets into the text, as a character CP932 lacks: a paste
// that holds one, by Ctrl+V, Shift+Insert, the box's menu or (under X) the
// middle button, inserts nothing and names it; the slot's text stays as
// typed, and the setup file and the board get that text and read it back.
TEST_P(CustomRoad, AControlCharacterPastedIsRefusedWhole) {
  // (the text read ends with its line end: the typing starts a line)
  QPlainTextEdit* box = BoxAtTheEnd(false);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(testing::Type(QStringLiteral("mode=1")));
  const QString typed = box->toPlainText();
  ExpectStoredAsShown(box);
  const std::vector<std::string> stored = ZgPkg().cusText[kSlot];
  const auto refused = [&](const QString& text, const QString& named, testing::PasteWay way) {
    SCOPED_TRACE(testing::PasteWayName(way));
    ui::DialogScript script;
    script.ExpectMessage(RefusedPaste(named), {});
    ASSERT_TRUE(testing::Paste(text, way));
    QApplication::processEvents();
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(box->toPlainText().toStdString(), typed.toStdString());
    EXPECT_EQ(ZgPkg().cusText[kSlot], stored);
  };
  QString all = QStringLiteral("timer=30\r\n");
  QStringList codes;
  for (const auto& control : kControls) {
    SCOPED_TRACE(control.code);
    const QString code = QString::fromLatin1(control.code);
    for (testing::PasteWay way : PasteWays())
      refused(QStringLiteral("\na=1") + QChar(control.c) + QStringLiteral("b"), code, way);
    all += QStringLiteral("k=") + QChar(control.c) + QChar(control.c) + QStringLiteral("\n");
    codes << code;
  }
  // All of them in one paste, among what the box takes: each named once,
  // in order.
  refused(all, codes.join(QStringLiteral("、")), testing::PasteWay::CtrlV);

  // The setup file and the board get the text as typed, and give it back.
  const fs::path file = dir_.path / "Data" / "controls.cfg5";
  EXPECT_TRUE(DataCommand("menuDataFileSave", {kSlot}, file, ui::DlgKind::SaveFile).contains(QStringLiteral("正常終了")));
  const std::string bytes = testing::ReadBytes(file);
  EXPECT_NE(bytes.find("\r\nmode=1\r\nfilever=2\r\n"), std::string::npos);
  for (const auto& control : kControls)
    EXPECT_EQ(bytes.find(static_cast<char>(control.c)), std::string::npos) << control.code << " in the setup file";
  ASSERT_NO_FATAL_FAILURE(WriteToBoard());
  ZgPkg().cusText[kSlot].clear();
  EXPECT_TRUE(DataCommand("menuDataKobRead", {kSlot}).contains(QStringLiteral("正常終了")));
  EXPECT_EQ(box->toPlainText().toStdString(), (typed + u'\n').toStdString());
  setup::CusEditorWindow* e = nullptr;
  ASSERT_NO_FATAL_FAILURE(e = FreshFromFile(file));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->TextBox()->toPlainText().toStdString(), (typed + u'\n').toStdString());
}

// The message of a line the setup file would take for one of its own: the
// check's text, then the line by its number and text.
QString RefusedLine(const QString& line, int number) {
  const std::int32_t code =
      line.trimmed() == QStringLiteral("filever=2") ? custom::kCodeMarkerLine : custom::kCodeSectionLine;
  return ui::FromCp932(GetErrMsg(code)) + QStringLiteral("\r\n%1行目：%2").arg(number).arg(line);
}

// Each kind of line a setup file would take for one of its own, typed at
// the end of the text, is refused by name when the slot is to be saved, and
// nothing is written; taken back, the text saves, a bracketed line of the
// board's own with it, and reads back as typed.
TEST_P(CustomRoad, ALineTheFileWouldTakeForItsOwnIsRefusedByName) {
  QPlainTextEdit* box = BoxAtTheEnd(false);
  ASSERT_NE(box, nullptr);
  const QString read = box->toPlainText();
  ASSERT_TRUE(read.endsWith(u'\n'));
  const int number = static_cast<int>(read.count(u'\n')) + 1;  // the line typed at the end
  const fs::path file = dir_.path / "Data" / "custom.cfg5";
  const QString kLines[] = {
      QStringLiteral("[BEGIN_SETUP_05]"), QStringLiteral("[BEGIN_SETUP_5]"),  QStringLiteral("[BEGIN_USER]"),
      QStringLiteral("[END_USER]"),       QStringLiteral("[BEGIN_SETUP]"),    QStringLiteral("[END_SETUP]"),
      QStringLiteral(" [begin_setup_14] "), QStringLiteral("note [BEGIN_SETUP_9] here"), QStringLiteral("filever=2"),
  };
  for (const QString& line : kLines) {
    SCOPED_TRACE(line.toStdString());
    ASSERT_TRUE(testing::Type(line));
    ui::DialogScript script;
    script.ExpectMessage(RefusedLine(line, number), {});
    ASSERT_TRUE(ChooseMenu(W(), "menuDataFileSave"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(PressKey(Qt::Key_Home, Qt::ShiftModifier));
    ASSERT_TRUE(PressKey(Qt::Key_Delete));
    ASSERT_EQ(box->toPlainText().toStdString(), read.toStdString());
  }
  ASSERT_TRUE(testing::Type(QStringLiteral("[global]")));
  ASSERT_TRUE(PressKey(Qt::Key_Return));
  ASSERT_TRUE(testing::Type(QStringLiteral("mode=1")));
  const QString typed = box->toPlainText();
  EXPECT_TRUE(DataCommand("menuDataFileSave", {kSlot}, file, ui::DlgKind::SaveFile).contains(QStringLiteral("正常終了")));

  setup::CusEditorWindow* e = nullptr;
  ASSERT_NO_FATAL_FAILURE(e = FreshFromFile(file));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->TextBox()->toPlainText().toStdString(), (typed + u'\n').toStdString());
}

// Such a line typed at the end of the text is refused where it is typed:
// leaving the box (Tab, 閉じる or a save, whose own checks refuse it), a
// command that would replace what it shows (KOBからの読込, ﾌｧｲﾙからの読込,
// ｽﾛｯﾄの設定 with its protocol change; refused before their slot picker or
// file dialog), the program's end (ﾒｲﾝﾒﾆｭｰ → 終了, the main window's close
// box; refused before the end asks whether to end without saving or to
// delete the certificates; with the editor minimised too, which shows it
// again) or ﾒﾝﾃﾅﾝｽ情報 (chosen with the keys; it would close the editor,
// and opens nothing), shows the check's message once, puts the focus back
// in the box with the line selected, and keeps the program and the window. Meanwhile the slot's text is the one read (no save can
// carry the box's) and the slot stays marked (the typing is not saved); the
// box keeps the typing. Put right, the text is taken as it stands.
TEST_P(CustomRoad, ALineTheFileWouldTakeForItsOwnIsRefusedOnLeavingTheBox) {
  QPlainTextEdit* box = BoxAtTheEnd(false);
  ASSERT_NE(box, nullptr);
  auto* e = dynamic_cast<setup::CusEditorWindow*>(ActiveChild());
  ASSERT_NE(e, nullptr);
  const QString read = box->toPlainText();
  const std::vector<std::string> stored = ZgPkg().cusText[kSlot];
  const int number = static_cast<int>(read.count(u'\n')) + 1;  // the line typed at the end
  const struct {
    const char* way;
    std::function<bool()> leave;
  } ways[] = {
      {"Tab", [] { return PressKey(Qt::Key_Tab); }},
      {"閉じる", [e] { return testing::Click(e, "cmdClose"); }},
      {"ﾌｧｲﾙへの保存", [this] { return ChooseMenu(W(), "menuDataFileSave"); }},
      {"KOBからの読込", [this] { return ChooseMenu(W(), "menuDataKobRead"); }},
      {"ﾌｧｲﾙからの読込", [this] { return ChooseMenu(W(), "menuDataFileRead"); }},
      {"ｽﾛｯﾄの設定", [this] { return ChooseMenu(W(), "menuOptionSlot"); }},
      {"終了", [this] { return ChooseMenu(W(), "menuMainQuit"); }},
      {"the main window's close box", [this] { return testing::PressCloseBox(&W()); }},
      {"ﾒﾝﾃﾅﾝｽ情報 by Alt+M M M",
       [] { return PressKey(Qt::Key_M, Qt::AltModifier) && PressKey(Qt::Key_M) && PressKey(Qt::Key_M); }},
      {"終了 with the editor minimised",
       [this] {
         return testing::ClickTitleBarButton(W().Mdi()->activeSubWindow(), QStyle::SC_TitleBarMinButton) &&
                ChooseMenu(W(), "menuMainQuit");
       }},
  };
  for (const QString& line : {QStringLiteral("[END_SETUP]"), QStringLiteral("filever=2")}) {
    for (const auto& w : ways) {
      SCOPED_TRACE(line.toStdString() + ", " + w.way);
      ASSERT_TRUE(testing::Type(line));
      ASSERT_EQ(box->toPlainText().toStdString(), (read + line).toStdString());
      EXPECT_EQ(ZgPkg().cusText[kSlot], stored);
      EXPECT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagSet);
      {
        ui::DialogScript script;
        script.ExpectMessage(RefusedLine(line, number), {});
        ASSERT_TRUE(w.leave());
        QApplication::processEvents();
        EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
        EXPECT_EQ(script.seen().size(), 1u);
      }
      ASSERT_TRUE(W().isVisible());
      ASSERT_EQ(ActiveChild(), e);
      EXPECT_FALSE(W().Mdi()->activeSubWindow()->isMinimized());
      EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::MaintInfo)));
      EXPECT_TRUE(box->hasFocus());
      EXPECT_EQ(box->textCursor().selectedText().toStdString(), line.toStdString());
      EXPECT_EQ(box->toPlainText().toStdString(), (read + line).toStdString());
      EXPECT_EQ(ZgPkg().cusText[kSlot], stored);
      EXPECT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagSet);
      ASSERT_TRUE(PressKey(Qt::Key_Delete));
      ASSERT_EQ(box->toPlainText().toStdString(), read.toStdString());
    }
  }
  // Put right, the line is taken as it is typed, and the box is left without a word.
  ASSERT_TRUE(testing::Type(QStringLiteral("[END_SETUP]")));
  ASSERT_TRUE(ClickInto(box));
  ASSERT_TRUE(PressKey(Qt::Key_End, Qt::ControlModifier));
  ASSERT_TRUE(PressKey(Qt::Key_Home, Qt::ShiftModifier));
  ASSERT_TRUE(testing::Type(QStringLiteral("END_SETUP")));
  ASSERT_EQ(box->toPlainText().toStdString(), (read + QStringLiteral("END_SETUP")).toStdString());
  ExpectStoredAsShown(box);
  {
    ui::DialogScript script;
    ASSERT_TRUE(PressKey(Qt::Key_Tab));
    QApplication::processEvents();
    EXPECT_TRUE(script.seen().empty()) << script.seen().front().text.toStdString();
  }
  EXPECT_FALSE(box->hasFocus());
  ExpectStoredAsShown(box);
  kiptel::Setup().SlotModified.fill(0);
}

// Opening a menu of the menu bar and closing it again is not leaving the
// box: with a refused line in it, every menu opens, by its access key (Alt
// and its letter; under X by a click too), and closes with Esc without a word; the
// box keeps the focus and the line. The refusal comes once the focus moves
// to another control.
TEST_P(CustomRoad, OpeningAndClosingAMenuIsNotLeavingTheBox) {
  QPlainTextEdit* box = BoxAtTheEnd(false);
  ASSERT_NE(box, nullptr);
  const QString line = QStringLiteral("[END_SETUP]");
  const int number = static_cast<int>(box->toPlainText().count(u'\n')) + 1;
  ASSERT_TRUE(testing::Type(line));
  const int menus = testing::EveryMenuLeavesTheBoxAsItWas(W(), box, [box] { return box->toPlainText(); });
  EXPECT_GE(menus, 6);  // ﾒｲﾝﾒﾆｭｰ, ﾃﾞｰﾀ, 表示, 印刷, ｵﾌﾟｼｮﾝ and ﾍﾙﾌﾟ at least
  ui::DialogScript script;
  script.ExpectMessage(RefusedLine(line, number), {});
  ASSERT_TRUE(PressKey(Qt::Key_Tab));
  QApplication::processEvents();
  EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  EXPECT_EQ(script.seen().size(), 1u);
  EXPECT_TRUE(box->hasFocus());
  kiptel::Setup().SlotModified.fill(0);
}

// After every refusal the menus and the window's buttons stand as the window
// and its slot say: as on a fresh opening of slot B's editor, the slot read
// from the device, with ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ grey (it would empty the whole text).
// A line the setup file would take for one of its own is refused on leaving
// the box, then by each command that leaves or carries the slot: another
// slot (a TLS board's, whose editor offers the program default), 閉じる, the
// save, the device write and the slot copy. Each says the refusal once and
// changes nothing.
TEST_P(CustomRoad, EveryRefusalLeavesTheMenusAsTheSlotSays) {
  ASSERT_NE(ReadSlotB(), nullptr);
  // A fresh opening of the editor on the slot read.
  ASSERT_TRUE(testing::Click(ActiveChild(), "cmdClose"));
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(ActiveChild(), nullptr);
  ASSERT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
  auto* e = dynamic_cast<setup::CusEditorWindow*>(ActiveChild());
  ASSERT_NE(e, nullptr);
  const testing::ControlSnapshot menus = testing::MenuSnapshot(W());
  const testing::ControlSnapshot buttons = testing::ButtonSnapshot(e);
  ASSERT_FALSE(menus.at("menuDataDefault").enabled);
  ASSERT_TRUE(menus.at("menuDataFileSave").enabled);
  ASSERT_TRUE(buttons.at("cmdSlotCopy").enabled);

  QPlainTextEdit* box = e->TextBox();
  ASSERT_TRUE(ClickInto(box));
  ASSERT_TRUE(PressKey(Qt::Key_End, Qt::ControlModifier));
  const QString read = box->toPlainText();
  ASSERT_TRUE(read.endsWith(u'\n'));
  const int number = static_cast<int>(read.count(u'\n')) + 1;
  const QString line = QStringLiteral("[END_USER]");
  ASSERT_TRUE(testing::Type(line));
  const struct {
    const char* way;
    std::function<bool()> refused;
  } ways[] = {
      {"leaving the box", [] { return PressKey(Qt::Key_Tab); }},
      {"表示 → ｽﾛｯﾄC", [this] { return ChooseMenu(W(), "menuSlotCheck_12"); }},
      {"閉じる", [e] { return testing::Click(e, "cmdClose"); }},
      {"ﾌｧｲﾙへの保存", [this] { return ChooseMenu(W(), "menuDataFileSave"); }},
      {"KOBへの書込", [this] { return ChooseMenu(W(), "menuDataKobWrite"); }},
      {"ｽﾛｯﾄｺﾋﾟｰ", [e] { return testing::Click(e, "cmdSlotCopy"); }},
      {"表示 → ｽﾛｯﾄA", [this] { return ChooseMenu(W(), "menuSlotCheck_10"); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    {
      ui::DialogScript script;
      script.ExpectMessage(RefusedLine(line, number), {});
      const QStringList opened = testing::ClosingEveryModal([&] { EXPECT_TRUE(w.refused()); });
      QApplication::processEvents();
      EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
      EXPECT_EQ(script.seen().size(), 1u);
      EXPECT_TRUE(opened.isEmpty()) << opened.join(QStringLiteral(", ")).toStdString();
    }
    ASSERT_EQ(App().CurSlot, kSlot);
    ASSERT_EQ(ActiveChild(), e);
    EXPECT_EQ(box->toPlainText().toStdString(), (read + line).toStdString());
    EXPECT_FALSE(W().Action("menuDataDefault")->isEnabled()) << "ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ offered";
    EXPECT_EQ(testing::SnapshotDifferences(testing::MenuSnapshot(W()), menus), "");
    EXPECT_EQ(testing::SnapshotDifferences(testing::ButtonSnapshot(e), buttons), "");
  }
  kiptel::Setup().SlotModified.fill(0);
}

// ﾕｰｻﾞｰ情報 pressed while the text holds such a line, however the press
// falls against the program's turn to the box left: clicked at any pace (a
// quick click whose release comes before or after the program has turned
// to its press, a slow press), or reached with Tab and pressed with Space
// at once. The refusal comes first, once, and the button does nothing (no
// dialog opens); the box keeps the line, selected, with the focus. Each
// again and again, so that a dependence on the timing shows.
TEST_P(CustomRoad, UserInformationPressedAtAnyPaceComesAfterTheRefusal) {
  using testing::ClickPace;
  QPlainTextEdit* box = BoxAtTheEnd(false);
  ASSERT_NE(box, nullptr);
  auto* e = dynamic_cast<setup::CusEditorWindow*>(ActiveChild());
  ASSERT_NE(e, nullptr);
  auto* user = e->findChild<QAbstractButton*>(QStringLiteral("cmdUser"));
  ASSERT_NE(user, nullptr);
  const QString line = QStringLiteral("[END_SETUP]");
  const int number = static_cast<int>(box->toPlainText().count(u'\n')) + 1;
  ASSERT_TRUE(testing::Type(line));
  const QString typed = box->toPlainText();
  const auto click = [user](ClickPace pace) {
    return [user, pace](const ui::DialogScript& script) {
      return testing::ClickAtPace(user, pace, [&script] { return !script.seen().empty(); });
    };
  };
  const struct {
    std::string way;
    std::function<bool(const ui::DialogScript&)> press;
    int times;
  } ways[] = {
      {testing::ClickPaceName(ClickPace::Quick), click(ClickPace::Quick), 20},
      {testing::ClickPaceName(ClickPace::QuickEventsBetween), click(ClickPace::QuickEventsBetween), 3},
      {testing::ClickPaceName(ClickPace::Slow), click(ClickPace::Slow), 3},
      {"Tab and Space at once", [](const ui::DialogScript&) { return testing::PressKeysAtOnce({Qt::Key_Tab, Qt::Key_Space}); },
       10},
  };
  // Where each press took the focus from the box (Tab too: to ﾕｰｻﾞｰ情報).
  QWidget* reached = nullptr;
  QObject watch;
  QObject::connect(qApp, &QApplication::focusChanged, &watch, [&reached, box](QWidget* old, QWidget* now) {
    if (old == box && reached == nullptr) reached = now;
  });
  for (const auto& w : ways) {
    for (int i = 0; i < w.times; ++i) {
      SCOPED_TRACE(w.way + " #" + std::to_string(i + 1));
      reached = nullptr;
      ui::DialogScript script;
      script.ExpectMessage(RefusedLine(line, number), {});
      const QStringList opened = testing::ClosingEveryModal([&] { EXPECT_TRUE(w.press(script)); });
      QApplication::processEvents();
      EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
      EXPECT_EQ(script.seen().size(), 1u);
      EXPECT_TRUE(opened.isEmpty()) << opened.join(QStringLiteral(", ")).toStdString();
      EXPECT_EQ(reached, user) << testing::hands_detail::Named(reached).toStdString();
      ASSERT_EQ(ActiveChild(), e);
      EXPECT_TRUE(box->hasFocus());
      EXPECT_EQ(box->textCursor().selectedText().toStdString(), line.toStdString());
      EXPECT_EQ(box->toPlainText().toStdString(), typed.toStdString());
    }
  }
  kiptel::Setup().SlotModified.fill(0);
}

// A text from the device that holds such a line (the board's package is the
// board's) is not saved, whichever editor saves it: the save names the slot
// and the line, and the file and the other slots stay as they were.
TEST_P(CustomRoad, ATextFromTheDeviceWithSuchALineIsNotSaved) {
  ASSERT_NO_FATAL_FAILURE(BoardHoldsCustomPackage());
  const fs::path file = dir_.path / "Data" / "earlier.cfg5";
  testing::WriteBytes(file, "CFGVERSION=610\r\n");

  ASSERT_TRUE(ChooseMenu(W(), "menuSlotCheck_1"));
  ASSERT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
  ASSERT_NE(ActiveChild(), nullptr);
  EXPECT_TRUE(DataCommand("menuDataKobRead", {1, kSlot}).contains(QStringLiteral("正常終了")));
  ASSERT_EQ(ZgPkg().cusText[kSlot], (std::vector<std::string>{"protocol=CUSTOM", "[BEGIN_SETUP_05]", "PROTCOLKIND=8", ""}));
  const std::vector<std::uint8_t> slot1(kiptel::Setup().Record(1).Bytes().begin(), kiptel::Setup().Record(1).Bytes().end());

  const QString list = DataCommand(
      "menuDataFileSave", {1, kSlot}, file, ui::DlgKind::SaveFile,
      QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。元のﾌｧｲﾙは変更していません。\r\n"
                     "ｽﾛｯﾄBのｶｽﾀﾑﾃﾞｰﾀは保存できません。\r\n") +
          RefusedLine(QStringLiteral("[BEGIN_SETUP_05]"), 2));
  EXPECT_TRUE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
  EXPECT_FALSE(list.contains(QStringLiteral("正常終了"))) << list.toStdString();
  EXPECT_EQ(testing::ReadBytes(file), "CFGVERSION=610\r\n");
  EXPECT_TRUE(std::equal(slot1.begin(), slot1.end(), kiptel::Setup().Record(1).Bytes().begin()));
  EXPECT_EQ(kiptel::Setup().SlotLoaded[1], kFlagSet);
  kiptel::Setup().SlotModified.fill(0);
}

// The save's refusal of such a line in the text the board sent, from slot
// B's editor, shows as the same refusal on leaving the box (the text edited
// elsewhere) does: the same message with the same icon, and after it the
// focus in the box with the refused line selected.
TEST_P(CustomRoad, TheSavesRefusalOfALineShowsItAsLeavingTheBoxDoes) {
  ASSERT_NO_FATAL_FAILURE(BoardHoldsCustomPackage());
  setup::CusEditorWindow* e = ReadSlotB();
  ASSERT_NE(e, nullptr);
  QPlainTextEdit* box = e->TextBox();
  const QString line = QStringLiteral("[BEGIN_SETUP_05]");
  const struct {
    const char* way;
    std::function<void()> refused;
  } ways[] = {
      {"ﾌｧｲﾙへの保存", [this] { EXPECT_TRUE(ChooseMenu(W(), "menuDataFileSave")); }},
      {"Tab after an edit at the end",
       [box] {
         EXPECT_TRUE(ClickInto(box));
         EXPECT_TRUE(PressKey(Qt::Key_End, Qt::ControlModifier));
         EXPECT_TRUE(testing::Type(QStringLiteral("x=1")));
         EXPECT_TRUE(PressKey(Qt::Key_Tab));
       }},
  };
  std::vector<ui::DialogRequest> said;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_TRUE(testing::hands_detail::WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    testing::ProgramBoxes boxes;
    testing::ClosingEveryModal(w.refused);
    ASSERT_EQ(boxes.asked.size(), 1u);
    said.push_back(boxes.asked[0]);
    EXPECT_EQ(boxes.asked[0].text, RefusedLine(line, 2));
    testing::hands_detail::WaitFor([box] { return box->hasFocus(); });
    EXPECT_TRUE(box->hasFocus()) << "the focus is on "
                                 << testing::hands_detail::Named(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(box->textCursor().selectedText().toStdString(), line.toStdString());
  }
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].icon, said[1].icon) << "the save's message and the box's differ in their icon";
  EXPECT_EQ(said[0].title, said[1].title);
  EXPECT_FALSE(fs::exists(dir_.path / "Data" / "custom.cfg5"));
  kiptel::Setup().SlotModified.fill(0);
}

// The slot's own text with such a line (the board's, no typing in the box)
// refuses no read: slot B is read again from the device, whose board now
// holds a text put right, and shows it.
TEST_P(CustomRoad, ATextFromTheDeviceWithSuchALineIsReadAgain) {
  ASSERT_NO_FATAL_FAILURE(BoardHoldsCustomPackage());
  setup::CusEditorWindow* e = ReadSlotB();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(ZgPkg().cusText[kSlot][1], "[BEGIN_SETUP_05]");
  const std::string package = "protocol=CUSTOM\nBEGIN_SETUP_05\n";
  const std::pair<std::string, std::vector<std::uint8_t>> members[] = {
      {"system.conf", std::vector<std::uint8_t>(package.begin(), package.end())}};
  ASSERT_EQ(ZipWriteBuffer(members, sim.memory(kSlot).values[devsim::xfer::kPackageOut]), ZipError::None);
  EXPECT_TRUE(DataCommand("menuDataKobRead", {kSlot}).contains(QStringLiteral("正常終了")));
  EXPECT_EQ(e->TextBox()->toPlainText().toStdString(), "protocol=CUSTOM\nBEGIN_SETUP_05\n");
  ExpectStoredAsShown(e->TextBox());
  kiptel::Setup().SlotModified.fill(0);
}

// A setup file whose slot B text holds a line the file would take for one
// of its own (written by hand, or by an earlier save that let such lines
// through) is refused for slot B at the read, as every save would refuse
// it: the file, the slot and the line in the save's words; slot B keeps the
// text it held, and slot 5 (X.25) reads from its own section, which no line
// of the text takes, without a protocol mismatch.
TEST_P(CustomRoad, AFileWithSuchALineInATextIsRefusedAtTheRead) {
  ASSERT_NE(ReadSlotB(), nullptr);
  EXPECT_TRUE(DataCommand("menuDataKobRead", {5, kSlot}).contains(QStringLiteral("正常終了")));
  const fs::path file = dir_.path / "Data" / "earlier.cfg5";
  EXPECT_TRUE(DataCommand("menuDataFileSave", {5, kSlot}, file, ui::DlgKind::SaveFile).contains(QStringLiteral("正常終了")));
  const std::vector<std::uint8_t> slot5(kiptel::Setup().Record(5).Bytes().begin(),
                                        kiptel::Setup().Record(5).Bytes().end());
  // The text as written by hand: lines 5 on the file's own.
  std::string bytes = testing::ReadBytes(file);
  const std::string at = "timer=30\r\n";
  const std::string lines = "[BEGIN_SETUP_5]\r\nPROTCOLKIND=8\r\n[BEGIN_SETUP_7]\r\nPROTCOLKIND=8\r\n[BEGIN_SETUP]\r\n";
  ASSERT_NE(bytes.find(at), std::string::npos);
  bytes.insert(bytes.find(at) + at.size(), lines);
  testing::WriteBytes(file, bytes);

  ASSERT_NO_FATAL_FAILURE(Start());
  setup::CusEditorWindow* e = ReadSlotB();
  ASSERT_NE(e, nullptr);
  kiptel::Setup().SlotModified.fill(0);
  const QString held = e->TextBox()->toPlainText();
  testing::MismatchWatch mismatch;
  const QString list = DataCommand(
      "menuDataFileRead", {5, kSlot}, file, ui::DlgKind::OpenFile,
      QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。これらのｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報は変更していません。\r\n") +
          QString::fromStdString(file.string()) + QStringLiteral("\r\nｽﾛｯﾄB: ") +
          RefusedLine(QStringLiteral("[BEGIN_SETUP_5]"), 5));
  EXPECT_EQ(mismatch.shown, 0);
  EXPECT_TRUE(list.contains(QStringLiteral("正常終了"))) << list.toStdString();
  EXPECT_TRUE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
  EXPECT_EQ(kiptel::Setup().SlotLoaded[5], kFlagSet);
  EXPECT_TRUE(std::equal(slot5.begin(), slot5.end(), kiptel::Setup().Record(5).Bytes().begin()));
  EXPECT_EQ(kiptel::Setup().SlotLoaded[7], kFlagClear);
  EXPECT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
  EXPECT_EQ(e->TextBox()->toPlainText().toStdString(), held.toStdString());
  ExpectStoredAsShown(e->TextBox());
}

// 印刷実行 into a PDF file (KIPTEL_PRINT_PDF): the heading and the slot's
// text, the box's last line included, on as many pages as they fill; the
// page break the printout asks for at its end makes no empty page. The text
// as read from the device (one page), then one of 150 lines pasted over it
// (more than one page).
TEST_P(CustomRoad, ThePrintoutHasNoEmptyPage) {
  QPlainTextEdit* box = BoxAtTheEnd(false);
  ASSERT_NE(box, nullptr);
  QString many;
  for (int n = 1; n <= 150; ++n) many += QStringLiteral("line%1=%2\n").arg(n).arg(n * 7);
  const fs::path pdf = dir_.path / "custom.pdf";
  for (const bool longText : {false, true}) {
    SCOPED_TRACE(longText ? "150 lines" : "the text from the device");
    if (longText) {
      ASSERT_TRUE(PressKey(Qt::Key_A, Qt::ControlModifier));
      ASSERT_TRUE(testing::Paste(many, testing::PasteWay::CtrlV));
    }
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    fs::remove(pdf);
    setenv("KIPTEL_PRINT_PDF", pdf.c_str(), 1);
    Trigger("menuPrintExec");
    unsetenv("KIPTEL_PRINT_PDF");
    const std::vector<std::string> pages = testing::PdfPages(testing::PdfText(pdf, dir_.path / "custom.txt"));
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.size() > 1, longText) << pages.size();
    for (std::size_t n = 0; n < pages.size(); ++n) EXPECT_FALSE(testing::BlankPage(pages[n])) << "page " << n + 1;
    EXPECT_NE(testing::Squeeze(pages.front()).find("ｾｯﾄｱｯﾌﾟ情報（ｶｽﾀﾑ）-ｶｽﾀﾑ"), std::string::npos) << pages.front();
    const std::string last = testing::Squeeze(lines.back().toStdString());
    EXPECT_NE(testing::Squeeze(pages.back()).find(last), std::string::npos) << last << "\n" << pages.back();
  }
}

// A line of 1,500 characters, pasted into the box, is saved whole and comes
// back whole: from the setup file into a fresh program, and from the board
// after a device write and read (not as lines of 1,023 and 477 characters).
TEST_P(CustomRoad, ALongLineComesBackWholeFromTheFileAndTheDevice) {
  // (the text read ends with its line end: the paste starts a line)
  QPlainTextEdit* box = BoxAtTheEnd(false);
  ASSERT_NE(box, nullptr);
  QString line = QStringLiteral("route=");
  for (int i = 0; line.size() < 1500; ++i) line += QChar(u'a' + i % 26);
  ASSERT_EQ(line.size(), 1500);
  QApplication::clipboard()->setText(line);
  ASSERT_TRUE(PressKey(Qt::Key_V, Qt::ControlModifier));
  ASSERT_TRUE(PressKey(Qt::Key_Return));
  const QString typed = box->toPlainText();
  ASSERT_TRUE(typed.endsWith(line + u'\n'));
  ExpectStoredAsShown(box);

  // Through the setup file.
  const fs::path file = dir_.path / "Data" / "long.cfg5";
  EXPECT_TRUE(DataCommand("menuDataFileSave", {kSlot}, file, ui::DlgKind::SaveFile).contains(QStringLiteral("正常終了")));
  ASSERT_NE(testing::ReadBytes(file).find("\r\n" + line.toStdString() + "\r\n"), std::string::npos);
  setup::CusEditorWindow* e = nullptr;
  ASSERT_NO_FATAL_FAILURE(e = FreshFromFile(file));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->TextBox()->toPlainText().toStdString(), typed.toStdString());

  // Through the board: written, the text cleared, read back.
  {
    QString list;
    ASSERT_NO_FATAL_FAILURE(WriteToBoard(&list));
    EXPECT_TRUE(list.contains(QStringLiteral("正常終了")));
  }
  ZgPkg().cusText[kSlot].clear();
  EXPECT_TRUE(DataCommand("menuDataKobRead", {kSlot}).contains(QStringLiteral("正常終了")));
  EXPECT_EQ(e->TextBox()->toPlainText().toStdString(), typed.toStdString());
  const std::vector<std::string> lines = ZgPkg().cusText[kSlot];
  EXPECT_NE(std::find(lines.begin(), lines.end(), line.toStdString()), lines.end());
}

// The same under X with another program: xclip takes the clipboard with a
// long text, answers a request or two and ends, its clipboard going with it;
// right after each change of hands the box gets Shift+Insert twice. Only on
// the X platform (scripts/screenshots.sh runs this program under Xvfb).
TEST_P(CustomRoad, PastesFromAnotherProgramUnderX) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "the X clipboard only";
  QPlainTextEdit* box = BoxAtTheEnd(true);
  ASSERT_NE(box, nullptr);
  const qsizetype before = box->toPlainText().size();
  QByteArray lines;
  while (lines.size() < kTextMax / 3) lines += "timer=30,line=1,19200,8,N,1\n";
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    testing::OtherProgramsClipboard other(lines, QClipboard::Clipboard, 1 + round % 2);
    ASSERT_TRUE(other.Took());
    ASSERT_TRUE(PressKey(Qt::Key_Insert, Qt::ShiftModifier));
    ASSERT_TRUE(PressKey(Qt::Key_Insert, Qt::ShiftModifier));
    ASSERT_LE(box->toPlainText().size(), kTextMax);
    ExpectStoredAsShown(box);
  }
  // (what xclip answered went in)
  EXPECT_GT(box->toPlainText().size(), before);
}

// Another program's text holding control characters, offered under X by
// xclip through the clipboard (Shift+Insert) and through the selection (the
// middle button): refused whole with the message, as the program's own.
TEST_P(CustomRoad, AnotherProgramsControlCharactersAreRefusedUnderX) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "the X clipboard only";
  QPlainTextEdit* box = BoxAtTheEnd(true);
  ASSERT_NE(box, nullptr);
  const QString typed = box->toPlainText();
  const std::vector<std::string> stored = ZgPkg().cusText[kSlot];
  for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
    const bool selection = mode == QClipboard::Selection;
    SCOPED_TRACE(selection ? "the selection, the middle button" : "the clipboard, Shift+Insert");
    // (serving every request until it is ended)
    testing::OtherProgramsClipboard other("a=1\tb\x1b\nc=\x7f\n", mode);
    ASSERT_TRUE(other.Took());
    ui::DialogScript script;
    script.ExpectMessage(RefusedPaste(QStringLiteral("U+0009、U+001B、U+007F")), {});
    if (selection) {
      ASSERT_TRUE(testing::hands_detail::MiddleClick(box, QStringLiteral("the middle button")));
    } else {
      ASSERT_TRUE(PressKey(Qt::Key_Insert, Qt::ShiftModifier));
    }
    EXPECT_TRUE(testing::hands_detail::WaitFor([&script] { return script.done(); }));
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_EQ(box->toPlainText().toStdString(), typed.toStdString());
    EXPECT_EQ(ZgPkg().cusText[kSlot], stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, CustomRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
