// Model check and protocol scan of setup files.
#include "app/setupdata/cfgfile/check.h"
#include "tests/setupdata/files_support.h"

#include <gtest/gtest.h>

namespace kiptel::cfgfile {
namespace {

// Feeds small setup-file texts, put together by this helper from a slot number and key lines, to
// the model check, the line helpers and the protocol scan. The model check sorts a text into kinds
// 1 to 4 by what slots 13 and 14 hold, then accepts or refuses it for the running model. The scan
// compares, slot by slot, the protocol name found in the text with that of the configured code.
// The tests share no state.
std::string Section(int slot, const std::string& body) {
  return "[BEGIN_SETUP_" + std::to_string(slot) + "]\r\n" + body + "\r\n";
}

TEST(SetupFileCheck, ModelTable) {
  const std::string s13std = Section(13, "PROTCOLKIND=0\r\nPARAMETER_CH1=00\r\nPARAMETER_CH2=00");
  const std::string s13ch3 = Section(13, "PROTCOLKIND=0\r\nPARAMETER_CH3=00");
  const std::string s13x25 = Section(13, "PROTCOLKIND=4\r\nPARAMETER_CH2=*\r\nPARAMETER_CH3=*");
  const std::string s14 = Section(14, "PROTCOLKIND=0");
  struct Case {
    const char* what;
    std::string file;
    int fileKind;
  };
  const Case shapes[] = {
      {"slots 13 and 14", s13std + s14, 2},
      {"lower-case slot 14", "[begin_setup_14]\r\nprotcolkind=1\r\n", 2},
      {"slot 13 with channel 3", s13ch3, 2},
      {"slot 13 without channel 3", s13std, 3},
      {"slot 13 code 4", s13x25, 4},
      {"neither 13 nor 14", Section(1, "PROTCOLKIND=0"), 1},
      {"positional", "[BEGIN_SETUP]\r\n1\r\n[END_SETUP]\r\n", 1},
      {"empty", "", 1},
  };
  // Accepted per run model 1, 2, 3.
  const bool accepted[5][3] = {{}, {true, false, false}, {false, true, false}, {false, false, true},
                               {false, true, true}};
  const char* kTq5160 = "TQ-5160\x82\xC5";  // "TQ-5160で"
  for (const Case& c : shapes) {
    for (int model = 1; model <= 3; ++model) {
      ModelCheckResult r = CheckCfgFileModel(c.file, model);
      EXPECT_EQ(r.fileKind, c.fileKind) << c.what;
      // Rows go by file kind, columns by model less one: kind 4 on model 3 reads accepted[4][2],
      // which is true. Row 0 is a filler, since the kinds start at 1.
      EXPECT_EQ(r.accepted, accepted[c.fileKind][model - 1]) << c.what << " on model " << model;
      // A refusal must carry a message and an acceptance none.
      EXPECT_EQ(r.message.empty(), r.accepted) << c.what;
    }
  }
  EXPECT_NE(CheckCfgFileModel(s13std + s14, 1).message.find(kTq5160), std::string::npos);
  EXPECT_TRUE(CheckCfgFileModel(Section(1, "PROTCOLKIND=0"), 0).accepted);  // model code 0 is TQ-5180
  // Compared byte for byte in CP932. The literal is split after \x83 because a C right behind it
  // would be read as one more hex digit.
  EXPECT_EQ(CheckCfgFileModel(s13x25, 1).message,
            "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBD\x83t\x83@\x83" "C\x83\x8B\x82\xCDTQ-5160\x82\xDC\x82\xBD\x82\xCD"
            "TQ-5130\x82\xC5\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xBD\x82\xE0\x82\xCC\x82\xC5\x82\xB7\x81" "B");
}

TEST(SetupFileCheck, LineHelpers) {
  std::string k, v;
  // The cut is at the first equals sign, so the second one stays in the value; blanks and the tab
  // are trimmed from both parts.
  SplitKeyValue("\x81\x40 KEY = va=lue\t", k, v);  // full-width blank in front
  EXPECT_EQ(k, "KEY");
  EXPECT_EQ(v, "va=lue");
  EXPECT_EQ(GetSectionName(" [ A ] "), "A");
  EXPECT_FALSE(IsSectionLine("[A"));
  // A trail byte 0x81 followed by 0x40 is not a full-width blank.
  EXPECT_EQ(TrimBlank("\x83\x81\x40"), "\x83\x81\x40");
  // The section is found although its case differs, and the value is the 2 of the first line, not
  // the 3 of the later b line.
  EXPECT_EQ(GetFileKeyValue("[S]\r\nA=1\r\n[T]\r\nB=2\r\nb=3\r\n", "t", "B"), "2");
  EXPECT_EQ(GetFileKeyValue("[S]\r\nA=1\r\n", "T", "A"), "");
}

TEST(SetupFileCheck, ProtocolScan) {
  const std::string file = Section(0, "PROTCOLKIND=3") + Section(1, "PROTCOLKIND=5") + Section(2, "PROTCOLKIND=81") +
                           Section(3, "PROTCOLKIND=82") + Section(4, "PROTCOLKIND=99") +
                           Section(5, "PROTCOLKIND=6") + Section(20, "PROTCOLKIND=1") + "[BEGIN_SETUP_6]";
  std::array<bool, kSlotCount> enabled{};
  std::array<int, kSlotCount> configured{};
  enabled.fill(true);
  // The text has code 6 here against a configured 0; if the slot were enabled, the two names would
  // differ.
  enabled[5] = false;
  // An unknown code or a missing section is no mismatch: slot 4 has 99 against 1, and slot 7 has
  // no section against 7.
  configured = {0, 4, 81, 8, 1, 0, 2, 7, 0, 0, 0, 0, 0, 0, 0};
  ProtocolScanResult r = ScanSetupFileProtocols(file, enabled, configured, {});
  struct Expect {
    int slot;
    bool mismatch;
    std::string fileName;
  };
  const Expect cases[] = {
      {0, false, "BSC"},                                   // 3 against 0: same name
      {1, true, "X25A"},                                   // 5 against 4
      {2, false, "\x91S\x8B\xE2TCP+EP"},                   // 全銀TCP+EP
      {3, true, "\x83J\x83X\x83^\x83\x80"},                // カスタム against 全銀TCP
      {4, false, kProtocolNotFound},                       // unknown code
      {5, false, "B\x89\xFC\x94\xBC\x93\xF1\x8F" "d"},     // not enabled: never marked
      {6, false, kProtocolNotFound},                       // header at the end of the file
      {7, false, kProtocolNotFound},                       // no section
  };
  for (const Expect& e : cases) {
    EXPECT_EQ(r.table[static_cast<std::size_t>(e.slot)].mismatch, e.mismatch) << e.slot;
    EXPECT_EQ(r.table[static_cast<std::size_t>(e.slot)].fileName, e.fileName) << e.slot;
  }
  EXPECT_EQ(r.table[1].configuredName, "X25(DDX)");
  EXPECT_EQ(r.table[5].configuredName, "");
  EXPECT_TRUE(r.anyMismatch);
  // Giving slots 1 and 3 the codes of the text, 5 and 82, must clear the overall flag, although
  // slots 4, 6 and 7 still have no protocol found.
  configured[1] = 5;
  configured[3] = 82;
  EXPECT_FALSE(ScanSetupFileProtocols(file, enabled, configured, {}).anyMismatch);
}

}  // namespace
}  // namespace kiptel::cfgfile
