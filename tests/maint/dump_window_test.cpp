// The memory dump/patch window on the real main window, with a scripted
// device, slot picker and dialogs.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/setupdata/slot_state.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/ui_services.h"
#include "app/maint/qt/dump.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/fake_device.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

// Stands in for the slot dialog: it leaves the slot array as it came, answers 0 and counts how
// often the window asks. Mode 3 is the one value the dump window may pass.
struct OkPicker : SlotPicker {
  int shown = 0;
  std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>&) override {
    EXPECT_EQ(mode, 3);
    ++shown;
    return 0;
  }
};

// The window works on process-wide state (application state, setup, held dump page and the Ui()
// pointers), so the constructor resets and swaps it and the destructor undoes that for the next
// test.
struct Fixture {
  Fixture() {
    ResetAppState();
    kiptel::Setup().Reset();
    HeldDumpPage() = DumpPage{};
    for (int s = 0; s <= 3; ++s) App().ini.SlotTable[static_cast<std::size_t>(s)].bEnable = -1;
    w.show();
    // The old pointer is kept before the stub takes its place, or the destructor would have
    // nothing to put back.
    savedPicker = Ui().slotPicker;
    Ui().slotPicker = &picker;
    savedDialogs = Ui().dialogs;
    Ui().dialogs = &dialogs;
    // Built after the stubs and the empty page are in place, so the window starts from them.
    child = new DumpPatchWindow(w);
    w.AddChild(child, static_cast<int>(ChildKind::DumpPatch));
  }
  ~Fixture() {
    // The child goes while the stub picker and dialogs are still installed. The pointers are then
    // put back before the members they point to are destroyed.
    w.Unload(static_cast<int>(ChildKind::DumpPatch));
    Ui().slotPicker = savedPicker;
    Ui().dialogs = savedDialogs;
    ResetAppState();
    kiptel::Setup().Reset();
    HeldDumpPage() = DumpPage{};
  }
  // A cell that was not filled has no item, so it reads as empty text, the same as a blank one.
  QString Cell(int row, int col) {
    auto* item = child->findChild<QTableWidget*>("grdMem")->item(row, col);
    return item ? item->text() : QString();
  }
  // click() runs the connected slots before it returns, so checks can follow at once. On a
  // disabled button it does nothing.
  void Click(const char* name) { child->findChild<QPushButton*>(name)->click(); }
  void SetAddr(const QString& seg, const QString& off) {
    child->findChild<QLineEdit*>("txtMemAddr_0")->setText(seg);
    child->findChild<QLineEdit*>("txtMemAddr_1")->setText(off);
  }

  // Declared ahead of the main window because members are built in order and the window's
  // initializer uses it.
  DeviceLibs devices{"/nonexistent"};
  MainWindow w{StartParams{}, devices};
  testing::FakeDevice dev;
  OkPicker picker;
  SlotPicker* savedPicker = nullptr;
  ui::CoreDialogs dialogs;
  Dialogs* savedDialogs = nullptr;
  DumpPatchWindow* child = nullptr;
};

// Byte i holds i modulo 256, so a value tells its position: index 0x10 holds 0x10, index 0x100
// holds 0 again.
std::vector<std::uint8_t> Bytes(std::size_t n) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

TEST(DumpWindow, DumpShowsPageAndRefusesBadAddress) {
  Fixture f;
  EXPECT_FALSE(f.w.Action("menuPrint")->isEnabled());
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // 設定値が不正です。
    f.SetAddr("30G0", "0000");
    f.Click("cmdDump");
    EXPECT_TRUE(script.done());
  }
  // The "G" in the segment is caught before the device is asked for anything.
  EXPECT_TRUE(f.dev.Names().empty());
  f.dev.Fill("MemDump", Bytes(2048));
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    f.SetAddr("3000", "fff5");
    f.Click("cmdDump");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
  }
  ASSERT_EQ(f.dev.Names(), (std::vector<std::string>{"MemDump"}));
  // Module, segment, offset and length: 0x10000 - 0xFFF5 leaves 11 bytes to the segment end,
  // though the device has 2048 to give.
  EXPECT_EQ(f.dev.calls()[0].args, (std::vector<std::int32_t>{0, 0x3000, 0xFFF5, 11}));
  EXPECT_EQ(f.Cell(0, 0), "3000:FFF5");
  // Column 0 is the address, so byte n sits in column n + 1: column 11 shows byte 10, and column
  // 12 is past the page.
  EXPECT_EQ(f.Cell(0, 11), "0A");
  EXPECT_EQ(f.Cell(0, 12), "");
  EXPECT_EQ(f.Cell(1, 0), "");
  EXPECT_TRUE(f.w.Action("menuPrint")->isEnabled());
  EXPECT_FALSE(f.w.Action("menuData")->isEnabled());
  // "次画面" past the segment end asks for the slot and reads nothing.
  f.Click("cmdNext");
  // Three presses, three questions: the dump with the bad address also asked for the slot.
  EXPECT_EQ(f.picker.shown, 3);
  EXPECT_EQ(f.dev.Names().size(), 1u);
}

