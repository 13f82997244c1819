// A printout keeps every character of its values on the paper, the user's
// way on the demo unit read from the device simulator through the real main
// window: the SNMP sheet of the BSC editor (slot 1) gets the longest texts
// its boxes keep, 127 full-width characters each (200 pasted), through the
// sheet's buttons and their input dialogs; 印刷実行 prints to a PDF file
// chosen in the print dialog, and pdftotext reads every character back from
// the page, each text whole and in order under its value column.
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
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  QWidget* editor = ActiveChild();
  ASSERT_NE(editor, nullptr);
  const ShownInputs inputs;
  auto* use = editor->findChild<QComboBox*>(QStringLiteral("cboSnmp"));
  auto* manager = editor->findChild<QComboBox*>(QStringLiteral("cboSnmpEnb_0"));
  ASSERT_TRUE(use != nullptr && manager != nullptr);
  ASSERT_TRUE(testing::ShowTabOf(use));
  ASSERT_TRUE(testing::ChooseItem(use, 0));      // SNMP "有効"
  ASSERT_TRUE(testing::ChooseItem(manager, 0));  // manager 1 "有効"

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

INSTANTIATE_TEST_SUITE_P(Lan, PrintWidthRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
