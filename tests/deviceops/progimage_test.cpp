// Program and BOOT2 images: block-list parsing, progress totals, the block
// write, the TFTP write and the device read against a scripted device.

#include "app/deviceops/progimage.h"
#include "platform/cp932.h"
#include "app/services/errmsg.h"
#include "tests/deviceops/devops_fixture.h"
#include "tests/support/file_bytes.h"

namespace kiptel::testing {
namespace {

namespace fs = std::filesystem;

// The bytes step by 7 and wrap at 256, so a block is never all 0xFF and would not pass for erased
// flash. Different seeds give different blocks, which exposes a swapped order.
std::vector<std::uint8_t> Block(std::uint8_t seed) {
  std::vector<std::uint8_t> b(kProgramBlockSize);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

struct ListCase {
  const char* text;
  bool ok;
  const char* kind;
  std::vector<std::uint16_t> segments;
};

TEST(BlockListTest, ParsesItems) {
  const ListCase cases[] = {
      {"P\r\n8000\r\n8080\r\n", true, "P", {0x8000, 0x8080}},
      {"q\r\n\r\n8000\r\n", true, "q", {0x8000}},          // empty items take no block
      {"B", true, "B", {}},
      {"P,8000, \"BC00\" \n", true, "P", {0x8000, 0xBC00}},  // commas, blanks, quotes
      {"P\r\n18000\r\n", true, "P", {0x8000}},              // low 16 bits
      {"", false, "", {}},
      {"\r\n8000\r\n", false, "", {}},                      // no kind item
      {"P\r\n80G0\r\n", false, "", {}},                     // not hexadecimal
  };
  for (const auto& c : cases) {
    auto r = ParseBlockList(c.text);
    // This has to be an assertion that stops the test, because the accepted rows dereference the
    // result below.
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(r->kind, c.kind) << c.text;
    EXPECT_EQ(r->segments, c.segments) << c.text;
  }
}

// A list that is no list says what is wrong in its own words: the line and
// the item found, or that it is empty or no text at all.
TEST(BlockListTest, ARefusedListSaysWhatIsWrong) {
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "ﾌｧｲﾙが空です。"},
      {"\r\n8000\r\n", "ﾌｧｲﾙの形式が正しくありません。1行目に種別の文字がありません。"},
      {"P\r\n8000\r\n80G0\r\n", "ﾌｧｲﾙの形式が正しくありません。3行目の値 \"80G0\" は16進数のｱﾄﾞﾚｽではありません。"},
      {"P\r8000\n\n \"xyz\" \n", "ﾌｧｲﾙの形式が正しくありません。4行目の値 \"xyz\" は16進数のｱﾄﾞﾚｽではありません。"},
      {"P,8000,8080,q\r\n", "ﾌｧｲﾙの形式が正しくありません。1行目の値 \"q\" は16進数のｱﾄﾞﾚｽではありません。"},
      {std::string("P\r\n80\0" "0\r\n", 9), "ﾌｧｲﾙの形式が正しくありません。ﾃｷｽﾄﾌｧｲﾙではありません(6ﾊﾞｲﾄ目に制御文字 0x00)。"},
      {std::string("\xFF\xFEP\0\r\0\n\0", 8), "ﾌｧｲﾙの形式が正しくありません。UTF-16で書かれています。"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseBlockList(c.text, &why).has_value()) << c.text;
    EXPECT_EQ(Cp932ToUtf8Lossy(why), c.why) << c.text;
  }
}

// The rows fit one rule: list bytes minus 4, divided by 6, rounded half to even, plus one step.
// For 21 bytes that is 17 / 6 = 2.83, so 3 lines and a total of 4. When no lines result, the fixed
// totals 113 for a program and 9 for BOOT2 apply.
TEST(BlockListTest, ProgressTotal) {
  struct {
    std::uintmax_t bytes;
    int kind;
    std::int16_t total;
  } cases[] = {
      {0, kImageProgram, 113}, {4, kImageProgram, 113}, {4, kImageBoot2, 9},
      {3 + 6 * 3, kImageProgram, 4},  // three device-written lines
      {3, kImageBoot2, 9},
      {4 + 9, kImageProgram, 3},      // 1.5 lines: halves to even (2)
      {4 + 15, kImageProgram, 3},     // 2.5 lines: halves to even (2)
      {4 + 16, kImageProgram, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(BlockWriteProgressTotal(c.bytes, c.kind), c.total) << c.bytes;
  EXPECT_EQ(BlockListText(kImageProgram, {0x8000, 0xB780}), "P\r\n8000\r\nB780\r\n");
}

// The tests write a list and an image under one base name, pass that base without extension to the
// operation, and then compare the device calls, messages and hook log.
class ProgImageTest : public DevOpsTest {
 protected:
  // An image pair below the temp folder; returns its base.
  std::string Pair(const std::string& list, const std::vector<std::vector<std::uint8_t>>& blocks,
                   const char* ext = ".pgm") {
    const std::string base = (tmp.path / "img").string();
    WriteBytes(base + ".nfg", list);
    // The image carries no addresses: block k simply starts at k * kProgramBlockSize and belongs
    // to the k-th list entry. With no blocks an empty file is written.
    std::string image;
    for (const auto& b : blocks) image.append(b.begin(), b.end());
    WriteBytes(base + ext, image);
    return base;
  }
};

TEST_F(ProgImageTest, SerialProgramWriteSendsBlocksThenEndMark) {
  App().CurSlot = 3;
  // The write goes through the slot picker first, so its answer has to be queued before the call.
  ui.slotPicker.ExpectOk({3});
  const auto b0 = Block(1), b1 = Block(2);
  const std::string base = Pair("P\r\n8000\r\n\r\n9A80\r\n", {b0, b1}, ".PGM");  // upper-case image name
  auto c = Ctx();
  EXPECT_EQ(ProgKobWrite(c, kImageProgram, base), 0);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "ExtAreaCheck", "FRomClear", "SetProgram",
                                                   "SetProgram", "SetProgram", "EndCom"}));
  const auto& calls = dev.calls();
  // The flash clear gets 0 for a program and 1 for BOOT2.
  EXPECT_EQ(calls[2].args, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(calls[3].args[0], 0x8000);
  EXPECT_EQ(calls[3].data, b0);
  // The empty line in the list uses up no image block, so the second block still goes to 9A80.
  EXPECT_EQ(calls[4].args[0], 0x9A80);
  EXPECT_EQ(calls[4].data, b1);
  // The end mark is one more SetProgram after the last block: 256 bytes counting 0 to 255, at
  // B800. It comes from the write itself, not from the image file.
  ASSERT_EQ(calls[5].data.size(), 256u);
  EXPECT_EQ(calls[5].args[0], 0xB800);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(calls[5].data[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(ui.slotPicker.modes(), (std::vector<std::int16_t>{kPickModeConfirm}));
  EXPECT_EQ(hooks.results, 1);
  EXPECT_EQ(Slots(hooks.selectedAtResult), (std::vector<int>{3}));
  EXPECT_TRUE(Messages().empty());
  // The end mark adds no step of its own.
  EXPECT_EQ(hooks.Count("step"), 3);  // flash clear and two blocks
}

TEST_F(ProgImageTest, KindLineOnlyClearsAndWritesEndMark) {
  ui.slotPicker.ExpectOk({0});
  // No list entries and an empty image agree in size, so the pair is accepted.
  const std::string base = Pair("P\r\n", {});
  auto c = Ctx();
  EXPECT_EQ(ProgKobWrite(c, kImageProgram, base), 0);
  EXPECT_EQ(dev.Names(),
            (std::vector<std::string>{"StartCom", "ExtAreaCheck", "FRomClear", "SetProgram", "EndCom"}));
  // The kind line alone is 3 bytes and gives no block lines, so the fixed program total is
  // announced.
  EXPECT_EQ(hooks.Count("progress:113"), 1);
}

TEST_F(ProgImageTest, Boot2WriteHasNoCheckAndNoEndMark) {
  ui.slotPicker.ExpectOk({0});
  const std::string base = Pair("B\r\nBC00\r\n", {Block(5)});
  auto c = Ctx();
  EXPECT_EQ(ProgKobWrite(c, kImageBoot2, base), 0);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "FRomClear", "SetProgram", "EndCom"}));
  EXPECT_EQ(dev.calls()[1].args, (std::vector<std::int32_t>{1}));
}