TEST(DumpWindow, PatchAndFiles) {
  Fixture f;
  const kiptel::testing::TempFolder tmp("maintwin_dumpwin");
  const std::filesystem::path& dir = tmp.path;
  f.dev.Fill("MemDump", Bytes(2048));
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});
    f.SetAddr("3000", "1000");
    f.Click("cmdDump");
  }
  // Replaces the range dialog. It gets the segment, start and end texts, the end being 0x1000 +
  // 0x800 - 1 = 0x17FF, and answers with a two-byte range.
  DumpPatchWindow::SetRangeDialogHook([](QWidget*, const std::array<QString, 3>& p) {
    EXPECT_EQ(p[0], "3000");
    EXPECT_EQ(p[2], "17FF");
    return std::make_optional(std::make_pair(QString("1010"), QString("1011")));
  });
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});
    f.Click("cmdPatch");
  }
  // The hook is static and would outlive this test if left set.
  DumpPatchWindow::SetRangeDialogHook(nullptr);
  ASSERT_EQ(f.dev.Names().back(), "MemPatch");
  EXPECT_EQ(f.dev.calls().back().data, (std::vector<std::uint8_t>{0x10, 0x11}));

  const QString file = QString::fromStdString((dir / "page.dmp").string());
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::SaveFile, {}, {}, {ui::DlgAnswer::Ok, file});
    f.Click("cmdOut");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "page.dmp"));
  // With the held bytes zeroed, a grid redrawn from them instead of from the file would show 00 in
  // the cell checked below.
  HeldDumpPage().data.fill(0);
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, file});
    f.Click("cmdIn");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
  }
  EXPECT_EQ(HeldDumpPage().length, 2048);
  // The file text has no place for the module, so a loaded page gets 0.
  EXPECT_EQ(HeldDumpPage().module, 0);
  EXPECT_EQ(f.Cell(0, 2), "01");
  // A damaged file is refused and the page stays.
  {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the window opens it.
    std::ofstream(dir / "bad.dmp") << "3000:1000 0G\r\n";
  }
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString((dir / "bad.dmp").string())});
    script.ExpectMessage({}, "KIPtel2");
    f.Click("cmdIn");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
  }
  EXPECT_EQ(HeldDumpPage().length, 2048);
}

// Full-width digits and letters, typed or pasted, fill the data box as
// their ASCII forms do: two characters shown are a whole value.
TEST(DumpWindow, FullWidthDataEntryKeepsBothCharacters) {
  Fixture f;
  // (a page held: the box takes a value for the current byte)
  HeldDumpPage().length = 16;
  HeldDumpPage().present = true;
  // The page was set directly, without a dump, so the form must be brought in line before the data
  // box is enabled.
  f.child->DispForm();
  auto* data = f.child->findChild<QLineEdit*>("txtData");
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->isEnabled());
  data->setFocus();
  // Sends one key event per character, as the box would get them from typing. The characters used
  // here are one QChar each.
  const auto type = [data](const char* utf8) {
    for (const QChar c : QString::fromUtf8(utf8))
      QTest::sendKeyEvent(QTest::Click, data, Qt::Key_unknown, QString(c), Qt::NoModifier);
  };
  type("１Ｆ");
  EXPECT_EQ(data->text(), QString::fromUtf8("１Ｆ"));
  type("０");  // a third starts anew
  EXPECT_EQ(data->text(), QString::fromUtf8("０"));
  data->clear();
  QApplication::clipboard()->setText(QString::fromUtf8("０５"));
  QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(data->text(), QString::fromUtf8("０５"));
  // The box keeps the full-width text; the value 5 comes out on the way through ToCp932 and
  // ParseDumpByte.
  EXPECT_EQ(ParseDumpByte(ui::ToCp932(data->text())), std::optional<std::uint8_t>(0x05));
}

}  // namespace
}  // namespace kiptel
