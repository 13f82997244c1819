// The shared sheets and dialogs show what they hold: each opened the user's
// way (the real main window, the editor's tab or button, the menu) on a
// 1024 x 768 and an 800 x 600 main window, and checked from its widgets:
// every grid's columns as wide as their texts and headings, at least the
// rows its form gives it shown, nothing reachable only by scrolling
// sideways, no label or button cut (a label narrower than its text shows
// it whole on hover), no child outside the window or the page that scrolls,
// no two controls on each other, every box of a width of its own showing
// the longest value a user can type into it; each dialog checked at rest
// as shown, whole on an 800 x 600 screen and as wide as its title needs
// (every other dialog a test opens too); the file dialog's list and side
// list show every text whole; Tab goes round each dialog and
// sheet, reaching every control, and a choice in a list keeps the focus
// there (testing::TabWalk). KIPTEL_LAYOUT_SHOTS saves each
// window checked as a PNG.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QTranslator>
#include <QTreeView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/services/qt/windows/translations.h"
#include "app/services/device_api.h"
#include "app/sheets/mismatch.h"
#include "app/shell/qt/slotpicker.h"
#include "tests/support/editor_road.h"
#include "tests/support/file_bytes.h"
#include "tests/support/layout_check.h"
#include "tests/support/layout_wheel.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::WithModal;

// No fault found by a check (each fault a line of the failure).
void ExpectNone(const QStringList& faults) { EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString(); }

// Nothing of `window` cut: every shown child in reach, labels and buttons as
// wide as their texts, every grid's columns and headings whole, no control
// covering another.
void ExpectNothingCut(const QWidget* window) {
  ExpectNone(testing::OutOfReach(window));
  ExpectNone(testing::NarrowColumns(window));
  ExpectNone(testing::Overlaps(window));
}

// The first `rows` rows of `grid` and all its columns shown, no sideways scroll.
void ExpectGridShows(const QTableWidget* grid, int rows) { ExpectNone(testing::GridCut(grid, rows)); }

void Shot(QWidget* w, const std::string& name) { EXPECT_TRUE(testing::Shot(w, QString::fromStdString(name))); }

constexpr QSize kLarge(1024, 768);
constexpr QSize kSmall(800, 600);

std::string SizeName(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// Rows the forms give their grids below their headings: the gateway table
// shows a third of its entries on the sheet and more in its dialog; a page
// of the option parameters is 16 rows.
constexpr int kGatewaySheetRows = 8;
constexpr int kGatewayDialogRows = 12;
constexpr int kDestinationX25Rows = 5;
constexpr int kOptionPageRows = 16;

// The lists whose choice puts the focus on the box it fills: the LCN (and
// the LCGN, which picks its first LCN) of the destination dialog.
bool MovesFocusByDesign(const QWidget* list) {
  return list->objectName() == QStringLiteral("cboLCNX25") || list->objectName() == QStringLiteral("cboLCGNX25");
}

// Closes a modal dialog or a window as the user would: its cancel, close or
// OK button, else the Esc key.
void CloseModal(QWidget* modal) {
  for (const char* text : {"ｷｬﾝｾﾙ", "キャンセル", "閉じる", "OK"}) {
    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
      if (b->isVisible() && b->isEnabled() && b->text() == QString::fromUtf8(text)) {
        EXPECT_TRUE(testing::Click(b));
        return;
      }
    }
  }
  EXPECT_TRUE(testing::PressKey(Qt::Key_Escape));
}
void CloseWindow(QWidget* window) {
  CloseModal(window);
  QApplication::processEvents();
}

QTableWidget* Grid(QWidget* w, const char* name) {
  auto* g = w->findChild<QTableWidget*>(QString::fromLatin1(name));
  EXPECT_NE(g, nullptr) << name;
  return g;
}

// A main window's size, and for the X.25 dialogs the editor they belong to.
struct Case {
  QSize size;
  const char* editor = "";
  std::int32_t code = 0;
  bool extendedLcgn = false;
};

std::string CaseName(const Case& c) {
  return (*c.editor != '\0' ? std::string(c.editor) + "_" : std::string()) + SizeName(c.size);
}
void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

