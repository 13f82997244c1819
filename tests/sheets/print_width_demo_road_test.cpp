// A printout keeps every character of its values on the paper, the user's
// way on the demo unit read from the device simulator through the real main
// window: the SNMP sheet of the BSC editor (slot 1) gets its texts through
// the sheet's buttons, the 詳細 dialog of the traps and their input dialogs;
// 印刷実行 prints to a PDF file chosen in the print dialog, and pdftotext
// reads every character back from the page:
//   - the longest texts the boxes keep, 127 full-width characters each (200
//     pasted), each whole and in order;
//   - communities of a manager and of two traps, and a domain name longer
//     than a line: each value starts in the value column, where the other
//     values of the sheet start, and goes on under it.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/services/qt/dialogs/dialogs.h"
#include "tests/devsim/devsim.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_dialog.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

class PrintWidthRoad : public testing::ProgramRoad {
 protected:
  PrintWidthRoad() : ProgramRoad({"printwidth", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }

  // `text` pasted over the text of the SNMP box behind the button `button`
  // in its input dialog, then OK.
  void PasteSnmpText(QWidget* editor, const char* button, const QString& text) {
    SCOPED_TRACE(button);
    testing::WithModal(
        [&](QWidget* dlg) {
          auto* box = dlg->findChild<QLineEdit*>();
          auto* buttons = dlg->findChild<QDialogButtonBox*>();
          ASSERT_TRUE(box != nullptr && buttons != nullptr);
          ASSERT_TRUE(testing::ClickInto(box) && testing::PressKey(Qt::Key_A, Qt::ControlModifier));
          ASSERT_TRUE(testing::Paste(text, testing::PasteWay::CtrlV));
          EXPECT_TRUE(testing::Click(buttons->button(QDialogButtonBox::Ok)));
        },
        [&] { ASSERT_TRUE(testing::ClickOnItsTab(editor, button)); });
  }

  // Slot 1 read from the unit into its editor, on whose SNMP sheet SNMP設定
  // and 設定1 are switched on; the editor.
  QWidget* SnmpSheetSwitchedOn() {
    ReadSetupFromDevice({1});
    QWidget* editor = ActiveChild();
    if (editor == nullptr) return nullptr;
    auto* use = editor->findChild<QComboBox*>(QStringLiteral("cboSnmp"));
    auto* manager = editor->findChild<QComboBox*>(QStringLiteral("cboSnmpEnb_0"));
    if (use == nullptr || manager == nullptr || !testing::ShowTabOf(use)) return nullptr;
    // SNMP設定 and 設定1 "有効"
    return testing::ChooseItem(use, 0) && testing::ChooseItem(manager, 0) ? editor : nullptr;
  }
};

// While it lives, the SNMP texts' input dialog shows for the test's hands;
// any other box fails the test.
struct ShownInputs {
  ShownInputs() {
    ui::Dialogs::SetAnswerer([](const ui::DialogRequest& r) {
      ui::DialogResponse a;
      if (r.kind == ui::DlgKind::Input) {
        a.show = true;
      } else {
        ADD_FAILURE() << "unexpected dialog: " << r.text.toStdString();
      }
      return a;
    });
  }
  ~ShownInputs() { ui::Dialogs::SetAnswerer(nullptr); }
  ShownInputs(const ShownInputs&) = delete;
  ShownInputs& operator=(const ShownInputs&) = delete;
};

// Texts of the sheet's boxes and the character each is made of.
struct LongText {
  const char* button;  // the sheet's button of the box
  const char* box;     // the box that shows it
  const char* label;   // its label in the printout
  QString character;
};

TEST_P(PrintWidthRoad, TheLongestFullWidthSnmpTextsPrintWhole) {
  QWidget* editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(editor = SnmpSheetSwitchedOn());
  ASSERT_NE(editor, nullptr);
  const ShownInputs inputs;

  const LongText texts[] = {
      {"cmdSnmp_0", "txtSnmp_0", "ﾄﾞﾒｲﾝ名", QStringLiteral("漢")},
      {"cmdSnmp_1", "txtSnmp_1", "連絡先", QStringLiteral("麓")},
      {"cmdSnmp_2", "txtSnmp_2", "設置場所", QStringLiteral("鍵")},
      {"cmdSnmp_3", "txtSnmp_3", "ｺﾐｭﾆﾃｨ", QStringLiteral("霧")},
  };
  for (const LongText& t : texts) {
    ASSERT_NO_FATAL_FAILURE(PasteSnmpText(editor, t.button, t.character.repeated(200)));
    // The agent texts show in text areas, the community in a line box.
    auto* area = editor->findChild<QPlainTextEdit*>(QString::fromLatin1(t.box));
    auto* line = editor->findChild<QLineEdit*>(QString::fromLatin1(t.box));
    ASSERT_TRUE(area != nullptr || line != nullptr) << t.box;
    EXPECT_EQ(area != nullptr ? area->toPlainText() : line->text(), t.character.repeated(127)) << t.box;
  }

  const fs::path pdf = dir_.path / "snmp.pdf";
  ASSERT_EQ(std::getenv("KIPTEL_PRINT_PDF"), nullptr);
  testing::WithModal([&](QWidget* dlg) { testing::AnswerPrintDialog(dlg, pdf); }, [&] { Trigger("menuPrintExec"); });
  ASSERT_TRUE(fs::exists(pdf));

  const QString page = QString::fromStdString(testing::Squeeze(testing::PdfText(pdf, dir_.path / "snmp.txt")));
  QString flat = page;
  flat.remove(QLatin1Char('\n'));
  for (const LongText& t : texts) {
    SCOPED_TRACE(t.box);
    EXPECT_EQ(page.count(t.character), 127);
    EXPECT_TRUE(flat.contains(QString::fromUtf8(t.label) + t.character.repeated(127))) << page.toStdString();
  }
}

// The column at which the value of the printed line starts after `label`
// (a text of pdftotext's layout, characters counted), -1 when the line does
// not hold the label or nothing follows it.
int ValueColumn(const QString& line, const QString& label) {
  const qsizetype at = line.indexOf(label);
  if (at < 0) return -1;
  qsizetype value = at + label.size();
  while (value < line.size() && line[value] == QLatin1Char(' ')) ++value;
  return value < line.size() ? static_cast<int>(value) : -1;
}

TEST_P(PrintWidthRoad, SnmpValuesStartInTheValueColumnAndGoOnUnderIt) {
  QWidget* editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(editor = SnmpSheetSwitchedOn());
  ASSERT_NE(editor, nullptr);
  const ShownInputs inputs;
  const QString domain = QStringLiteral("kiptel-domain-").repeated(12);  // 168 characters
  ASSERT_NO_FATAL_FAILURE(PasteSnmpText(editor, "cmdSnmp_0", domain));
  ASSERT_NO_FATAL_FAILURE(PasteSnmpText(editor, "cmdSnmp_3", QStringLiteral("manager-community-text")));

  // 詳細: trap 1 and trap 2 switched on, each with its address and community.
  struct Trap {
    int entry;
    const char* octets[4];
    const char* community;
  };
  const Trap traps[] = {{0, {"192", "168", "1", "1"}, "public"}, {1, {"10", "1", "2", "3"}, "trap-community-two"}};
  bool closed = false;
  testing::WithModal(
      [&](QWidget* dlg) {
        ASSERT_EQ(dlg->objectName(), "frmSnmpTrap");
        auto* number = dlg->findChild<QComboBox*>(QStringLiteral("cboSnmpNo_1"));
        auto* on = dlg->findChild<QComboBox*>(QStringLiteral("cboSnmpEnb_1"));
        ASSERT_TRUE(number != nullptr && on != nullptr);
        for (const Trap& t : traps) {
          SCOPED_TRACE(t.community);
          if (number->currentIndex() != t.entry) {
            ASSERT_TRUE(testing::ChooseItem(number, t.entry));
          }
          ASSERT_TRUE(testing::ChooseItem(on, 0));  // "有効"
          for (int i = 0; i < 4; ++i) {
            auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("txtSnmpIp_%1").arg(4 + i));
            ASSERT_TRUE(box != nullptr && testing::TypeInto(box, t.octets[i]));
          }
          ASSERT_NO_FATAL_FAILURE(PasteSnmpText(dlg, "cmdSnmp_4", QString::fromLatin1(t.community)));
        }
        EXPECT_TRUE(testing::Click(dlg, "cmdOk"));
        closed = !dlg->isVisible();
      },
      [&] { ASSERT_TRUE(testing::ClickOnItsTab(editor, "cmdSnmp_5")); });
  ASSERT_TRUE(closed) << "the trap dialog stayed open";

