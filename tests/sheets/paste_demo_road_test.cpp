// What the boxes of the setup editors' dialogs take when a user types or
// pastes into them, on the demo unit read from the device simulator through
// the real main window; pasted by Ctrl+V, Shift+Insert, the box's menu and,
// where the window system has a selection (under X: scripts/screenshots.sh
// runs this program under Xvfb), the middle button:
//   - "ｺﾋﾟｰ先" of ｽﾛｯﾄｺﾋﾟｰ and ﾁｬﾈﾙｺﾋﾟｰ (an editable list) of the BSC slot:
//     a character CP932 lacks ("😀", "€", "𠮷"), typed or pasted, is not
//     taken, nor is a control character pasted; the list's text keeps the
//     rest, as every text box does, a full-width digit as the narrow one
//     ("１２３" shows "123");
//   - the own DTE address and sub-address boxes of the four-channel X.25
//     slot's 通信(2): full-width digits typed or pasted ("１２３") show as
//     the narrow digits, as every box of digits shows them;
//   - the destinations dialog (詳細... of ﾈｯﾄﾜｰｸ(1)): full-width digits typed
//     or pasted into an octet's or the PA's box ("１７２") show as the
//     narrow digits of the number "確定" stores ("172");
//   - the name box of ﾌｧｲﾙへの保存's file dialog: a control character pasted
//     is dropped, a character CP932 lacks kept (a file's name), and the file
//     is written under the name the box shows; the same in the file name
//     of 印刷実行's print dialog;
//   - under X, another program's text (xclip) pasted into the own address
//     of the X.25 slot's 通信(1), the LCN box of its 詳細設定 and an octet's
//     box of the destinations dialog: each paste reads the clipboard once,
//     and one that brings nothing changes nothing.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/record.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"
#include "tests/support/x_clipboard.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::PasteWay;

constexpr int kDemoBsc = 1;  // the demo unit's BSC slot

// How a text gets into a box: typed, or pasted in one of the ways.
struct Way {
  const char* name;
  bool typed;
  PasteWay paste;
};

// Typing, and every way of pasting the window system offers.
std::vector<Way> Ways() {
  std::vector<Way> ways{{"typed", true, PasteWay::CtrlV},
                        {"Ctrl+V", false, PasteWay::CtrlV},
                        {"Shift+Insert", false, PasteWay::ShiftInsert},
                        {"the box's menu", false, PasteWay::Menu}};
  if (QGuiApplication::clipboard()->supportsSelection())
    ways.push_back({"the middle button", false, PasteWay::MiddleButton});
  return ways;
}

// `box` emptied by the keys, then `text` put into it in the way `way` (the
// middle button inserts where it clicks: into the empty box).
bool EnterInto(QWidget* box, const QString& text, const Way& way) {
  return testing::ClickInto(box) && testing::PressKey(Qt::Key_A, Qt::ControlModifier) &&
         testing::PressKey(Qt::Key_Delete) && (way.typed ? testing::Type(text) : testing::Paste(text, way.paste));
}

