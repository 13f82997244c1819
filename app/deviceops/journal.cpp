// Journal window work; see journal.h.
#include "app/deviceops/journal.h"

#include <system_error>

#include "app/services/errmsg.h"
#include "app/services/ui_services.h"
#include "platform/aescrypt.h"
#include "platform/cp932.h"

namespace kiptel {

namespace {

// "ｼﾞｬｰﾅﾙﾌｧｲﾙ転送要求を送信しました。"
constexpr char kSentText[] =
    "\xBC\xDE\xAC\xB0\xC5\xD9\xCC\xA7\xB2\xD9\x93]\x91\x97\x97v\x8B\x81\x82\xF0\x91\x97\x90M\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD\x81\x42";
// "暗号ｼﾞｬｰﾅﾙﾌｧｲﾙが見つかりません。"
constexpr char kNoInputText[] =
    "\x88\xC3\x8D\x86\xBC\xDE\xAC\xB0\xC5\xD9\xCC\xA7\xB2\xD9\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9"
    "\x82\xF1\x81\x42";
// "復号済ｼﾞｬｰﾅﾙﾌｧｲﾙが指定されていません。"
constexpr char kNoOutputText[] =
    "\x95\x9C\x8D\x86\x8D\xCF\xBC\xDE\xAC\xB0\xC5\xD9\xCC\xA7\xB2\xD9\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82"
    "\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42";
// "暗号鍵設定情報ファイルが読み込まれていません。"
constexpr char kNoKeyText[] =
    "\x88\xC3\x8D\x86\x8C\xAE\x90\xDD\x92\xE8\x8F\xEE\x95\xF1\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x93\xC7\x82\xDD\x8D\x9E"
    "\x82\xDC\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42";
// "ｼﾞｬｰﾅﾙﾌｧｲﾙを復号しました。"
constexpr char kDoneText[] =
    "\xBC\xDE\xAC\xB0\xC5\xD9\xCC\xA7\xB2\xD9\x82\xF0\x95\x9C\x8D\x86\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
// "ｼﾞｬｰﾅﾙﾌｧｲﾙの復号に失敗しました。"
constexpr char kFailedText[] =
    "\xBC\xDE\xAC\xB0\xC5\xD9\xCC\xA7\xB2\xD9\x82\xCC\x95\x9C\x8D\x86\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82"
    "\xBD\x81\x42";

void Tell(const AppState& app, const char* text) {
  if (!Ui().dialogs) return;
  MessageRequest req;
  req.text = text;
  req.title = app.AppTitle;
  Ui().dialogs->Message(req);
}

void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t k = 0; k < s.size(); ++k) p[k] = 0;
  s.clear();
}

bool IsRegularFile(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

}  // namespace

JournalCipherKeyFn& JournalCipherKeySource() {
  static JournalCipherKeyFn source;
  return source;
}

std::string JournalPassword(const std::string& cipherKey) {
  std::string s = cipherKey + kJournalFillText;
  // Characters, not bytes: a two-byte character is kept whole.
  std::size_t pos = 0, chars = 0;
  while (pos < s.size() && chars < kJournalPasswordLength) {
    const std::size_t n = Cp932CharLength(s, pos);
    pos += n == 0 ? 1 : n;
    ++chars;
  }
  std::string out = s.substr(0, pos);
  Wipe(s);
  return out;
}

std::int32_t RequestJournalTransmit(const AppState& app) {
  const int slot = app.CurSlot;
  if (slot < 0 || slot >= kAppSlots) return -1;
  if (app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun != kJournalProtocolCode) return -1;
  DeviceApi* device = Device();
  std::int32_t r = kDeviceApiUnavailable;
  if (device) {
    if (app.ConnIsLan != 0) {
      r = device->StartLan(app.ini.SlotLanAddr[static_cast<std::size_t>(slot)]);
      if (r == 0) {
        r = device->LReqJournalTransmit();
        device->EndLan(slot);
      }
    } else {
      r = device->CReqJournalTransmit(static_cast<std::int16_t>(slot));
    }
  }
  if (r != 0) {
    ShowErrMsg(r);
  } else {
    Tell(app, kSentText);
  }
  return r;
}

JournalDecryptResult DecryptJournalFile(const AppState& app, const std::string& encrypted,
                                        const std::string& decrypted) {
  if (!IsRegularFile(encrypted)) {
    Tell(app, kNoInputText);
    return JournalDecryptResult::NoInput;
  }
  if (decrypted.empty()) {
    Tell(app, kNoOutputText);
    return JournalDecryptResult::NoOutput;
  }
  std::string key;
  if (const auto& source = JournalCipherKeySource()) key = source(app.CurSlot);
  if (key.empty()) {
    Tell(app, kNoKeyText);
    return JournalDecryptResult::NoKey;
  }
  std::string password = JournalPassword(key);
  Wipe(key);
  // The format takes the password as text; the key is CP932.
  std::string utf8 = Cp932ToUtf8Lossy(password);
  Wipe(password);
  const AesCryptStatus st = AesCryptDecryptFile(std::filesystem::path(encrypted), std::filesystem::path(decrypted), utf8);
  Wipe(utf8);
  if (st != AesCryptStatus::Ok) {
    Tell(app, kFailedText);
    return JournalDecryptResult::Failed;
  }
  Tell(app, kDoneText);
  return JournalDecryptResult::Done;
}

}  // namespace kiptel
