// Security window work; see securitydlg.h.
#include "app/deviceops/securitydlg.h"

#include <cstdio>

#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "app/setupdata/security.h"
#include "platform/cp932.h"

namespace kiptel {

namespace {

const std::string kPassLength = Cp("ﾊﾟｽﾜｰﾄﾞは3～15文字で設定して下さい");
const std::string kPassSame = Cp("新旧ﾊﾟｽﾜｰﾄﾞが同一です");
// Title of the check messages: the program's default title.
constexpr char kCheckTitle[] = "Kiptel2";

constexpr const char* kHeaders[kSecurityTabs] = {
    ">>> ﾊﾟｽﾜｰﾄﾞ設定",
    ">>> ｺﾏﾝﾄﾞﾛｯｸ",
    ">>> ｺﾏﾝﾄﾞﾛｯｸ解除",
    ">>> ｺﾏﾝﾄﾞﾛｯｸ状態参照",
};

struct RcText {
  std::int32_t code;
  const char* text;
};
constexpr RcText kRcTexts[] = {
    {0, "(正常)"},
    {50, "(パスワード未登録)"},
    {51, "(パスワード不正)"},
    {52, "(ロック中パスワード設定)"},
};
constexpr char kRcOther[] = "(※ヘルプ参照)";

constexpr std::size_t kHeaderColumns = 24;
constexpr std::size_t kDumpIndent = 10;

// Counts bytes, which match columns in CP932: a half-width kana takes one of each, a kanji two.
// Longer text comes back uncut, so a caller that needs a fixed width cuts first, as GetInfoStr
// does.
std::string PadColumns(std::string s, std::size_t columns) {
  if (s.size() < columns) s.append(columns - s.size(), ' ');
  return s;
}

void ShowCheckMessage(const std::string& text) {
  // Without a dialog service the message is dropped, yet Request still refuses the input.
  if (!Ui().dialogs) return;
  MessageRequest req;
  req.text = text;
  req.title = kCheckTitle;
  Ui().dialogs->Message(req);
}

std::string Masked(const std::string& password) { return password.empty() ? std::string() : kPasswordMask; }

}  // namespace

std::string GetInfoStr(int slot, const std::tm& now) {
  std::string name = GetSlotName(slot);
  name = PadColumns(name.substr(0, 5), 5);
  char when[80];
  // std::tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 prints as 2024/01.
  std::snprintf(when, sizeof when, "%04d/%02d/%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                now.tm_hour, now.tm_min, now.tm_sec);
  return "[" + name + "][" + when + "]";
}

std::string GetRcStr(std::int32_t code) {
  // An unlisted code keeps this text: 7 gives "7 (※ヘルプ参照)".
  const char* text = kRcOther;
  for (const auto& t : kRcTexts) {
    if (t.code == code) text = t.text;
  }
  return std::to_string(code) + " " + Cp(text);
}

std::string SecurityHeader(int tab) {
  if (tab < 0 || tab >= kSecurityTabs) return {};
  // The first header is 15 bytes in CP932 (4 for the arrows and blank, 7 for the half-width kana,
  // 4 for two kanji), so it gets 9 blanks.
  return PadColumns(Cp(kHeaders[tab]), kHeaderColumns);
}

std::string MaskRequestDump(const std::string& dump) {
  std::string out = dump;
  // Each byte is three characters; the password lengths are bytes 18 and 19,
  // the texts bytes 20 to 51: a length would tell how long a password is.
  for (std::size_t b = 18; b < kSecurityRequestSize; ++b) {
    // Byte 18 sits at characters 54 and 55. Character 56 stays as it is, so the masked dump keeps
    // its length and the offsets in ServiceDumpLines still hold. A dump that ends early is masked
    // as far as it goes.
    const std::size_t at = b * 3;
    if (at + 2 > out.size()) break;
    out[at] = '*';
    out[at + 1] = '*';
  }
  return out;
}

std::string ServiceDumpLines(const std::string& requestDump, const std::string& replyDump) {
  const std::string req = MaskRequestDump(requestDump);
  auto part = [&](std::size_t from, std::size_t count) {
    // substr throws when the start lies past the end, so a short dump gives empty parts instead.
    return from < req.size() ? req.substr(from, count) : std::string();
  };
  const std::string indent(kDumpIndent, ' ');
  // At three characters a byte the parts are bytes 0 to 17, the two length bytes, and 16 bytes for
  // each text: 54 + 6 + 48 + 48 = 156 characters for 52 bytes.
  return "SendData: " + part(0, 54) + "\r\n" + indent + part(54, 6) + "\r\n" + indent + part(60, 48) + "\r\n" +
         indent + part(108, 48) + "\r\n" + "RecvData: " + replyDump;
}

std::string LockBitHex(std::uint8_t bits) { return NumToText(bits, 2, true); }

int CheckSecurityInput(int tab, const std::string& p0, const std::string& p1) {
  if (tab == 3) return 0;
  const std::size_t n0 = p0.size(), n1 = p1.size();
  // Request passes an empty p0 for tabs 1 and 2. It is accepted here and cannot equal a p1 of at
  // least 3 bytes, so for Request result 2 comes from tab 0 alone.
  const bool okOld = n0 == 0 || (n0 >= 3 && n0 <= kSecurityTextMax);
  const bool okNew = n1 >= 3 && n1 <= kSecurityTextMax;
  if (!okOld || !okNew) return 1;
  if (p0 == p1) return 2;
  return 0;
}

SecuritySession::~SecuritySession() {
  WipeSecret(lastPassword_);
}

void SecuritySession::SetLog(const std::string& line) {
  if (!log_.empty()) log_ += "\r\n";
  log_ += line;
}

std::optional<SecuritySession::Outcome> SecuritySession::Request(AppState& app, SetupState& setup, int tab,
                                                                 const std::array<std::string, kSecurityTabs>& pw,
                                                                 std::uint8_t lockBits, const std::tm& now) {
  if (tab < 0 || tab >= kSecurityTabs) return std::nullopt;
  // Old password P0 (tab 0 only) and the password P1 of the tab.
  static constexpr int kBox[kSecurityTabs] = {1, 2, 3, -1};
  // A named string lets p0 and p1 bind by reference in both cases, so no further copy of a
  // password arises that would need wiping.
  const std::string empty;
  const std::string& p0 = tab == 0 ? pw[0] : empty;
  const std::string& p1 = kBox[tab] >= 0 ? pw[static_cast<std::size_t>(kBox[tab])] : empty;
  const int check = CheckSecurityInput(tab, p0, p1);
  if (check != 0) {
    ShowCheckMessage(check == 1 ? kPassLength : kPassSame);
    return std::nullopt;
  }

  const std::int16_t slot = app.CurSlot;
  setup.SlotSelected.fill(0);
  if (slot >= 0 && slot < kSetupSlotCount) setup.SlotSelected[static_cast<std::size_t>(slot)] = kFlagSet;
  // Starts as cancelled, so without a slot picker nothing is sent.
  std::int16_t cancelled = 1;
  if (Ui().slotPicker) cancelled = Ui().slotPicker->Show(kPickModeCurrentSlot, setup.SlotSelected);
  app.PickCancelled = cancelled;
  if (Ui().mainWindow) Ui().mainWindow->BringToFront();
  if (cancelled != 0) return std::nullopt;

  const auto kind = static_cast<std::uint8_t>(tab + 1);
  std::uint8_t lock = 0;
  std::string text1, text2;
  SetLog(SecurityHeader(tab) + GetInfoStr(slot, now));
  switch (tab) {
    case 0:
      SetLog("OldPassw: " + Masked(pw[0]));
      SetLog("NewPassw: " + Masked(pw[1]));
      text1 = pw[0];
      text2 = pw[1];
      break;
    case 1:
      SetLog("Password: " + Masked(pw[2]));
      SetLog("LockMode: " + LockBitHex(lockBits));
      text1 = pw[2];
      lock = lockBits;
      break;
    case 2:
      SetLog("Password: " + Masked(pw[3]));
      text1 = pw[3];
      break;
    default:
      break;
  }
  // SendSecurityRequest replaces both texts by the dumps; the passwords are
  // wiped from them first.
  // (Room for the dumps, so that they overwrite the passwords in place.)
  std::string sendText1, sendText2;
  sendText1.reserve(3 * kSecurityRequestSize + 1);
  sendText2.reserve(3 * kSecurityRequestSize + 1);
  // Copied after the reserve, not moved: a move could hand over the source's smaller buffer and
  // lose the reserved room.
  sendText1 = text1;
  sendText2 = text2;
  WipeSecret(text1);
  WipeSecret(text2);
  Outcome out;
  // lock goes in as the bits chosen on tab 1 and is read after the call as the device's state on
  // tab 3.
  out.code = SendSecurityRequest(slot, kind, lock, sendText1, sendText2);
  SetLog("R.C.: " + GetRcStr(out.code));
  if (tab < 3) {
    if (out.code == 0) {
      // p1 still refers to the caller's box, so the wipes above have not touched it. A failed
      // request leaves the earlier password in place.
      WipeSecret(lastPassword_);
      lastPassword_ = p1;
    }
  } else {
    out.lockBits = out.code == 0 ? lock : 0;
    SetLog("LockMode: " + LockBitHex(out.lockBits));
  }
  if (app.ServiceMode != 0) SetLog(ServiceDumpLines(sendText1, sendText2));
  WipeSecret(sendText1);
  WipeSecret(sendText2);
  return out;
}

}  // namespace kiptel