class DialogLayout : public testing::EditorRoad<Case> {
 protected:
  // Every other window a test opens: whole on a small screen, its title whole.
  void TearDown() override {
    ExpectNone(shown_.Faults());
    testing::EditorRoad<Case>::TearDown();
  }
  testing::ShownWindows shown_;
  QSize MainSize() const { return GetParam().size; }
  std::string Tag(const std::string& what) const { return what + "_" + SizeName(MainSize()); }
  void StartOn(std::int32_t code, std::int16_t model = kModelTq5180) {
    ASSERT_NO_FATAL_FAILURE(Start(model, model == kModelTq5180 ? 1 : 13, code));
    ExpectNone(testing::ResizedAtRest(&W(), MainSize()));
  }
  // Opens the dialog that `click` (a button of the editor) shows and runs
  // the window checks on it, then `more`, then closes it.
  void CheckDialog(const std::string& name, const std::function<void()>& click,
                   const std::function<void(QWidget*)>& more = {}) {
    SCOPED_TRACE(name);
    bool opened = false;
    WithModal(
        [&](QWidget* modal) {
          opened = true;
          CheckModal(name, modal, more);
        },
        click);
    EXPECT_TRUE(opened);
  }
  // The window checks on the modal dialog `modal`, then `more`, then closes it.
  void CheckModal(const std::string& name, QWidget* modal, const std::function<void(QWidget*)>& more = {}) {
    // What the user sees: the window at rest, whole on a small screen, its
    // title whole.
    ExpectNone(testing::AsSeen(modal));
    ExpectNone(testing::OverScreen(modal));
    ExpectNone(testing::TitleCut(modal));
    ExpectNothingCut(modal);
    // Every box of a width of its own shows the longest value it takes.
    ExpectNone(testing::LongestValuesCut(modal));
    if (more) more(modal);
    // Tab goes round the dialog, reaching every control.
    ExpectNone(testing::TabWalk(modal, MovesFocusByDesign));
    Shot(modal, Tag(name));
    CloseModal(modal);
  }
  // The child window the menu item opens (the active one of the child
  // area); null when none is.
  QMdiSubWindow* OpenChild(const char* menu) {
    Menu(menu);
    QApplication::processEvents();
    return W().Mdi()->activeSubWindow();
  }
  // The button, on whatever tab of `w` holds it.
  void Click(QWidget* w, const char* name) { ASSERT_TRUE(testing::ClickOnItsTab(w, name)) << name; }
  // The editor's sheet under `caption`, shown: the page checked as a whole
  // (it may scroll as a whole), then `more` on it.
  void CheckSheet(QWidget* ed, const QString& caption, const std::function<void(QWidget*)>& more = {}) {
    SCOPED_TRACE(caption.toStdString());
    auto* tabs = ed->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    int index = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption) index = i;
    ASSERT_GE(index, 0);
    if (!tabs->isTabEnabled(index)) return;
    ASSERT_TRUE(testing::ChooseTab(tabs, index));
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(index));
    QWidget* page = scroll != nullptr ? scroll->widget() : tabs->widget(index);
    ExpectNothingCut(page);
    if (more) more(page);
    ExpectNone(testing::TabWalk(ed));
    Shot(Editor()->window() == Editor() ? Editor() : Editor()->parentWidget(),
         Tag("sheet_" + ed->objectName().toStdString() + "_" + caption.toStdString()));
  }
};

