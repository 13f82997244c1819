// Journal window work; see journal.h.
#include "app/deviceops/journal.h"

#include <optional>
#include <system_error>

#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/slowwork.h"
#include "app/services/ui_services.h"
#include "platform/aescrypt.h"
#include "platform/wipe.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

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

// Why the encrypted journal named cannot be read (NotFound when nothing of
// that name exists), or nothing when it is a regular file.
std::optional<FileFailure> InputFailure(const std::string& name) {
  if (name.empty()) return Failure(FileCause::NotFound);
  FileReadStatus status = FileReadStatus::Ok;
  int err = 0;
  if (OpenRegularFile(name, &status, &err).valid()) return std::nullopt;
  return FailureOfRead(status, err, kMaxAesCryptFileSize, name);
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
                                        const std::string& decrypted, const JournalDecryptUi& ui) {
  if (const std::optional<FileFailure> why = InputFailure(encrypted)) {
    // A name with nothing behind it is "not found" and no more; a link that
    // leads nowhere is "not found" too, with the name and why. Anything else
    // in the name's place (a folder, a FIFO, a device, links that lead round
    // in a circle, a file that may not be read) is there: a failed
    // decryption, with the name and its cause.
    if (why->cause == FileCause::NotFound) {
      Tell(app, kNoInputText);
    } else {
      const bool missing = why->cause == FileCause::DanglingLink;
      Tell(app, FileFailureMessage(missing ? kNoInputText : kFailedText, encrypted, *why));
    }
    return JournalDecryptResult::NoInput;
  }
  if (decrypted.empty()) {
    Tell(app, kNoOutputText);
    return JournalDecryptResult::NoOutput;
  }
  // An output name that cannot take the journal (its folder not there, or a
  // file; a folder or a device under the name) is told before the slow
  // decryption, not after it.
  if (const std::optional<FileFailure> why = WriteFailureAhead(decrypted)) {
    Tell(app, FileFailureMessage(kFailedText, decrypted, *why));
    return JournalDecryptResult::NoOutput;
  }
  std::string key;
  if (const auto& source = JournalCipherKeySource()) key = source(app.CurSlot);
  if (key.empty()) {
    Tell(app, kNoKeyText);
    return JournalDecryptResult::NoKey;
  }
  std::error_code ec;
  if (ui.confirmReplace && std::filesystem::exists(std::filesystem::symlink_status(decrypted, ec)) &&
      !ui.confirmReplace(decrypted)) {
    WipeSecret(key);
    return JournalDecryptResult::Kept;
  }
  std::string password = JournalPassword(key);
  WipeSecret(key);
  // The format takes the password as text; the key is CP932.
  std::string utf8 = Cp932ToUtf8Lossy(password);
  WipeSecret(password);
  AesCryptFileIo io;
  AesCryptStatus st = AesCryptStatus::CryptoError;
  // The key derivation is slow on purpose, and the files may be large: off
  // the window's thread, under the busy window, the progress following the
  // decryption's steps.
  DefaultsHooks* frame = ui.frame;
  if (frame) {
    frame->ShowBusy(kBusyJournalDecrypting);
    frame->SetWaitState(kFlagClear);
    frame->ProgressStart(kAesCryptDecryptFileSteps, 0, kProgressJournalDecrypting);
  }
  RunSlowWork(
      [&](SlowWorkSteps& steps) {
        st = AesCryptDecryptFile(std::filesystem::path(encrypted), std::filesystem::path(decrypted), utf8, &io,
                                 [&steps] { steps.StepDone(); });
      },
      [frame] {
        if (frame) frame->ProgressStep();
      });
  WipeSecret(utf8);
  if (frame) {
    frame->SetWaitState(kFlagSet);
    frame->HideBusy();
    frame->ProgressEnd();
  }
  if (st != AesCryptStatus::Ok) {
    const std::string& file = io.writing ? decrypted : encrypted;
    Tell(app, FileFailureMessage(kFailedText, file, FailureOfAesCrypt(st, io, kMaxAesCryptFileSize, file)));
    return JournalDecryptResult::Failed;
  }
  Tell(app, kDoneText);
  return JournalDecryptResult::Done;
}

}  // namespace kiptel