class PasteDemo : public testing::ProgramRoad {
 protected:
  PasteDemo() : ProgramRoad({"pastedemo", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  // The definition files installed beside the program.
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
  // The BSC slot read from the device, its editor open.
  QWidget* BscEditor() {
    EXPECT_NO_FATAL_FAILURE(ReadSetupFromDevice({kDemoBsc}));
    EXPECT_EQ(App().CurSlot, kDemoBsc);
    return ActiveChild();
  }
};

// ｽﾛｯﾄｺﾋﾟｰ, and ﾁｬﾈﾙｺﾋﾟｰ with CH1 of 通信(1) chosen: over an emptied
// "ｺﾋﾟｰ先", each text typed and pasted in each way leaves only what CP932
// holds and a key types (nothing of a text of nothing else), never a "?";
// the slots' records stay as they were.
TEST_P(PasteDemo, TheCopyDestinationTakesNoCharacterCp932LacksNorAControlCharacter) {
  QWidget* ed = BscEditor();
  ASSERT_NE(ed, nullptr);
  auto* channel = ed->findChild<QComboBox*>(QStringLiteral("cboCom1Ch"));
  ASSERT_TRUE(testing::ShowTabOf(channel));
  ASSERT_TRUE(testing::ChooseItem(channel, 0));
  const auto records = [] {
    std::vector<std::uint8_t> all;
    for (int slot = 0; slot < kSetupSlotCount; ++slot) {
      const auto b = std::as_const(kiptel::Setup()).Record(slot).Bytes();
      all.insert(all.end(), b.begin(), b.end());
    }
    return all;
  };
  const std::vector<std::uint8_t> before = records();
  // What is entered, and what the list then shows.
  const std::pair<const char*, const char*> kTexts[] = {
      {"\U0001F600", ""}, {"€", ""},          {"\U00020BB7", ""},  {"ｽﾛｯﾄ\U0001F600A", "ｽﾛｯﾄA"},
      {"C€H2", "CH2"},    {"\U00020BB73", "3"}, {"MCU€", "MCU"},
      // A full-width digit as the narrow one, as the list's entries number.
      {"１２３", "123"},  {"CH２", "CH2"},     {"ｽﾛｯﾄ１０", "ｽﾛｯﾄ10"},
  };
  // Pasted only: a key moves on from a tab or does nothing with the others.
  const std::pair<const char*, const char*> kControls[] = {{"CH\t1", "CH1"}, {"\x01\x1b\x7f\x0b\x0c", ""}, {"ｽﾛｯﾄ\x1b" "A\x0c", "ｽﾛｯﾄA"}};
  for (const char* button : {"cmdSlotCopy", "cmdChCopy"}) {
    SCOPED_TRACE(button);
    bool walked = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          auto* list = dlg->findChild<QComboBox*>(QStringLiteral("cboCopy_1"));
          ASSERT_NE(list, nullptr);
          ASSERT_TRUE(list->isEditable());
          for (const Way& way : Ways()) {
            SCOPED_TRACE(way.name);
            std::vector<std::pair<const char*, const char*>> texts(std::begin(kTexts), std::end(kTexts));
            if (!way.typed) texts.insert(texts.end(), std::begin(kControls), std::end(kControls));
            for (const auto& [text, shown] : texts) {
              SCOPED_TRACE(text);
              ASSERT_TRUE(EnterInto(list, QString::fromUtf8(text), way));
              EXPECT_EQ(list->currentText().toStdString(), shown);
              EXPECT_FALSE(list->currentText().contains(u'?'));
            }
          }
          walked = true;
          EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
        },
        [&] { EXPECT_TRUE(testing::Click(ed, button)); });
    EXPECT_TRUE(walked);
  }
  EXPECT_TRUE(records() == before) << "a slot's record changed";
}

// `narrow` (digits) with its digits full-width, as a Japanese input method
// types them.
QString FullWidth(const QString& narrow) {
  QString out;
  for (QChar c : narrow) out += c.isDigit() ? QChar(u'０' + (c.unicode() - u'0')) : c;
  return out;
}

constexpr int kDemoX25FourChannel = 6;  // the demo unit's four-channel X.25 slot

// The four-channel X.25 slot read from the device, its 通信(2) with a
// channel of VC chosen: full-width digits typed or pasted in each way into the own DTE
// address and the own sub-address show as the narrow digits (dropped
// before), a full-width digit among the sub-address's letters too.
TEST_P(PasteDemo, FullWidthDigitsInTheDteBoxesShowAsTheNarrowDigits) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kDemoX25FourChannel}));
  SelectSlot(kDemoX25FourChannel);
  if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
  QWidget* ed = ActiveChild();
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(ed->objectName(), "frmSetupInfoX25_4CH");
  // 通信(2) is offered for a channel of VC: the first such channel chosen on
  // 通信(1).
  auto* tabs = ed->findChild<QTabWidget*>(QStringLiteral("stabSetupX25"));
  auto* common = ed->findChild<QComboBox*>(QStringLiteral("cboX25Ch"));
  ASSERT_TRUE(tabs != nullptr && testing::ShowTabOf(common));
  int vc = -1;
  for (int t = 0; t < tabs->count(); ++t)
    if (tabs->tabText(t) == QString::fromUtf8("通信(2)"))
      for (int ch = 0; ch < common->count() && vc < 0; ++ch)
        if (testing::ChooseItem(common, ch) && tabs->isTabEnabled(t)) vc = ch;
  ASSERT_GE(vc, 0) << "no channel of VC";
  auto* channel = ed->findChild<QComboBox*>(QStringLiteral("cboX25Ch2"));
  ASSERT_TRUE(testing::ShowTabOf(channel));
  ASSERT_TRUE(testing::ChooseItem(channel, vc));
  const struct {
    const char* box;
    const char* entered;
    const char* shown;
  } rows[] = {
      {"txtX25ComData1_0", "１２３", "123"},
      {"txtX25ComData1_0", "０３９９７", "03997"},
      {"txtX25ComData1_2", "４５６", "456"},
      {"txtX25ComData1_2", "AB１２", "AB12"},
  };
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.box) + " \"" + r.entered + "\"");
      auto* box = ed->findChild<QLineEdit*>(QString::fromLatin1(r.box));
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(EnterInto(box, QString::fromUtf8(r.entered), way));
      EXPECT_EQ(box->text().toStdString(), r.shown);
    }
  }
}

