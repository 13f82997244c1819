// Result-code messages; see errmsg.h. The tables hold the texts in UTF-8;
// each is converted to CP932 when it is looked up.
#include "app/services/errmsg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/services/appstate.h"
#include "app/services/filecause.h"
#include "app/services/ui_services.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

// Turns result codes into CP932 message text and shows that text in message boxes. Three constant
// tables hold the texts, and one linear search serves them all. The text builders reduce a code
// where needed, look it up and supply a fallback when nothing matches. The box functions put that
// text into a MessageRequest and hand it to the dialog service reached through Ui(). That service
// and the main window may both be absent, so each use tests for them first, and a question that
// cannot be shown counts as No.
constexpr CodeText kProgramCodes[] = {
    {20000, "PGM(NFG)ﾌｧｲﾙが存在しません。"},
    {20001, "ﾃﾞﾌｫﾙﾄﾌｧｲﾙが存在しません。"},
    {20002, "ﾌｧｲﾙが無効です。"},
    {20003, "設定値が不正です。"},
    {20004, "ｽﾛｯﾄが選択されていません。"},
    {20005, "ｺﾋﾟｰ元が不正です。"},
    {20006, "ｺﾋﾟｰ先が不正です。"},
    {20007, "範囲外の値が設定されいます。"},
    {20008, "自局IPｱﾄﾞﾚｽが不正です。"},
    {20009, "LAが不正です。"},
    {20010, "宛先IPｱﾄﾞﾚｽが不正です。"},
    {20011, "ｹﾞｰﾄｳｪｲIPｱﾄﾞﾚｽが不正です。"},
    {20012, "宛先IPﾈｯﾄﾜｰｸが不正です。"},
    {20013, "ﾈｯﾄﾏｽｸが不正です。"},
    {20014, "監視装置IPｱﾄﾞﾚｽが不正です。"},
    {20015, "｢設定｣または｢ｷｬﾝｾﾙ｣により、設定値を確定させて下さい。"},
    {20016, "同一ｸﾞﾙｰﾌﾟ内の予備基板は、1枚しか設定できません。"},
    {20017, "同一ｸﾞﾙｰﾌﾟ内で基板IDが一致していません。"},
    {200018, "通信速度のｸﾞﾙｰﾌﾟが同一基板で一致していません。"},
    {200019, "ﾌﾟﾛｸﾞﾗﾑｺﾝﾊﾞｰｼﾞｮﾝを実行できません。"},
    {200020, "通信(1)の項目で設定値が不正です。"},
    {200021, "通信(2)の項目で設定値が不正です。"},
    {200022, "通信(3)の項目で設定値が不正です。"},
    {200024, "ｽﾛｯﾄ設定の項目で設定値が不正です。"},
    {200025, "ﾍｯﾀﾞｰの項目が不正です。"},
    {200026, "RVI受信時処理の項目が不正です。"},
    {200027, "伝送制御ｺｰﾄﾞの項目が不正です。"},
    {200028, "誤り制御の項目が不正です。"},
    {200029, "WACKの項目が不正です。"},
    {200030, "OPEN/CLOSE制御の項目が不正です。"},
    {200031, "RRﾌﾚｰﾑ送信ﾀｲﾐﾝｸﾞの項目が不正です。"},
    {200032, "ﾃﾞｰﾀﾋﾞｯﾄ長の項目が不正です。"},
    {200033, "ﾊﾟﾘﾃｨﾋﾞｯﾄの項目が不正です。"},
    {200034, "ｽﾄｯﾌﾟﾋﾞｯﾄの項目が不正です。"},
    {200035, "公衆発着の項目が不正です。"},
    {200036, "ﾀﾞｲｱﾙ方式の項目が不正です。"},
    {200037, "状態通知の項目が不正です。"},
    {200038, "端末速度固定の項目が不正です。"},
    {200039, "PVCが設定されたINS-Cチャネルがあります。"},
    {200040, "総LCN数が規定値を超えています。"},
    {200041, "自己、相手アドレス変換が不正です。"},
    {200042, "ﾊﾟﾗﾒｰﾀｰの「ﾓｰﾄﾞ」の値が不正です。"},
    {200043, "ﾊﾟﾗﾒｰﾀｰの「ﾃﾞﾌｫﾙﾄﾓｰﾄﾞ」が不正です。"},
    {200044, "ﾊﾟﾗﾒｰﾀｰの「ﾌｧｲﾙﾊﾟｽ」が不正です。"},
    {200045, "ﾊﾟﾗﾒｰﾀｰの「CFGﾊﾟｽ」が不正です。"},
    {200046, "ﾊﾟﾗﾒｰﾀｰの「書込ﾓｰﾄﾞ」の値が不正です。"},
    {200047, "ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」の値が不正です。"},
    {200048, "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」の値が不正です。"},
    // ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」で「MCU」が選択されています。<CR LF>「MCU」で起動するには、ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」を「0」に、<CR LF>iniﾌｧｲﾙの「機種」を「TQ-5170」設定して下さい。
    {200049, "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」で「MCU」が選択されています。\r\n「MCU」で起動するには、ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」を「0」に、\r\niniﾌｧｲﾙの「機種」を「TQ-5170」設定して下さい。"},
    // ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」のｽﾛｯﾄは<CR LF>iniﾌｧｲﾙ上で無効に設定されています。
    {200050, "ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」のｽﾛｯﾄは\r\niniﾌｧｲﾙ上で無効に設定されています。"},
    {200051, "ｶｽﾀﾑﾃﾞｰﾀに「filever=2」だけの行は設定できません。"},
    {200052, "ｶｽﾀﾑﾃﾞｰﾀに、ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む行は設定できません。"},
    {200053, "ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む文字列は設定できません。"},
    {200100, "SNMPﾏﾈｰｼﾞｬ設定有効時は「IPｱﾄﾞﾚｽ」「ｺﾐｭﾆﾃｨ」を必ず設定してください。"},
    {200101, "SNMPﾄﾗｯﾌﾟ設定有効時は「IPｱﾄﾞﾚｽ」「ｺﾐｭﾆﾃｨ」を必ず設定してください。"},
    {200501, "ハッシュ値が不正です。"},
};

