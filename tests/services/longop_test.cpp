// Texts of the long-operation frame.
#include "app/services/longop.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

// The frame texts are CP932; the expectations are written in UTF-8.
std::string U(const std::string& cp932) { return Cp932ToUtf8Lossy(cp932); }

// Listed slots hold -1 and the rest 0; the indexes are not checked against the array's size.
SlotFlagArray Flags(std::initializer_list<int> slots) {
  SlotFlagArray f{};
  for (int s : slots) f[s] = -1;
  return f;
}

// A half rounds to the even percent: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38. A total
// of 0 gives 0, and 5 of 4 stays at 100.
TEST(LongOpTest, Percent) {
  struct C {
    std::int16_t current, total;
    int percent;
  } cases[] = {{0, 0, 0}, {3, 4, 75}, {4, 4, 100}, {5, 4, 100}, {1, 8, 12}, {3, 8, 38}, {1, 2, 50}, {1, 3, 33},
               {2, 3, 67}, {0, 5, 0}};
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.current, c.total), c.percent) << c.current << "/" << c.total;
  EXPECT_EQ(U(ProgressPanelText(50)), "現在 50%");
}

// Four names fill a line. With no slot finished, the first heading is dropped but its \r stays,
// and the error heading shows even when nothing was selected. Models 2 and 3 pass over slot 0,
// flagged or not, and name index 13 ｽﾛｯﾄ2.
TEST(LongOpTest, ResultList) {
  struct C {
    const char* name;
    int model;
    SlotFlagArray selected, failed;
    std::string text;
  } cases[] = {
      {"two done one failed", 1, Flags({1, 2, 3}), Flags({3}), "正常終了\r  ｽﾛｯﾄ1  ｽﾛｯﾄ2\rｴﾗｰ終了\r  ｽﾛｯﾄ3"},
      {"five done", 1, Flags({0, 1, 2, 3, 4}), Flags({}),
       "正常終了\r  MCU  ｽﾛｯﾄ1  ｽﾛｯﾄ2  ｽﾛｯﾄ3\r  ｽﾛｯﾄ4"},
      {"only failures", 1, Flags({10, 12}), Flags({10, 12}), "\rｴﾗｰ終了\r  ｽﾛｯﾄA  ｽﾛｯﾄC"},
      {"nothing selected", 1, Flags({}), Flags({}), "\rｴﾗｰ終了\r"},
      {"model 2 skips slot 0", 2, Flags({0, 13, 14}), Flags({0}), "正常終了\r  ｽﾛｯﾄ2  ｽﾛｯﾄ3"},
      {"model 3 skips slot 0", 3, Flags({0, 13}), Flags({}), "正常終了\r  ｽﾛｯﾄ2"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(ResultListText(c.model, c.selected, c.failed)), c.text) << c.name;
}

TEST(LongOpTest, RestartList) {
  std::array<std::int16_t, 16> r{};
  r[1] = r[2] = -1;
  EXPECT_EQ(U(RestartQuestionText(RestartListText(1, r))), "ｽﾛｯﾄ1 , ｽﾛｯﾄ2を再起動しますか？");
  r = {};
  for (int s : {0, 1, 2, 3, 4}) r[s] = -1;
  // The break after the fourth name comes before the next separator, so the second line opens with
  // " , ".
  EXPECT_EQ(U(RestartListText(1, r)), "MCU , ｽﾛｯﾄ1 , ｽﾛｯﾄ2 , ｽﾛｯﾄ3\r , ｽﾛｯﾄ4");
  EXPECT_EQ(U(RestartListText(2, r)), "ｽﾛｯﾄ1 , ｽﾛｯﾄ2 , ｽﾛｯﾄ3 , ｽﾛｯﾄ4\r");
  EXPECT_EQ(RestartListCount(2, r), 4);
}

// Index 13 reads ｽﾛｯﾄ2 here too, though no model is passed.
TEST(LongOpTest, SlotErrorListAndUnitAddr) {
  EXPECT_EQ(U(SlotErrorListText(Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟ情報が用意されていません。"), Flags({1, 13}))),
            "ｾｯﾄｱｯﾌﾟ情報が用意されていません。\r\r ｽﾛｯﾄ1 ｽﾛｯﾄ2");
  EXPECT_EQ(UnitAddrNoticeText(Flags({})), "");
  EXPECT_EQ(U(UnitAddrNoticeText(Flags({2}))),
            "\r適用範囲外のﾕﾆｯﾄｱﾄﾞﾚｽが設定されてる為\r\nﾕﾆｯﾄｱﾄﾞﾚｽの値を強制的に変更します。\r\n確認して再設定して下さい。\r"
            "  ｽﾛｯﾄ2");
}

}  // namespace
}  // namespace kiptel