TEST_P(DialogLayout, NetworkSheetsAndTheDialogsOfTheStandardEditor) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    CheckSheet(ed, QString::fromUtf8("ﾈｯﾄﾜｰｸ（1）"), [&](QWidget* page) {
      QTableWidget* grid = Grid(page, "MSFGateWay");
      ASSERT_NE(grid, nullptr);
      ExpectGridShows(grid, kGatewaySheetRows);
      if (MainSize() == kLarge) {
        // The editor opens at a size that shows the table without scrolling.
        auto* scroll = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);
        const QRect inView(grid->mapTo(scroll->viewport(), QPoint(0, 0)), grid->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
            << inView.y() << "+" << inView.height() << " in " << scroll->viewport()->height();
      }
    });
    CheckSheet(ed, QString::fromUtf8("ﾈｯﾄﾜｰｸ（2）"));
    CheckSheet(ed, QStringLiteral("SNMP"));
    CheckSheet(ed, QStringLiteral("SNTP"));

    CheckDialog("gateway", [&] { Click(ed, "Command1_4"); },
                [](QWidget* dlg) {
                  QTableWidget* grid = Grid(dlg, "MSFGateWay");
                  ASSERT_NE(grid, nullptr);
                  ExpectGridShows(grid, kGatewayDialogRows);
                });
    CheckDialog("destinations_standard", [&] { Click(ed, "Command1_0"); },
                [](QWidget* dlg) {
                  QTableWidget* grid = Grid(dlg, "NetGrid1");
                  ASSERT_NE(grid, nullptr);
                  ExpectGridShows(grid, grid->rowCount());
                });
    // The input-order notice of the communication sheets, not silenced.
    ComNotice().ComNoticeOff = 0;
    auto* tabs = ed->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    int com = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (com < 0 && tabs->tabText(i).startsWith(QString::fromUtf8("通信"))) com = i;
    ASSERT_GE(com, 0);
    CheckDialog("input_order_notice", [&] { EXPECT_TRUE(testing::ChooseTab(tabs, com)); });
    ComNotice().ComNoticeOff = -1;
    CheckDialog("user_information", [&] { Click(ed, "cmdUser"); });
    CheckDialog("slot_copy", [&] { Click(ed, "cmdSlotCopy"); },
                [&](QWidget* dlg) {
                  // The destination list's drop-down, opened with its key: in
                  // the dialog's font, every entry whole, "MCU" first.
                  auto* list = dlg->findChild<QComboBox*>(QStringLiteral("cboCopy_1"));
                  ASSERT_NE(list, nullptr);
                  ASSERT_TRUE(testing::ClickInto(list) && testing::PressKey(Qt::Key_F4));
                  QWidget* drop = list->view()->window();
                  ASSERT_TRUE(testing::hands_detail::WaitFor([drop] { return drop->isVisible(); }));
                  EXPECT_EQ(list->view()->font().toString(), dlg->font().toString());
                  EXPECT_EQ(list->itemText(0), QStringLiteral("MCU"));
                  ExpectNone(testing::ListsCut(drop));
                  Shot(drop, Tag("slot_copy_list"));
                  EXPECT_TRUE(testing::PressKey(Qt::Key_Escape));
                  EXPECT_FALSE(drop->isVisible());
                });
    // The SNMP trap entries, with SNMP switched on.
    auto* use = ed->findChild<QComboBox*>(QStringLiteral("cboSnmp"));
    ASSERT_NE(use, nullptr);
    if (use->isEnabled()) {
      ASSERT_TRUE(testing::ShowTabOf(use));
      ASSERT_TRUE(testing::ChooseItem(use, 0));
      // Tab goes round the sheet with every control on (the agent's texts
      // among them), each showing the focus.
      {
        SCOPED_TRACE("SNMP on");
        ExpectNone(testing::TabWalk(ed));
      }
      CheckDialog("snmp_traps", [&] { Click(ed, "cmdSnmp_5"); });
    }
  });
}

using X25Dialogs = DialogLayout;

