// What a user can enter survives the setup file and the device whole: on the
// demo unit read from the device simulator into the real main window, one
// slot of every editor family, every box, list and check box of every sheet
// of its editor set by the keyboard and the mouse to an edge a user can
// enter, and the destination dialog's boxes with them. A box takes the
// largest (or, in the low round, the most negative) text it lets a user
// type, then the limits of the usual ranges next to it (65535, 255, -1,
// 0 ...); the first the program keeps stays. Kept means: no message refused
// it, the sheet may be left and the slot saved. A list takes its last (first)
// item, a check box is ticked (cleared).
//
// Then ﾌｧｲﾙへの保存, ﾌｧｲﾙからの読込 and a device write and read: the slot
// reads back byte-equal each time, and a save made after each holds the same
// setup file (the Zengin and custom packages included). The device write
// sets the bytes it sets before it writes (each channel's destination
// number): the device read is held to the slot as written.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/named_child.h"
#include "tests/support/picker_driver.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Child;

// One editor family on its slot of the demo unit, in one round.
struct Family {
  const char* label;
  int slot;
  bool high;        // the largest values and last items, else the smallest and first
  bool lan = true;  // the road to the device
};
void PrintTo(const Family& f, std::ostream* os) { *os << f.label << (f.high ? " high" : " low"); }

constexpr Family kFamilies[] = {
    {"MCU", 0, true},      {"MCU", 0, false},      {"BSC", 1, true},     {"BSC", 1, false},
    {"MU", 2, true},       {"MU", 2, false},       {"LAPB", 3, true},    {"LAPB", 3, false},
    {"X25", 5, true},      {"X25", 5, false},      {"X25_4CH", 6, true}, {"X25_4CH", 6, false},
    {"Bkaihan", 7, true},  {"Bkaihan", 7, false},  {"SDLC", 8, true},    {"SDLC", 8, false},
    {"Ztcp", 9, true},     {"Ztcp", 9, false},     {"Custom", 11, true}, {"Custom", 11, false},
    {"Ztls", 12, true},    {"Ztls", 12, false},
};

// A text box a user types into (not the text field of a list or a number box).
bool IsTextBox(const QWidget* w) {
  const auto* e = qobject_cast<const QLineEdit*>(w);
  return e != nullptr && !e->isReadOnly() && e->echoMode() == QLineEdit::Normal &&
         qobject_cast<QComboBox*>(w->parentWidget()) == nullptr &&
         qobject_cast<QAbstractSpinBox*>(w->parentWidget()) == nullptr;
}

bool Usable(const QWidget* w) { return w != nullptr && w->isVisible() && w->isEnabled(); }

// The texts tried in `box` (null: a text without a limit), in order.
QStringList Candidates(const QLineEdit* box, bool high) {
  QStringList out;
  // (the box's typing limit, else ten characters)
  const int limit = box == nullptr ? 10 : ui::TypingLimit(box) > 0 ? ui::TypingLimit(box) : box->maxLength();
  const int m = std::min(limit, 10);
  if (high) {
    out << QString(m, QChar('9'));
    for (const char* v : {"65536", "65535", "32768", "32767", "256", "255"})
      if (static_cast<int>(std::strlen(v)) <= m && out.front() != QLatin1String(v)) out << QString::fromLatin1(v);
  } else {
    if (m >= 2) out << QStringLiteral("-") + QString(m - 1, QChar('9')) << QStringLiteral("-1");
    out << QStringLiteral("0");
  }
  return out;
}

// The bytes of `b` that differ from `a` ("offset:before->after"), leaving
// out those that `skip` names; empty when none.
std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                        const std::function<bool(std::size_t)>& skip = {}) {
  std::string out;
  int shown = 0;
  if (a.size() != b.size()) return " (sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ")";
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && !(skip && skip(i)) && shown++ < 24)
      out += " " + std::to_string(i) + ":" + std::to_string(a[i]) + "->" + std::to_string(b[i]);
  return out;
}

