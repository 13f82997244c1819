// Numbers typed the user's way into the demo unit read from the device
// simulator through the real main window:
//   - the number boxes of the SDLC (slot 8), LAPB (slot 3) and X.25 (slot 5)
//     editors, channel CH1: a number beyond the box's range, of either sign
//     and however large ("9e999", "1e400", a double's overflow), stores the
//     nearest bound, as "9e99" does, and the box shows that bound once left;
//   - every number box of the LAPB (slot 3), "B改半二重" (slot 7) and SDLC
//     (slot 8) editors' communication sheets, channel CH1: a character
//     CP932 lacks ("😀", "€", "𠮷"), typed or pasted with Ctrl+V over the
//     box's text, is not taken: the box, the grid cell that shows its value
//     and the stored bytes stay as they were, with the focus in the box and
//     after Tab has left it, and neither ever shows a "?";
//   - the own-address boxes of the main control unit's ｽﾛｯﾄ設定: grey
//     until a slot is chosen for editing; a number beyond an octet ("999",
//     "256") shows as 255 once the box is left, its cell too, and 設定 gives
//     the slot no octet above 255; the address written to the device reads
//     back;
//   - the entry box of "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集" (the setup menu): full-width
//     digits and letters, typed or pasted with Ctrl+V, give what their ASCII
//     forms give ("１Ｆ" stores 1Fh), the box's two-digit room counting the
//     characters the user sees.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/record.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::PasteWay;
using testing::PressKey;
using testing::Road;

constexpr int kSlotLapb = 3;
constexpr int kSlotX25 = 5;
constexpr int kSlotBkai = 7;
constexpr int kSlotSdlc = 8;

