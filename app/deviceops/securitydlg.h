// The security window's work: checks, request log and the four requests of
// the command lock (password setting, command lock, lock release, lock state
// query) to the current slot over the LAN.
//
// Principles of operation
//   `SecuritySession` lives as long as the window: it keeps the on-screen log
//   (lines joined by CR LF) and the password of the last request that ended
//   with code 0 (offered again on the other tabs). `Request` runs one button:
//   the checks of the tab, the confirmation of the target slot in the slot
//   picker (mode 3), the log header and the request through
//   SendSecurityRequest (security.h), then the result line.
//
//   Passwords never reach the log in the clear: the log shows "********" for
//   a given password (nothing for an empty one), and the service mode's
//   request dump shows the two text fields as "**". Every buffer that held a
//   password is wiped when it is dropped.
//
//   Texts are CP932 bytes. No Qt; single GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"
#include "platform/wipe.h"

namespace kiptel {

inline constexpr int kSecurityTabs = 4;
// Slot picker mode that only confirms the current slot.
inline constexpr std::int16_t kPickModeCurrentSlot = 3;
// "準備中です": status-bar text while the window opens.
inline const std::string kSecurityPreparingText = Cp("準備中です");
// What the log shows for a password that was given.
inline constexpr char kPasswordMask[] = "********";

// "[" slot name (5 columns) "][" date and time "]"; the time as
// "yyyy/mm/dd hh:nn:ss".
std::string GetInfoStr(int slot, const std::tm& now);
// The code in decimal, a blank and its text: "0 (正常)", "51 (パスワード不正)" ...
std::string GetRcStr(std::int32_t code);
// The log header of a tab's request, padded to 24 columns.
std::string SecurityHeader(int tab);
// "**" for every byte of a request dump's text lengths and texts (bytes 18
// to 51).
std::string MaskRequestDump(const std::string& dump);
// The five service-mode lines of a request (request dump masked) and reply.
std::string ServiceDumpLines(const std::string& requestDump, const std::string& replyDump);
// The lock byte as two upper-case hexadecimal digits.
std::string LockBitHex(std::uint8_t bits);

// Checks of tab `tab` (0 to 3) on the old password `p0` and the password
// `p1` (CP932): 0 passed, 1 a length outside 3 to 15 bytes (an old password
// may be empty), 2 the new password equals the old one. Tab 3 always 0.
int CheckSecurityInput(int tab, const std::string& p0, const std::string& p1);

class SecuritySession {
 public:
  SecuritySession() = default;
  ~SecuritySession();
  SecuritySession(const SecuritySession&) = delete;
  SecuritySession& operator=(const SecuritySession&) = delete;

  const std::string& Log() const { return log_; }
  const std::string& LastPassword() const { return lastPassword_; }
  // Appends CR LF (unless the log is empty) and the line.
  void SetLog(const std::string& line);
  // "クリア": forgets the last password.
  void ForgetPassword() { WipeSecret(lastPassword_); }

  struct Outcome {
    std::int32_t code = 0;
    std::uint8_t lockBits = 0;  // tab 3: the device's lock bits (0 after a failure)
  };
  // One request button of tab `tab`. `passwords` are the four boxes (CP932),
  // `lockBits` the command-lock boxes of tab 1. Returns nullopt when a check
  // failed (its message shown) or the slot confirmation was cancelled (the
  // log untouched).
  std::optional<Outcome> Request(AppState& app, SetupState& setup, int tab,
                                 const std::array<std::string, kSecurityTabs>& passwords, std::uint8_t lockBits,
                                 const std::tm& now);

 private:
  std::string log_;
  std::string lastPassword_;
};

}  // namespace kiptel