// The destinations (record entries 0 to 254, at offset 32 + 20 e) that the
// device keeps of a record: it holds them as its NAC and ACT tables, one per
// channel in the standard layout (a shared one comes back as the fifth as
// well), and in the X.25 layouts one per LCN row of each channel, as many
// as the count at byte 767 of the channel's image (the rows of the
// four-channel board's channel c from entry 16 c).
std::vector<bool> DeviceDestinations(const std::vector<std::uint8_t>& rec, bool fourChannel) {
  std::vector<bool> kept(255, false);
  constexpr std::size_t kImages = 6716, kX25Record = 26172, kX25Image = 4096;
  if (rec.size() != kX25Record) {
    for (int e = 0; e < 4; ++e) kept[static_cast<std::size_t>(e)] = true;
    return kept;
  }
  for (int c = 0; c < (fourChannel ? 4 : 1); ++c) {
    const int rows = rec[kImages + kX25Image * static_cast<std::size_t>(c) + 767];
    for (int r = 0; r < rows && 16 * c + r < 255; ++r) kept[static_cast<std::size_t>(16 * c + r)] = true;
  }
  return kept;
}

// A setup file's text without its destination lines (compared as the
// device keeps them, above).
std::string WithoutDestinations(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(pos, 5, "DEST(") != 0) out.append(text, pos, end - pos);
    pos = end;
  }
  return out;
}