TEST_P(X25Dialogs, PlpDetailWithItsDestinationsAndTheInsDialog) {
  const Case& x = GetParam();
  {
    ASSERT_NO_FATAL_FAILURE(StartOn(x.code));
    if (x.extendedLcgn) {
      App().ExtLcgn = -1;
      App().LcgnCount = 16;
    }
    Run([&] {
      QWidget* ed = OpenEditor();
      ASSERT_NE(ed, nullptr);
      // The four-channel board's detail belongs to the channel chosen beside it.
      auto* channel = ed->findChild<QComboBox*>(QStringLiteral("cboX25Ch"));
      ASSERT_NE(channel, nullptr);
      if (channel->currentIndex() < 0) {
        EXPECT_TRUE(testing::ShowTabOf(channel) && testing::ChooseItem(channel, 0));
      }
      CheckDialog(std::string("plp_detail_") + x.editor, [&] { Click(ed, "cmdLCGNX25"); },
                  [&](QWidget* plp) {
                    QTableWidget* grid = Grid(plp, "LC_Grid1");
                    ASSERT_NE(grid, nullptr);
                    EXPECT_EQ(grid->columnCount(), 1 + (x.extendedLcgn ? 16 : 4));
                    ExpectGridShows(grid, 1);
                    // Some LCNs, so that the destinations list rows.
                    auto* lcn = plp->findChild<QLineEdit*>(QStringLiteral("txtLCN"));
                    ASSERT_NE(lcn, nullptr);
                    lcn->setFocus();
                    lcn->setText(QStringLiteral("8"));
                    CheckDialog(std::string("destinations_") + x.editor, [&] { Click(plp, "cmdSyousaiX25"); },
                                [](QWidget* dlg) {
                                  QTableWidget* g = Grid(dlg, "NetGrid1");
                                  ASSERT_NE(g, nullptr);
                                  EXPECT_GT(g->rowCount(), 1);
                                  ExpectGridShows(g, std::min(g->rowCount(), kDestinationX25Rows));
                                });
                  });
      // The network (1) sheet's destinations: the X.25 editors' reference view.
      CheckDialog(std::string("network_reference_") + x.editor, [&] { Click(ed, "Command1_0"); });
      if (x.code == 4 && !x.extendedLcgn) {
        auto* ins = ed->findChild<QCheckBox*>(QStringLiteral("chkINSX25"));
        ASSERT_NE(ins, nullptr);
        if (!ins->isChecked()) {
          EXPECT_TRUE(testing::ShowTabOf(ins) && testing::Click(ins));
        }
        QApplication::processEvents();
        CheckDialog("ins", [&] { Click(ed, "cmdINSX25"); });
      }
    });
  }
}

TEST_P(DialogLayout, OptionParameterWindowOpensAtAPageOfItsGrid) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  Run([&] {
    ASSERT_NE(OpenEditor(), nullptr);
    QMdiSubWindow* sub = OpenChild("menuMainCeComm");
    ASSERT_NE(sub, nullptr);
    QWidget* win = sub->widget();
    ASSERT_EQ(win->objectName(), QStringLiteral("frmOptionPara"));
    EXPECT_TRUE(W().Mdi()->viewport()->rect().contains(sub->geometry()));
    ExpectNothingCut(win);
    QTableWidget* grid = Grid(win, "grdOption_0");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 16);
    ExpectGridShows(grid, kOptionPageRows);
    // It takes the child area it is given, and follows it when the main
    // window is sized to the other size.
    ExpectNone(testing::ChildAreaUnfilled(win));
    Shot(sub, Tag("option_parameters"));
    ExpectNone(testing::ResizedAtRest(&W(), MainSize() == kLarge ? kSmall : kLarge));
    ExpectNone(testing::ChildAreaUnfilled(win));
  });
}

// The Zengin TCP/IP editor's network sheets (its own display of the network
// (1) sheet, the Gratuitous ARP group alone live on network (2)) and its SNTP
// sheet (on the TQ-5160, whose boards have SNTP).
TEST_P(DialogLayout, NetworkSheetsOfTheZenginEditor) {
  ASSERT_NO_FATAL_FAILURE(StartOn(8, kModelTq5160));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    CheckSheet(ed, QString::fromUtf8("ﾈｯﾄﾜｰｸ(1)"), [&](QWidget* page) {
      QTableWidget* grid = Grid(page, "MSFGateWay");
      ASSERT_NE(grid, nullptr);
      ExpectGridShows(grid, kGatewaySheetRows);
    });
    CheckSheet(ed, QString::fromUtf8("ﾈｯﾄﾜｰｸ(2)"));
    CheckSheet(ed, QStringLiteral("SNMP"));
    CheckSheet(ed, QStringLiteral("SNTP"));
  });
}

