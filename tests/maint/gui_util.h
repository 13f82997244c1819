// What the maintenance windows' GUI tests share: the real main window with
// the program's dialogs (answered by a ui::DialogScript) and a slot picker
// that confirms, menu items triggered as the user does, a modal dialog
// answered once it is shown, and printouts into a PDF file.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/maint/qt/maintinfo.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/printing/printer.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/support/pdf_text.h"
#include "tests/support/user_hands.h"

namespace kiptel::testing {

// Confirms every pick; the slots stay as the caller left them.
struct ConfirmingPicker : SlotPicker {
  std::vector<std::int16_t> modes;
  std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& /*selected*/) override {
    modes.push_back(mode);
    return App().PickCancelled = 0;
  }
};

// The grid's rows as it shows them, each its cells joined by '|'.
inline QStringList Rows(const QTableWidget* g) {
  QStringList rows;
  for (int r = 0; r < g->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < g->columnCount(); ++c) cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// The main window's menu item as the user chooses it, through its open
// menus.
inline void TriggerMenu(MainWindow& w, const char* name) { ASSERT_TRUE(ChooseMenu(w, name)) << name; }

// Kiptel2 on model TQ-5180 without a device, its main window 800 x 600.
class GuiProgram {
 public:
  explicit GuiProgram(int curSlot) {
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
    InitSlotEnableTable(kModelTq5180, App().ini);
    App().AppTitle = kAppTitleMain;
    App().SlotRange = ModelSlotRange(kModelTq5180);
    App().CurSlot = App().SlotRange.first;
    Ui().dialogs = &dialogs;
    Ui().slotPicker = &picker;
    w = std::make_unique<MainWindow>(StartParams{}, devices);
    w->resize(800, 600);
    w->show();
    w->SetMenuBar();
    // The slot as the user makes it the current one: through the slot menu.
    if (curSlot != App().CurSlot) {
      EXPECT_TRUE(ChooseMenu(*w, QStringLiteral("menuSlotCheck_%1").arg(curSlot)));
    }
  }
  ~GuiProgram() {
    w.reset();
    Ui() = {};
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
  }
  GuiProgram(const GuiProgram&) = delete;
  GuiProgram& operator=(const GuiProgram&) = delete;

  void Trigger(const char* name) { TriggerMenu(*w, name); }
  // The slot's protocol code as the protocol settings leave it.
  static void SetCode(int slot, std::int32_t code) {
    const auto i = static_cast<std::size_t>(slot);
    App().ini.SlotTable[i].itejun = static_cast<std::int16_t>(code);
    App().SlotProtocol[i] = SlotProtocolForCode(code);
    App().SlotLayoutX25[i] = LayoutX25ForCode(code);
  }
  // "ﾒﾝﾃﾅﾝｽ情報(&M)": the window it opens.
  MaintInfoWindow* OpenMaintWindow() {
    Trigger("menuMainMaintMaint");
    return w->findChild<MaintInfoWindow*>(QStringLiteral("frmMaintInfo"));
  }

  ui::CoreDialogs dialogs;
  ConfirmingPicker picker;
  DeviceLibs devices{"/nonexistent"};
  std::unique_ptr<MainWindow> w;
};

namespace gui_detail {

// Runs `act` on the first active modal window that `taken` accepts, polled
// in the event loop; a failure named `name` when none comes.
inline void OnModalWhere(std::function<bool(QWidget*)> taken, const QString& name,
                         std::function<void(QWidget*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  const QDeadlineTimer deadline(20000);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, taken, name, act] {
    QWidget* modal = QApplication::activeModalWidget();
    const bool found = modal != nullptr && taken(modal);
    if (!found && !deadline.hasExpired()) return;
    poll->stop();
    poll->deleteLater();
    if (!found) {
      ADD_FAILURE() << "no modal window opened: " << name.toStdString();
      return;
    }
    act(modal);
  });
  poll->start();
}

}  // namespace gui_detail

// Runs `act` on the modal dialog named `name` once it is shown, inside the
// dialog's own event loop (a menu chosen through its menus turns the event
// loop before the dialog shows: it is waited for). A modal window already
// open when this is called is not taken for it.
inline void OnModal(const QString& name, std::function<void(QWidget*)> act) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  gui_detail::OnModalWhere([before](QWidget* modal) { return modal != before; }, name,
                           [name, act](QWidget* modal) {
                             EXPECT_EQ(modal->objectName(), name);
                             act(modal);
                           });
}

// The same on the modal window named `name`, however many other modal
// windows come and go before it (a print dialog and its questions).
inline void OnModalNamed(const QString& name, std::function<void(QWidget*)> act) {
  gui_detail::OnModalWhere([name](QWidget* modal) { return modal->objectName() == name; }, name, std::move(act));
}

// Printouts go into `pdf` while it lives.
class PdfPrinter {
 public:
  explicit PdfPrinter(const std::filesystem::path& pdf) { setenv(ui::kPrintPdfEnv, pdf.c_str(), 1); }
  ~PdfPrinter() { unsetenv(ui::kPrintPdfEnv); }
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;
};

}  // namespace kiptel::testing
