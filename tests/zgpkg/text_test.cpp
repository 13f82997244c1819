// Package text: golden writer output, line readers, array parsers and the
// handling of malformed lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zgpkg/text.h"

namespace kiptel {
namespace {

// InitZtcpRecord and ClearZtcpRecord run in this order give the state that the golden text below
// describes. Other tests use it both as the target of a read and as the reference for "nothing
// changed".
ZtcpExtRecord Defaulted() {
  ZtcpExtRecord r;
  InitZtcpRecord(r);
  ClearZtcpRecord(r);
  return r;
}

// Runs both readers over the same text, because in_opt and in_auth lines and out_remote lines are
// not stored by the same one. The counts stay apart in s3 and s4; a caller that wants the result
// for a line has to add them.
void ReadBoth(ZtcpExtRecord& r, const std::string& text, PackageReadStats* s3 = nullptr,
              PackageReadStats* s4 = nullptr) {
  const PackageReadStats x = ReadCom3Data(r, text);
  const PackageReadStats y = ReadCom4Data(r, text);
  if (s3) *s3 = x;
  if (s4) *s4 = y;
}

const char kDefaultText[] =
    "filever=1\n"
    "in_opt1=CHAP,ON,ON,OFF,0.0.0.0,0\n"
    "in_opt2=CHAP,ON,ON,OFF,0.0.0.0,0\n"
    "in_opt3=CHAP,ON,ON,OFF,0.0.0.0,0\n"
    "in_opt4=CHAP,ON,ON,OFF,0.0.0.0,0\n";

TEST(ZgPkgText, DefaultSlotGoldenText) {
  ZtcpExtRecord r = Defaulted();
  std::string out;
  WriteExpParamText(out, r, false);
  EXPECT_EQ(out, kDefaultText);
  // A record with version 0 is written as filever=1 too, so text with no version line comes back
  // as version 1 after one write and read.
  r.FileVersion = 0;
  std::string zero;
  WriteExpParamText(zero, r, false);
  EXPECT_EQ(zero, kDefaultText);
}

TEST(ZgPkgText, FullRecordRoundTripsWithBothLineEnds) {
  ZtcpExtRecord r = Defaulted();
  r.FileVersion = 3;
  // The ON/OFF members hold list positions, not truth values: ON is 0 and OFF is 1. So {2, 1, 1,
  // 0, 0, ...} at index 2 becomes in_opt3=BOTH,OFF,OFF,ON,..., and the closing 1 in the text goes
  // with a fifth member of 0.
  r.InOpt[2] = {2, 1, 1, 0, 0, {192, 168, 0, 9}};
  // The password is the last value of its line and takes the rest of it, so the comma and the
  // equals sign need no escaping. An Id holding a comma would be split at it.
  r.InAuth[0] = {kInAuthUsed, "user", "p,w=1"};
  // Index 2999 is entry 3000, the highest one the writer puts out. The bytes above 127 must pass
  // through unchanged, and an empty password still counts as a present field.
  r.InAuth[2999] = {kInAuthUsed, "\x83\x65\x83\x58\x83\x67", ""};  // テスト
  r.OutRemote[4].Address = {10, 1, 2, 3};
  r.OutRemote[4].Phone = "0312345678";
  r.OutRemote[4].Port = "5020";
  r.OutRemote[4].AuthMethod = 1;
  r.OutRemote[4].AuthId = "aid";
  r.OutRemote[4].OutIpMode = 1;
  r.OutRemote[4].AuthPassword = "apw";
  r.OutRemote[4].KobId = "kid";
  // In version 3 this is the last value, so it may hold a comma. AuthPassword sits in the middle
  // of the line there and may not.
  r.OutRemote[4].KobPassword = "k,pw";
  std::string lf;
  WriteExpParamText(lf, r, false);
  EXPECT_NE(lf.find("in_opt3=BOTH,OFF,OFF,ON,192.168.0.9,1\n"), std::string::npos);
  EXPECT_NE(lf.find("in_auth=1,user,p,w=1\n"), std::string::npos);
  EXPECT_NE(lf.find("out_remote=5,0312345678,10.1.2.3,5020,PAP,aid,ON,ON,OFF,1,apw,kid,k,pw\n"), std::string::npos);
  std::string crlf;
  WriteExpParamText(crlf, r, true);
  EXPECT_EQ(crlf.back(), '\n');
  EXPECT_EQ(crlf[crlf.size() - 2], '\r');
  for (const std::string* text : {&lf, &crlf}) {
    ZtcpExtRecord back = Defaulted();
    ReadBoth(back, *text);
    EXPECT_EQ(back.FileVersion, 3);
    EXPECT_EQ(back.InOpt, r.InOpt);
    EXPECT_EQ(back.InAuth[0], r.InAuth[0]);
    EXPECT_EQ(back.InAuth[2999], r.InAuth[2999]);
    EXPECT_EQ(back.OutRemote[4], r.OutRemote[4]);
  }
}

// The password is the 11th value of an out_remote line. At version 3 the line is split further
// into KobId and KobPassword; at versions 0 and 1 everything from the 11th value on is the
// password, so the same line gives "pw,kid,kpw". The version line therefore has to come before the
// entries it applies to.
TEST(ZgPkgText, Version1RemainderGoesToAuthPassword) {
  const std::string line = "out_remote=2,1,1.2.3.4,1,CHAP,a,ON,ON,ON,0,pw,kid,kpw\n";
  struct Case {
    std::string prefix;
    std::string pw, kid, kpw;
    std::int16_t ver;
  };
  // The third row shows that blanks around the filever key and value are accepted, while the
  // in_opt and out_remote keys get no such allowance in the malformed-line test.
  const Case cases[] = {
      {"filever=3\n", "pw", "kid", "kpw", 3},
      {"", "pw,kid,kpw", "", "", 0},
      {" filever = 3 \r\n", "pw", "kid", "kpw", 3},
      {"filever=1\n", "pw,kid,kpw", "", "", 1},
  };
  for (const Case& c : cases) {
    ZtcpExtRecord r;
    InitZtcpRecord(r);
    ReadCom4Data(r, c.prefix + line);
    const OutRemoteEntry& e = r.OutRemote[1];
    EXPECT_EQ(e.AuthPassword, c.pw) << c.prefix;
    EXPECT_EQ(e.KobId, c.kid) << c.prefix;
    EXPECT_EQ(e.KobPassword, c.kpw) << c.prefix;
    EXPECT_EQ(r.FileVersion, c.ver) << c.prefix;
  }
}

TEST(ZgPkgText, MalformedAndForeignLinesLeaveTheRecordAlone) {
  struct Case {
    const char* line;
    int rejected;  // by either reader
  };
  // A line whose key is not recognised at all is skipped and counts 0; a recognised key with a bad
  // number, address or field count is rejected and counts 1. A leading blank makes a key unknown,
  // but "out_remote =" with a blank behind it is still recognised and refused.
  const Case cases[] = {
      {"IN_OPT1=PAP,ON,ON,OFF,0.0.0.0,0", 0},       // keys are exact
      {" in_opt1=PAP,ON,ON,OFF,0.0.0.0,0", 0},
      {"in_opt5=PAP,ON,ON,OFF,0.0.0.0,0", 1},       // channel outside 1..4
      {"in_opt0=PAP,ON,ON,OFF,0.0.0.0,0", 1},
      {"in_opt=PAP,ON,ON,OFF,0.0.0.0,0", 1},
      {"in_opt1=PAP,ON,ON,OFF,256.0.0.0,0", 1},     // octet above 255
      {"in_opt1=PAP,ON,ON,OFF,1.2.3,0", 1},
      {"in_opt1=PAP,ON,ON,OFF", 1},                 // fields missing
      {"in_auth=0,id,pw", 1},
      {"in_auth=3002,id,pw", 1},
      {"in_auth=-1,id,pw", 1},
      {"in_auth=1,idonly", 1},
      {"in_auth1=1,id,pw", 1},
      {"out_remote=501,1,1.2.3.4,1,CHAP,a,ON,ON,ON,0,pw", 1},
      {"out_remote=1,1,1.2.3.4,1,MSCHAP,a,ON,ON,ON,0,pw", 1},  // not in out list
      {"out_remote=1,1,1.2.3.4.5,1,CHAP,a,ON,ON,ON,0,pw", 1},
      {"out_remote=1,1,1.2.3.4,1,CHAP,a,ON,ON,ON", 1},
      {"out_remote =1,1,1.2.3.4,1,CHAP,a,ON,ON,ON,0,pw", 1},
      {"no equals sign", 0},
      {"", 0},
  };
  const ZtcpExtRecord before = Defaulted();
  for (const Case& c : cases) {
    ZtcpExtRecord r = before;
    PackageReadStats s3, s4;
    ReadBoth(r, std::string(c.line) + "\n", &s3, &s4);
    // The sum is compared exactly, so a bad line must be counted by one reader and passed over by
    // the other. Counting it in both would give 2.
    EXPECT_EQ(s3.rejected + s4.rejected, c.rejected) << c.line;
    EXPECT_EQ(s3.stored + s4.stored, 0) << c.line;
    EXPECT_EQ(r.InOpt, before.InOpt) << c.line;
    EXPECT_EQ(r.InAuth, before.InAuth) << c.line;
    EXPECT_EQ(r.OutRemote, before.OutRemote) << c.line;
  }
}

TEST(ZgPkgText, InListUnknownTextReadsAsFirstAndEntry3001IsAccepted) {
  ZtcpExtRecord r = Defaulted();
  ReadBoth(r, "in_opt2=MSCHAP,OFF,maybe,ON,1.2.3.4,1\nin_auth=3001,x,y\n");
  // In an in_opt line, text outside the list falls back to position 0: MSCHAP reads as CHAP and
  // "maybe" as ON. The out_remote list is stricter and refuses the line for the same MSCHAP.
  EXPECT_EQ(r.InOpt[1], (InOptEntry{0, 1, 0, 0, 0, {1, 2, 3, 4}}));
  // The reader takes entry 3001 into index 3000, so InAuth needs room for 3,001 entries. 3002 is
  // the first number refused.
  EXPECT_EQ(r.InAuth[3000], (InAuthEntry{kInAuthUsed, "x", "y"}));
  std::string out;
  WriteExpParamText(out, r, false);
  // The writer stops at entry 3000, so an entry 3001 that was read is lost when the record is
  // written again.
  EXPECT_EQ(out.find("in_auth=3001"), std::string::npos);
}

TEST(ZgPkgText, LongLinesAreReadInChunksAndNulCutsALine) {
  std::string chunk;
  const char tail[] = "\r\nb\0c\nlast";
  // The length is passed because the text holds a NUL, at which a plain C string would end; the -1
  // drops the literal's own terminator.
  const std::string text = std::string(1500, 'a') + std::string(tail, sizeof tail - 1);
  std::vector<std::string> lines;
  // pos carries the place in the text from call to call, so it must start at 0 and be left alone
  // between calls.
  std::size_t pos = 0;
  while (NextPackageLine(text, pos, chunk)) lines.push_back(chunk);
  ASSERT_EQ(lines.size(), 4u);
  // One call returns at most 1,023 characters and the next continues the same line: 1500 - 1023 =
  // 477. A caller thus sees an overlong line as two lines. The final "last" is returned although
  // no line end follows it.
  EXPECT_EQ(lines[0].size(), 1023u);
  EXPECT_EQ(lines[1], std::string(477, 'a'));
  EXPECT_EQ(lines[2], "b");
  EXPECT_EQ(lines[3], "last");
}

// A line is cut at its first NUL before its line end is removed: a CR just
// before the NUL goes with the line end, as it would in the text the reader
// of the device library hands over; a CR inside the line stays.
TEST(ZgPkgText, ACrBeforeANulGoesWithTheLineEnd) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A run of CRs before the NUL goes as a whole, and text between the NUL and the line end is
  // dropped, so "x" vanishes while "y" is the next line. "\r\0\n" still yields one empty line,
  // which a caller must not take for the end of the text.
  const Case cases[] = {
      {"b\r\0\n"s, {"b"}},
      {"b\r\0"s, {"b"}},
      {"b\r\0\r\n"s, {"b"}},
      {"b\r\r\0\n"s, {"b"}},
      {"b\0\r\n"s, {"b"}},
      {"b\r\0x\r\ny\n"s, {"b", "y"}},
      {"\r\0\n"s, {""}},
      {"a\rb\0\n"s, {"a\rb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    while (NextPackageLine(c.text, pos, line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
  }
}

// A package line whose last value ends in CR NUL (from the device or a
// package file): read, written, read and written again, the record and the
// text stay the same.
TEST(ZgPkgText, ALastValueEndingInCrNulReadsBackAsWritten) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string password;  // as read: the last value of its line
  };
  const Case cases[] = {
      {"out_remote=500,,1.2.3.4,,NONE,,ON,ON,ON,0,a,b\r\0"s, "a,b"},
      {"out_remote=500,,1.2.3.4,,NONE,,ON,ON,ON,0,a,b\r\0\n"s, "a,b"},
      {"out_remote=500,,1.2.3.4,,NONE,,ON,ON,ON,0,a,b\r\0\r\n"s, "a,b"},
      {"in_auth=7,id,pw\r\0\n"s, "pw"},
      {"filever=3\nout_remote=1,1,1.2.3.4,1,CHAP,a,ON,ON,ON,0,x,y,kpw\r\0\n"s, "kpw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    ZtcpExtRecord r = Defaulted();
    PackageReadStats s3, s4;
    ReadBoth(r, c.text, &s3, &s4);
    // The filever line counts as stored in one reader, so the last case gives 2 and one is taken
    // off. The other cases have no such line and give 1.
    EXPECT_EQ(s3.stored + s4.stored - (c.text.starts_with("filever") ? 1 : 0), 1);
    // The first word of the text picks the field that was last on its line. The out_remote=500
    // cases have no version line, so "a,b" is AuthPassword; under filever=3 the last value is
    // KobPassword.
    const std::string& read = c.text.starts_with("in_auth")   ? r.InAuth[6].Password
                              : c.text.starts_with("filever") ? r.OutRemote[0].KobPassword
                                                              : r.OutRemote[499].AuthPassword;
    EXPECT_EQ(read, c.password);
    std::string first;
    WriteExpParamText(first, r, false);
    ZtcpExtRecord back = Defaulted();
    ReadBoth(back, first);
    EXPECT_EQ(back.InAuth, r.InAuth);
    EXPECT_EQ(back.OutRemote, r.OutRemote);
    std::string second;
    WriteExpParamText(second, back, false);
    EXPECT_EQ(second, first);
  }
}

TEST(ZgPkgText, ArrayParsers) {
  ZtcpExtRecord r = Defaulted();
  // The array form has the channel as an element of its own: "in_opt", "4" rather than "in_opt4".
  // Numbers still start at 1, so this fills InOpt[3].
  EXPECT_TRUE(PerseCom3And4Data(r, {"in_opt", "4", "PAP", "OFF", "ON", "ON", "9.8.7.6", "1"}));
  EXPECT_EQ(r.InOpt[3], (InOptEntry{1, 1, 0, 0, 0, {9, 8, 7, 6}}));
  EXPECT_TRUE(PerseCom3And4Data(r, {"in_auth", "12", "id", "pw"}));
  EXPECT_EQ(r.InAuth[11], (InAuthEntry{kInAuthUsed, "id", "pw"}));
  EXPECT_FALSE(PerseCom3And4Data(r, {"in_auth", "3002", "id", "pw"}));
  EXPECT_FALSE(PerseCom3And4Data(r, {"in_opt", "1", "PAP"}));
  EXPECT_FALSE(PerseCom3And4Data(r, {}));
  EXPECT_FALSE(PerseCom3And4Data(r, {"out_remote"}));

  const std::vector<std::string> v3{"out_remote", "7", "tel", "1.1.1.1", "80", "NONE", "aid",
                                    "OFF",        "ON", "OFF", "1",       "apw", "kid", "kpw"};
  EXPECT_TRUE(PerseCom4Data(r, v3, 3));
  EXPECT_EQ(r.FileVersion, 3);
  EXPECT_EQ(r.OutRemote[6].Number, "7");
  EXPECT_EQ(r.OutRemote[6].AuthMethod, 2);
  EXPECT_EQ(r.OutRemote[6].KobPassword, "kpw");
  // The version argument is stored even when the call fails: entry 600 is above 500 and the result
  // is false, yet FileVersion goes from 3 to 1. The foreign key below behaves alike.
  EXPECT_FALSE(PerseCom4Data(r, {"out_remote", "600"}, 1));
  EXPECT_EQ(r.FileVersion, 1);
  EXPECT_FALSE(PerseCom4Data(r, {"in_opt"}, 3));
  EXPECT_EQ(r.FileVersion, 3);
}

}  // namespace
}  // namespace kiptel

namespace kiptel {
namespace {

// The custom text of a package or a setup file: every line read ends with
// its line end, the last one too (an empty last entry); empty lines stay;
// a line of 1,500 characters comes whole, a NUL cutting it; written back,
// empty lines go.
TEST(ZgPkgText, CustomTextKeepsTheLineEndOfItsLastLine) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines lines;
  };
  const std::string longLine(1500, 'a');
  const Case cases[] = {
      {"", {}},
      {"timer=30\n", {"timer=30", ""}},
      {"x\r\n\r\ny\r\n", {"x", "", "y", ""}},
      {"no end", {"no end", ""}},
      {longLine + "\n", {longLine, ""}},
      {longLine + "\r\n" + longLine, {longLine, longLine, ""}},
      {longLine + std::string(1, '\0') + "tail\nb\n", {longLine, "b", ""}},
      {std::string("x\r\0y\r\nz\n", 8), {"x", "z", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(CusTextLines(c.text), c.lines);
  }
  std::string out;
  WriteCusText(out, CusTextLines("x\n\ny\n"), false);
  EXPECT_EQ(out, "x\ny\n");
  out.clear();
  WriteCusText(out, CusTextLines("x\n\ny\n"), true);
  // With true the text gets CR LF line ends and a filever=2 line both before and after the
  // content; with false it gets neither.
  EXPECT_EQ(out, "filever=2\r\nx\r\ny\r\nfilever=2\r\n");
}

}  // namespace
}  // namespace kiptel