class RoundTripRoad : public testing::ProgramRoadOn<Family> {
 protected:
  RoundTripRoad() : ProgramRoadOn({"roundtrip", devsim::demo_codes(), false, true, true}) {
    devsim::load_demo(sim);
    // A Zengin board serves the package it was sent last, the demo's first.
    for (int slot : devsim::demo_slots()) {
      auto& values = sim.memory(slot).values;
      if (const auto served = values.find(devsim::xfer::kPackageOut); served != values.end()) {
        values[devsim::xfer::kPackageIn] = served->second;
        values.erase(served);
      }
    }
  }
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
  void SetUp() override {
    ProgramRoadOn::SetUp();
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      if (r.kind == ui::DlgKind::OpenFile || r.kind == ui::DlgKind::SaveFile)
        return ui::DialogResponse{probing_ ? ui::DlgAnswer::Cancel : ui::DlgAnswer::Ok,
                                  probing_ ? QString() : QString::fromStdString(file_.string())};
      texts_ << r.text;
      return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok, {}};
    });
  }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    ProgramRoadOn::TearDown();
  }

  int Slot() const { return GetParam().slot; }
  // The result list of a command that did the slot.
  std::string Done() const { return (QString::fromUtf8("正常終了\r  ") + ui::FromCp932(GetSlotName(Slot()))).toStdString(); }
  bool High() const { return GetParam().high; }
  QWidget* Editor() { return ActiveChild(); }
  std::vector<std::uint8_t> Record() {
    const auto b = std::as_const(kiptel::Setup()).Record(Slot()).Bytes();
    return {b.begin(), b.end()};
  }
  // The messages since the last call.
  QString Messages() {
    const QString all = texts_.join(QStringLiteral(" | "));
    texts_.clear();
    return all;
  }

  // A command of the data menu on the slot alone (the real slot picker
  // answered with it ticked); the messages it showed.
  QString Command(const char* menu, const fs::path& file = {}) {
    file_ = file;
    picker_.Next({Slot()});
    Trigger(menu);
    EXPECT_TRUE(picker_.done()) << menu << ": the slot picker did not come";
    return Messages();
  }

  // ---- what the program keeps -----------------------------------------------------

  // The sheet `tab` may be left: a click on another sheet shows it (and a
  // click brings `tab` back).
  bool SheetLeft(QTabWidget* tabs, int tab) {
    if (!tabs->tabBar()->isVisible()) return true;
    for (int i = 1; i < tabs->count(); ++i) {
      const int other = (tab + i) % tabs->count();
      if (!tabs->isTabVisible(other) || !tabs->isTabEnabled(other)) continue;
      testing::ClickTab(tabs, other);
      if (tabs->currentIndex() == tab) return false;
      EXPECT_TRUE(testing::ChooseTab(tabs, tab));
      return true;
    }
    return true;
  }
  // The slot may be saved: ﾌｧｲﾙへの保存 comes to its file dialog (answered
  // Cancel) without a check's message.
  bool SlotSaved() {
    probing_ = true;
    Trigger("menuDataFileSave");
    probing_ = false;
    return texts_.isEmpty();
  }
  // What was just entered on sheet `tab` stays: a button that confirms the
  // sheet's edits pressed, no message came, the sheet is left and the slot
  // saved.
  bool Kept(QTabWidget* tabs, int tab) {
    bool quiet = texts_.isEmpty();
    texts_.clear();
    // The main control unit's slot table takes an edit with "設定"; one it
    // refuses is dropped with "ｷｬﾝｾﾙ".
    if (auto* set = Editor()->findChild<QPushButton*>(QStringLiteral("cmdSetMu")); Usable(set)) {
      EXPECT_TRUE(testing::Click(set));
      if (!texts_.isEmpty()) {
        quiet = false;
        EXPECT_TRUE(testing::Click(Editor(), "cmdCancelMu"));
      }
    }
    texts_.clear();
    const bool kept = quiet && SheetLeft(tabs, tab) && SlotSaved();
    texts_.clear();
    if (kept) ++kept_;
    return kept;
  }
  // After an edit the program did not keep was taken back: a slot-table
  // edit still open is dropped.
  void Settled() {
    if (auto* cancel = Editor()->findChild<QPushButton*>(QStringLiteral("cmdCancelMu")); Usable(cancel)) {
      EXPECT_TRUE(testing::Click(cancel));
    }
    texts_.clear();
  }

  // ---- the walk ---------------------------------------------------------------------

  void TypeAndLeave(QLineEdit* box, const QString& text) {
    EXPECT_TRUE(testing::TypeInto(box, text));
    if (box->hasFocus()) {
      EXPECT_TRUE(testing::PressKey(Qt::Key_Tab));
    }
  }

  // Every box, list and check box of sheet `tab`, each set to its edge.
  void WalkSheet(QTabWidget* tabs, int tab) {
    QWidget* page = tabs->widget(tab);
    std::vector<QPointer<QWidget>> boxes;
    for (QWidget* w : page->findChildren<QWidget*>())
      if (IsTextBox(w) || qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr ||
          qobject_cast<QPlainTextEdit*>(w) != nullptr)
        boxes.emplace_back(w);
    if (auto* text = qobject_cast<QPlainTextEdit*>(page)) boxes.emplace_back(text);  // a sheet that is one text
    // The lists that show nothing first (the channel choices): a channel
    // sheet takes input once a channel is chosen.
    for (const auto& w : boxes) {
      auto* c = qobject_cast<QComboBox*>(w.data());
      if (c != nullptr && Usable(c) && c->currentIndex() < 0 && c->count() > 0) {
        EXPECT_TRUE(testing::TryItem(c, 0));
      }
    }
    texts_.clear();
    for (const auto& w : boxes) {
      if (!Usable(w) || tabs->currentIndex() != tab) continue;
      SCOPED_TRACE(w->objectName().toStdString());
      if (auto* c = qobject_cast<QComboBox*>(w.data())) {
        const int was = c->currentIndex();
        // The edge item, or the next one towards the middle when the
        // program refuses it.
        for (int k = 0; k < 3 && k < c->count(); ++k) {
          const int item = High() ? c->count() - 1 - k : k;
          if (item == was) break;
          EXPECT_TRUE(testing::TryItem(c, item));
          if (Kept(tabs, tab)) break;
          if (Usable(c) && was >= 0 && c->currentIndex() != was) {
            EXPECT_TRUE(testing::TryItem(c, was));
          }
          Settled();
        }
      } else if (auto* b = qobject_cast<QCheckBox*>(w.data())) {
        if (b->isChecked() == High()) continue;
        EXPECT_TRUE(testing::Click(b));
        if (!Kept(tabs, tab) && Usable(b)) {
          EXPECT_TRUE(testing::Click(b));
          Settled();
        }
      } else if (auto* t = qobject_cast<QPlainTextEdit*>(w.data())) {
        // A line of the edge text after the text's last.
        const QString was = t->toPlainText();
        EXPECT_TRUE(testing::ClickInto(t) && testing::PressKey(Qt::Key_End, Qt::ControlModifier) &&
                    testing::PressKey(Qt::Key_Return) && testing::Type(Candidates(nullptr, High()).front()));
        if (!Kept(tabs, tab) && Usable(t)) {
          for (int k = 0; k < 20 && t->toPlainText() != was; ++k) {
            EXPECT_TRUE(testing::ClickInto(t) && testing::PressKey(Qt::Key_Z, Qt::ControlModifier));
          }
          Settled();
        }
      } else if (auto* e = qobject_cast<QLineEdit*>(w.data())) {
        const QString was = e->text();
        for (const QString& v : Candidates(e, High())) {
          TypeAndLeave(e, v);
          if (Kept(tabs, tab)) break;
          if (Usable(e)) TypeAndLeave(e, was);
          Settled();
        }
      }
    }
  }

  // The destination dialog `dlg`: in the high round one destination per
  // unit (each channel, or the first and last LCN of LCGN 0), each box given
  // its candidates until "確定" takes them; in the low round the one
  // destination for all, closed with "閉じる", a box "閉じる" refuses taking
  // the next candidate.
  void WalkDestinations(QWidget* dlg) {
    auto box = [dlg](int b) { return Child<QLineEdit>(dlg, ("IPAdressX25_" + std::to_string(b)).c_str()); };
    auto* individual = Child<QRadioButton>(dlg, "KobetuOption1");
    auto* close = Child<QPushButton>(dlg, "cmdCloseX25Sub");
    ASSERT_TRUE(individual != nullptr && close != nullptr);
    if (High() && individual->isEnabled()) {
      EXPECT_TRUE(testing::Click(individual));
      walkedDestinations_ = true;
      auto* ch = Child<QComboBox>(dlg, "cboCH");
      auto* lcn = Child<QComboBox>(dlg, "cboLCNX25");
      std::vector<std::function<void()>> units;
      if (ch->isVisible()) {
        for (int i = 0; i < ch->count(); ++i) units.push_back([ch, i] { EXPECT_TRUE(testing::ChooseItem(ch, i)); });
      } else if (lcn->count() > 0) {
        for (int i : {0, lcn->count() - 1}) units.push_back([lcn, i] { EXPECT_TRUE(testing::ChooseItem(lcn, i)); });
      }
      ASSERT_FALSE(units.empty()) << "no unit to give a destination";
      for (const auto& choose : units) {
        choose();
        for (int b = 5; b <= 9; ++b) {
          SCOPED_TRACE(b);
          QStringList values = Candidates(box(b), true);
          // (255.255.255.255, the broadcast address, is no destination)
          if (b == 8) values.back() = QStringLiteral("254");
          for (const QString& v : values) {
            EXPECT_TRUE(testing::TypeInto(box(b), v));
            EXPECT_TRUE(testing::Click(Child<QPushButton>(dlg, "cmdKakutei")));
            if (texts_.isEmpty()) break;
            texts_.clear();
          }
        }
      }
    } else {
      if (auto* same = Child<QRadioButton>(dlg, "DouituOption1"); !same->isChecked()) {
        EXPECT_TRUE(testing::Click(same));
      }
      const QStringList values = Candidates(box(0), false);
      for (int b = 0; b <= 4; ++b) EXPECT_TRUE(testing::TypeInto(box(b), values[0]));
      // A refused box has the focus: it takes its next candidate.
      for (int tries = 0; tries < 5 * values.size() && dlg->isVisible(); ++tries) {
        EXPECT_TRUE(testing::Click(close));
        if (!dlg->isVisible()) return;
        auto* refused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        texts_.clear();
        ASSERT_NE(refused, nullptr) << "閉じる refused, and the focus is on no box";
        const int next = static_cast<int>(values.indexOf(refused->text())) + 1;
        ASSERT_LT(next, values.size()) << refused->objectName().toStdString() << " refuses even " << refused->text().toStdString();
        EXPECT_TRUE(testing::TypeInto(refused, values[next]));
      }
    }
    if (dlg->isVisible()) {
      EXPECT_TRUE(testing::Click(close));
    }
    texts_.clear();
    EXPECT_FALSE(dlg->isVisible()) << "the destination dialog does not close";
  }

  // The destination dialog as the slot's editor opens it: the network (1)
  // sheet's "詳細..." (standard layout), or "宛先設定 ..." of the PLP details
  // of the X.25 editors' 通信(1) (the four-channel board's CH3).
  void Destinations() {
    QTabWidget* tabs = testing::ShownTabs(Editor());
    ASSERT_NE(tabs, nullptr);
    auto* plpButton = Editor()->findChild<QPushButton*>(QStringLiteral("cmdLCGNX25"));
    if (plpButton == nullptr) {
      auto* detail = Editor()->findChild<QPushButton*>(QStringLiteral("Command1_0"));
      // (an editor without the dialog, or whose sheets do not show it)
      if (detail == nullptr || !tabs->isAncestorOf(detail) || !tabs->tabBar()->isVisible()) return;
      ASSERT_TRUE(testing::ShowTabOf(detail));
      if (!Usable(detail)) return;
      testing::WithModal([this](QWidget* dlg) { WalkDestinations(dlg); }, [&] { EXPECT_TRUE(testing::Click(detail)); });
      return;
    }
    ASSERT_TRUE(testing::ShowTabOf(plpButton));
    auto* channel = Child<QComboBox>(Editor(), "cboX25Ch");
    EXPECT_TRUE(testing::ChooseItem(channel, channel->count() > 2 ? 2 : 0));
    testing::WithModal(
        [this](QWidget* plp) {
          // A channel without LCNs is given two, so that each has its own
          // destination.
          auto* lcns = Child<QLineEdit>(plp, "txtLCN");
          if (lcns->text() == QStringLiteral("0")) {
            EXPECT_TRUE(testing::TypeInto(lcns, "2") && testing::PressKey(Qt::Key_Tab));
          }
          testing::WithModal([this](QWidget* dlg) { WalkDestinations(dlg); },
                             [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(plp, "cmdSyousaiX25"))); });
          EXPECT_TRUE(testing::Click(Child<QPushButton>(plp, "cmdCloseX25Sub")));
          texts_.clear();
          EXPECT_FALSE(plp->isVisible()) << "the PLP details do not close";
        },
        [&] { EXPECT_TRUE(testing::Click(plpButton)); });
  }

  fs::path file_;
  int kept_ = 0;  // edits the program kept
  bool probing_ = false;
  bool walkedDestinations_ = false;  // a destination per unit was given
  QStringList texts_;
  testing::PickerDriver picker_;
};