  const fs::path pdf = dir_.path / "communities.pdf";
  ASSERT_EQ(std::getenv("KIPTEL_PRINT_PDF"), nullptr);
  testing::WithModal([&](QWidget* dlg) { testing::AnswerPrintDialog(dlg, pdf); }, [&] { Trigger("menuPrintExec"); });
  ASSERT_TRUE(fs::exists(pdf));

  // The SNMP sheet's page.
  QStringList lines;
  for (const std::string& page : testing::PdfPages(testing::PdfText(pdf, dir_.path / "communities.txt"))) {
    const QString text = QString::fromStdString(page);
    if (text.contains(QStringLiteral("-SNMP"))) lines = text.split(QLatin1Char('\n'));
  }
  ASSERT_FALSE(lines.isEmpty()) << "no SNMP sheet printed";
  const QString all = lines.join(QLatin1Char('\n'));

  // The value column: where SNMP設定 shows its value.
  int column = -1;
  for (const QString& line : lines)
    if (line.trimmed().startsWith(QStringLiteral("SNMP設定"))) column = ValueColumn(line, QStringLiteral("SNMP設定"));
  ASSERT_GT(column, 0) << all.toStdString();

  // Each of the texts: its label's line and the lines under it, each from the
  // value column, give the text whole.
  const struct {
    const char* label;
    QString text;
  } values[] = {{"ﾄﾞﾒｲﾝ名", domain},
                {"ｺﾐｭﾆﾃｨ", QStringLiteral("manager-community-text")},
                {"ｺﾐｭﾆﾃｨ", QStringLiteral("public")},
                {"ｺﾐｭﾆﾃｨ", QStringLiteral("trap-community-two")}};
  qsizetype at = 0;
  for (const auto& v : values) {
    SCOPED_TRACE(v.text.toStdString());
    const QString label = QString::fromUtf8(v.label);
    while (at < lines.size() && ValueColumn(lines[at], label) < 0) ++at;
    ASSERT_LT(at, lines.size()) << all.toStdString();
    EXPECT_EQ(ValueColumn(lines[at], label), column) << lines[at].toStdString();
    QString printed = lines[at].mid(column);
    // Lines under it hold only what goes on in the value column.
    for (++at; at < lines.size() && !lines[at].trimmed().isEmpty() && printed.size() < v.text.size(); ++at) {
      const QString& next = lines[at];
      EXPECT_EQ(next.left(column).trimmed(), QString()) << next.toStdString();
      EXPECT_NE(next.mid(column, 1), QStringLiteral(" ")) << next.toStdString();
      printed += next.mid(column);
    }
    EXPECT_EQ(printed.trimmed().toStdString(), v.text.toStdString()) << all.toStdString();
  }
  // The addresses of the traps' lines, for good measure, in the same column.
  for (const QString& line : lines) {
    if (line.contains(QStringLiteral("010.001.002.003"))) {
      EXPECT_EQ(line.indexOf(QStringLiteral("010.001.002.003")), column) << line.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, PrintWidthRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