class NumberBoundsRoad : public testing::ProgramRoad {
 protected:
  NumberBoundsRoad() : ProgramRoad({"numbounds", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  // The definition files installed beside the program.
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }

  // Every slot of the unit from the device.
  void ReadAll() {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
    for (int s : devsim::demo_slots()) ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet) << s;
  }
  // The setup editor of `slot`, through the slot menu and the setup menu.
  QWidget* EditorOf(int slot) {
    SelectSlot(slot);
    if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
    QApplication::processEvents();
    return ActiveChild();
  }
  template <typename T>
  static T* Named(QWidget* root, const char* name) {
    T* w = root != nullptr ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
};

using NumberBoundsDemo = NumberBoundsRoad;

// One number box of channel CH1 and where it stores.
struct NumberBox {
  const char* editor;
  int slot;
  const char* box;
  const char* channel;  // the sheet's "編集対象 CH" list
  std::size_t offset;   // in the channel image
  int width;            // stored bytes, low first
};

constexpr NumberBox kSdlcResponse{"SDLC *応答監視ﾀｲﾏｰ（1次局）", kSlotSdlc, "txtCom3Data_1", "cboCom3Ch", 88, 1};
constexpr NumberBox kSdlcTotal{"SDLC *送信ﾄｰﾀﾙﾀｲﾏｰ", kSlotSdlc, "txtCom3Data_3", "cboCom3Ch", 90, 1};
constexpr NumberBox kSdlcPolling{"SDLC ﾎﾟｰﾘﾝｸﾞ間隔（１次局）", kSlotSdlc, "txtCom3Data_5", "cboCom3Ch", 71, 2};
constexpr NumberBox kSdlcFrame{"SDLC 最大Iﾌｨｰﾙﾄﾞ長", kSlotSdlc, "txtCom2Data_1", "cboCom2Ch", 23, 2};
constexpr NumberBox kLapbResponse{"LAPB 応答確認用ﾀｲﾏｰ", kSlotLapb, "txtLapbComData2_0", "cboLapbCh2", 88, 1};
constexpr NumberBox kLapbRetries{"LAPB *最大 I 再送回数", kSlotLapb, "txtLapbComData2_5", "cboLapbCh2", 92, 1};
constexpr NumberBox kX25Idle{"X.25 *無通信ﾀｲﾏ-", kSlotX25, "txtX25ComData2_6", "cboX25Ch3", 570, 2};
constexpr NumberBox kX25Response{"X.25 応答監視ﾀｲﾏ-", kSlotX25, "txtX25ComData_4", "cboX25Ch", 88, 1};

// What typing a text into the box stores and what the box shows once left.
struct Entry {
  const NumberBox* box;
  const char* typed;
  std::int32_t stored;
  const char* shown;
};

// The boxes of five characters take a double's overflow whole; "-9e999"
// keeps its first five there ("-9e99"), as typing cuts it.
const Entry kEntries[] = {
    {&kSdlcResponse, "9e999", 254, "127"},   {&kSdlcResponse, "1e400", 254, "127"},
    {&kSdlcResponse, "9e99", 254, "127"},    {&kSdlcResponse, "-9e999", 1, "0.5"},
    {&kSdlcResponse, "1.7", 3, "1.5"},       {&kSdlcTotal, "1e400", 254, "127"},
    {&kSdlcTotal, "A", 0, "A"},              {&kSdlcPolling, "9e999", 65535, "65535"},
    {&kSdlcPolling, "1e400", 65535, "65535"}, {&kSdlcPolling, "9e99", 65535, "65535"},
    {&kSdlcPolling, "-9e999", 0, "0"},       {&kSdlcPolling, "300", 300, "300"},
    {&kSdlcFrame, "9e99", 4096, "4096"},     {&kSdlcFrame, "-9e9", 1, "1"},
    {&kSdlcFrame, "2.5", 2, "2"},            {&kLapbResponse, "9e999", 254, "127"},
    {&kLapbResponse, "1e400", 254, "127"},   {&kLapbResponse, "-9e999", 1, "0.5"},
    {&kLapbResponse, "2.5", 5, "2.5"},       {&kLapbRetries, "9e9", 254, "254"},
    {&kLapbRetries, "-99", 1, "1"},          {&kX25Idle, "9e999", 65535, "65535"},
    {&kX25Idle, "1e400", 65535, "65535"},    {&kX25Idle, "-9e999", 1, "1"},
    {&kX25Idle, "600", 600, "600"},          {&kX25Response, "9e99", 254, "127"},
    {&kX25Response, "-9e9", 1, "0.5"},
};

std::int32_t Stored(const NumberBox& b) {
  const auto img = kiptel::Setup().Record(b.slot).ChImage(0);
  std::int32_t v = img[b.offset];
  if (b.width == 2) v |= static_cast<std::int32_t>(img[b.offset + 1]) << 8;
  return v;
}

TEST_P(NumberBoundsDemo, ANumberBeyondTheRangeStoresTheNearestBound) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  for (const Entry& e : kEntries) {
    const NumberBox& b = *e.box;
    SCOPED_TRACE(std::string(b.editor) + " \"" + e.typed + "\"");
    QWidget* ed = EditorOf(b.slot);
    ASSERT_NE(ed, nullptr);
    auto* box = Named<QLineEdit>(ed, b.box);
    auto* channel = Named<QComboBox>(ed, b.channel);
    ASSERT_TRUE(box != nullptr && channel != nullptr);
    ASSERT_TRUE(testing::ShowTabOf(channel));
    if (channel->currentIndex() != 0) {
      ASSERT_TRUE(testing::ChooseItem(channel, 0));
    }
    ASSERT_TRUE(testing::TypeInto(box, QString::fromUtf8(e.typed)));
    EXPECT_EQ(Stored(b), e.stored) << "typed, the box holding \"" << box->text().toStdString() << "\"";
    ASSERT_TRUE(PressKey(Qt::Key_Tab));
    EXPECT_NE(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text().toStdString(), e.shown) << "the box left";
    EXPECT_EQ(Stored(b), e.stored) << "the box left";
  }
}

// The line editors whose communication sheets' number boxes are tried.
const struct {
  const char* name;
  int slot;
} kLineEditors[] = {{"LAPB", kSlotLapb}, {"B改半二重", kSlotBkai}, {"SDLC", kSlotSdlc}};
// Characters CP932 lacks: an emoji, the euro sign, a kanji of two UTF-16
// units.
const char* const kLackedByCp932[] = {"\U0001F600", "€", "\U00020BB7"};

