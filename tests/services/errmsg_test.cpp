// Every row of the message tables, byte-exact. The expected texts are written
// here in UTF-8 and converted through the CP932 codec, so the CP932 bytes of
// the tables are checked against an independent encoding.
#include "app/services/errmsg.h"

#include <gtest/gtest.h>

#include <string>

#include "app/services/appstate.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

// One expected message: its code and its text in UTF-8. The text leaves out what the functions
// under test wrap around it, such as the error frame with its code or the slot line, so each test
// adds the wrapping it expects before converting to CP932.
struct Row {
  std::int32_t code;
  const char* utf8;
};

// Messages that GetErrMsg returns bare, with no frame and no code. The numbering jumps from five
// digits (20017) to six (200018) and skips some values, such as 200023, so a code can't be worked
// out from its place in the list.
const Row kProgramRows[] = {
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
    {200049, "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」で「MCU」が選択されています。\r\n「MCU」で起動するには、ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」を「0」に、\r\niniﾌｧｲﾙの「機種」を「TQ-5170」設定して下さい。"},
    {200050, "ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」のｽﾛｯﾄは\r\niniﾌｧｲﾙ上で無効に設定されています。"},
    {200051, "ｶｽﾀﾑﾃﾞｰﾀに「filever=2」だけの行は設定できません。"},
    {200052, "ｶｽﾀﾑﾃﾞｰﾀに、ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む行は設定できません。"},
    {200053, "ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む文字列は設定できません。"},
    {200100, "SNMPﾏﾈｰｼﾞｬ設定有効時は「IPｱﾄﾞﾚｽ」「ｺﾐｭﾆﾃｨ」を必ず設定してください。"},
    {200101, "SNMPﾄﾗｯﾌﾟ設定有効時は「IPｱﾄﾞﾚｽ」「ｺﾐｭﾆﾃｨ」を必ず設定してください。"},
    {200501, "ハッシュ値が不正です。"},
};

// Messages keyed by the low code, which is what remains of a device code once its base is taken
// off. Every key is below 500, so adding a multiple of 500 never turns one row's code into
// another's. Codes 333 and 334 share one text on purpose of the check: both rows must be present.
const Row kLowRows[] = {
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

// Messages of the package codes, which GetAuthErrMsg shows and GetErrMsg does not know. Row 30010
// stands before 30009; the tests look rows up by code, so the order carries no meaning here.
const Row kAuthRows[] = {
    {30000, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞが設定されていません。"},
    {30001, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞが一致しません。"},
    {30002, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞ復号ｴﾗｰ。"},
    {30003, "認証情報ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ復号ｴﾗｰ。"},
    {30004, "拡張ﾊﾟﾗﾒｰﾀ復号ｴﾗｰ。"},
    {30005, "拡張ﾊﾟﾗﾒｰﾀ暗号化ｴﾗｰ。"},
    {30006, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞ暗号化ｴﾗｰ。"},
    {30007, "認証情報ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ暗号化ｴﾗｰ。"},
    {30008, "拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙ異常。"},
    {30010, "証明書が削除できません。"},
    {30009, "認証情報暗号化ﾊﾟｽﾜｰﾄﾞﾌｧｲﾙ異常。"},
};

// Converts an expected text to CP932. A text that can't be converted is reported with EXPECT,
// because the ASSERT macros return from the function without a value and so can't be used in one
// that returns a string; the empty result then lets the caller carry on.
std::string Sjis(const std::string& utf8) {
  auto s = Utf8ToCp932(utf8);
  EXPECT_TRUE(s.has_value()) << utf8;
  return s.value_or("");
}

// Builds the framed form of a device message. The number shown is the full code, not the low code:
// the timeout row with 1301 gives "[ｴﾗｰ] ﾀｲﾑｱｳﾄ (ｴﾗｰｺｰﾄﾞ = 1301)".
std::string DeviceMessage(const std::string& textUtf8, std::int32_t code) {
  return Sjis("[ｴﾗｰ] " + textUtf8 + " (ｴﾗｰｺｰﾄﾞ = " + std::to_string(code) + ")");
}

TEST(ErrMsg, EveryProgramCodeAlone) {
  // The loop below only visits rows listed in this test, so a row added to the program's table
  // alone would go unnoticed without this comparison of sizes. A new message has to be added in
  // both places.
  ASSERT_EQ(ProgramCodeTable().size(), std::size(kProgramRows));
  for (const auto& row : kProgramRows) EXPECT_EQ(GetErrMsg(row.code), Sjis(row.utf8)) << row.code;
}

TEST(ErrMsg, EveryLowCodeWithEveryBase) {
  ASSERT_EQ(LowCodeTable().size(), std::size(kLowRows));
  for (const auto& row : kLowRows) {
    // The bases run from 0 to 12000 in steps of 500. For row 301, base 1000 gives 1301 and base
    // 12000 gives 12301, and both must find the same text. The highest code reached is 12000 + 400
    // = 12400, still under the point where the reduction changes.
    for (std::int32_t base = 0; base <= 12000; base += 500) {
      const std::int32_t code = base + row.code;
      EXPECT_EQ(GetErrMsg(code), DeviceMessage(row.utf8, code)) << code;
    }
  }
}

// Below 20000 a code without a row still gets the device frame, with a general text inside. From
// 20000 up it gets a plain sentence ending in the code. Code 30000 belongs to that second group
// although the package table lists it, since GetErrMsg doesn't consult that table.
TEST(ErrMsg, CodesOutsideTheTables) {
  const std::string fallback = "通信中にｴﾗｰが発生しました";
  struct {
    std::int32_t code;
    // Already in CP932, because both helpers convert; it is compared without another conversion.
    std::string expect;
  } cases[] = {
      {1301, DeviceMessage("ﾀｲﾑｱｳﾄ", 1301)},
      {12870, DeviceMessage(fallback, 12870)},     // low code 870: above 12,500 only 12,000 comes off
      {12501, DeviceMessage(fallback, 12501)},     // low code 501
      {322, DeviceMessage("DR(DSR)の入力がONしません。", 322)},
      {-1, DeviceMessage(fallback, -1)},
      {0, DeviceMessage(fallback, 0)},
      {499, DeviceMessage(fallback, 499)},
      {19999, DeviceMessage(fallback, 19999)},     // 19,999 - 12,000 = 7,999
      {20004, Sjis("ｽﾛｯﾄが選択されていません。")},
      {20018, Sjis("ｴﾗｰが発生しました。ｴﾗｰｺｰﾄﾞ:20018")},   // the six-digit 200018 is the listed one
      {30000, Sjis("ｴﾗｰが発生しました。ｴﾗｰｺｰﾄﾞ:30000")},
      {2147483647, Sjis("ｴﾗｰが発生しました。ｴﾗｰｺｰﾄﾞ:2147483647")},
  };
  for (const auto& c : cases) EXPECT_EQ(GetErrMsg(c.code), c.expect) << c.code;
}

// Messages in literal CP932 bytes: half-width katakana one byte each, a
// character whose trail byte is 0x5C (予), the device-code frame and the
// program-code fallback.
TEST(ErrMsg, MessageBytes) {
  // These bytes don't pass through the codec, so a conversion fault that affected the table and
  // the expected text alike would still show here. The second literal is split after \x81 because
  // a hex escape takes in every hex digit that follows, and the "A1" behind it would become part
  // of the escape.
  const std::pair<std::int32_t, std::string> cases[] = {
      {20000, "PGM(NFG)\xCC\xA7\xB2\xD9\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
      {20016, "\x93\xAF\x88\xEA\xB8\xDE\xD9\xB0\xCC\xDF\x93\xE0\x82\xCC\x97\x5C\x94\xF5\x8A\xEE\x94\xC2\x82\xCD\x81"
              "A1\x96\x87\x82\xB5\x82\xA9\x90\xDD\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
      {1301, "[\xB4\xD7\xB0] \xC0\xB2\xD1\xB1\xB3\xC4 (\xB4\xD7\xB0\xBA\xB0\xC4\xDE = 1301)"},
      {20018, "\xB4\xD7\xB0\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42\xB4\xD7\xB0\xBA\xB0\xC4\xDE:20018"},
  };
  for (const auto& [code, bytes] : cases) EXPECT_EQ(GetErrMsg(code), bytes) << code;
  // 551 modulo 500 is 51, the row for a wrong password. The trail byte of 不 is written as the
  // letter s, which is no hex digit and so ends the escape before it.
  EXPECT_EQ(GetCommErrDetail(551), "551\x81\x46\xCA\xDF\xBD\xDC\xB0\xC4\xDE\x95s\x90\xB3");
}

TEST(ErrMsg, LowCodeOf) {
  // Values under 500, negative ones included, come back unchanged. Then multiples of 500 come off,
  // so 1301 gives 301 and 11999 gives 499. At the top only 12000 comes off, so 12870 gives 870 and
  // not 370.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {-5, -5}, {0, 0}, {499, 499}, {500, 0}, {1301, 301}, {11999, 499}, {12000, 0}, {12499, 499}, {12870, 870}};
  for (auto [code, low] : cases) EXPECT_EQ(LowCodeOf(code), low) << code;
}

// Only some remainders bring a text with them: 1551 leaves 51 and 12552 leaves 52. Code 302 gives
// just its number, although the low-code table has a message for it.
TEST(ErrMsg, CommErrDetail) {
  struct {
    std::int32_t code;
    std::string expect;
  } cases[] = {
      {1551, Sjis("1551：ﾊﾟｽﾜｰﾄﾞ不正")},
      {52, Sjis("52：ｺﾏﾝﾄﾞﾛｯｸ中")},
      {12552, Sjis("12552：ｺﾏﾝﾄﾞﾛｯｸ中")},   // modulo 500, not the low code
      {302, "302"},
      {-51, "-51"},                          // the remainder keeps the sign
  };
  for (const auto& c : cases) EXPECT_EQ(GetCommErrDetail(c.code), c.expect) << c.code;
}

TEST(ErrMsg, ShowErrMsgBoxAndRaise) {
  // The application state is shared by the whole process, so it is reset before the title is set
  // and again at the end, to keep this title out of later tests.
  ResetAppState();
  App().AppTitle = Sjis("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ");
  testing::FakeUi ui;
  // The answer must be queued before the call, since the fake fails the test on a box it wasn't
  // told to expect.
  ui.dialogs.ExpectMessage(kAnswerOk);
  ShowErrMsg(1301);
  const auto msgs = ui.dialogs.messages();
  ASSERT_EQ(msgs.size(), 1u);
  const auto& m = msgs[0];
  EXPECT_EQ(m.text, DeviceMessage("ﾀｲﾑｱｳﾄ", 1301));
  EXPECT_EQ(m.title, App().AppTitle);
  EXPECT_EQ(m.buttons, MsgButtons::Ok);
  EXPECT_EQ(m.icon, MsgIcon::None);
  EXPECT_EQ(ui.mainWindow.broughtToFront, 1);
  ResetAppState();
}

TEST(ErrMsg, AskContinueOnCommError) {
  testing::FakeUi ui;
  ui.dialogs.ExpectMessage(kAnswerYes);
  ui.dialogs.ExpectMessage(kAnswerNo);
  // Answers are used up in the order they were queued, so the first call gets Yes and the second
  // No, and each is passed back as it is.
  EXPECT_EQ(AskContinueOnCommError(1551), kAnswerYes);
  EXPECT_EQ(AskContinueOnCommError(302), kAnswerNo);
  const auto m = ui.dialogs.messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].text, Sjis("通信ｴﾗｰ(1551：ﾊﾟｽﾜｰﾄﾞ不正)が発生しました。処理を続けますか ?"));
  EXPECT_EQ(m[1].text, Sjis("通信ｴﾗｰ(302)が発生しました。処理を続けますか ?"));
  EXPECT_EQ(m[0].title, "Kiptel2");
  EXPECT_EQ(m[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(m[0].icon, MsgIcon::None);
}

TEST(ErrMsg, EveryPackageCodeInBothBoxes) {
  ASSERT_EQ(AuthErrMsgTable().size(), std::size(kAuthRows));
  for (const auto& row : kAuthRows) {
    // A fresh fake for each row keeps the recorded messages down to this row's two boxes, so the
    // indexes 0 and 1 below hold.
    testing::FakeUi ui;
    ui.dialogs.ExpectMessage(kAnswerOk);
    ui.dialogs.ExpectMessage(kAnswerNo);
    // With true the box has only an OK button, yet the result is kAnswerYes, so a caller can test
    // for Yes in both forms. With false the user's own answer comes back.
    EXPECT_EQ(GetAuthErrMsg(row.code, true, 5), kAnswerYes);
    EXPECT_EQ(GetAuthErrMsg(row.code, false, 5), kAnswerNo);
    const auto m = ui.dialogs.messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, Sjis(std::string(" ｽﾛｯﾄ：5\r\n ") + row.utf8 + " ")) << row.code;
    EXPECT_EQ(m[0].buttons, MsgButtons::Ok);
    // The question form has no space after the line break, unlike the OK form, and puts an
    // ordinary and a full-width space before the question.
    EXPECT_EQ(m[1].text, Sjis(std::string(" ｽﾛｯﾄ：5\r\n") + row.utf8 + " 　処理を続けますか ?")) << row.code;
    EXPECT_EQ(m[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(m[1].title, "Kiptel2");
  }
}

// The slot shown is not always the number passed in: 13 and 14 appear as 2 and 3, while 11 appears
// as the letter B.
TEST(ErrMsg, PackageBoxSlotNumbers) {
  struct {
    std::int32_t code;
    std::int32_t slot;
    std::string expect;
  } cases[] = {
      {30009, 14, " ｽﾛｯﾄ：3\r\n 認証情報暗号化ﾊﾟｽﾜｰﾄﾞﾌｧｲﾙ異常。 "},
      {30009, 11, " ｽﾛｯﾄ：B\r\n 認証情報暗号化ﾊﾟｽﾜｰﾄﾞﾌｧｲﾙ異常。 "},
      {30010, 13, " ｽﾛｯﾄ：2\r\n 証明書が削除できません。 "},
      {12345, 0, " ｽﾛｯﾄ：0\r\n 認証情報暗号化ﾊﾟｽﾜｰﾄﾞﾌｧｲﾙ異常。 "},   // unknown code: the 30009 text
  };
  for (const auto& c : cases) {
    testing::FakeUi ui;
    ui.dialogs.ExpectMessage(kAnswerOk);
    EXPECT_EQ(GetAuthErrMsg(c.code, true, c.slot), kAnswerYes);
    EXPECT_EQ(ui.dialogs.messages().at(0).text, Sjis(c.expect)) << c.code << " slot " << c.slot;
  }
}

}  // namespace
}  // namespace kiptel
