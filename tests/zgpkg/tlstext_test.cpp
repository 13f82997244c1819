// The TLS package texts: what the writers make, how ParseParamLine splits a
// line, and the readers' refusals of lines that break the format.
#include <gtest/gtest.h>

#include "app/zgpkg/tlstext.h"

namespace kiptel {
namespace {

ZtlsExtRecord Default() {
  ZtlsExtRecord r;
  InitExpParamTlsRecord(r);
  return r;
}

TEST(ZgPkgTlsText, DefaultSlotTexts) {
  const ZtlsExtRecord r = Default();
  std::string text, crl, suites, setup;
  WriteTlsParamText(text, r, false, true);
  WriteCrlText(crl, r, false);
  WriteCipherSuitesText(suites, r, false);
  WriteTlsSetupText(setup, r, true);
  EXPECT_EQ(text, "filever=1\nserver_cert=1\nscert1=ON,,ON,8\nscert2=ON,,ON,8\n");
  EXPECT_EQ(crl, "");
  EXPECT_EQ(suites, "");
  EXPECT_EQ(setup, "tlsfilever=1\r\nserver_cert=1\r\nscert1=ON,,ON,8\r\nscert2=ON,,ON,8\r\n");
}

TEST(ZgPkgTlsText, WrittenTextsReadBack) {
  ZtlsExtRecord r = Default();
  r.ServerCert = 1;
  r.ClientAuth = 0;
  r.TlsVersion = 12;
  r.ServerCertBlocks[1] = {1, "phrase", {}};
  r.Remote[11] = {12, "0312345678", {192, 168, 1, 12}, "05020", 7};
  r.Remote[20] = {21, "", {10, 0, 0, 1}, "80", 0};
  r.Crl[0] = {"http://crl/a", 10, 3};
  r.Crl[7] = {"http://crl/b", 65535, 2};  // the sheet's whole range
  r.ServerCertBlocks[0].Suites[0] = {"AES128", -1};
  r.ServerCertBlocks[0].Suites[1] = {"AES256", 0};
  std::string text, crl, suites;
  WriteTlsParamText(text, r, false, true);
  WriteCrlText(crl, r, true);
  WriteCipherSuitesText(suites, r, false);
  EXPECT_NE(text.find("out_remote=12,0312345678,192.168.1.12,05020,ccert007\n"), std::string::npos);
  EXPECT_NE(text.find("out_remote=21,,10.0.0.1,80,NONE\n"), std::string::npos);
  EXPECT_EQ(crl, "crl1=http://crl/a,10,ON,ON\r\ncrl8=http://crl/b,65535,OFF,ON\r\n");
  EXPECT_EQ(suites, "ciphersuite=AES128,ON\nciphersuite=AES256,OFF\n");

  ZtlsExtRecord back = Default();
  ASSERT_TRUE(ReadTlsParamText(back, text));
  ASSERT_TRUE(ReadCrlText(back, crl));
  ASSERT_TRUE(ReadCipherSuitesText(back, 1, suites));
  ASSERT_TRUE(ReadCipherSuitesText(back, 2, suites));
  EXPECT_EQ(back.ServerCert, 1);
  EXPECT_EQ(back.ClientAuth, 0);
  EXPECT_EQ(back.TlsVersion, 12);
  EXPECT_EQ(back.ServerCertBlocks[1].Erase, 1);
  EXPECT_EQ(back.ServerCertBlocks[1].Passphrase, "phrase");
  EXPECT_EQ(back.Remote[11].Port, "5020");  // the port comes back as its number
  EXPECT_EQ(back.Remote[11].ClientCert, 7);
  EXPECT_EQ(back.Remote[20].ClientCert, 0);
  EXPECT_EQ(back.Crl[7].Target, 2);
  EXPECT_EQ(back.Crl[7].Interval, 65535);
  EXPECT_EQ(back.ServerCertBlocks[1].Suites[0].SuiteName, "AES128");
  EXPECT_EQ(back.ServerCertBlocks[0].Suites[1].Selected, 0);
}

TEST(ZgPkgTlsText, ParseParamLineRules) {
  struct Case {
    const char* line;
    const char* key;
    int number;  // -1: none
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"scert2=ON,pass,ON,8", "scert", 2, {"ON", "pass", "ON", "8"}},
      {"server_cert=1", "server_cert", -1, {"1"}},
      {"crl1 =x", "crl1", 1, {"x"}},            // a blank before "=" leaves the digit in the key
      {" filever = 2 ", "filever", -1, {"2"}},  // blanks around key and value
      {"a=b=c,d", "a", -1, {"c", "d"}},         // values after the last "="
      {"crl3=", "crl", 3, {}},
      {"x, y ,z", "", -1, {"x", "y", "z"}},     // no "=": values only
      {"42=v", "", 42, {"v"}},
  };
  for (const Case& c : cases) {
    const ParamLine p = ParseParamLine(c.line);
    EXPECT_EQ(p.key, c.key) << c.line;
    EXPECT_EQ(p.number.value_or(-1), c.number) << c.line;
    EXPECT_EQ(p.values, c.values) << c.line;
  }
  EXPECT_TRUE(ParseParamLine("crl99999=x").numberTooLarge);
}

TEST(ZgPkgTlsText, ReaderQuirksAndRefusals) {
  // Continuation lines, case, unknown keys, a version with blanks.
  ZtlsExtRecord r = Default();
  ASSERT_TRUE(ReadTlsParamText(r, " filever = 2 \r\nFILEVER=9\r\nother=1\r\n\r\n"));
  EXPECT_EQ(r.TlsVersion, 8);
  EXPECT_EQ(r.TlsFileVersion, 2);
  ASSERT_TRUE(ReadCipherSuitesText(r, 1, "ciphersuite=A,ON\nB,on\n\nC,ON\n"));
  EXPECT_EQ(r.ServerCertBlocks[0].Suites[1].SuiteName, "B");
  EXPECT_EQ(r.ServerCertBlocks[0].Suites[1].Selected, 0);  // "on" is not "ON"
  EXPECT_EQ(r.ServerCertBlocks[0].Suites[2].SuiteName, "");  // after an empty line: no key
  ASSERT_TRUE(ReadCrlText(r, "crl1 =x,1,ON,ON\ncrl2=u,5,ON,OFF\n"));
  EXPECT_EQ(r.Crl[0].Url, "");
  EXPECT_EQ(r.Crl[1].Target, 1);

  const char* badParam[] = {"scert3=ON,p,ON,8\n", "scert1=ON,p\n",        "server_cert=3\n",
                            "out_remote=501,t,1.2.3.4,80,NONE\n",         "out_remote=1,t,1.2.3.256,80,NONE\n",
                            "out_remote=1,t,1.2.3.4,port,NONE\n",         "out_remote=1,t,1.2.3.4,80,cc7\n",
                            "scert1=ON,p,ON,300\n",                       "filever=x\n"};
  for (const char* line : badParam) {
    ZtlsExtRecord s = Default();
    EXPECT_FALSE(ReadTlsParamText(s, line)) << line;
  }
  for (const char* line : {"crl9=u,1,ON,ON\n", "crl1=u,ten,ON,ON\n", "crl1=u\n"}) {
    ZtlsExtRecord s = Default();
    EXPECT_FALSE(ReadCrlText(s, line)) << line;
  }
  std::string many;
  for (int i = 0; i < 101; ++i) many += "ciphersuite=S" + std::to_string(i) + ",ON\n";
  EXPECT_FALSE(ReadCipherSuitesText(r, 1, many));
}

// The last value of a line that ends in CR NUL reads without the CR, as the
// TCP/IP package text does: the line is cut at the NUL, then its line end
// goes.
TEST(ZgPkgTlsText, ALastValueEndingInCrNulReadsWithoutTheCr) {
  using namespace std::string_literals;
  ZtlsExtRecord r = Default();
  ASSERT_TRUE(ReadTlsParamText(r, "scert1=OFF,pp,ON,12\r\0\nout_remote=3,1,1.2.3.4,80,ccert002\r\0\n"s));
  EXPECT_EQ(r.TlsVersion, 12);
  EXPECT_EQ(r.Remote[2].ClientCert, 2);
  ASSERT_TRUE(ReadCrlText(r, "crl1=http://crl/a,60,ON,ON\r\0\r\n"s));
  EXPECT_EQ(r.Crl[0].Target, 3);
  ASSERT_TRUE(ReadCipherSuitesText(r, 1, "ciphersuite=AES128,ON\r\0\n"s));
  EXPECT_EQ(r.ServerCertBlocks[0].Suites[0].Selected, -1);
}

// An entry without a port (an earlier version's sheet kept the box empty)
// is written with the default port and read as it, in the package as in a
// setup file's section: what is written always reads back.
TEST(ZgPkgTlsText, AnEntryWithoutAPortHasTheDefaultPort) {
  ZtlsExtRecord r = Default();
  r.Remote[2] = {3, "", {172, 16, 0, 3}, "", 3};
  std::string text;
  WriteTlsParamText(text, r, true, true);
  EXPECT_NE(text.find("out_remote=3,,172.16.0.3,5020,ccert003\r\n"), std::string::npos) << text;
  for (const char* line : {"out_remote=3,,172.16.0.3,,ccert003\r\n", "out_remote=3,,172.16.0.3, ,NONE\n"}) {
    SCOPED_TRACE(line);
    ZtlsExtRecord back = Default();
    ASSERT_TRUE(ReadTlsParamText(back, line));
    EXPECT_EQ(back.Remote[2].Port, "5020");
    ZtlsExtRecord fromSetupFile = Default();
    ASSERT_TRUE(ApplyTlsSetupItems(fromSetupFile, {{"out_remote", "3", "", "172.16.0.3", "", "NONE"}}));
    EXPECT_EQ(fromSetupFile.Remote[2].Port, "5020");
  }
}

}  // namespace
}  // namespace kiptel
