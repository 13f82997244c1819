// What the maintenance windows' GUI tests share: the real main window with
// the program's dialogs (answered by a ui::DialogScript) and a slot picker
// that confirms, menu items triggered as the user does, a modal dialog
// answered once it is shown, and printouts into a PDF file.
#pragma once

#include <QAction>
#include <QApplication>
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
#include "app/services/qt/coredialogs.h"
#include "app/services/qt/printer.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/support/pdf_text.h"

namespace kiptel::testing {

// Confirms every pick; the slots stay as the caller left them.
struct ConfirmingPicker : SlotPicker {
  std::vector<std::int16_t> modes;
  std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& /*selected*/) override {
    modes.push_back(mode);
    return App().PickCancelled = 0;
  }
};

// The main window's menu item as the user chooses it: it must exist and be
// enabled.
inline void TriggerMenu(MainWindow& w, const char* name) {
  QAction* a = w.Action(QLatin1String(name));
  ASSERT_NE(a, nullptr) << name;
  ASSERT_TRUE(a->isEnabled()) << name;
  a->trigger();
  QApplication::processEvents();
}

// Kiptel2 on model TQ-5180 without a device, its main window 800 x 600.
class GuiProgram {
 public:
  explicit GuiProgram(int curSlot) {
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
    InitSlotEnableTable(kModelTq5180, App().ini);
    App().AppTitle = kAppTitleMain;
    App().CurSlot = static_cast<std::int16_t>(curSlot);
    Ui().dialogs = &dialogs;
    Ui().slotPicker = &picker;
    w = std::make_unique<MainWindow>(StartParams{}, devices);
    w->resize(800, 600);
    w->show();
    w->SetMenuBar();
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

// Runs `act` on the modal dialog named `name` once it is shown (the next
// pass of the event loop, inside the dialog's own).
inline void OnModal(const QString& name, std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [name, act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr) << name.toStdString();
    EXPECT_EQ(modal->objectName(), name);
    act(modal);
  });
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