TEST_F(ProgImageTest, LanBoot2RefusedByFlashClearWritesNothing) {
  App().ConnIsLan = -1;
  App().CurSlot = 2;
  ui.slotPicker.ExpectOk({2});
  // The clear fails before any block is sent. The connection must still be closed, and no result
  // may be reported.
  dev.Return("LFRomClear", 861);
  const std::string base = Pair("B\r\nBC00\r\n", {Block(5)});
  auto c = Ctx();
  EXPECT_EQ(ProgKobWrite(c, kImageBoot2, base), 861);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", "LFRomClear", "EndLan"}));
  EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrMsg(861)}));
  EXPECT_EQ(hooks.results, 0);
}

// The check refuses a q or Q image in two ways: the call succeeds but its reply byte is not 0, or
// the call itself fails. For a P image the call is still made, but neither outcome stops the
// write.
TEST_F(ProgImageTest, ExtensionAreaCheckGatesOnlyQImages) {
  struct {
    const char* letter;
    std::int32_t checkResult;
    std::uint8_t answer;
    bool refused;
  } cases[] = {
      {"q", 0, 1, true}, {"Q", 5021, 0, true}, {"q", 0, 0, false},
      {"P", 5021, 0, false}, {"P", 0, 1, false},
  };
  for (const auto& k : cases) {
    // The fakes live through the whole loop, so calls and messages of the previous row have to be
    // dropped first.
    dev.Clear();
    ClearDialogs();
    ui.slotPicker.ExpectOk({0});
    dev.Return("ExtAreaCheck", k.checkResult);
    dev.Fill("ExtAreaCheck", {k.answer});
    const std::string base = Pair(std::string(k.letter) + "\r\n8000\r\n", {Block(9)});
    auto c = Ctx();
    const std::int32_t rc = ProgKobWrite(c, kImageProgram, base);
    if (k.refused) {
      EXPECT_EQ(rc, kDevOpRefused) << k.letter << k.checkResult;
      // The refusal comes before FRomClear, so the program already in the device stays, and the
      // line is closed.
      EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "ExtAreaCheck", "EndCom"}));
      ASSERT_EQ(ui.dialogs.messages().size(), 1u);
      EXPECT_EQ(ui.dialogs.messages()[0].text, kExtAreaRefused);
      EXPECT_EQ(ui.dialogs.messages()[0].title, kAppTitleMain);
    } else {
      EXPECT_EQ(rc, 0) << k.letter << k.checkResult;
      // StartCom, ExtAreaCheck, FRomClear, one block, the end mark and EndCom.
      EXPECT_EQ(dev.calls().size(), 6u);
    }
  }
}

