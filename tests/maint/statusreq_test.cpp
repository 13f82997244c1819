// Status window: value texts, printout and the read loop.
#include "app/maint/statusreq.h"

#include <gtest/gtest.h>

#include "app/services/print.h"

namespace kiptel {
namespace {

// Follows a status record from bytes to texts, from texts to printed lines, and through the loop
// that reads it for several slots. MakeRecord builds the input for the first two: nine numbers at
// 4-byte steps, then four 9-byte text fields from offset 36. StatusValueTexts turns it into ten
// texts, as bytes 2 to 5 of the nine numbers join into one address.
StatusRecord MakeRecord() {
  StatusRecord r{};
  const std::uint8_t nums[] = {0x0A, 0x5, 192, 168, 0, 10, 0x3C, 0x00, 0xFF};
  for (std::size_t i = 0; i < 9; ++i) r[4 * i] = nums[i];
  const char* texts[] = {"KOB-A", "MAINPRG", "V01L02", "26/01/02"};
  // The fields start at 36, 45, 54 and 63. The longest text has eight characters, so a zero still
  // ends it inside its nine bytes.
  for (std::size_t t = 0; t < 4; ++t)
    for (std::size_t k = 0; texts[t][k] != 0; ++k) r[36 + 9 * t + k] = static_cast<std::uint8_t>(texts[t][k]);
  return r;
}

TEST(StatusReq, ValueTexts) {
  const auto v = StatusValueTexts(MakeRecord());
  const std::array<std::string, 10> want = {"A", "05", "192.168.0.10", "3C", "00", "FF",
                                            "KOB-A", "MAINPRG", "V01L02", "26/01/02"};
  EXPECT_EQ(v, want);
  // A short buffer reads as zeros, never past its end.
  const std::array<std::uint8_t, 5> shortRec = {0x12, 1, 2, 3, 4};
  // Five bytes cover the first number only in part, yet its low byte gives "12"; the last text
  // would start at offset 63 and so comes out empty.
  EXPECT_EQ(StatusValueTexts(shortRec)[0], "12");
  EXPECT_EQ(StatusValueTexts(shortRec)[9], "");
}

TEST(StatusReq, CaptionBytes) {
  EXPECT_EQ(kStatusCaptions[0], "\xBD\xDB\xAF\xC4 No.\x81\x46");                        // ｽﾛｯﾄ No.：
  EXPECT_EQ(kStatusCaptions[3], "\x8A\xEE\x94\xC2\x82\x68\x82\x63\x81\x46");            // 基板ＩＤ：
  EXPECT_EQ(kStatusCaptions[4], "\x8A\xEE\x94\xC2\xBD\xC3\xB0\xC0\xBD\x31\x81\x46");  // 基板ｽﾃｰﾀｽ1：
}

TEST(StatusReq, PrintLinesAndSteps) {
  RecordingPrintSink sink;
  int steps = 0;
  PrintStatus(sink, "MCU", StatusValueTexts(MakeRecord()), [&] { ++steps; });
  // One step more than the ten values printed.
  EXPECT_EQ(steps, 11);
  const auto t = sink.Transcript();
  ASSERT_EQ(t.size(), 18u);
  EXPECT_EQ(t[0], kStatusCaption);
  EXPECT_EQ(t[2], "MCU");
  EXPECT_EQ(t[4], kStatusFrameCaption);
  EXPECT_EQ(t[6], std::string(kStatusCaptions[0]) + "  A");  // 10-byte caption padded to 12
  EXPECT_EQ(t[10], std::string(kStatusCaptions[4]) + "00");  // 12-byte caption not padded
  EXPECT_EQ(t[12], "");
  EXPECT_EQ(t[16], std::string(kStatusCaptions[9]) + "    26/01/02");
  EXPECT_EQ(t.back(), "<end>");
}

TEST(StatusReq, ReadLoopStopsAndKeepsEarlierRecords) {
  struct Case { int failSlot; bool cont; std::vector<int> wantFailed; std::vector<int> wantRead; int steps; };
  // Slots 1, 3 and 7 are selected. When slot 3 fails and the user stops, slot 7 is marked failed
  // without being tried and only slot 1 counts as a step; on continuing, the failed slot counts
  // too, giving 3.
  const Case cases[] = {
      {-1, true, {}, {1, 3, 7}, 3},
      {3, false, {3, 7}, {1}, 1},
      {3, true, {3}, {1, 7}, 3},
  };
  for (const auto& c : cases) {
    StatusState st;
    st.records[3][0] = 0x33;  // read before
    st.valid[3] = -1;
    std::array<std::int16_t, 15> sel{}, failed{};
    // A mark left from an earlier run, on a slot not selected now; the loop must clear it.
    failed[0] = -1;
    sel[1] = sel[3] = sel[7] = -1;
    std::vector<int> read;
    int steps = 0;
    ReadStatusSlots(
        st, sel, failed,
        [&](int s, StatusRecord& rec) -> std::int32_t {
          rec[0] = 0x77;  // a failing read may have scribbled
          if (s == c.failSlot) return 12345;
          read.push_back(s);
          return 0;
        },
        [&](std::int32_t code) { EXPECT_EQ(code, 12345); return c.cont; }, [&] { ++steps; });
    EXPECT_EQ(read, c.wantRead);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(failed[0], 0);
    for (int s : c.wantFailed) EXPECT_EQ(failed[static_cast<std::size_t>(s)], -1) << s;
    if (c.failSlot == 3) {
      // The reader wrote 0x77 before failing, so the old 0x33 survives only if a record is stored
      // after its read succeeds.
      EXPECT_EQ(st.records[3][0], 0x33);
      EXPECT_EQ(st.valid[3], -1);
    }
  }
}

}  // namespace
}  // namespace kiptel