// The maintenance windows with grids, opened from the main menu (the service
// menu's with the access code given) before any device read: their grids'
// headings and texts whole, nothing outside.
TEST_P(DialogLayout, MaintenanceWindowsWithGrids) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  Run([&] {
    ASSERT_TRUE(testing::EnterServiceMode(W()));
    for (const char* menu : {"menuMainMaintMaint", "menuMainCeMemory", "menuMainCeNacAct"}) {
      SCOPED_TRACE(menu);
      QMdiSubWindow* sub = OpenChild(menu);
      ASSERT_NE(sub, nullptr);
      EXPECT_TRUE(W().Mdi()->viewport()->rect().contains(sub->geometry()));
      ExpectNothingCut(sub->widget());
      Shot(sub, Tag(std::string("maint_") + menu));
      CloseWindow(sub->widget());
    }
  });
}

// The security window from its menu item, each of its tabs in turn: Tab
// goes round the tab and the window's button, every control (the log box
// among them) showing the focus.
TEST_P(DialogLayout, SecurityWindowTabs) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  Run([&] {
    QMdiSubWindow* sub = OpenChild("menuMainSecurity");
    ASSERT_NE(sub, nullptr);
    QWidget* win = sub->widget();
    ASSERT_EQ(win->objectName(), QStringLiteral("frmSecurity"));
    auto* tabs = win->findChild<QTabWidget*>(QStringLiteral("stabSecurity"));
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      SCOPED_TRACE(tabs->tabText(i).toStdString());
      ASSERT_TRUE(testing::ChooseTab(tabs, i));
      QApplication::processEvents();
      ExpectNothingCut(win);
      ExpectNone(testing::TabWalk(win));
      Shot(sub, Tag("security_" + std::to_string(i)));
    }
    CloseWindow(win);
  });
}

// The protocol-mismatch list ("ファイル読込") a setup-file read shows when
// the file's protocol of a slot differs from the slot's: a BSC slot saved to
// a file that then says SDLC, read back through the data menu, the file
// typed into the file dialog and the slot confirmed in the picker. The list
// opens while the read's busy window is in front; it shows its row whole,
// and Tab keeps the focus on its 閉じる, which shows it.
TEST_P(DialogLayout, ProtocolMismatchListOfAFileRead) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  testing::TempFolder folder("kiptel-mismatch-list");
  const std::filesystem::path file = folder.path / "other.cfg5";
  ui::Dialogs::SetAnswerer([&](const ui::DialogRequest& r) {
    ui::DialogResponse resp;
    resp.answer = r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok;
    if (r.kind == ui::DlgKind::SaveFile) resp.text = QString::fromStdString(file.string());
    resp.show = r.kind == ui::DlgKind::OpenFile;
    return resp;
  });
  QtSlotPicker picker;
  Run([&] {
    ASSERT_NE(OpenEditor(), nullptr);
    Menu("menuDataFileSave");
    std::string bytes = testing::ReadBytes(file);
    const std::string bsc = "[BEGIN_SETUP_1]\r\nPROTCOLKIND=0\r\n";
    ASSERT_NE(bytes.find(bsc), std::string::npos);
    bytes.replace(bytes.find(bsc), bsc.size(), "[BEGIN_SETUP_1]\r\nPROTCOLKIND=7\r\n");
    testing::WriteBytes(file, bytes);
    // The read's windows, each answered as it comes.
    SlotPicker* ticking = Ui().slotPicker;
    Ui().slotPicker = &picker;
    bool listed = false;
    QPointer<QWidget> answered;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == answered) return;
      answered = modal;
      if (auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        EXPECT_TRUE(testing::ClickInto(name) && testing::Type(QString::fromStdString(file.string())) &&
                    testing::PressKey(Qt::Key_Return));
      } else if (modal->objectName() == QStringLiteral("frmSlotSetup")) {
        EXPECT_TRUE(testing::Click(modal, "cmdOk"));
      } else {
        listed = modal->objectName() == QStringLiteral("frmReadErrProtcol");
        CheckModal("protocol_mismatch", modal, [](QWidget* list) {
          auto* slot = list->findChild<QLabel*>(QStringLiteral("lblSlotNo_0"));
          auto* inFile = list->findChild<QLabel*>(QStringLiteral("lblFileProtcol_0"));
          ASSERT_TRUE(slot != nullptr && inFile != nullptr);
          EXPECT_EQ(slot->text(), QStringLiteral("1"));
          EXPECT_EQ(inFile->text(), QStringLiteral("SDLC"));
        });
      }
    });
    answer.start();
    Menu("menuDataFileRead");
    answer.stop();
    Ui().slotPicker = ticking;
    EXPECT_TRUE(listed);
  });
}

// The settings and device-operation dialogs of the main menu.
TEST_P(DialogLayout, MenuDialogs) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  Run([&] {
    for (const char* menu :
         {"menuOptionCommPort", "menuOptionTftpPort_1", "menuOptionChange", "menuHelpVer", "menuMainSetupTimer"}) {
      CheckDialog(std::string("menu_") + menu, [&] { Menu(menu); });
    }
  });
}

// ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 → ﾌﾟﾛﾄｺﾙ / LAN設定 through the real slot picker, every
// slot with a three-digit address and a five-digit port: every box shows its
// whole value, also the one the user has clicked into.
TEST_P(DialogLayout, ProtocolDialogShowsEveryPortWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  for (std::size_t s = 0; s < App().ini.SlotLanAddr.size(); ++s)
    App().ini.SlotLanAddr[s] = LanAddr{{192, 168, 100, 200 + static_cast<std::int32_t>(s)}, 24200 + static_cast<std::int32_t>(s)};
  QtSlotPicker picker;
  Ui().slotPicker = &picker;
  Run([&] {
    bool opened = false;
    WithModal(
        [&](QWidget* pick) {
          CheckDialog("protocol_lan", [&] { ASSERT_TRUE(testing::Click(pick, "cmdProtLanSt")); },
                      [&](QWidget* dlg) {
                        opened = true;
                        ExpectNone(testing::BoxesCut(dlg));
                        for (const char* name : {"Text1_4", "Text1_9", "Text1_69"}) {
                          SCOPED_TRACE(name);
                          auto* box = dlg->findChild<QLineEdit*>(QString::fromLatin1(name));
                          ASSERT_NE(box, nullptr);
                          if (!box->isEnabled()) continue;
                          ASSERT_TRUE(testing::ClickInto(box));
                          QApplication::processEvents();
                          EXPECT_TRUE(box->text().startsWith(QStringLiteral("242"))) << box->text().toStdString();
                          ExpectNone(testing::BoxesCut(dlg));
                        }
                      });
          CloseModal(pick);
        },
        [&] { Menu("menuOptionSlot"); });
    EXPECT_TRUE(opened);
  });
  Ui().slotPicker = nullptr;
}

// The file dialog as the program shows it (a maintenance file's), over a
// folder that holds a file of 100 bytes and a folder: every column of its
// list (name, "100 バイト", "mnt3 ﾌｧｲﾙ", the time) and every entry of its
// side list ("コンピュータ") shows its whole text, the dialog at rest, whole
// on a small screen; the type list shows the longest description (the setup
// files') whole, as the program words it.
TEST_P(DialogLayout, FileDialogShowsEveryTextWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  testing::TempFolder folder("kiptel-file-dialog");
  std::filesystem::create_directory(folder.path / "sub");
  std::ofstream(folder.path / "maint.mnt3", std::ios::binary) << std::string(100, 'x');
  std::ofstream(folder.path / "old.mnt2", std::ios::binary) << std::string(1000, 'x');
  // Qt's Japanese texts ("コンピュータ"), as the program installs them at its start.
  QTranslator* japanese = ui::InstallQtTranslations();
  struct Remove {
    QTranslator* t;
    ~Remove() {
      if (t != nullptr) QCoreApplication::removeTranslator(t);
      delete t;
    }
  } remove{japanese};
  Run([&] {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(mode == 0 ? "open" : "save");
      std::unique_ptr<QFileDialog> dlg = ui::Dialogs::FileDialogBox(
          &W(), mode, QString::fromStdString(folder.path.string()), QString::fromUtf8(ui::kMaintFilter));
      dlg->show();
      auto* list = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
      ASSERT_NE(list, nullptr);
      // The folder is read on a thread of Qt's own: its rows come when they come.
      ASSERT_TRUE(testing::hands_detail::WaitFor([list] { return list->model()->rowCount(list->rootIndex()) == 3; }));
      ExpectNone(testing::AsSeen(dlg.get()));
      ExpectNone(testing::OverScreen(dlg.get()));
      ExpectNone(testing::ListsCut(dlg.get()));
      Shot(dlg.get(), Tag(mode == 0 ? "file_dialog_open" : "file_dialog_save"));
      dlg->reject();
    }
    // The type list with the longest description of all, the setup files'.
    std::unique_ptr<QFileDialog> dlg = ui::Dialogs::FileDialogBox(
        &W(), 0, QString::fromStdString(folder.path.string()), QString::fromUtf8(ui::kSetupOpenFilter));
    dlg->show();
    ExpectNone(testing::AsSeen(dlg.get()));
    auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText().toStdString(),
              "ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.cfg5;*.cfg4;*.cfg3;*.cfg2;*.cfg)");
    QStyleOptionComboBox opt;
    opt.initFrom(types);
    opt.frame = types->hasFrame();
    opt.currentText = types->currentText();
    const int room = types->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, types).width();
    EXPECT_LE(types->fontMetrics().horizontalAdvance(types->currentText()), room) << types->currentText().toStdString();
    dlg->reject();
  });
}

// Message boxes with short texts under the program's titles: each box as
// wide as its title needs, so that a window manager shows the title whole.
TEST_P(DialogLayout, MessageBoxesAreAsWideAsTheirTitles) {
  ASSERT_NO_FATAL_FAILURE(StartOn(0));
  Run([&] {
    struct Box {
      QString text;
      QString title;
      ui::DlgButtons buttons;
      ui::DlgIcon icon;
    };
    const Box boxes[] = {
        {QString::fromUtf8("未使用ﾁｬﾈﾙは選択出来ません。"), ui::FromCp932(App().AppTitle), ui::DlgButtons::Ok,
         ui::DlgIcon::Exclamation},
        {QStringLiteral("OK"), ui::FromCp932(App().AppTitle), ui::DlgButtons::Ok, ui::DlgIcon::None},
        {QStringLiteral("1"), QStringLiteral("TQPlw"), ui::DlgButtons::Ok, ui::DlgIcon::Critical},
        {QString::fromUtf8("ﾃﾞｰﾀ"), ui::FromCp932(App().AppTitle), ui::DlgButtons::YesNo, ui::DlgIcon::Question},
    };
    for (const Box& b : boxes) {
      SCOPED_TRACE((b.title + " / " + b.text).toStdString());
      ui::DialogRequest r;
      r.text = b.text;
      r.title = b.title;
      r.buttons = b.buttons;
      r.icon = b.icon;
      const std::unique_ptr<QMessageBox> box = ui::Dialogs::MessageBox(&W(), r);
      box->show();
      ExpectNone(testing::AsSeen(box.get()));
      ExpectNone(testing::TitleCut(box.get()));
      ExpectNone(testing::OverScreen(box.get()));
      Shot(box.get(), Tag("message_" + std::to_string(&b - boxes)));
      box->close();
    }
  });
}

const auto kNames = [](const ::testing::TestParamInfo<Case>& p) { return CaseName(p.param); };

INSTANTIATE_TEST_SUITE_P(MainWindow, DialogLayout, ::testing::Values(Case{kLarge}, Case{kSmall}), kNames);
INSTANTIATE_TEST_SUITE_P(MainWindow, X25Dialogs,
                         ::testing::Values(Case{kLarge, "x25", 4}, Case{kSmall, "x25", 4},
                                           Case{kLarge, "x25_ext_lcgn", 4, true}, Case{kSmall, "x25_ext_lcgn", 4, true},
                                           Case{kLarge, "x25_4ch", 5}, Case{kSmall, "x25_4ch", 5}),
                         kNames);

}  // namespace
}  // namespace kiptel