TEST_F(ProgImageTest, DamagedPairIsRefusedBeforeTheFlashIsCleared) {
  // The size message names the image file, so its path must match the one Pair builds.
  const std::string image = (tmp.path / "img.pgm").string();
  struct {
    const char* list;
    std::size_t blocks;
    std::int32_t code;
    std::string message;
  } cases[] = {
      // image ends before its list
      {"P\r\n8000\r\n8080\r\n", 1, kErrImageSize, ImageSizeMessage(image, kProgramBlockSize, 2)},
      // image longer than its list
      {"P\r\n8000\r\n", 2, kErrImageSize, ImageSizeMessage(image, 2 * kProgramBlockSize, 1)},
      // address not hexadecimal: the list named, and the line
      {"P\r\n80X0\r\n", 1, kErrInvalidFile,
       Cp("ﾌｧｲﾙが無効です。\r\n" + (tmp.path / "img.nfg").string() +
          "\r\nﾌｧｲﾙの形式が正しくありません。2行目の値 \"80X0\" は16進数のｱﾄﾞﾚｽではありません。")},
  };
  for (const auto& k : cases) {
    dev.Clear();
    ClearDialogs();
    ui.slotPicker.ExpectOk({0});
    std::vector<std::vector<std::uint8_t>> blocks(k.blocks, Block(1));
    const std::string base = Pair(k.list, blocks);
    auto c = Ctx();
    EXPECT_EQ(ProgKobWrite(c, kImageProgram, base), k.code) << k.list;
    // The pair is checked before the line is opened. Once the flash had been cleared, a damaged
    // pair would leave the device without a program.
    EXPECT_TRUE(dev.calls().empty()) << k.list;
    EXPECT_EQ(Messages(), (std::vector<std::string>{k.message}));
  }
  // The message gives the real size and the size the list asks for: 2 blocks of 2048 bytes make
  // 4096.
  EXPECT_EQ(Cp932ToUtf8Lossy(ImageSizeMessage("/d/a.pgm", 73400320, 2)),
            "PGMﾌｧｲﾙの大きさがNFGﾌｧｲﾙのﾌﾞﾛｯｸ数と合いません。\r\n/d/a.pgm\r\n73400320 ﾊﾞｲﾄ (2 ﾌﾞﾛｯｸは 4096 ﾊﾞｲﾄ)");
}

