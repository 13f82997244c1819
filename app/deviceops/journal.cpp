// Journal window work; see journal.h.
#include "app/deviceops/journal.h"

#include <system_error>

#include "app/services/errmsg.h"
#include "app/services/ui_services.h"
#include "platform/aescrypt.h"
#include "platform/wipe.h"
#include "platform/cp932.h"

namespace kiptel {

namespace {

const std::string kSentText = Cp("ｼﾞｬｰﾅﾙﾌｧｲﾙ転送要求を送信しました。");
const std::string kNoInputText = Cp("暗号ｼﾞｬｰﾅﾙﾌｧｲﾙが見つかりません。");
const std::string kNoOutputText = Cp("復号済ｼﾞｬｰﾅﾙﾌｧｲﾙが指定されていません。");
const std::string kNoKeyText = Cp("暗号鍵設定情報ファイルが読み込まれていません。");
const std::string kDoneText = Cp("ｼﾞｬｰﾅﾙﾌｧｲﾙを復号しました。");
const std::string kFailedText = Cp("ｼﾞｬｰﾅﾙﾌｧｲﾙの復号に失敗しました。");

void Tell(const AppState& app, const std::string& text) {
  if (!Ui().dialogs) return;
  MessageRequest req;
  req.text = text;
  req.title = app.AppTitle;
  Ui().dialogs->Message(req);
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
  WipeSecret(s);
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
  WipeSecret(key);
  // The format takes the password as text; the key is CP932.
  std::string utf8 = Cp932ToUtf8Lossy(password);
  WipeSecret(password);
  const AesCryptStatus st = AesCryptDecryptFile(std::filesystem::path(encrypted), std::filesystem::path(decrypted), utf8);
  WipeSecret(utf8);
  if (st != AesCryptStatus::Ok) {
    Tell(app, kFailedText);
    return JournalDecryptResult::Failed;
  }
  Tell(app, kDoneText);
  return JournalDecryptResult::Done;
}

}  // namespace kiptel