// Keys are low codes, so a device-library value has to be reduced before the search. Entries 51
// and 52 must stay, because GetCommErrDetail uses their lookup result without a null check.
constexpr CodeText kLowCodes[] = {
    {1, "ﾃｰﾌﾞﾙ区分(MAIN)異常"},
    {2, "ﾃﾞｰﾀ区分(MAIN)異常"},
    {3, "ﾃﾞｰﾀﾚﾝｸﾞｽ(MAIN)異常"},
    {4, "処理条件(MAIN)異常"},
    {7, "ﾄﾚｰｽID異常"},
    {19, "入力ﾃﾞｰﾀ異常"},
    {21, "ﾃｰﾌﾞﾙ区分(SUB)異常"},
    {22, "ﾃﾞｰﾀ区分(SUB)異常"},
    {23, "ﾃﾞｰﾀﾚﾝｸﾞｽ(SUB)異常"},
    {24, "処理条件(SUB)異常"},
    {25, "入力ﾃﾞｰﾀ異常(ｱﾄﾞﾚｽ情報異常)"},
    {40, "入力ﾃﾞｰﾀ異常(LCR/ﾊﾟﾘﾃｨｴﾗｰ)"},
    {41, "ﾄﾚｰｽﾃﾞｰﾀ無し"},
    {50, "ﾊﾟｽﾜｰﾄﾞ未設定"},
    {51, "ﾊﾟｽﾜｰﾄﾞ不正"},
    {52, "ｺﾏﾝﾄﾞﾛｯｸ中"},
    {60, "SUB CPU異常"},
    {61, "SUB CPU無し"},
    {62, "MAP無し"},
    {63, "SAP無し"},
    {113, "SEQ異常(ﾙｰﾌﾟﾊﾞｯｸ応答)"},
    {114, "ﾃﾞｰﾀ異常(ﾙｰﾌﾟﾊﾞｯｸ応答)"},
    {115, "ﾋﾞｼﾞｰ(現在処理中)"},
    {129, "ﾃﾞｰﾀ異常(NO SYSTEM PROG)"},
    {130, "FROMｸﾘｱ異常(NO SYSTEM PROG)"},
    {131, "ﾒﾓﾘﾊﾟｯﾁ異常(NO SYSTEM PROG)"},
    {132, "ENDﾃﾞｰﾀ異常(NO SYSTEM PROG)"},
    {133, "ﾁｪｯｸｻﾑ異常(NO SYSTEM PROG)"},
    {134, "ｺﾏﾝﾄﾞ異常(NO SYSTEM PROG)"},
    {135, "ｱﾄﾞﾚｽ異常(NO SYSTEM PROG)"},
    {300, "通信受信ｴﾗｰ"},
    {301, "ﾀｲﾑｱｳﾄ"},
    {302, "LCRｴﾗｰ"},
    {310, "通信送信ｴﾗｰ"},
    {320, "通信初期化ｴﾗｰ"},
    {321, "通信初期化失敗"},
    {322, "DR(DSR)の入力がONしません。"},
    {325, "通信終了失敗"},
    {330, "ﾎﾟｰﾄｵｰﾌﾟﾝｴﾗｰ"},
    {331, "通信ﾃﾞﾊﾞｲｽ初期化ｴﾗｰ"},
    {332, "ﾊﾞｯﾌｧのｸﾘｱｴﾗｰ"},
    {333, "ﾎﾟｰﾄﾃﾞﾊﾞｲｽ情報ｴﾗｰ"},
    {334, "ﾎﾟｰﾄﾃﾞﾊﾞｲｽ情報ｴﾗｰ"},
    {335, "接続先応答なし"},
    {336, "ﾎﾟｰﾄｸﾛｰｽﾞｴﾗｰ"},
    {337, "通信その他ｴﾗｰ"},
    {340, "通信ﾀｲﾑｱｳﾄｴﾗｰ"},
    {350, "通信切断ｴﾗｰ"},
    {360, "ｽﾛｯﾄ番号異常"},
    {361, "ﾌﾟﾛｸﾞﾗﾑ識別番号異常"},
    {362, "ﾁｬﾈﾙ指定番号異常"},
    {363, "ｻｲｽﾞ指定異常"},
    {364, "ﾓｼﾞｭｰﾙ番号異常"},
    {370, "宛先IPｱﾄﾞﾚｽがNACﾃｰﾌﾞﾙに存在しません"},
    {380, "ﾃﾞｰﾀｻｲｽﾞｴﾗｰ"},
    {400, "ﾃﾞｰﾀ整合性ｴﾗｰ"},
};

