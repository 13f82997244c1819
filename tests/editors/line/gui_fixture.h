// The fixture shared by the GUI tests of the line-protocol editors: slot 1
// loaded with an IP address in its common block, a fake program around the
// window, and small helpers to reach the window's controls and channel images.
#pragma once

#include "app/services/appstate.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/record.h"
#include "app/sheets/mismatch.h"
#include "app/sheets/qt/editorwindow.h"
#include "tests/support/fake_ui.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>

namespace kiptel::setup {

template <typename Window>
class LineGuiFixture : public ::testing::Test {
 protected:
  LineGuiFixture() : setup(&layout) {
    ComNotice().ComNoticeOff = -1;  // the input-order notice has its own test
    app.CurSlot = 1;
    app.ModelKind = 2;
    setup.SlotLoaded[1] = kFlagSet;
    PutLE32(setup.Record(1).CommonBlock(), kCbIp, 10);
  }
  ~LineGuiFixture() override { ComNotice() = {}; }
  std::unique_ptr<Window> Make() {
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    return std::make_unique<Window>(env);
  }
  template <typename W>
  static W* Child(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  std::span<std::uint8_t> Ch(int ch) { return setup.Record(1).ChImage(ch); }

  testing::FakeUi ui;
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  DefaultsHooks hooks;
};

}  // namespace kiptel::setup
