// The recording fakes other tests rely on: scripts are answered in order and
// every call is recorded.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

TEST(Fakes, DeviceAnswersFromItsScript) {
  testing::FakeDevice dev;
  // Constructing the fake is enough to make it the device the program reaches through Device().
  ASSERT_EQ(Device(), &dev);
  dev.Return("LGetComData", 1862);
  dev.Fill("LGetComData", {1, 2, 3});
  // The filler byte shows how far the fake writes: three scripted bytes go in and the fourth stays
  // 0xEE.
  std::vector<std::uint8_t> image(4, 0xEE);
  EXPECT_EQ(Device()->StartLan(LanAddr{{10, 0, 0, 1}, 5000}), 0);
  EXPECT_EQ(Device()->LGetComData(3, 1, 0, image, {}), 1862);
  EXPECT_EQ(Device()->LGetComData(3, 2, 0, image, {}), 0);  // the queue is used up: 0, buffer untouched
  const std::uint8_t patch[] = {9, 8};
  EXPECT_EQ(Device()->LMemPatch(3, 0, 0x3E40, 80, patch), 0);
  EXPECT_EQ(Device()->EndLan(3), 0);
  EXPECT_EQ(image, (std::vector<std::uint8_t>{1, 2, 3, 0xEE}));
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", "LGetComData", "LGetComData", "LMemPatch", "EndLan"}));
  EXPECT_EQ(dev.calls()[0].addr, (LanAddr{{10, 0, 0, 1}, 5000}));
  // The leading 3 of the call is not among the recorded arguments.
  EXPECT_EQ(dev.calls()[1].args, (std::vector<std::int32_t>{1, 0}));
  // The last value, 2, is the length of the patch; its bytes are kept apart in data.
  EXPECT_EQ(dev.calls()[3].args, (std::vector<std::int32_t>{0, 0x3E40, 80, 2}));
  EXPECT_EQ(dev.calls()[3].data, (std::vector<std::uint8_t>{9, 8}));
}

TEST(Fakes, SlotPickerOkAndCancel) {
  testing::FakeUi ui;
  ui.slotPicker.ExpectOk({1, 14});
  ui.slotPicker.ExpectCancel();
  std::array<std::int16_t, 15> selected{};
  // Marked beforehand to show that OK replaces the whole selection: 1 and 14 become -1 and this
  // entry goes back to 0.
  selected[5] = -1;
  EXPECT_EQ(Ui().slotPicker->Show(5, selected), 0);
  EXPECT_EQ(selected[1], -1);
  EXPECT_EQ(selected[14], -1);
  EXPECT_EQ(selected[5], 0);
  const auto before = selected;
  EXPECT_NE(Ui().slotPicker->Show(4, selected), 0);
  EXPECT_EQ(selected, before);
  EXPECT_EQ(ui.slotPicker.modes(), (std::vector<std::int16_t>{5, 4}));
}

TEST(Fakes, UnexpectedDialogFailsTheTest) {
  // EXPECT_NONFATAL_FAILURE wants exactly one failure holding the given text. The inner check must
  // therefore pass, which shows that an unexpected Yes/No box is still answered, with No.
  EXPECT_NONFATAL_FAILURE(
      {
        testing::FakeDialogs d;
        MessageRequest req;
        req.text = "x";
        req.buttons = MsgButtons::YesNo;
        EXPECT_EQ(d.Message(req), kAnswerNo);
      },
      "unexpected dialog, a message box");
  // The mismatch has to be the only failure, so the queued file answer may not be reported as
  // unused as well.
  EXPECT_NONFATAL_FAILURE(
      {
        testing::FakeDialogs d;
        d.ExpectFile("/tmp/a");
        (void)d.Input({});
      },
      "expected a file dialog, got an input box");
  // The fake lives inside the statement so that its complaint about the unused answer, made as it
  // is destroyed, is caught here.
  EXPECT_NONFATAL_FAILURE({ testing::FakeDialogs d; d.ExpectMessage(kAnswerOk); }, "never used");
}

TEST(Fakes, MainWindowRecordsMenusAndPanels) {
  testing::FakeUi ui;
  Ui().mainWindow->SetMenu("menuSlotCheck_13", MenuProp::Visible, false);
  // The later value wins when the menu is read back, but both calls stay in the record. A property
  // that was never set reads as nullopt, not false.
  Ui().mainWindow->SetMenu("menuSlotCheck_13", MenuProp::Visible, true);
  Ui().mainWindow->SetStatusText(2, "abc");
  EXPECT_EQ(ui.mainWindow.Menu("menuSlotCheck_13", MenuProp::Visible), true);
  EXPECT_EQ(ui.mainWindow.Menu("menuSlotCheck_13", MenuProp::Enabled), std::nullopt);
  EXPECT_EQ(ui.mainWindow.menuCalls().size(), 2u);
  EXPECT_EQ(ui.mainWindow.Status(2), "abc");
  EXPECT_EQ(ui.mainWindow.Status(3), "");
}

TEST(Fakes, FormsAreReachedByControlName) {
  testing::FakeUi ui;
  // Must come before the next step, which creates form 16.
  EXPECT_EQ(Ui().children->ChildForm(16), nullptr);
  auto& combo = ui.children.forms[16].Add(ControlName("cbologLevel", 0));
  combo.items = {"emerg", "alert"};
  FormAccess* form = Ui().children->ChildForm(16);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ListCount("cbologLevel_0"), 2);
  EXPECT_TRUE(form->SetListIndex("cbologLevel_0", 1));
  EXPECT_EQ(form->Text("cbologLevel_0"), "alert");
  EXPECT_EQ(form->ListText("cbologLevel_0", 2), std::nullopt);
  // An unknown control gives nullopt and also fails the test by name, so a misspelt control can't
  // pass as an empty one.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(form->Text("cboConnect_c"), std::nullopt), "no control cboConnect_c");
}

TEST(Fakes, PackageEditorsRecordTheirCalls) {
  testing::FakeUi ui;
  // Results are keyed by method name and texts by slot; a method with no entry returns 0, as
  // WriteExpParam does below.
  ui.ztcp.results["DataKobReadExp"] = 30002;
  ui.ztcp.text[3] = "filever=3\r\n";
  ui.ztls.results["AskDeleteCertificateFolder"] = 2;
  std::string out;
  EXPECT_EQ(Ui().ztcp->DataKobReadExp(3), 30002);
  EXPECT_EQ(Ui().ztcp->WriteExpParam(out, 3, true), 0);
  EXPECT_EQ(Ui().ztls->AskDeleteCertificateFolder(), ZtlsPackageService::CertExit::Cancel);
  EXPECT_EQ(Ui().cus->WriteExpParamCus(out, 6, false), 0);
  // The call on cus left the text from slot 3 as it was.
  EXPECT_EQ(out, "filever=3\r\n");
  EXPECT_EQ(ui.ztcp.calls, (std::vector<std::string>{"DataKobReadExp 3", "WriteExpParam 3 crlf"}));
  EXPECT_EQ(ui.ztls.calls, (std::vector<std::string>{"AskDeleteCertificateFolder"}));
  EXPECT_EQ(Ui().ztcp->GetFnId_rsa(7), std::filesystem::path("Temp") / "id_rsa07.pub");
}

}  // namespace
}  // namespace kiptel