// Only GetAuthErrText searches this table; GetErrMsg does not. Entry 30009 must stay, since it is
// the text for codes not listed here and its lookup is not checked for null.
constexpr CodeText kAuthCodes[] = {
    {30000, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞが設定されていません。"},
    {30001, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞが一致しません。"},
    {30002, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞ復号ｴﾗｰ。"},
    {30003, "認証情報ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ復号ｴﾗｰ。"},
    {30004, "拡張ﾊﾟﾗﾒｰﾀ復号ｴﾗｰ。"},
    {30005, "拡張ﾊﾟﾗﾒｰﾀ暗号化ｴﾗｰ。"},
    {30006, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞ暗号化ｴﾗｰ。"},
    {30007, "認証情報ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ暗号化ｴﾗｰ。"},
    {30008, "拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙ異常。"},
    {30009, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞﾌｧｲﾙ異常。"},
    {30010, "証明書が削除できません。"},
};

// Unlike the table texts, these pieces are converted once, when the strings are initialised. They
// are already CP932 and are joined to other converted text as they are, so they must not go
// through Cp again.
const std::string kErrPrefix = Cp("[ｴﾗｰ] ");
const std::string kErrCodeOpen = Cp(" (ｴﾗｰｺｰﾄﾞ = ");
const std::string kLowFallback = Cp("通信中にｴﾗｰが発生しました");
const std::string kProgramFallback = Cp("ｴﾗｰが発生しました。ｴﾗｰｺｰﾄﾞ:");
// A full-width colon.
const std::string kWideColon = Cp("：");
const std::string kAskOpen = Cp("通信ｴﾗｰ(");
const std::string kAskClose = Cp(")が発生しました。処理を続けますか ?");
const std::string kAuthSlot = Cp(" ｽﾛｯﾄ：");
// Starts with a full-width space.
const std::string kAuthAsk = Cp("　処理を続けますか ?");
// Title of the question boxes: the program's default title.
constexpr const char kDefaultTitle[] = "Kiptel2";

// Scans from the front and returns the first exact match, so the tables may have gaps and need no
// sorting. The result is null for an unlisted code, and the caller picks the fallback.
const char* Find(std::span<const CodeText> table, std::int32_t code) {
  for (const auto& e : table)
    if (e.code == code) return e.text;
  return nullptr;
}

}  // namespace

std::span<const CodeText> ProgramCodeTable() { return kProgramCodes; }
std::span<const CodeText> LowCodeTable() { return kLowCodes; }
std::span<const CodeText> AuthErrMsgTable() { return kAuthCodes; }

// Integer division drops the remainder to find the base: 1801 / 500 is 3, the base is 1500 and the
// low code 301. From 12000 on the base stays fixed, so 12600 gives 600, not 100. Negative codes
// come back unchanged through the first test.
std::int32_t LowCodeOf(std::int32_t code) {
  if (code < 500) return code;
  std::int32_t base = code >= 12000 ? 12000 : (code / 500) * 500;
  return code - base;
}

std::string GetErrMsg(std::int32_t code) {
  // Must come before the reduction: LowCodeOf would turn 20003 into 8003, which no table lists.
  if (code >= 20000) {
    if (const char* text = Find(kProgramCodes, code)) return Cp(text);
    return std::string(kProgramFallback) + std::to_string(code);
  }
  const char* text = Find(kLowCodes, LowCodeOf(code));
  // Prints the full code, not the low one, so the operation base stays visible: 1801 shows the
  // timeout text of 301 followed by 1801.
  return kErrPrefix + (text ? Cp(text) : kLowFallback) + kErrCodeOpen + std::to_string(code) + ")";
}

std::string GetCommErrDetail(std::int32_t code) {
  std::string out = std::to_string(code);
  // Plain modulo has no fixed base at 12000, so it differs from LowCodeOf for large values: 12551
  // gives 51 here but 551 there. As an example, 2052 yields "2052", the wide colon and the text of
  // 52.
  switch (code % 500) {  // the remainder takes the sign of the code
    case 51: return out + kWideColon + Cp(Find(kLowCodes, 51));
    case 52: return out + kWideColon + Cp(Find(kLowCodes, 52));
    default: return out;
  }
}

std::string GetAuthErrText(std::int32_t code) {
  // 30009 skips the search because the last line returns the same entry for it and for unlisted
  // codes.
  if (code != 30009)
    if (const char* text = Find(kAuthCodes, code)) return Cp(text);
  return Cp(Find(kAuthCodes, 30009));
}

std::string AuthSlotNumberText(std::int32_t slot) {
  // Slot 13 becomes 2 and 14 becomes 3, while 10 to 12 stay and print as A to C.
  std::int32_t shown = slot > 12 ? slot - 11 : slot;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(shown));
  return buf;
}

// Passes no path. For ENOENT and ENOTDIR, FailureOfErrno needs one to tell a dangling or circular
// link from a missing file.
std::string FileErrorText(int err) { return FileCauseText(FailureOfErrno(err)); }

void ShowErrMsg(std::int32_t code) { ShowErrText(GetErrMsg(code)); }

void ShowErrText(const std::string& text) {
  if (Ui().dialogs) {
    MessageRequest req;
    req.text = text;
    req.title = App().AppTitle;
    req.buttons = MsgButtons::Ok;
    req.icon = MsgIcon::None;
    Ui().dialogs->Message(req);
  }
  // Runs after Message returns, and also when there is no dialog service.
  if (Ui().mainWindow) Ui().mainWindow->BringToFront();
}

std::int16_t AskContinueOnCommError(std::int32_t code) {
  if (!Ui().dialogs) return kAnswerNo;
  MessageRequest req;
  req.text = std::string(kAskOpen) + GetCommErrDetail(code) + kAskClose;
  req.title = kDefaultTitle;
  req.buttons = MsgButtons::YesNo;
  req.icon = MsgIcon::None;
  // Folds every answer other than Yes into No, so callers see just two values.
  return Ui().dialogs->Message(req) == kAnswerYes ? kAnswerYes : kAnswerNo;
}

namespace {

// A package box of `slot`: the slot line heads the text.
MessageRequest AuthBox(std::int32_t slot, const std::string& text, MsgButtons buttons) {
  MessageRequest req;
  req.title = kDefaultTitle;
  req.icon = MsgIcon::None;
  // The slot line ends in CR LF; slot 13 gives a first line ending in 2.
  req.text = std::string(kAuthSlot) + AuthSlotNumberText(slot) + "\r\n" + text;
  req.buttons = buttons;
  return req;
}

}  // namespace

std::int16_t GetAuthErrMsg(std::int32_t code, bool okOnly, std::int32_t slot) {
  const std::string text = GetAuthErrText(code);
  if (okOnly) {
    if (Ui().dialogs) Ui().dialogs->Message(AuthBox(slot, " " + text + " ", MsgButtons::Ok));
    // Returns Yes even if no box could be shown, so a plain notice does not stop the caller,
    // whereas the question below answers No in that case.
    return kAnswerYes;
  }
  return AskContinueAfterPackageText(text, slot);
}

std::int16_t AskContinueAfterPackageText(const std::string& text, std::int32_t slot) {
  // The question follows the message on the same line; `text` must already be CP932, as it is
  // joined unconverted.
  const MessageRequest req = AuthBox(slot, text + " " + kAuthAsk, MsgButtons::YesNo);
  if (!Ui().dialogs) return kAnswerNo;
  return Ui().dialogs->Message(req) == kAnswerYes ? kAnswerYes : kAnswerNo;
}

}  // namespace kiptel
