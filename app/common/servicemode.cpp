/*
 * Switches the program's service mode on after a typed access code has been checked. The code is
 * normalised, hashed and compared with a stored digest; a match shows the service menu and sets
 * App().ServiceMode to -1, where 0 means off. Loading the dialog clears that flag first, so a
 * dialog left without a match ends with the mode off.
 */
#include "app/common/servicemode.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>

#include "app/common/appstate.h"
#include "app/common/ui_services.h"

namespace kiptel {
namespace {

// SHA-256 of the normalised access code.
constexpr std::array<unsigned char, 32> kAccessCodeDigest = {
    0xd9, 0xbf, 0x29, 0x3d, 0x6a, 0xe2, 0x4e, 0x13, 0x98, 0xab, 0x38, 0x94, 0xbf, 0x7f, 0xeb, 0x0d,
    0x61, 0x6c, 0xb5, 0x12, 0xae, 0x90, 0xa3, 0xbb, 0x61, 0x51, 0x24, 0x5c, 0xb2, 0xf6, 0x67, 0x6a};

// Reports success only if the library call worked and filled all 32 bytes, so a hashing failure
// refuses the code.
bool Sha256(std::string_view text, std::array<unsigned char, 32>& out) {
  unsigned int len = 0;
  return EVP_Digest(text.data(), text.size(), out.data(), &len, EVP_sha256(), nullptr) == 1 && len == out.size();
}

// Does nothing while no main window is installed. Switching on also greys out menuOptionCe;
// switching off leaves that item as it is.
void SetServiceMenus(bool on) {
  MainWindowPort* w = Ui().mainWindow;
  if (!w) return;
  w->SetMenu("menuMainCe", MenuProp::Visible, on);
  if (on) w->SetMenu("menuOptionCe", MenuProp::Enabled, false);
}

}  // namespace

// Drops spaces and folds A to Z by hand, independent of the locale: "Ab C" becomes "abc".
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
  return std::memcmp(digest.data(), kAccessCodeDigest.data(), digest.size()) == 0;
}

void ServiceModeDialogLoad() { App().ServiceMode = 0; }

bool ServiceModeDialogOk(std::string_view typed) {
  if (!IsServiceAccessCode(typed)) return false;
  SetServiceMenus(true);
  App().ServiceMode = -1;
  return true;
}

// Brings the menu in line with the current flag, and leaves the enabled state of menuOptionCe
// alone.
void ApplyServiceMenuVisibility() {
  if (MainWindowPort* w = Ui().mainWindow) w->SetMenu("menuMainCe", MenuProp::Visible, App().ServiceMode != 0);
}

}  // namespace kiptel