// The cell of `box`'s grid that shows its value on the chosen channel.
QString CellOf(const QLineEdit* box) {
  auto* grid = qobject_cast<QTableWidget*>(box->property("kiptelCellGrid").value<QObject*>());
  auto* channel = qobject_cast<QComboBox*>(box->property("kiptelCellChooser").value<QObject*>());
  if (grid == nullptr || channel == nullptr) return QStringLiteral("(no cell)");
  const QTableWidgetItem* cell = grid->item(box->property("kiptelCellRow").toInt(), channel->currentIndex() + 1);
  return cell != nullptr ? cell->text() : QString();
}

TEST_P(NumberBoundsDemo, ACharacterCp932LacksIsNotTakenAndNoBoxOrCellShowsAQuestionMark) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  for (const auto& editor : kLineEditors) {
    SCOPED_TRACE(editor.name);
    QWidget* ed = EditorOf(editor.slot);
    ASSERT_NE(ed, nullptr);
    const auto image = kiptel::Setup().Record(editor.slot).ChImage(0);
    int tried = 0;
    for (QLineEdit* box : ed->findChildren<QLineEdit*>()) {
      auto* channel = qobject_cast<QComboBox*>(box->property("kiptelCellChooser").value<QObject*>());
      if (channel == nullptr) continue;
      ASSERT_TRUE(testing::ShowTabOf(box));
      if (channel->currentIndex() != 0) {
        ASSERT_TRUE(testing::ChooseItem(channel, 0));
      }
      if (!box->isVisible() || !box->isEnabled()) continue;  // (a timer not in use)
      ++tried;
      for (const char* lacked : kLackedByCp932) {
        for (const bool paste : {false, true}) {
          const QString text = QString::fromUtf8(lacked);
          SCOPED_TRACE(box->objectName().toStdString() + (paste ? " pasted \"" : " typed \"") + lacked + "\"");
          const QString shown = box->text();
          const QString cell = CellOf(box);
          const std::vector<std::uint8_t> stored(image.begin(), image.end());
          ASSERT_TRUE(testing::ClickInto(box) && PressKey(Qt::Key_A, Qt::ControlModifier));
          ASSERT_TRUE(paste ? testing::Paste(text, PasteWay::CtrlV) : testing::Type(text));
          ASSERT_EQ(QApplication::focusWidget(), box);
          EXPECT_EQ(box->text().toStdString(), shown.toStdString()) << "with the focus";
          EXPECT_EQ(CellOf(box).toStdString(), cell.toStdString()) << "with the focus";
          EXPECT_TRUE(std::equal(stored.begin(), stored.end(), image.begin(), image.end())) << "with the focus";
          ASSERT_TRUE(PressKey(Qt::Key_Tab));
          EXPECT_NE(QApplication::focusWidget(), box);
          EXPECT_EQ(box->text().toStdString(), shown.toStdString()) << "the box left";
          EXPECT_EQ(CellOf(box).toStdString(), cell.toStdString()) << "the box left";
          EXPECT_FALSE(box->text().contains(QLatin1Char('?')) || CellOf(box).contains(QLatin1Char('?')));
        }
      }
    }
    EXPECT_GT(tried, 0) << "no number box";
  }
}