// A box's text as the grid shows it: three digits with leading zeros.
QString Padded(const QString& box) { return QStringLiteral("%1").arg(box.toInt(), 3, 10, QLatin1Char('0')); }

// 詳細... of ﾈｯﾄﾜｰｸ(1), "個別" and CH1 chosen: full-width digits typed or
// pasted over each box of CH1's destination show as the narrow digits; "確定"
// stores that number, which the grid shows, without a word.
TEST_P(PasteDemo, FullWidthDigitsInADestinationBoxShowAsTheNumberStored) {
  QWidget* ed = BscEditor();
  ASSERT_NE(ed, nullptr);
  auto* details = ed->findChild<QPushButton*>(QStringLiteral("Command1_0"));
  ASSERT_TRUE(testing::ShowTabOf(details));
  ui::DialogScript script;  // no message is expected
  bool walked = false;
  testing::WithModal(
      [&](QWidget* dest) {
        ASSERT_EQ(dest->objectName(), "frmSetupInfoX25Koyu");
        const auto box = [dest](int b) { return dest->findChild<QLineEdit*>(QStringLiteral("IPAdressX25_%1").arg(b)); };
        auto* grid = dest->findChild<QTableWidget*>(QStringLiteral("NetGrid1"));
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(testing::Click(dest->findChild<QRadioButton*>(QStringLiteral("KobetuOption1"))));
        EXPECT_TRUE(testing::ChooseItem(dest->findChild<QComboBox*>(QStringLiteral("cboCH")), 0));
        int n = 0;
        for (const Way& way : Ways()) {
          SCOPED_TRACE(way.name);
          // Octets 0 to 3 and the PA (boxes 5 to 9), other numbers each way.
          const std::array<std::int32_t, 5> values{170 + n, 16, 5 + n, 123, 3 + n};
          ++n;
          for (int k = 0; k < 5; ++k) {
            QLineEdit* b = box(5 + k);
            ASSERT_NE(b, nullptr);
            const QString narrow = QString::number(values[static_cast<std::size_t>(k)]);
            ASSERT_TRUE(EnterInto(b, FullWidth(narrow), way));
            EXPECT_EQ(b->text().toStdString(), narrow.toStdString()) << "box " << 5 + k;
          }
          EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>(QStringLiteral("cmdKakutei"))));
          EXPECT_TRUE(script.seen().empty()) << script.seen().front().text.toStdString();
          QStringList octets;
          for (int k = 0; k < 4; ++k) octets << Padded(QString::number(values[static_cast<std::size_t>(k)]));
          EXPECT_EQ(grid->item(1, 1)->text().toStdString(), octets.join('.').toStdString());
          EXPECT_EQ(grid->item(1, 2)->text().toStdString(), Padded(QString::number(values[4])).toStdString());
          const auto cb = std::as_const(kiptel::Setup()).Record(kDemoBsc).CommonBlock();
          for (std::size_t f = 0; f < 5; ++f)
            EXPECT_EQ(static_cast<std::int32_t>(GetLE32(cb, kCbDest + 4 * f)), values[f]) << "field " << f;
          for (int k = 0; k < 5; ++k) EXPECT_EQ(box(5 + k)->text(), QString::number(values[static_cast<std::size_t>(k)]));
        }
        walked = true;
        EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>(QStringLiteral("cmdCancelX25Koyu"))));
      },
      [&] { EXPECT_TRUE(testing::Click(details)); });
  EXPECT_TRUE(walked);
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
}

