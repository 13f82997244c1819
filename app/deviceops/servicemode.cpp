#include "app/deviceops/servicemode.h"

#include <openssl/evp.h>

#include <array>
#include <string>

#include "app/services/appstate.h"
#include "app/services/ui_services.h"

namespace kiptel {
namespace {

bool Sha256(std::string_view text, std::array<unsigned char, 32>& out) {
  unsigned int len = 0;
  return EVP_Digest(text.data(), text.size(), out.data(), &len, EVP_sha256(), nullptr) == 1 && len == out.size();
}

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
  std::array<unsigned char, 32> digest{};
  if (!Sha256(NormalizeAccessCode(typed), digest)) return false;
  // The expected digest is a setting (64 hex digits, checked when read).
  static const char kHex[] = "0123456789abcdef";
  std::string typedHex;
  for (unsigned char b : digest) {
    typedHex.push_back(kHex[b >> 4]);
    typedHex.push_back(kHex[b & 15]);
  }
  return typedHex == App().ini.ServiceCodeSha256;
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