TEST_F(ProgImageTest, FailedBlockStopsTheWrite) {
  ui.slotPicker.ExpectOk({0});
  // The first block succeeds and the second fails. The third block and the end mark must not
  // follow, but EndCom must.
  dev.Return("SetProgram", 0);
  dev.Return("SetProgram", 5021);
  const std::string base = Pair("P\r\n8000\r\n8080\r\n8100\r\n", {Block(1), Block(2), Block(3)});
  auto c = Ctx();
  EXPECT_EQ(ProgKobWrite(c, kImageProgram, base), 5021);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "ExtAreaCheck", "FRomClear", "SetProgram",
                                                   "SetProgram", "EndCom"}));
  EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrMsg(5021)}));
}

TEST_F(ProgImageTest, CancelledConfirmationSendsNothing) {
  ui.slotPicker.ExpectCancel();
  const std::string base = Pair("P\r\n8000\r\n", {Block(1)});
  auto c = Ctx();
  EXPECT_EQ(ProgKobWrite(c, kImageProgram, base), kDevOpCancelled);
  EXPECT_TRUE(dev.calls().empty());
  // The hook log stays empty as well, so no progress was started before the confirmation.
  EXPECT_TRUE(hooks.log.empty());
}

TEST_F(ProgImageTest, TftpWriteOpensTheSlotsLanConnection) {
  // One TFTP code is translated before it is returned and shown; other codes, such as 5340, pass
  // through unchanged.
  struct {
    std::int32_t tftp;
    std::int32_t shown;
  } cases[] = {{0, 0}, {kErrTftpDigest, kErrTftpDigestShown}, {5340, 5340}};
  App().CurSlot = 4;
  App().ini.iTftpPortNo = 40000;  // above 32767: passed unchanged
  for (const auto& k : cases) {
    dev.Clear();
    ClearDialogs();
    ui.slotPicker.ExpectOk({4});
    dev.Return("LTftpProc", k.tftp);
    const std::string base = Pair("P\r\n", {}, ".PGM");
    auto c = Ctx();
    EXPECT_EQ(ProgKobWriteZTCP(c, kImageProgram, base), k.shown);
    EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", "LGetMyAddr", "LTftpProc", "EndLan"}));
    // The device call gets the path of the image file itself, with the extension as found on disk,
    // here in upper case. Clearing and block writes are not sent on this route.
    EXPECT_EQ(std::string(dev.calls()[2].data.begin(), dev.calls()[2].data.end()), base + ".PGM");
    EXPECT_EQ(dev.calls()[2].args, (std::vector<std::int32_t>{1, 0, 0, 40000}));
    if (k.shown != 0) {
      EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrMsg(k.shown)}));
    }
  }
}

TEST_F(ProgImageTest, TftpWriteReportsAFailedConnection) {
  ui.slotPicker.ExpectOk({0});
  dev.Return("StartLan", 335);
  auto c = Ctx();
  // No pair exists under this base, yet the connection error is what comes back: the connection is
  // tried first. A connection that never opened is not closed either.
  EXPECT_EQ(ProgKobWriteZTCP(c, kImageProgram, (tmp.path / "x").string()), 335);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartLan"}));
}