TEST_P(RoundTripRoad, WhatIsKeptReadsBackWhole) {
  SelectSlot(Slot());
  Trigger("menuMainSetupEdit");
  ASSERT_NE(Editor(), nullptr);
  ASSERT_EQ(Command("menuDataKobRead").toStdString(), Done());
  // The TLS board's second server certificate, as a user puts it in its
  // folder, so that a device write may name it.
  const fs::path scert = dir_.path / "Cert" / "SlotC" / "Scert";
  if (fs::is_directory(scert / "scert001") && fs::is_directory(scert / "scert002"))
    for (const auto& e : fs::directory_iterator(scert / "scert001"))
      fs::copy_file(e.path(), scert / "scert002" / e.path().filename(), fs::copy_options::skip_existing);

  ASSERT_NO_FATAL_FAILURE(Destinations());
  // The high round stores the largest destination the boxes keep.
  if (walkedDestinations_ && High()) {
    const std::vector<std::uint8_t> r = Record();
    const std::uint8_t edge[20] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 254, 0, 0, 0, 255, 0, 0, 0};
    bool stored = false;
    for (std::size_t at = 32; at + 20 <= std::min<std::size_t>(r.size(), 32 + 20 * 255); at += 20)
      stored = stored || std::memcmp(r.data() + at, edge, sizeof edge) == 0;
    EXPECT_TRUE(stored) << "no destination holds 255.255.255.254 and PA 255";
  }
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  for (int tab = 0; tab < tabs->count(); ++tab) {
    if (!tabs->isTabVisible(tab) || !tabs->isTabEnabled(tab)) continue;
    SCOPED_TRACE(tabs->tabText(tab).toStdString());
    if (tabs->currentIndex() != tab) {
      ASSERT_TRUE(testing::ChooseTab(tabs, tab)) << Messages().toStdString();
    }
    WalkSheet(tabs, tab);
  }

  EXPECT_GT(kept_, 0) << "no edit was kept";

  // ﾌｧｲﾙへの保存 and ﾌｧｲﾙからの読込: the slot as it was entered.
  const std::vector<std::uint8_t> entered = Record();
  const fs::path saved = dir_.path / "entered.cfg5", again = dir_.path / "read.cfg5";
  ASSERT_EQ(Command("menuDataFileSave", saved).toStdString(), Done());
  const QString read = Command("menuDataFileRead", saved);
  EXPECT_TRUE(read.toStdString().ends_with(Done())) << read.toStdString();
  EXPECT_EQ(Differences(entered, Record()), "") << "the file read changed bytes";
  Command("menuDataFileSave", again);
  EXPECT_EQ(testing::ReadBytes(again), testing::ReadBytes(saved)) << "the setup file saved after the read differs";

  // A device write and read: the slot as it was written.
  const QString wrote = Command("menuDataKobWrite");
  EXPECT_TRUE(wrote.toStdString().starts_with(Done())) << wrote.toStdString();
  const std::vector<std::uint8_t> written = Record();
  const fs::path beforeRead = dir_.path / "written.cfg5", afterRead = dir_.path / "device.cfg5";
  Command("menuDataFileSave", beforeRead);
  const QString readBack = Command("menuDataKobRead");
  EXPECT_TRUE(readBack.toStdString().ends_with(Done())) << readBack.toStdString();
  const std::vector<bool> kept = DeviceDestinations(written, App().SlotProtocol[Slot()] == 5);
  const auto notKept = [&kept](std::size_t at) {
    return at >= 32 && at < 32 + 20 * 255 && !kept[(at - 32) / 20];
  };
  EXPECT_EQ(Differences(written, Record(), notKept), "") << "the device read changed bytes";
  Command("menuDataFileSave", afterRead);
  EXPECT_EQ(WithoutDestinations(testing::ReadBytes(afterRead)), WithoutDestinations(testing::ReadBytes(beforeRead)))
      << "the setup file saved after the device read differs";
}

INSTANTIATE_TEST_SUITE_P(Families, RoundTripRoad, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& p) {
                           return std::string(p.param.label) + (p.param.high ? "_high" : "_low");
                         });

}  // namespace
}  // namespace kiptel
