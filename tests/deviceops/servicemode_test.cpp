#include "app/deviceops/servicemode.h"

#include "app/services/appstate.h"

#include "tests/deviceops/settings_fixture.h"

namespace kiptel::testing {
namespace {

TEST(ServiceModeRules, AccessCode) {
  const std::pair<const char*, bool> cases[] = {
      {"/tmavrl.ce", true},   {"/TMAVRL.CE", true},  {"/TmAvRl.Ce", true}, {" /tmavrl.ce", true},
      {"/tmavrl .ce", true},  {"/tmavrl.ce ", true}, {"/tma vrl.ce", true}, {"/tmavrl.c", false},
      {"/tmavrl.cex", false}, {"tmavrl.ce", false},  {"", false},          {"/tmavrl.ce\t", false},
      {"/tmavrl.\x82\x60", false},
  };
  for (const auto& [typed, match] : cases) EXPECT_EQ(IsServiceAccessCode(typed), match) << typed;
  EXPECT_EQ(NormalizeAccessCode(" A b C "), "abc");
}

TEST(ServiceModeRules, AccessCodeComesFromTheSetting) {
  // SHA-256 of "secret": the ini setting replaces the manufacturer's code.
  App().ini.ServiceCodeSha256 = "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b";
  EXPECT_TRUE(IsServiceAccessCode("SECRET"));
  EXPECT_FALSE(IsServiceAccessCode("/tmavrl.ce"));
  App().ini.ServiceCodeSha256 = kDefaultServiceCodeSha256;
  EXPECT_TRUE(IsServiceAccessCode("/tmavrl.ce"));
}

using ServiceMode = SettingsTest;

TEST_F(ServiceMode, DialogTurnsTheModeOn) {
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