// ﾌｧｲﾙへの保存 of the BSC slot, its file dialog's name box given a name
// pasted in each way that holds a tab, an ESC and a DEL (no key types one
// there) and a character CP932 lacks (which a file's name may hold): the box
// keeps the name without the control characters, and the setup file is
// written under that name, no file under the pasted one.
TEST_P(PasteDemo, AFileNamePastedKeepsNoControlCharacter) {
  ASSERT_NE(BscEditor(), nullptr);
  QStringList said;
  ui::Dialogs::SetAnswerer([&said](const ui::DialogRequest& r) {
    ui::DialogResponse a;
    a.show = r.kind == ui::DlgKind::SaveFile;  // for the test's hands
    if (!a.show) said << r.text;
    return a;
  });
  fs::path folder;
  int n = 0;
  for (const Way& way : Ways()) {
    if (way.typed) continue;
    SCOPED_TRACE(way.name);
    const QString name = QStringLiteral("bsc%1😀.cfg5").arg(n++);
    said.clear();
    picker_.ExpectOk({kDemoBsc});
    testing::WithModal(
        [&](QWidget* dlg) {
          auto* files = qobject_cast<QFileDialog*>(dlg);
          ASSERT_NE(files, nullptr);
          folder = files->directory().absolutePath().toStdString();
          auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          ASSERT_NE(box, nullptr);
          ASSERT_TRUE(EnterInto(box, QString(name).insert(4, QStringLiteral("\t\x1b")).insert(12, u'\x7f'), way));
          EXPECT_EQ(box->text().toStdString(), name.toStdString());
          EXPECT_TRUE(testing::PressKey(Qt::Key_Return));
        },
        [&] { Trigger("menuDataFileSave"); });
    EXPECT_TRUE(said.join(u'|').contains(QStringLiteral("正常終了"))) << said.join(u'|').toStdString();
    EXPECT_TRUE(fs::is_regular_file(folder / name.toStdString())) << folder / name.toStdString();
  }
  ui::Dialogs::SetAnswerer(nullptr);
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string file = e.path().filename().string();
    EXPECT_TRUE(std::none_of(file.begin(), file.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; }))
        << "a file named with a control character: " << file;
  }
}

// 印刷実行 of the BSC editor (no printer installed: the print dialog offers
// its PDF file), the print dialog's file name given a path pasted in each
// way that holds a tab and an ESC: the box keeps the path without them, and
// the printout is written there.
TEST_P(PasteDemo, APrintFileNamePastedKeepsNoControlCharacter) {
  ASSERT_NE(BscEditor(), nullptr);
  int n = 0;
  for (const Way& way : Ways()) {
    if (way.typed) continue;
    SCOPED_TRACE(way.name);
    const QString pdf = QString::fromStdString((dir_.path / ("print" + std::to_string(n++) + ".pdf")).string());
    testing::WithModal(
        [&](QWidget* dlg) {
          auto* file = dlg->findChild<QLineEdit*>(QStringLiteral("filename"));
          auto* buttons = dlg->findChild<QDialogButtonBox*>();
          ASSERT_TRUE(file != nullptr && buttons != nullptr) << "no file name or buttons in the print dialog";
          ASSERT_TRUE(EnterInto(file, QString(pdf).insert(pdf.size() - 4, QStringLiteral("\t\x1b")), way));
          EXPECT_EQ(file->text().toStdString(), pdf.toStdString());
          EXPECT_TRUE(testing::Click(buttons->button(QDialogButtonBox::Ok)));
        },
        [&] { Trigger("menuPrintExec"); });
    EXPECT_TRUE(fs::is_regular_file(pdf.toStdString())) << pdf.toStdString();
  }
}

constexpr int kDemoX25 = 5;  // the demo unit's X.25 slot (one channel)

// What a box and the program show and keep of its value: the box's text,
// the grid cell that shows it, and the slot's record.
struct Kept {
  std::string box;
  std::string cell;
  std::vector<std::uint8_t> record;
  bool operator==(const Kept& o) const { return box == o.box && cell == o.cell && record == o.record; }
};

// A box tried with another program's pastes.
struct PastedBox {
  QLineEdit* box;
  int slot;                          // whose record it stores into
  std::function<bool()> keep;        // what the user does for the entry to be kept
  std::function<QString()> cell;     // the grid cell that shows its value
};

// Another program's text pasted over the whole text of a box, and whether
// the paste brings it: a paste reads the clipboard once, so the keys and
// the middle button take the text when xclip answers one request for it,
// and the box's menu when it answers two (the menu reads the clipboard
// once to offer its paste item); a paste after the last answer brings
// nothing.
struct OtherProgramPaste {
  const char* name;
  PasteWay way;
  int answers;            // the requests for the text xclip answers
  bool pastedElsewhere;   // yet another program pastes it first (one answer)
  bool brings;            // the paste brings the text
};
const OtherProgramPaste kOtherProgramPastes[] = {
    {"Ctrl+V, one answer", PasteWay::CtrlV, 1, false, true},
    {"Shift+Insert, one answer", PasteWay::ShiftInsert, 1, false, true},
    {"the middle button, one answer", PasteWay::MiddleButton, 1, false, true},
    {"the box's menu, two answers", PasteWay::Menu, 2, false, true},
    {"the box's menu, one answer, taken by its offer", PasteWay::Menu, 1, false, false},
    {"Ctrl+V, the one answer taken by another program", PasteWay::CtrlV, 1, true, false},
};

std::vector<std::uint8_t> RecordOf(int slot) {
  const auto b = std::as_const(kiptel::Setup()).Record(slot).Bytes();
  return {b.begin(), b.end()};
}

// `text` typed over the whole text of `b`'s box (Delete for none), kept as
// the user keeps it.
bool TypeOver(const PastedBox& b, const QString& text) {
  return testing::ClickInto(b.box) && testing::PressKey(Qt::Key_A, Qt::ControlModifier) &&
         (text.isEmpty() ? testing::PressKey(Qt::Key_Delete) : testing::Type(text)) && b.keep();
}

// Each of kOtherProgramPastes of "45" over the box's text: the box, its
// cell and the record as typing "45" over it leaves them when the paste
// brings the text, else as they were; the text the box had typed back
// after each.
void PastesOfAnotherProgram(const PastedBox& b) {
  ASSERT_NE(b.box, nullptr);
  const QString was = b.box->text();
  ASSERT_NE(was, QStringLiteral("45"));
  const auto now = [&b] { return Kept{b.box->text().toStdString(), b.cell().toStdString(), RecordOf(b.slot)}; };
  ASSERT_TRUE(TypeOver(b, QStringLiteral("45")));
  const Kept typed = now();
  ASSERT_EQ(typed.box, "45");
  ASSERT_TRUE(TypeOver(b, was));
  const Kept before = now();
  ASSERT_EQ(before.box, was.toStdString());
  for (const OtherProgramPaste& p : kOtherProgramPastes) {
    SCOPED_TRACE(p.name);
    const bool middle = p.way == PasteWay::MiddleButton;
    // (the middle button pastes where it clicks: into the emptied box)
    ASSERT_TRUE(testing::ClickInto(b.box) && testing::PressKey(Qt::Key_A, Qt::ControlModifier) &&
                (!middle || testing::PressKey(Qt::Key_Delete)));
    testing::OtherProgramsClipboard other("45", middle ? QClipboard::Selection : QClipboard::Clipboard, p.answers);
    ASSERT_TRUE(other.Took());
    if (p.pastedElsewhere) {
      EXPECT_EQ(other.PastedElsewhere().toStdString(), "45");
      EXPECT_TRUE(other.Quit());
    }
    ASSERT_TRUE(testing::PasteWhatIsThere(p.way));
    EXPECT_TRUE(b.keep());
    const Kept after = now();
    const Kept& want = p.brings ? typed : before;
    EXPECT_TRUE(after == want) << "the box \"" << after.box << "\" (\"" << want.box << "\" wanted), its cell \""
                               << after.cell << "\" (\"" << want.cell << "\")"
                               << (after.record == want.record ? "" : ", the record differs");
    ASSERT_TRUE(TypeOver(b, was));
  }
}

