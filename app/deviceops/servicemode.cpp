#include "app/deviceops/servicemode.h"

#include <string>

#include "app/services/accesscode.h"
#include "app/services/appstate.h"
#include "app/services/slowwork.h"
#include "app/services/ui_services.h"

namespace kiptel {
namespace {

void SetServiceMenus(bool on) {
  MainWindowPort* w = Ui().mainWindow;
  if (!w) return;
  w->SetMenu("menuMainCe", MenuProp::Visible, on);
  if (on) w->SetMenu("menuOptionCe", MenuProp::Enabled, false);
}

}  // namespace

std::string NormalizeAccessCode(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  for (char c : typed) {
    if (c == ' ') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

bool IsServiceAccessCode(std::string_view typed) {
  // A second byte of a double-byte character can look like a capital letter:
  // such input is never the code, so it is refused before any folding.
  for (char c : typed)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  // The stored digest is a setting (either form of accesscode.h). Its key
  // derivation is slow on purpose: it runs off the window's thread.
  const std::string stored = App().ini.ServiceCode;
  const std::string code = NormalizeAccessCode(typed);
  bool match = false;
  RunSlowWork([&] { match = AccessCodeMatches(stored, code); });
  return match;
}

void ServiceModeDialogLoad() { App().ServiceMode = 0; }

bool ServiceModeDialogOk(std::string_view typed) {
  if (!IsServiceAccessCode(typed)) return false;
  SetServiceMenus(true);
  App().ServiceMode = -1;
  return true;
}

void ApplyServiceMenuVisibility() {
  if (MainWindowPort* w = Ui().mainWindow) w->SetMenu("menuMainCe", MenuProp::Visible, App().ServiceMode != 0);
}

}  // namespace kiptel
