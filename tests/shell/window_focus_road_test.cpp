// The child windows' shape and the boxes over the main window, on the demo
// unit in the device simulator, through the menus:
//   - a setup editor opened in place of a maximised window (the security
//     window, shown maximised; an editor the user maximised with its window
//     menu) shows maximised whichever way it opens: the setup menu, a slot
//     switch to a slot of another protocol, the maintenance menu and back;
//     one opened in place of an editor shown normally (restored by the user)
//     shows normally, taking the child area;
//   - the certificate question at 終了, after the question about the unsaved
//     setup, stands centred over the main window as every other box does
//     (also under a window manager: scripts/screenshots.sh runs this test).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/real_boxes.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::Road;

QString NameOf(const QWidget* w) {
  return w == nullptr ? QStringLiteral("(nothing)") : testing::hands_detail::Named(w);
}

class WindowsRoad : public testing::ProgramRoad {
 protected:
  WindowsRoad() : ProgramRoad({"windows_road", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  void WriteProgramFiles() override {
    for (const auto& e : std::filesystem::directory_iterator(KIPTEL_STAGE))
      if (e.path().extension() == ".def") std::filesystem::copy_file(e.path(), dir_.path / e.path().filename());
  }
  void SetUp() override {
    ProgramRoad::SetUp();
    W().resize(1024, 768);
    QApplication::processEvents();
  }

  QMdiSubWindow* ActiveSub() { return W().Mdi()->activeSubWindow(); }
  // The slot's data from the device through the data menu of the open
  // window (the result list shown and closed).
  void ReadFromDevice(int slot) {
    picker_.ExpectOk({slot});
    testing::ProgramBoxes boxes;
    testing::ClosingEveryModal([this] { Trigger("menuDataKobRead"); });
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_TRUE(boxes.asked[0].text.contains(QStringLiteral("正常終了"))) << boxes.asked[0].text.toStdString();
  }
  // The item of the active child's window menu whose text, without its
  // "&", reads `text`.
  QAction* WindowMenuItem(const char* text) {
    for (QAction* a : ActiveSub()->systemMenu()->actions())
      if (a->text().remove(QLatin1Char('&')) == QLatin1String(text)) return a;
    ADD_FAILURE() << "no " << text << " in the window menu";
    return nullptr;
  }
};

// The shape of the active child: maximised, or shown normally over the
// whole child area (as the editors open); `what` names the moment.
void ExpectShape(QMdiSubWindow* sub, bool maximised, const std::string& what) {
  ASSERT_NE(sub, nullptr) << what;
  EXPECT_EQ(sub->isMaximized(), maximised) << what << ": " << NameOf(sub->widget()).toStdString();
  EXPECT_EQ(sub->geometry(), sub->mdiArea()->viewport()->rect()) << what;
}

TEST_P(WindowsRoad, AnEditorInPlaceOfAMaximisedWindowIsMaximisedWhicheverWayItOpens) {
  // The slots of the demo unit, each of another protocol than the one before.
  const int kSwitches[] = {2, 5, 11, 12, 9, 6, 1};
  const auto switchRound = [&](bool maximised, const char* after) {
    for (int slot : kSwitches) {
      SelectSlot(slot);
      ExpectShape(ActiveSub(), maximised, std::string(after) + ", the slot switch to slot " + std::to_string(slot));
    }
  };
  // The security window shows maximised; the editor the setup menu opens
  // over it too, and so does each editor a slot switch opens.
  SelectSlot(1);
  Trigger("menuMainSecurity");
  ExpectShape(ActiveSub(), true, "the security window");
  Trigger("menuMainSetupEdit");
  ExpectShape(ActiveSub(), true, "the editor from the setup menu over the security window");
  switchRound(true, "over the security window");

  // Restored by the user: each editor after it shows normally.
  ASSERT_TRUE(testing::ChooseFromWindowMenu(ActiveSub(), WindowMenuItem("Restore")));
  ExpectShape(ActiveSub(), false, "the editor restored");
  switchRound(false, "restored");

  // Maximised by the user: the editor after a slot switch, the maintenance
  // window in its place and the editor back in the maintenance window's.
  ASSERT_TRUE(testing::ChooseFromWindowMenu(ActiveSub(), WindowMenuItem("Maximize")));
  ExpectShape(ActiveSub(), true, "the editor maximised by the user");
  switchRound(true, "maximised by the user");
  Trigger("menuMainMaintMaint");
  ExpectShape(ActiveSub(), true, "the maintenance window from its menu");
  Trigger("menuMainSetupEdit");
  ExpectShape(ActiveSub(), true, "the editor from the setup menu in place of the maintenance window");
}

// The box's place over the main window: its centre on the main window's,
// the whole box within it.
void ExpectCentredOver(const QRect& box, const QRect& main, const QString& text) {
  SCOPED_TRACE(text.toStdString());
  EXPECT_TRUE(main.contains(box)) << "the box at " << box.x() << "," << box.y() << " " << box.width() << "x"
                                  << box.height() << " reaches beyond the main window at " << main.x() << ","
                                  << main.y() << " " << main.width() << "x" << main.height();
  // (a frame and a title bar of the window manager's apart)
  const QPoint off = box.center() - main.center();
  EXPECT_LE(std::abs(off.x()), 2) << "the box's centre lies " << off.x() << " px to the side of the main window's";
  EXPECT_LE(std::abs(off.y()), 40) << "the box's centre lies " << off.y() << " px below the main window's";
}

TEST_P(WindowsRoad, TheCertificateQuestionAtTheEndStandsOverTheMainWindow) {
  // The main window where the screen's centre is not its own.
  W().move(0, 0);
  QApplication::processEvents();
  ASSERT_TRUE(std::filesystem::is_directory(App().paths.CertDir)) << "the TLS board's certificate folder";
  // A read from the device leaves the setup unsaved: 終了 asks first.
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({12}));
  const QString unsaved = QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?");
  const QString certificates = QStringLiteral("証明書を削除します。よろしいですか？");
  struct Seen {
    QString text;
    QRect box, main;
  };
  std::vector<Seen> seen;
  testing::ProgramBoxes boxes;
  // Each box, once it has the keys: OK (Enter) on the first question, ｷｬﾝｾﾙ
  // (Esc) on the certificate question, which keeps the program running. The
  // program turns to the key as it comes, nothing of the window system's
  // run meanwhile (the window manager gives the main window back the keys
  // in its own time).
  QTimer hands;
  hands.setInterval(5);
  QPointer<QMessageBox> answered;
  QObject::connect(&hands, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QWidget* focus = QApplication::focusWidget();
    if (box == nullptr || box == answered || focus == nullptr || focus->window() != box) return;
    answered = box;
    seen.push_back({box->text(), box->frameGeometry(), W().frameGeometry()});
    QTest::keyClick(focus, box->text() == certificates ? Qt::Key_Escape : Qt::Key_Return);
  });
  hands.start();
  Trigger("menuMainQuit");
  hands.stop();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, unsaved);
  EXPECT_EQ(seen[1].text, certificates);
  for (const Seen& s : seen) ExpectCentredOver(s.box, s.main, s.text);
  EXPECT_TRUE(W().isVisible()) << "ｷｬﾝｾﾙ keeps the program running";
  EXPECT_TRUE(std::filesystem::is_directory(App().paths.CertDir));
  kiptel::Setup().SlotModified.fill(0);
}

INSTANTIATE_TEST_SUITE_P(Lan, WindowsRoad, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel
