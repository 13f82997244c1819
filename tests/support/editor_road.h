// A setup editor opened as a user opens it: a program folder with the
// shipped definition files and one slot of a protocol code, the real main
// window, the editor through "ｾｯﾄｱｯﾌﾟ情報の編集" and, when asked, the slot's
// program defaults through the data menu. Message boxes are answered as
// MainWindowRoad answers them; a test body runs inside the event loop.
// The including target links kiptel_shell_qt.
#pragma once

#include <QTest>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/main_window_road.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"

namespace kiptel::testing {

template <typename Param>
class EditorRoad : public MainWindowRoad<Param> {
 protected:
  void TearDown() override {
    window_.reset();
    devices_.reset();
    MainWindowRoad<Param>::TearDown();
  }

  // The program over a fresh folder: a model-`model` device whose slot
  // `slot` runs protocol `code`; the slot picker ticks that slot.
  void Start(std::int16_t model, int slot, std::int32_t code) {
    slot_ = slot;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(tmp_.path, model, slot, code));
    picker_.slot = slot;
    Ui().slotPicker = &picker_;
    Ui().dialogs = &dialogs_;
    const char* stage = std::getenv("KIPTEL_STAGE_DIR");
    ASSERT_NE(stage, nullptr);
    devices_ = std::make_unique<DeviceLibs>(stage);
    window_ = std::make_unique<MainWindow>(StartParams{}, *devices_);
    ASSERT_TRUE(window_->Load());
    window_->resize(800, 600);
    window_->show();
    // Under a window manager the window is framed and activated after it
    // shows: a user's first click waits for that.
    if (QTest::qWaitForWindowExposed(window_.get())) {
      window_->activateWindow();
      (void)QTest::qWaitForWindowActive(window_.get());
    }
  }

  // Runs `body` inside the event loop.
  void Run(const std::function<void()>& body) { InLoop(body); }

  // The editor of the slot through the menu, with the slot's program
  // defaults when `defaults` (their result list is then dropped from
  // `seen`); null (and a failure) when it does not open.
  QWidget* OpenEditor(bool defaults = true) {
    SelectSlot(slot_);
    Menu("menuMainSetupEdit");
    QWidget* ed = Editor();
    EXPECT_NE(ed, nullptr) << "the editor opens";
    if (ed != nullptr && defaults) {
      Menu("menuDataDefault");
      EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot_)], kFlagSet);
      this->seen.clear();
    }
    return ed;
  }
  // The slot's data afresh: its program defaults through the data menu; a
  // custom slot (protocol code 82) has none and gets its data as a device
  // read leaves it.
  void LoadSlot(std::int32_t code) {
    if (code != 82) {
      Menu("menuDataDefault");
      return;
    }
    auto& st = kiptel::Setup();
    st.Record(slot_).SetProtocolCode(82);
    st.SlotLoaded[static_cast<std::size_t>(slot_)] = kFlagSet;
    st.SlotSource[static_cast<std::size_t>(slot_)] = "KOB";
    window_->RunSlotSwitch(slot_);
  }
  // The open editor (the active child window), null when none.
  QWidget* Editor() const {
    QMdiSubWindow* sub = window_->Mdi()->activeSubWindow();
    return sub != nullptr ? sub->widget() : nullptr;
  }
  QTabWidget* Tabs(QWidget* ed, const char* name) const {
    auto* t = ed->findChild<QTabWidget*>(QString::fromLatin1(name));
    EXPECT_NE(t, nullptr) << name;
    return t;
  }
  // The menu item chosen as a user chooses it, through its open menus.
  void Menu(const char* name) { ASSERT_TRUE(ChooseMenu(*window_, name)) << name; }
  // The slot made the current one as a user makes it: through the slot menu
  // (nothing to choose when it is the current one already).
  void SelectSlot(int slot) {
    if (App().CurSlot != slot) Menu(("menuSlotCheck_" + std::to_string(slot)).c_str());
    ASSERT_EQ(App().CurSlot, slot);
  }
  MainWindow& W() { return *window_; }
  int Slot() const { return slot_; }
  std::int16_t& Modified() { return kiptel::Setup().SlotModified[static_cast<std::size_t>(slot_)]; }
  // The slot's whole record as it is kept and written (literal offsets:
  // protocol code 0, CommonBlock 4, channel image c at 6716 + c * image size).
  std::span<std::uint8_t> Bytes() { return kiptel::Setup().Record(slot_).Bytes(); }

 private:
  TempFolder tmp_{"kiptel-editor-road"};
  TickingPicker picker_;
  ui::CoreDialogs dialogs_;
  std::unique_ptr<DeviceLibs> devices_;
  std::unique_ptr<MainWindow> window_;
  int slot_ = 1;
};

}  // namespace kiptel::testing