// Under X, "45" on another program's clipboard (xclip) pasted over the
// whole text of the own address of 通信(1) of the X.25 slot (CH1 chosen),
// of the LCN box of its 詳細設定 (LCGN 0) and of the first octet's box of
// CH1's destination in the destinations dialog (詳細... of ﾈｯﾄﾜｰｸ(1) of the
// BSC slot, "個別"): each paste reads the clipboard once, so the text comes
// whenever xclip answers that read, and a paste after its last answer
// changes nothing (kOtherProgramPastes). What is kept is what the box's
// window keeps: the slot's record as the box changes, the count's cell once
// the box is left, the destination's cell and the record by "確定".
TEST_P(PasteDemo, AnotherProgramsTextIsReadOncePerPasteUnderX) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "the X clipboard only";
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kDemoBsc, kDemoX25}));
  ui::DialogScript script;  // no message is expected
  SelectSlot(kDemoX25);
  if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
  QWidget* x25 = ActiveChild();
  ASSERT_NE(x25, nullptr);
  auto* channel = x25->findChild<QComboBox*>(QStringLiteral("cboX25Ch"));
  ASSERT_TRUE(testing::ShowTabOf(channel) && testing::ChooseItem(channel, 0));
  {
    SCOPED_TRACE("自己ｱﾄﾞﾚｽ");
    auto* own = x25->findChild<QLineEdit*>(QStringLiteral("txtX25ComData_0"));
    PastesOfAnotherProgram({own, kDemoX25, [] { return testing::PressKey(Qt::Key_Tab); }, [own] {
                              auto* grid = qobject_cast<QTableWidget*>(own->property("kiptelCellGrid").value<QObject*>());
                              const QTableWidgetItem* cell =
                                  grid != nullptr ? grid->item(own->property("kiptelCellRow").toInt(), 1) : nullptr;
                              return cell != nullptr ? cell->text() : QStringLiteral("(no cell)");
                            }});
  }
  auto* plpButton = x25->findChild<QPushButton*>(QStringLiteral("cmdLCGNX25"));
  ASSERT_TRUE(testing::ShowTabOf(plpButton));
  bool walked = false;
  testing::WithModal(
      [&](QWidget* plp) {
        SCOPED_TRACE("LCN of 詳細設定");
        auto* grid = plp->findChild<QTableWidget*>(QStringLiteral("LC_Grid1"));
        ASSERT_NE(grid, nullptr);
        PastesOfAnotherProgram({plp->findChild<QLineEdit*>(QStringLiteral("txtLCN")), kDemoX25,
                                [] { return testing::PressKey(Qt::Key_Tab); },
                                [grid] { return grid->item(1, 1)->text(); }});
        walked = true;
        EXPECT_TRUE(testing::Click(plp->findChild<QPushButton*>(QStringLiteral("cmdCancelX25"))));
      },
      [&] { EXPECT_TRUE(testing::Click(plpButton)); });
  EXPECT_TRUE(walked);

  SelectSlot(kDemoBsc);
  if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
  QWidget* bsc = ActiveChild();
  ASSERT_NE(bsc, nullptr);
  auto* details = bsc->findChild<QPushButton*>(QStringLiteral("Command1_0"));
  ASSERT_TRUE(testing::ShowTabOf(details));
  walked = false;
  testing::WithModal(
      [&](QWidget* dest) {
        SCOPED_TRACE("the first octet of a destination");
        ASSERT_EQ(dest->objectName(), "frmSetupInfoX25Koyu");
        auto* grid = dest->findChild<QTableWidget*>(QStringLiteral("NetGrid1"));
        auto* confirm = dest->findChild<QPushButton*>(QStringLiteral("cmdKakutei"));
        ASSERT_TRUE(grid != nullptr && confirm != nullptr);
        EXPECT_TRUE(testing::Click(dest->findChild<QRadioButton*>(QStringLiteral("KobetuOption1"))));
        EXPECT_TRUE(testing::ChooseItem(dest->findChild<QComboBox*>(QStringLiteral("cboCH")), 0));
        PastesOfAnotherProgram({dest->findChild<QLineEdit*>(QStringLiteral("IPAdressX25_5")), kDemoBsc,
                                [confirm] { return testing::Click(confirm); },
                                [grid] { return grid->item(1, 1)->text(); }});
        walked = true;
        EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>(QStringLiteral("cmdCancelX25Koyu"))));
      },
      [&] { EXPECT_TRUE(testing::Click(details)); });
  EXPECT_TRUE(walked);
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lan, PasteDemo, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel
