// The printout of the TLS editor's own sheets: window texts in, exact lines
// out (label/value rows with the value at cell 25, grids by the listing
// rule, the server-certificate lines without the passphrase).
#include "app/editors/zgtls/print.h"

#include "app/editors/zgtls/frame.h"
#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

namespace kiptel::zgtls {
namespace {

using kiptel::testing::FakeForm;

// Feeds made-up window texts through the TLS sheet printers and compares what reaches a recording
// sink with exact lines. The fixture loads a fake form with the tab captions and header texts;
// each sheet test adds that sheet's own controls, calls one PrintCom function and reads the
// recorded lines. Widths count CP932 bytes, so expected texts go through Sj first: a half-width
// katakana takes one cell and a full-width character two. The last test needs no form and checks
// only the order and number of the print steps.
std::string Sj(const char* utf8) { return Utf8ToCp932Lossy(utf8); }
std::string Sp(std::size_t n) { return std::string(n, ' '); }

// The texts set here make the five header lines that open a printed sheet: title with tab caption,
// blank, slot, source, blank. A sheet's own content therefore starts at lines[5].
class TlsPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    kiptel::Setup().Reset();
    // Slot 10 is printed as the single character A, which the header's third line checks.
    App().CurSlot = 10;
    kiptel::Setup().Record(10).SetProtocolCode(83);
    // Gives each tab a placeholder caption first; a later Add of the same name replaces the text,
    // so a test sets only the caption of the tab it prints.
    for (int t = 0; t < kTabCount; ++t) form.Add(ControlName("stabSetup", t)).text = "t" + std::to_string(t);
    form.Add("stabSetup_4").text = Sj("通信(2)");
    form.Add("lblYomimoto").text = Sj("読込元 ：");
    form.Add("lblRead").text = "KOB";
  }
  void TearDown() override {
    // The setup and application state are global to the process, so slot 10's record would
    // otherwise carry over into the next test.
    kiptel::Setup().Reset();
    ResetAppState();
  }
  void Address(const char* array, std::array<const char*, 4> parts) {
    for (int i = 0; i < 4; ++i) form.Add(ControlName(array, i)).text = parts[static_cast<std::size_t>(i)];
  }

  // Has to stay declared before w, whose initialiser takes the form; members are built in
  // declaration order.
  FakeForm form;
  SheetWindow w{form, Sj("ｾｯﾄｱｯﾌﾟ情報（全銀TLS）"), "stabSetup"};
  RecordingPrintSink out;
};

TEST_F(TlsPrint, CertificateRevocationProxyAndServerCertificates) {
  form.Add("lblCRL").text = Sj("失効リスト更新");
  form.Add("lblProxy").text = Sj("proxyｻｰﾊﾞｰ");
  form.Add("lblProxyIP").text = Sj("IPｱﾄﾞﾚｽ");
  // The boxes hold bare numbers and the printout right-aligns each in three cells, so 10, 1, 200,
  // 3 becomes " 10.  1.200.  3".
  Address("txtProxyIP", {"10", "1", "200", "3"});
  form.Add("lblProxyPort").text = Sj("ﾎﾟｰﾄ");
  form.Add("txtProxyPort").text = "8080";
  form.Add("frmServerCERT").text = Sj("ｻｰﾊﾞｰ証明書");
  form.Add("lblValidSCERT").text = Sj("有効な証明書");
  form.Add("cboValidSCERT").text = "scert002";
  form.Add("lblConfSCERT").text = Sj("証明書設定");
  form.Add("lblEraseSCERT").text = Sj("消去");
  form.Add("lblPassphrase").text = Sj("ﾊﾟｽﾌﾚｰｽﾞ");
  ZtlsExtRecord r;
  InitExpParamTlsRecord(r);
  // Block 0 is printed as scert001. Its erase flag becomes the レ mark and its passphrase five
  // asterisks, whatever the passphrase's length; the untouched block 1 gives the scert002 row with
  // blanks in the mark's place.
  r.ServerCertBlocks[0].Erase = 1;
  r.ServerCertBlocks[0].Passphrase = "secret-pass";
  const PrintGrid grid{{Sp(7), "URL" + Sp(77), Sj("ｲﾝﾀｰﾊﾞﾙ "), Sj("対象証明書")},
                       {"CRL001", "http://crl", "60", Sj("双方")}};

  PrintCom2(out, w, grid, r);
  const std::vector<std::string> want{
      Sj("ｾｯﾄｱｯﾌﾟ情報（全銀TLS）-通信(2)"),
      "",
      Sj("ｽﾛｯﾄA"),
      Sj("読込元 ：KOB"),
      "",
      Sj("失効リスト更新"),
      Sp(8) + "URL" + Sp(78) + Sj("ｲﾝﾀｰﾊﾞﾙ ") + " " + Sj("対象証明書") + " ",
      "CRL001  http://crl" + Sp(71) + "60" + Sp(7) + Sj("双方") + Sp(7),
      "",
      Sj("proxyｻｰﾊﾞｰ"),
      Sp(4) + Sj("IPｱﾄﾞﾚｽ") + Sp(14) + " 10.  1.200.  3",
      Sp(4) + Sj("ﾎﾟｰﾄ") + Sp(17) + "8080",
      "",
      Sj("ｻｰﾊﾞｰ証明書"),
      Sp(4) + Sj("有効な証明書") + Sp(9) + "scert002",
      Sp(4) + Sj("証明書設定") + Sp(6) + Sj("消去") + Sp(2) + Sj("ﾊﾟｽﾌﾚｰｽﾞ"),
      Sp(4) + "scert001" + Sp(8) + Sj("レ") + Sp(4) + "*****",
      Sp(4) + "scert002" + Sp(8) + Sp(6),
  };
  EXPECT_EQ(out.Lines(), want);
  // Checked apart from the exact comparison, so that editing the expected rows can't let the plain
  // passphrase into the printout unnoticed.
  for (const auto& line : out.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos);
}

// Each column as wide as its widest cell and the gap: a phone number or an
// address as long as the heading's field no longer runs into the next cell.
TEST_F(TlsPrint, RemoteInformation) {
  form.Add("stabSetup_5").text = Sj("通信(3)");
  form.Add("fraSetup_5").text = Sj("発信時ﾘﾓｰﾄ情報");
  // The second row has a telephone number and an address of 14 characters, wider than their
  // headings of 12 and 13 cells, so here the data sets those two column widths.
  const PrintGrid grid{{Sj("　　　"), Sj("端末電話番号"), Sj("接続先IPｱﾄﾞﾚｽ"), Sj("接続先ﾎﾟｰﾄ番号"), Sj("クライアント証明書")},
                       {"007", "0311", "10.0.0.1", "5020", "ccert007"},
                       {"012", "03123456789012", "192.168.100.12", "5020", "NONE"}};
  PrintCom3(out, w, grid);
  const auto lines = out.Lines();
  // Five header lines, the frame's caption, the heading row, two entries and a closing blank line.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[5], Sj("発信時ﾘﾓｰﾄ情報"));
  EXPECT_EQ(lines[6], Sj("　　　") + Sp(1) + Sj("端末電話番号") + Sp(3) + Sj("接続先IPｱﾄﾞﾚｽ") + Sp(2) +
                          Sj("接続先ﾎﾟｰﾄ番号") + Sp(1) + Sj("クライアント証明書") + Sp(1));
  // The columns are 7, 15, 15, 15 and 19 cells wide, gap included. The telephone column is 14 + 1,
  // so 0311 gets 11 blanks; the last is the 18-cell certificate heading + 1, so ccert007 gets 11
  // as well.
  EXPECT_EQ(lines[7], "007" + Sp(4) + "0311" + Sp(11) + "10.0.0.1" + Sp(7) + "5020" + Sp(11) + "ccert007" + Sp(11));
  EXPECT_EQ(lines[8], "012" + Sp(4) + "03123456789012" + Sp(1) + "192.168.100.12" + Sp(1) + "5020" + Sp(11) + "NONE" +
                          Sp(15));
  EXPECT_EQ(lines[9], "");
}

TEST_F(TlsPrint, ConnectionSheet) {
  form.Add("stabSetup_3").text = Sj("通信(1)");
  // PrintCom1 gets no record, so labels and values alike come from these window texts. The
  // full-width blanks that open some labels are part of the caption and count two cells each.
  const std::pair<const char*, const char*> texts[] = {
      {"lblZGTLSconf", "全銀TLS設定"}, {"lblInternetIP", "　　ｲﾝﾀｰﾈｯﾄIPｱﾄﾞﾚｽ"}, {"lblInternetNM", "　　ﾈｯﾄﾏｽｸ"},
      {"lblInternetGW", "　　ｹﾞｰﾄｳｪｲｱﾄﾞﾚｽ"}, {"lblLAN1Nego", "　　LAN１"}, {"cboLAN1Nego", "100F"},
      {"lblDNSServer", "DNSｻｰﾊﾞｰ"}, {"lblPrimDNS", "　　ﾌﾟﾗｲﾏﾘｰ"}, {"lblSecoDNS", "　　ｾｶﾝﾀﾞﾘｰ"},
      {"lblZGConf", "全銀設定"}, {"lblServerPort", "　　全銀TLSｻｰﾊﾞ-ﾎﾟｰﾄ"}, {"txtServerPort", "5020"},
      {"lblMaxTextLen", "　　最大ﾃｷｽﾄ長"}, {"cboMaxTextLen", "8192"}, {"lblCRCount", "　　連続受信回数"},
      {"txtCRCount", "3"}, {"lblClientAuth", "ｸﾗｲｱﾝﾄ認証"}, {"cboClientAuth", "する"},
      {"lblTLSv_0", "TLSﾊﾞｰｼﾞｮﾝ"}, {"cboTLSv", "TLS1.2"},
      {"lblCutCallWaitTimer", "切断通知待ちﾀｲﾏｰ(秒単位)"}, {"txtCom1Data_0", "60"},
      {"lblCallCompWaitTimer", "発呼完了待ちﾀｲﾏｰ(秒単位)"}, {"txtCom1Data_1", "61"},
      {"lblIncomPermWaitTimer", "着呼許可待ちﾀｲﾏｰ(秒単位)"}, {"txtCom1Data_2", "62"},
      {"lblSENSEWaitTimer", "ｾﾝｽ待ちﾀｲﾏｰ(秒単位)"}, {"txtCom1Data_3", "255"},
      {"lblNoCommWaitTimer", "無通信ﾀｲﾏｰ(秒単位)"}, {"txtCom1Data_4", "600"},
      {"lblBscMaxTextLength", "上位ｻｰﾊﾞｰ最大ﾃｷｽﾄ長"}, {"txtCom1Data_5", "2048"},
      {"lblSenSeOnSet", "入力確認ｾﾝｽ"}, {"cboCom1Sense", "使用"}, {"lblConnectPrioSet", "ｺﾈｸｼｮﾝ優先度"},
      {"cboCom1Con", "本体側を優先"}, {"Com1NGNotice", "通信異常終了通知"}, {"cboCom1NG", "入力する"},
      {"Label7", "着呼制御"}, {"cboCom1Tyaku", "なし"}, {"Label9", "発呼完了ｽﾃｰﾀｽ"}, {"cboCom1Stat", "追加あり"},
  };
  for (const auto& [name, text] : texts) form.Add(name).text = Sj(text);
  Address("txtInternetIP", {"192", "168", "1", "10"});
  Address("txtInternetNM", {"255", "255", "255", "0"});
  Address("txtInternetGW", {"0", "0", "0", "0"});
  Address("txtPrimDNS", {"8", "8", "8", "8"});
  Address("txtSecoDNS", {"8", "8", "4", "4"});

  PrintCom1(out, w);
  const auto lines = out.Lines();
  // Fourteen lines of settings follow the header, then a blank and eleven rows of timers and
  // choices. Unlike the remote sheet, this one ends without a blank line.
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], Sj("ｾｯﾄｱｯﾌﾟ情報（全銀TLS）-通信(1)"));
  EXPECT_EQ(lines[5], Sj("全銀TLS設定"));
  // Indent 4, the label with its full-width blanks, the value at cell 25.
  EXPECT_EQ(lines[6], Sp(4) + Sj("　　ｲﾝﾀｰﾈｯﾄIPｱﾄﾞﾚｽ") + Sp(3) + "192.168.  1. 10");
  // Indent 4, label 9 (two full-width blanks, LAN and a full-width digit) and 12 blanks reach cell
  // 25.
  EXPECT_EQ(lines[9], Sp(4) + Sj("　　LAN１") + Sp(12) + "100F");
  EXPECT_EQ(lines[10], Sj("DNSｻｰﾊﾞｰ"));
  EXPECT_EQ(lines[12], Sp(4) + Sj("　　ｾｶﾝﾀﾞﾘｰ") + Sp(10) + "  8.  8.  4.  4");
  EXPECT_EQ(lines[15], Sp(4) + Sj("　　最大ﾃｷｽﾄ長") + Sp(7) + "8192");
  // This row has no indent, so the padding grows instead: label 10 + 15 blanks is again 25.
  EXPECT_EQ(lines[17], Sj("ｸﾗｲｱﾝﾄ認証") + Sp(15) + Sj("する"));
  EXPECT_EQ(lines[18], Sj("TLSﾊﾞｰｼﾞｮﾝ") + Sp(15) + "TLS1.2");
  EXPECT_EQ(lines[19], "");
  // The label fills 24 cells, leaving a single blank before the value; one cell more and the two
  // would touch.
  EXPECT_EQ(lines[20], Sj("切断通知待ちﾀｲﾏｰ(秒単位)") + Sp(1) + "60");
  EXPECT_EQ(lines[28], Sj("通信異常終了通知") + Sp(9) + Sj("入力する"));
  EXPECT_EQ(lines[29], Sj("着呼制御") + Sp(17) + Sj("なし"));
  EXPECT_EQ(lines[30], Sj("発呼完了ｽﾃｰﾀｽ") + Sp(12) + Sj("追加あり"));
}

// The first flag picks the shorter parameter printout and the second adds the network service
// pages to it. The counts pin the page layout, so adding or dropping a break has to be matched
// here.
TEST(TlsPrintPlan, PagesAndSteps) {
  using S = PrintStep;
  const auto full = PrintPlan(false, false);
  EXPECT_EQ(full.front(), S::UserInfo);
  EXPECT_EQ(std::count(full.begin(), full.end(), S::Break), 7);
  EXPECT_EQ(std::count(full.begin(), full.end(), S::PageStart), 4);
  const auto param = PrintPlan(true, false);
  // The shorter plan ends on a page break and leaves out the user information that opens the full
  // one.
  EXPECT_EQ(param.back(), S::Break);
  EXPECT_EQ(std::count(param.begin(), param.end(), S::Snmp), 0);
  EXPECT_EQ(std::count(param.begin(), param.end(), S::UserInfo), 0);
  EXPECT_EQ(std::count(param.begin(), param.end(), S::Com3), 1);
  const auto paramSnmp = PrintPlan(true, true);
  EXPECT_EQ(std::count(paramSnmp.begin(), paramSnmp.end(), S::Sntp), 1);
}

}  // namespace
}  // namespace kiptel::zgtls