// ｽﾛｯﾄ設定 of the main control unit's editor (every slot read from the
// device), ｽﾛｯﾄ1 chosen for editing: a number beyond an octet typed into an
// own-address box shows as 255 once the box is left, and the row's
// own-address cell with it, as the address boxes of the network sheets
// hold an octet; 設定 gives slot 1 the octets shown, none above 255 (255
// taken), and KOBへの書込 and KOBからの読込 of slot 1 bring them back.
TEST_P(NumberBoundsDemo, AnOwnAddressBoxOfTheSlotTableHoldsAnOctet) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  QWidget* ed = EditorOf(0);
  ASSERT_NE(ed, nullptr);
  ASSERT_TRUE(testing::ChooseTabCaptioned(testing::ShownTabs(ed), "ｽﾛｯﾄ設定"));
  // Before a slot is chosen for editing, its inputs wait for one: nothing
  // typed there would reach a slot.
  ASSERT_EQ(Named<QComboBox>(ed, "cboMuSlot")->currentIndex(), -1);
  for (const char* name : {"txtSlotDataMu_0", "cboSlotDataMu_0", "cboFBUnitAddress_1"})
    EXPECT_FALSE(Named<QWidget>(ed, name)->isEnabled()) << name;
  ASSERT_TRUE(testing::ChooseItem(Named<QComboBox>(ed, "cboMuSlot"), 0));
  auto* grid = Named<QTableWidget>(ed, "grdSlotMu");
  ASSERT_NE(grid, nullptr);
  constexpr int kRow = 1;  // ｽﾛｯﾄ1
  const struct {
    int box;
    const char* typed;
    const char* shown;  // once left
  } cases[] = {
      {0, "999", "255"}, {1, "999", "255"}, {2, "999", "255"}, {3, "999", "255"}, {1, "256", "255"},
      {3, "300", "255"}, {1, "10", "10"},   {3, "1", "1"},     {2, "255", "255"}, {0, "255", "255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("box ") + std::to_string(c.box) + " \"" + c.typed + "\"");
    auto* box = Named<QLineEdit>(ed, ("txtSlotDataMu_" + std::to_string(c.box)).c_str());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled()) << "ｽﾛｯﾄ1 offers no own address";
    ASSERT_TRUE(testing::TypeInto(box, c.typed));
    EXPECT_EQ(box->text().toStdString(), c.typed) << "while typed";
    ASSERT_TRUE(PressKey(Qt::Key_Tab));
    EXPECT_NE(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text().toStdString(), c.shown) << "the box left";
    EXPECT_EQ(grid->item(kRow, 1)->text().split(QLatin1Char('.')).value(c.box).toStdString(), c.shown)
        << "the cell " << grid->item(kRow, 1)->text().toStdString();
  }
  const std::array<std::uint32_t, 4> want{255, 10, 255, 1};
  const auto ownAddress = [] {
    const auto cb = kiptel::Setup().Record(1).CommonBlock();
    std::array<std::uint32_t, 4> o{};
    for (std::size_t k = 0; k < 4; ++k) o[k] = GetLE32(cb, kCbIp + 4 * k);
    return o;
  };
  {
    ui::DialogScript script;
    script.ExpectMessage(QStringLiteral("入力値を有効にします。よろしいですか?"), {}, ui::DlgAnswer::Ok);
    ASSERT_TRUE(testing::Click(ed, "cmdSetMu"));
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_EQ(ownAddress(), want) << "設定";
  EXPECT_EQ(grid->item(kRow, 1)->text(), QStringLiteral("255.10.255.1"));

  // The address written to the device and read back.
  QStringList said;
  ui::Dialogs::SetAnswerer([&said](const ui::DialogRequest& r) {
    said << r.text;
    return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok, {}, false};
  });
  picker_.ExpectOk({1});
  Trigger("menuDataKobWrite");
  for (std::size_t k = 0; k < 4; ++k) PutLE32(kiptel::Setup().Record(1).CommonBlock(), kCbIp + 4 * k, 0);
  picker_.ExpectOk({1});
  Trigger("menuDataKobRead");
  ui::Dialogs::SetAnswerer(nullptr);
  ASSERT_GE(said.size(), 2) << said.join('|').toStdString();
  EXPECT_TRUE(said.front().startsWith(QStringLiteral("正常終了"))) << said.join('|').toStdString();
  EXPECT_TRUE(said.back().startsWith(QStringLiteral("正常終了"))) << said.join('|').toStdString();
  EXPECT_EQ(ownAddress(), want) << "read back from the device";
}

