#include "app/deviceops/servicemode.h"

#include "app/services/accesscode.h"
#include "app/services/appstate.h"

#include "tests/deviceops/settings_fixture.h"

namespace kiptel::testing {
namespace {

// The manufacturer's code under few iterations, so that the table runs fast.
std::string QuickDigest(const char* code) { return MakeAccessCodeHash(AccessCodeSha256(code), 1000); }

TEST(ServiceModeRules, AccessCode) {
  App().ini.ServiceCode = QuickDigest("/tmavrl.ce");
  const std::pair<const char*, bool> cases[] = {
      {"/tmavrl.ce", true},   {"/TMAVRL.CE", true},  {"/TmAvRl.Ce", true}, {" /tmavrl.ce", true},
      {"/tmavrl .ce", true},  {"/tmavrl.ce ", true}, {"/tma vrl.ce", true}, {"/tmavrl.c", false},
      {"/tmavrl.cex", false}, {"tmavrl.ce", false},  {"", false},          {"/tmavrl.ce\t", false},
      {"/tmavrl.\x82\x60", false},
  };
  for (const auto& [typed, match] : cases) EXPECT_EQ(IsServiceAccessCode(typed), match) << typed;
  EXPECT_EQ(NormalizeAccessCode(" A b C "), "abc");
  ResetAppState();
}

TEST(ServiceModeRules, AccessCodeComesFromTheSetting) {
  // The shipped digest is the manufacturer's code, in the salted, slow form.
  ResetAppState();
  EXPECT_TRUE(IsAccessCodeHash(App().ini.ServiceCode));
  EXPECT_NE(App().ini.ServiceCode.find("$600000$"), std::string::npos);
  EXPECT_TRUE(IsServiceAccessCode("/tmavrl.ce"));
  // A setting replaces it, in either form: SHA-256 of "secret" in the older one.
  App().ini.ServiceCode = "2BB80D537B1DA3E38BD30361AA855686BDE0EACD7162FEF6A25FE97BF527A25B";
  EXPECT_TRUE(IsServiceAccessCode("SECRET"));
  EXPECT_FALSE(IsServiceAccessCode("/tmavrl.ce"));
  App().ini.ServiceCode = QuickDigest("secret");
  EXPECT_TRUE(IsServiceAccessCode("Secret"));
  EXPECT_FALSE(IsServiceAccessCode("/tmavrl.ce"));
  // A value of neither form matches nothing.
  App().ini.ServiceCode = "pbkdf2-sha256$0$00$00";
  EXPECT_FALSE(IsServiceAccessCode("secret"));
  ResetAppState();
}

using ServiceMode = SettingsTest;

TEST_F(ServiceMode, DialogTurnsTheModeOn) {
  App().ini.ServiceCode = QuickDigest("/tmavrl.ce");
  App().ServiceMode = -1;
  ServiceModeDialogLoad();
  EXPECT_EQ(App().ServiceMode, 0);
  EXPECT_FALSE(ServiceModeDialogOk("/tmavrl.cf"));
  EXPECT_EQ(App().ServiceMode, 0);
  EXPECT_TRUE(ui.mainWindow.menuCalls().empty());
  EXPECT_TRUE(ServiceModeDialogOk("/TMAVRL.CE"));
  EXPECT_EQ(App().ServiceMode, -1);
  EXPECT_EQ(ui.mainWindow.Menu("menuMainCe", MenuProp::Visible), true);
  EXPECT_EQ(ui.mainWindow.Menu("menuOptionCe", MenuProp::Enabled), false);
  App().ServiceMode = 0;
  ApplyServiceMenuVisibility();
  EXPECT_EQ(ui.mainWindow.Menu("menuMainCe", MenuProp::Visible), false);
}

}  // namespace
}  // namespace kiptel::testing