TEST_F(ProgImageTest, ReadStoresOnlyBlocksThatAreNotErased) {
  ui.slotPicker.ExpectOk({0});
  const std::vector<std::uint8_t> erased(kProgramBlockSize, 0xFF);
  const auto data = Block(7);
  // Eight reads cover BOOT2. Data is returned for the third one alone, so a single block must
  // reach the files.
  for (int i = 0; i < 8; ++i) dev.Fill("GetProgram", i == 2 ? data : erased);
  const std::string base = (tmp.path / "read").string();
  auto c = Ctx();
  EXPECT_EQ(ProgKobRead(c, kImageBoot2, base), 0);
  // Addresses advance by 0x80 per 2048-byte block, so the third block lies at BC00 + 2 * 80 = BD00
  // (hexadecimal).
  EXPECT_EQ(ReadBytes(base + ".nfg"), "B\r\nBD00\r\n");
  EXPECT_EQ(ReadBytes(base + ".pgm"), std::string(data.begin(), data.end()));
  EXPECT_EQ(dev.calls().size(), 10u);  // StartCom, 8 reads, EndCom
  EXPECT_EQ(dev.calls()[1].args, (std::vector<std::int32_t>{0xBC00, 0, 2048}));
  // Counting the files shows that no temporary file is left beside the pair.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path)) ++files;
  EXPECT_EQ(files, 2);
}

TEST_F(ProgImageTest, ErasedBoot2GivesKindLineAndEmptyImage) {
  ui.slotPicker.ExpectOk({0});
  for (int i = 0; i < 8; ++i) dev.Fill("GetProgram", std::vector<std::uint8_t>(kProgramBlockSize, 0xFF));
  const std::string base = (tmp.path / "boot").string();
  auto c = Ctx();
  EXPECT_EQ(ProgKobRead(c, kImageBoot2, base), 0);
  // An erased device is not an error: the pair is still written, with a list that has no entries
  // and an image of 0 bytes.
  EXPECT_EQ(ReadBytes(base + ".nfg"), "B\r\n");
  EXPECT_EQ(fs::file_size(base + ".pgm"), 0u);
}

TEST_F(ProgImageTest, FailedReadLeavesOldPairUntouched) {
  ui.slotPicker.ExpectOk({0});
  const std::string base = (tmp.path / "old").string();
  WriteBytes(base + ".nfg", "P\r\n8000\r\n");
  WriteBytes(base + ".pgm", "old");
  dev.Fill("GetProgram", Block(1));
  // The second read fails after one good block, so data had already arrived when the read was
  // given up. The old pair must survive that.
  dev.Return("GetProgram", 0);
  dev.Return("GetProgram", 5821);
  auto c = Ctx();
  EXPECT_EQ(ProgKobRead(c, kImageProgram, base), 5821);
  EXPECT_EQ(ReadBytes(base + ".nfg"), "P\r\n8000\r\n");
  EXPECT_EQ(ReadBytes(base + ".pgm"), "old");
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path)) ++files;
  EXPECT_EQ(files, 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrMsg(5821)}));
}

// A pair to be read into a folder that is not there, or is a file: the box
// names the list file and that folder and says so, before the device is
// asked for anything, and nothing is made.
TEST_F(ProgImageTest, AReadIntoNoFolderNamesThatFolderBeforeTheDevice) {
  WriteBytes(tmp.path / "afile", "a file");
  const struct {
    fs::path base;
    fs::path folder;
    const char* cause;
  } cases[] = {
      {tmp.path / "none" / "nor" / "p", tmp.path / "none", "ﾌｫﾙﾀﾞが見つかりません。"},
      {tmp.path / "afile" / "p", tmp.path / "afile", "ﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base.string());
    // Messages pile up across the rows, so only those added after this point are compared.
    const std::size_t told = Messages().size();
    ui.slotPicker.ExpectOk({0});
    auto ctx = Ctx();
    EXPECT_EQ(ProgKobRead(ctx, kImageProgram, c.base.string()), kErrNoImageFile);
    const std::vector<std::string> said = Messages();
    EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(told), said.end()),
              (std::vector<std::string>{Cp("ﾌﾟﾛｸﾞﾗﾑﾌｧｲﾙを書き込めませんでした。\r\n" + c.base.string() + ".nfg\r\n" +
                                           c.folder.string() + "\r\n" + c.cause)}));
    EXPECT_TRUE(dev.calls().empty());
  }
  // The missing folder was not created on the way, and the file standing in the folder's place
  // keeps its content.
  EXPECT_FALSE(fs::exists(tmp.path / "none"));
  EXPECT_EQ(ReadBytes(tmp.path / "afile"), "a file");
}

}  // namespace
}  // namespace kiptel::testing