// The option-parameter window of slot 8 through the setup menu; a cell of
// CH1 chosen with a click, then Enter puts the focus into the entry box.
class OptionEntryDemo : public NumberBoundsRoad {
 protected:
  QWidget* OpenOptionParam() {
    SelectSlot(kSlotSdlc);
    // (the setup editor open on a slot marked modified asks first: OK)
    ui::DialogScript script;
    script.ExpectMessage(QStringLiteral("ｾｯﾄｱｯﾌﾟ画面で編集中です。ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ画面に切り替えますか?"), {},
                         ui::DlgAnswer::Ok);
    Trigger("menuMainCeComm");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    QWidget* win = W().findChild<QWidget*>(QStringLiteral("frmOptionPara"));
    EXPECT_NE(win, nullptr) << "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集 opens";
    return win;
  }
};

TEST_P(OptionEntryDemo, FullWidthDigitsTypedOrPastedGiveWhatTheirAsciiFormsGive) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  QWidget* win = OpenOptionParam();
  ASSERT_NE(win, nullptr);
  auto* grid = Named<QTableWidget>(win, "grdOption_0");
  auto* box = Named<QLineEdit>(win, "txtData");
  auto* addr = Named<QLabel>(win, "lblAddr");
  ASSERT_TRUE(grid != nullptr && box != nullptr && addr != nullptr);
  const auto image = kiptel::Setup().Record(kSlotSdlc).ChImage(0);

  struct Case {
    const char* how;
    bool paste;  // Ctrl+V, else typed key by key
    const char* text;
    const char* inBox;  // what the box holds then
    std::uint8_t want;
    const char* asked;  // the value the question names
    const char* cell;   // the cell's text afterwards
  } cases[] = {
      {"paste", true, "１Ｆ", "１Ｆ", 0x1F, "1Fh", "1F"},  {"paste", true, "０５", "０５", 0x05, "05h", "05"},
      {"paste", true, "ａ", "ａ", 0x0A, "0ah", "a"},       {"type", false, "１Ｆ", "１Ｆ", 0x1F, "1Fh", "1F"},
      {"type", false, "５", "５", 0x05, "05h", "5"},       {"paste", true, "1F", "1F", 0x1F, "1Fh", "1F"},
  };
  // Offsets 0x05 on: Enter moves to the next cell each time.
  constexpr int kFirst = 5;
  ASSERT_TRUE(testing::ClickCell(grid, grid->model()->index(0, kFirst)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::size_t off = kFirst + i;
    SCOPED_TRACE(std::string(c.how) + " \"" + c.text + "\" at " + std::to_string(off));
    ASSERT_EQ(grid->currentRow(), 0);
    ASSERT_EQ(grid->currentColumn(), static_cast<int>(off));
    // (the value stored now differs from the one entered, so that it is asked)
    image[off] = static_cast<std::uint8_t>(c.want ^ 0x80);
    // The box shows the cell; Enter in the grid puts the focus there.
    if (QApplication::focusWidget() != box) {
      ASSERT_EQ(QApplication::focusWidget(), grid);
      ASSERT_TRUE(PressKey(Qt::Key_Return));
    }
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_EQ(box->text().size(), 2) << "the box holds the cell's two digits";
    if (c.paste)
      ASSERT_TRUE(testing::Paste(QString::fromUtf8(c.text), PasteWay::CtrlV));
    else
      ASSERT_TRUE(testing::Type(QString::fromUtf8(c.text)));
    EXPECT_EQ(box->text(), QString::fromUtf8(c.inBox));
    ui::DialogScript script;
    script.ExpectMessage({}, {}, ui::DlgAnswer::Ok);
    ASSERT_TRUE(PressKey(Qt::Key_Return));
    ASSERT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_EQ(script.seen().size(), 1u) << "the change is asked";
    const QString question = script.seen()[0].text;
    EXPECT_TRUE(question.contains(QStringLiteral("h を %1 に変更します。").arg(QString::fromUtf8(c.asked))))
        << question.toStdString();
    EXPECT_EQ(image[off], c.want);
    EXPECT_EQ(grid->item(0, static_cast<int>(off))->text(), QString::fromUtf8(c.cell));
    EXPECT_EQ(addr->text(), QStringLiteral("%1 = ").arg(off + 1, 4, 16, QLatin1Char('0')).toUpper());
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, NumberBoundsDemo, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Lan, OptionEntryDemo, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel
