// Kiptel2 started the way Palwyn starts it, with a parameter-mode command
// line, in this process (the program's own start, its main window and event
// loop): the slot's setup editor opens whole, with its caption, exactly as
// large and where the setup menu opens it in an interactive start on the same
// program folder.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "tests/support/main_window_road.h"
#include "tests/support/param_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  int model;            // "iTq5170"
  int slot;             // the slot index item 5 names
  const char* item5;    // the slot as Palwyn names it
  const char* item0;    // "Y": program defaults, "N": the UCT file
  const char* item6;    // the protocol as Palwyn names it
  const char* caption;  // the editor's
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr Case kCases[] = {
    {"Model2Slot3", 2, 14, "3", "N", "1", "ｾｯﾄｱｯﾌﾟ情報（無手順）"},
    {"Model1Slot3Defaults", 1, 3, "3", "Y", "1", "ｾｯﾄｱｯﾌﾟ情報（無手順）"},
    // Slot 0 of a UCT file of zeros: a slot table in the old format.
    {"Model1Mcu", 1, 0, "0", "N", "0", "ｾｯﾄｱｯﾌﾟ情報(無手順)旧ﾌｫｰﾏｯﾄ"},
};

// What the test saw of the program's first child window.
struct Seen {
  bool shown = false;
  QString title;
  QRect geometry;
  QSize area;
  bool maximized = false;
  QString editor;  // the child's object name
};

class ParamStart : public testing::ProgramStartTest<Case> {
 protected:

  // A program folder of the case's model on the LAN, the MU editor's code in
  // its slot, the shipped definition files and Palwyn's files.
  void MakeFolder(const fs::path& dir, const Case& c) {
    fs::create_directories(dir);
    std::ofstream ini(dir / "Kiptel2.ini", std::ios::binary);
    for (int s = 0; s < 15; ++s) {
      const bool enabled = c.model == 1 ? s <= 12 : s >= 13;
      ini << "[SLOT_INFO_" << s << "]\r\nbEnable=" << (enabled ? "True" : "False") << "\r\niCom=0\r\n";
      ini << "iTejun=" << (s == c.slot || s == 0 ? 1 : 0) << "\r\niTq5170=" << c.model << "\r\niComPort=0\r\n";
      ini << "bLanCon=True\r\niIpAdr_1=127\r\niIpAdr_2=0\r\niIpAdr_3=0\r\niIpAdr_4=1\r\niPortNo=9\r\n";
      ini << "iTftpPortNo=69\r\n";
    }
    ini.close();
    const char* src = std::getenv("KIPTEL_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    for (const auto& e : fs::directory_iterator(fs::path(src) / "data" / "stage"))
      if (e.path().extension() == ".def") fs::copy_file(e.path(), dir / e.path().filename());
    std::ofstream(dir / "p.uct", std::ios::binary) << std::string(c.slot == 0 ? 2048 : 4096, '\0');
    std::ofstream(dir / "p.net", std::ios::binary) << kiptel::testing::ParamNetFile();
  }

  // Kiptel2 run with `args` on `dir` until its first child window shows (at
  // most twenty seconds); `interactive` is what the user does once the main
  // window shows. The main window is then closed as the user closes it.
  Seen Run(const fs::path& dir, const QStringList& args, const std::function<void(MainWindow&)>& interactive) {
    Seen out;
    EXPECT_EQ(testing::RunKiptelOnFolder(dir, args, interactive,
                                         [&out](MainWindow& w) {
                                           const QList<QMdiSubWindow*> subs = w.Mdi()->subWindowList();
                                           if (subs.isEmpty()) return;
                                           QMdiSubWindow* sub = subs.front();
                                           out.shown = sub->isVisible();
                                           out.title = sub->windowTitle();
                                           out.geometry = sub->geometry();
                                           out.area = w.Mdi()->viewport()->size();
                                           out.maximized = sub->isMaximized();
                                           out.editor = sub->widget() ? sub->widget()->objectName() : QString();
                                         }),
              0);
    return out;
  }

};

TEST_P(ParamStart, EditorOpensWholeAsTheSetupMenuOpensIt) {
  const Case& c = GetParam();
  kiptel::testing::TempFolder tmp{"kiptel-param-start"};
  ASSERT_NO_FATAL_FAILURE(MakeFolder(tmp.path / "param", c));
  ASSERT_NO_FATAL_FAILURE(MakeFolder(tmp.path / "menu", c));

  // Palwyn's command line: the slot's files, the SNMP and SNTP sheets kept
  // (as the interactive editor has them), write mode.
  const fs::path p = tmp.path / "param";
  const QString line = QString::fromStdString(std::string(c.item0) + "," + (p / "p.uct").string() + "," +
                                              (p / "p.net").string() + ",1,1," + c.item5 + "," + c.item6);
  const Seen param = Run(p, {line}, {});
  for (const QString& t : seen) EXPECT_FALSE(t.contains(QStringLiteral("Palwyn"))) << t.toStdString();
  ASSERT_TRUE(param.shown) << "no editor after the parameter-mode start";

  // The same editor opened through the setup menu on the slot.
  const Seen menu = Run(tmp.path / "menu", {}, [&](MainWindow& w) {
    App().CurSlot = static_cast<std::int16_t>(c.slot);
    EXPECT_TRUE(testing::ChooseMenu(w, "menuMainSetupEdit"));
  });
  ASSERT_TRUE(menu.shown) << "no editor through the setup menu";
  ASSERT_EQ(param.editor, menu.editor);

  EXPECT_EQ(param.title, QString::fromUtf8(c.caption));
  EXPECT_FALSE(param.maximized);
  EXPECT_EQ(param.area, menu.area) << "the main window's child area";
  EXPECT_EQ(param.geometry, menu.geometry) << "the editor's place and size";
  // Whole: more than its caption, inside the child area.
  const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  EXPECT_GT(param.geometry.height(), 4 * caption);
  EXPECT_GT(param.geometry.width(), 400);
  EXPECT_LE(param.geometry.bottom(), param.area.height());
  EXPECT_LE(param.geometry.right(), param.area.width());
}

INSTANTIATE_TEST_SUITE_P(Starts, ParamStart, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
