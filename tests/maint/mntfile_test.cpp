// Maintenance files: sizes, golden bytes, round trips, old formats, damaged
// files, side archives.
#include "app/maint/mntfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/maint/test_util.h"

namespace kiptel {
namespace {

using testing::MaintDir;
using testing::ReadAll;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void WriteAll(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::int32_t I32(const Bytes& s, std::size_t off) {
  return static_cast<std::int32_t>(s[off] | s[off + 1] << 8 | s[off + 2] << 16 | static_cast<std::uint32_t>(s[off + 3]) << 24);
}

// Slot 4 an enabled four-channel X.25 board, slot 2 an X.25 board.
MntLayout Layout() {
  std::array<std::int32_t, 15> proto{};
  std::array<std::int16_t, 15> enabled{};
  enabled.fill(-1);
  proto[4] = 5;
  proto[2] = 3;
  proto[9] = 5;
  enabled[9] = 0;  // disabled: four blocks
  return MntLayoutFor(proto, enabled);
}

// A state where every slot's fields carry the slot number.
MaintState Filled() {
  MaintState st;
  st.DataDate = 45000.5;
  for (int s = 0; s < 15; ++s) {
    auto& r = st.records[static_cast<std::size_t>(s)];
    r.SetHeader(static_cast<std::int16_t>(100 + s));
    r.SetErrCount(455 - s);
    r.ErrorEntry(0)[0] = static_cast<std::uint8_t>(s);
    r.ErrorEntry(454)[59] = static_cast<std::uint8_t>(s + 1);
    for (int b = 0; b < 12; ++b) r.TraceBlock(b)[7] = static_cast<std::uint8_t>(16 * s + b);
    r.SetHistCount(100 - s);
    r.SetOpTime(1000000 + s);
    r.History(99)[85] = static_cast<std::uint8_t>(s);
    Bytes wire(144, 0);
    wire[0] = static_cast<std::uint8_t>('A' + s);
    r.VersionsFromWire(wire);
    st.ErrLogValid[static_cast<std::size_t>(s)] = -1;
    st.OpTimeValid[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(s % 2 ? -1 : 0);
    st.Trace(s, s % 4) = -1;
  }
  return st;
}

TEST(MaintMntFile, FormatByName) {
  struct Row {
    const char* name;
    MntFormat format;
  };
  for (const Row& r : {Row{"/d/a.mnt3", MntFormat::Mnt3}, Row{"/d/A.MNT3", MntFormat::Mnt3},
                       Row{"/d/a.Mnt2", MntFormat::Mnt2}, Row{"/d/a.mnt", MntFormat::Mnt},
                       Row{"/d/a.bak", MntFormat::Mnt}, Row{"x", MntFormat::Mnt}, Row{"", MntFormat::Mnt}})
    EXPECT_EQ(MntFormatForName(r.name), r.format) << r.name;
}

TEST(MaintMntFile, RecordAndFileSizes) {
  EXPECT_EQ(MntRecordSize(MntFormat::Mnt3, true), 61066u);
  EXPECT_EQ(MntRecordSize(MntFormat::Mnt3, false), 44394u);
  EXPECT_EQ(MntRecordSize(MntFormat::Mnt2, true), 61062u);
  EXPECT_EQ(MntRecordSize(MntFormat::Mnt2, false), 44390u);
  EXPECT_EQ(MntRecordSize(MntFormat::Mnt, true), 45762u);
  EXPECT_EQ(MntRecordSize(MntFormat::Mnt, false), 29090u);
  std::array<std::int32_t, 15> proto{};
  std::array<std::int16_t, 15> enabled{};
  enabled.fill(-1);
  proto[4] = 5;
  const MntLayout layout = MntLayoutFor(proto, enabled);
  EXPECT_EQ(MntFileSize(MntFormat::Mnt3, layout, true), 10u + 270 + 61066 + 14 * 44394);
  MaintState st;
  st.DataDate = 1.0;
  EXPECT_EQ(EncodeMaintFile(st, MaintFlags{}, layout).size(), 10u + 270 + 61066 + 14 * 44394);
  st.DataDate.reset();
  EXPECT_EQ(EncodeMaintFile(st, MaintFlags{}, layout).size(), 2u + 270 + 61066 + 14 * 44394);
}

TEST(MaintMntFile, GoldenBytes) {
  const MaintState st = Filled();
  MaintFlags present{};
  present[1] = -1;
  const MntLayout layout = Layout();
  const Bytes f = EncodeMaintFile(st, present, layout);
  EXPECT_EQ(f[0], 7);
  EXPECT_EQ(f[1], 0);
  EXPECT_EQ(Bytes(f.begin() + 2, f.begin() + 10), (Bytes{0, 0, 0, 0, 0x10, 0xF9, 0xE5, 0x40}));  // 45000.5
  EXPECT_EQ(f[10 + 2], 0xFF);                         // present[1]
  EXPECT_EQ(f[10 + 30 + 2 * 3], 0xFF);                // ErrLogValid[3]
  EXPECT_EQ(f[10 + 60 + 2 * (1 + 15 * 1)], 0xFF);     // TraceValid slot 1, channel 1
  EXPECT_EQ(f[10 + 180 + 2 * 1], 0xFF);               // OpTimeValid[1]
  EXPECT_EQ(f[10 + 180 + 2 * 2], 0x00);
  const std::size_t rec0 = 10 + 270;
  EXPECT_EQ(f[rec0], 100);                             // header
  EXPECT_EQ(I32(f, rec0 + 2), 455);                    // ErrCount
  EXPECT_EQ(f[rec0 + 6 + 2084 * 0 + 27300 + 7], 0);    // block 0 byte 7 (slot 0)
  EXPECT_EQ(I32(f, rec0 + 35642), 100);                // HistCount
  EXPECT_EQ(I32(f, rec0 + 35646), 1000000);            // OpTime
  EXPECT_EQ(f[rec0 + 44250], 'A');                     // version texts
  // Slot 2 (X.25): blocks 0, nothing, 4, 8.
  const std::size_t rec2 = rec0 + 2 * 44394;
  EXPECT_EQ(f[rec2 + 27306 + 7], 32 + 0);
  EXPECT_EQ(f[rec2 + 27306 + 2084 + 7], 0);
  EXPECT_EQ(f[rec2 + 27306 + 2 * 2084 + 7], 32 + 4);
  EXPECT_EQ(f[rec2 + 27306 + 3 * 2084 + 7], 32 + 8);
  // Slot 4: twelve blocks.
  const std::size_t rec4 = rec0 + 4 * 44394;
  EXPECT_EQ(f[rec4 + 27306 + 11 * 2084 + 7], 64 + 11);
  EXPECT_EQ(I32(f, rec4 + 52314), 96);
}

TEST(MaintMntFile, RoundTripKeepsEverythingStored) {
  const MaintState st = Filled();
  MaintFlags present{};
  present.fill(-1);
  const MntLayout layout = Layout();
  MaintState back;
  MaintFlags presentBack{};
  ASSERT_EQ(DecodeMaintFile(EncodeMaintFile(st, present, layout), MntFormat::Mnt3, layout, back, presentBack),
            MntError::None);
  EXPECT_EQ(presentBack, present);
  EXPECT_EQ(back.DataDate, st.DataDate);
  EXPECT_EQ(back.TraceValid, st.TraceValid);
  EXPECT_EQ(back.OpTimeValid, st.OpTimeValid);
  for (int s = 0; s < 15; ++s) {
    const auto& a = st.records[static_cast<std::size_t>(s)];
    const auto& b = back.records[static_cast<std::size_t>(s)];
    EXPECT_EQ(b.Header(), a.Header());
    EXPECT_EQ(b.ErrCount(), a.ErrCount());
    EXPECT_EQ(b.ErrorEntry(454)[59], a.ErrorEntry(454)[59]);
    EXPECT_EQ(b.OpTime(), a.OpTime());
    EXPECT_EQ(b.HistCount(), a.HistCount());
    EXPECT_EQ(b.History(99)[85], a.History(99)[85]);
    EXPECT_EQ(b.VersionText(0, 0), a.VersionText(0, 0));
    EXPECT_EQ(b.TraceBlock(0)[7], a.TraceBlock(0)[7]);
  }
  // X.25 slot: line, packet and TRM blocks come back in place.
  EXPECT_EQ(back.records[2].TraceBlock(4)[7], 32 + 4);
  EXPECT_EQ(back.records[2].TraceBlock(8)[7], 32 + 8);
  EXPECT_EQ(back.records[4].TraceBlock(11)[7], 64 + 11);
}

// An old-format file built field by field.
Bytes OldFile(MntFormat format, const MntLayout& layout, std::int32_t errCount, std::int32_t histCount) {
  Bytes f = {0, 0};  // no date
  for (int i = 0; i < 15 * 4 + 60; ++i) {
    f.push_back(0xFF);
    f.push_back(0xFF);
  }
  auto put32 = [&f](std::int32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  };
  const int entries = format == MntFormat::Mnt ? 200 : 455;
  for (const auto& l : layout) {
    f.push_back(1);
    f.push_back(0);
    put32(errCount);
    f.insert(f.end(), static_cast<std::size_t>(entries) * 60, 0x11);
    f.insert(f.end(), (l.twelveBlocks ? 12 : 4) * 2084, 0x22);
    put32(histCount);
    f.insert(f.end(), 100 * 86, 0x33);
    f.insert(f.end(), 144, 'v');
  }
  return f;
}

TEST(MaintMntFile, OlderFormats) {
  const MntLayout layout = Layout();
  for (MntFormat format : {MntFormat::Mnt2, MntFormat::Mnt}) {
    MaintState st = Filled();
    MaintFlags present{};
    const Bytes f = OldFile(format, layout, 9999, -5);
    ASSERT_EQ(f.size(), MntFileSize(format, layout, false));
    ASSERT_EQ(DecodeMaintFile(f, format, layout, st, present), MntError::None);
    EXPECT_FALSE(st.DataDate.has_value());
    EXPECT_EQ(st.OpTimeValid[1], -1);  // kept
    EXPECT_EQ(st.OpTimeValid[2], 0);
    EXPECT_EQ(st.HistoryValid[0], -1);
    for (int s = 0; s < 15; ++s) {
      const auto& r = st.records[static_cast<std::size_t>(s)];
      EXPECT_EQ(r.OpTime(), 0);
      EXPECT_EQ(r.HistCount(), 0);  // -5 bounded
      EXPECT_EQ(r.History(0)[86], 0);
      EXPECT_EQ(r.VersionText(3, 3), "vvvvvvvvv");
    }
    const auto& r0 = st.records[0];
    if (format == MntFormat::Mnt) {
      EXPECT_EQ(r0.ErrCount(), 200);              // 9999 bounded to the file's entries
      EXPECT_EQ(r0.ErrorEntry(199)[0], 0x11);
      EXPECT_EQ(r0.ErrorEntry(454)[59], 1);       // entries 200..454 keep their values
    } else {
      EXPECT_EQ(r0.ErrCount(), 455);
      EXPECT_EQ(r0.ErrorEntry(454)[59], 0x11);
    }
    EXPECT_EQ(st.records[2].TraceBlock(8)[0], 0x22);  // X.25: block 3 copied to 8
  }
}

// No file of an older format has the size of a current-format file, whatever
// the layouts of the two: a current-format file is told by its size.
TEST(MaintMntFile, NoOlderFileHasTheSizeOfACurrentOne) {
  auto withTwelve = [](int n) {
    MntLayout l{};
    for (int s = 0; s < n; ++s) l[static_cast<std::size_t>(s)].twelveBlocks = true;
    return l;
  };
  for (const bool dated : {false, true})
    for (int a = 0; a <= 15; ++a)
      for (int b = 0; b <= 15; ++b)
        for (const MntFormat older : {MntFormat::Mnt2, MntFormat::Mnt})
          EXPECT_NE(MntFileSize(MntFormat::Mnt3, withTwelve(a), dated), MntFileSize(older, withTwelve(b), dated))
              << a << " " << b;
}

// The format a file is read in: a current-format image of the layout by its
// size whatever its name says; any other image as its name says.
TEST(MaintMntFile, FormatOfImage) {
  const MntLayout layout = Layout();
  MaintState undated = Filled();
  undated.DataDate.reset();
  const Bytes current = EncodeMaintFile(Filled(), MaintFlags{}, layout);
  Bytes badTag = current;
  badTag[0] = 5;
  struct Row {
    const char* name;
    Bytes bytes;
    MntFormat byName;
    MntFormat format;
  } const rows[] = {
      {".mnt3 named .mnt3", current, MntFormat::Mnt3, MntFormat::Mnt3},
      {".mnt3 named .mnt2", current, MntFormat::Mnt2, MntFormat::Mnt3},
      {".mnt3 named otherwise", current, MntFormat::Mnt, MntFormat::Mnt3},
      {"undated .mnt3 named otherwise", EncodeMaintFile(undated, MaintFlags{}, layout), MntFormat::Mnt,
       MntFormat::Mnt3},
      {".mnt2", OldFile(MntFormat::Mnt2, layout, 1, 1), MntFormat::Mnt2, MntFormat::Mnt2},
      {".mnt", OldFile(MntFormat::Mnt, layout, 1, 1), MntFormat::Mnt, MntFormat::Mnt},
      {".mnt2 named .mnt3", OldFile(MntFormat::Mnt2, layout, 1, 1), MntFormat::Mnt3, MntFormat::Mnt3},
      {".mnt3 of another layout", EncodeMaintFile(Filled(), MaintFlags{}, MntLayout{}), MntFormat::Mnt2,
       MntFormat::Mnt2},
      {"one byte more", [&] { Bytes b = current; b.push_back(0); return b; }(), MntFormat::Mnt, MntFormat::Mnt},
      {"no such date tag", badTag, MntFormat::Mnt2, MntFormat::Mnt2},
      {"one byte", {7}, MntFormat::Mnt, MntFormat::Mnt},
      {"empty", {}, MntFormat::Mnt2, MntFormat::Mnt2},
  };
  for (const Row& r : rows) EXPECT_EQ(MntFormatOfImage(r.bytes, r.byName, layout), r.format) << r.name;
}

// The image without its last byte.
Bytes Cut(Bytes b) {
  b.pop_back();
  return b;
}

TEST(MaintMntFile, DamagedFilesChangeNothing) {
  const MntLayout layout = Layout();
  const Bytes good = EncodeMaintFile(Filled(), MaintFlags{}, layout);
  Bytes badTag = good;
  badTag[0] = 5;  // no such date tag
  MaintState undated = Filled();
  undated.DataDate.reset();
  const Bytes noDate = EncodeMaintFile(undated, MaintFlags{}, layout);  // tag 0: 8 bytes less
  Bytes tagSaysDate = noDate;
  tagSaysDate[0] = 7;  // a date tag on a file laid out without one
  struct FormatCase {
    const char* name;
    Bytes bytes;
    MntFormat format;
    MntError error;
  };
  std::vector<FormatCase> cases = {
      {"empty", {}, MntFormat::Mnt3, MntError::Short},
      {"one byte", {7}, MntFormat::Mnt3, MntError::Short},
      {"date cut", Bytes(good.begin(), good.begin() + 6), MntFormat::Mnt3, MntError::Short},
      {"flags cut", Bytes(good.begin(), good.begin() + 200), MntFormat::Mnt3, MntError::Short},
      {"last byte missing", Bytes(good.begin(), good.end() - 1), MntFormat::Mnt3, MntError::Short},
      {"bad date tag", badTag, MntFormat::Mnt3, MntError::BadDate},
      {"date tag on an undated layout", tagSaysDate, MntFormat::Mnt3, MntError::Short},
      {".mnt2 without its last byte", Cut(OldFile(MntFormat::Mnt2, layout, 1, 1)), MntFormat::Mnt2, MntError::Short},
      {".mnt without its last byte", Cut(OldFile(MntFormat::Mnt, layout, 1, 1)), MntFormat::Mnt, MntError::Short},
      // An older format's image under the current format's name is shorter
      // than that format's layout.
      {".mnt2 read as .mnt3", OldFile(MntFormat::Mnt2, layout, 1, 1), MntFormat::Mnt3, MntError::Short},
  };
  for (const FormatCase& c : cases) {
    MaintState st;
    st.records[14].SetOpTime(42);
    MaintFlags present{};
    present[3] = -1;
    EXPECT_EQ(DecodeMaintFile(c.bytes, c.format, layout, st, present), c.error) << c.name;
    EXPECT_EQ(st.records[14].OpTime(), 42) << c.name;
    EXPECT_EQ(st.records[0].Header(), 0) << c.name;
    EXPECT_EQ(present[3], -1) << c.name;
  }
  MaintState st;
  MaintFlags present{};
  EXPECT_EQ(DecodeMaintFile(noDate, MntFormat::Mnt3, layout, st, present), MntError::None);
}

// A file of any format longer than its records (written over a longer
// file without being cut short) loads the same records as the file without
// its end, up to the size of the largest file of its format; one byte more
// is too large for any slot configuration.
TEST(MaintMntFile, LongerFilesLoadTheirRecords) {
  MaintDir dir{"maint-longer"};
  const MntLayout layout = Layout();
  MntLayout largest{};
  for (MntSlotLayout& l : largest) l.twelveBlocks = true;
  MaintFlags present{};
  present[5] = -1;
  constexpr std::size_t kEightBlocks = 8 * 2084;  // a board more with twelve trace blocks
  struct Row {
    const char* name;
    Bytes records;
  };
  const Row files[] = {
      {"a.mnt3", EncodeMaintFile(Filled(), present, layout)},
      {"a.mnt2", OldFile(MntFormat::Mnt2, layout, 12, 3)},
      {"a.mnt", OldFile(MntFormat::Mnt, layout, 12, 3)},
  };
  for (const Row& f : files) {
    const MntFormat format = MntFormatForName(f.name);
    const std::size_t bound = MntFileSize(format, largest, true);
    MaintState want = Filled();
    MaintFlags wantPresent{};
    const fs::path exact = dir.path / (std::string("exact-") + f.name);
    WriteAll(exact, f.records);
    ASSERT_EQ(LoadMaintFile(exact, format, layout, want, wantPresent), MntError::None) << f.name;
    struct Tail {
      const char* name;
      std::size_t bytes;
      MntError error;
    } const tails[] = {
        {"one byte", 1, MntError::None},
        {"a board's eight blocks more", kEightBlocks, MntError::None},
        {"up to the largest file", bound - f.records.size(), MntError::None},
        {"one byte past the largest file", bound - f.records.size() + 1, MntError::Io},
    };
    for (const Tail& t : tails) {
      SCOPED_TRACE(std::string(f.name) + ", " + t.name);
      Bytes longer = f.records;
      longer.insert(longer.end(), t.bytes, 0xEE);
      const fs::path p = dir.path / f.name;
      WriteAll(p, longer);
      MaintState st = Filled();
      MaintFlags back{};
      FileFailure why;
      ASSERT_EQ(LoadMaintFile(p, format, layout, st, back, &why), t.error);
      if (t.error == MntError::None) {
        EXPECT_EQ(EncodeMaintFile(st, back, layout), EncodeMaintFile(want, wantPresent, layout));
      } else {
        EXPECT_EQ(why.cause, FileCause::TooLarge);
        EXPECT_EQ(EncodeMaintFile(st, back, layout), EncodeMaintFile(Filled(), MaintFlags{}, layout));
      }
    }
  }
}

TEST(MaintMntFile, SaveAndLoadThroughFiles) {
  MaintDir dir{"maint"};
  const fs::path p = dir.path / "a.mnt3";
  WriteAll(p, Bytes(2000000, 0xEE));  // a longer old file is replaced, not overwritten in place
  const MntLayout layout = Layout();
  MaintFlags present{};
  present[7] = -1;
  ASSERT_EQ(SaveMaintFile(p, Filled(), present, layout), MntError::None);
  EXPECT_EQ(ReadAll(p).size(), MntFileSize(MntFormat::Mnt3, layout, true));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
  MaintState st;
  MaintFlags back{};
  ASSERT_EQ(LoadMaintFile(p, MntFormat::Mnt3, layout, st, back), MntError::None);
  EXPECT_EQ(back, present);
  EXPECT_EQ(st.records[13].OpTime(), 1000013);
  EXPECT_EQ(LoadMaintFile(dir.path / "missing.mnt3", MntFormat::Mnt3, layout, st, back), MntError::Io);
  EXPECT_EQ(SaveMaintFile(dir.path / "no-such-dir" / "a.mnt3", st, back, layout), MntError::Io);
}

// A save under any name, the older formats' endings and none included,
// loads back through the format its name gives with the same records; the
// older formats' files load as ever.
TEST(MaintMntFile, ASaveUnderAnyNameLoadsBack) {
  MaintDir dir{"maint-names"};
  const MntLayout layout = Layout();
  MaintFlags present{};
  present[4] = -1;
  for (const char* name : {"a.mnt3", "旧形式.mnt2", "a.MNT2", "a.mnt", "a.bak", "noext"}) {
    SCOPED_TRACE(name);
    const fs::path p = dir.path / name;
    ASSERT_EQ(SaveMaintFile(p, Filled(), present, layout), MntError::None);
    MaintState st;
    MaintFlags back{};
    ASSERT_EQ(LoadMaintFile(p, MntFormatForName(p.string()), layout, st, back), MntError::None);
    EXPECT_EQ(back, present);
    EXPECT_EQ(EncodeMaintFile(st, back, layout), ReadAll(p));
  }
  for (const MntFormat format : {MntFormat::Mnt2, MntFormat::Mnt}) {
    const fs::path p = dir.path / (format == MntFormat::Mnt ? "old.mnt" : "old.mnt2");
    WriteAll(p, OldFile(format, layout, 12, 3));
    MaintState st = Filled();
    MaintFlags back{};
    ASSERT_EQ(LoadMaintFile(p, MntFormatForName(p.string()), layout, st, back), MntError::None);
    EXPECT_EQ(st.records[0].ErrCount(), 12);
    EXPECT_EQ(st.records[0].OpTime(), 0);
    EXPECT_EQ(st.OpTimeValid[1], -1);  // kept: the older formats have none
  }
}

// A file that cannot be loaded says why, in the terms of the cause table,
// and changes nothing.
TEST(MaintMntFile, LoadFailureTellsItsCause) {
  MaintDir dir{"maint-cause"};
  const MntLayout layout = Layout();
  MaintFlags present{};
  present[7] = -1;
  const fs::path good = dir.path / "good.mnt3";
  ASSERT_EQ(SaveMaintFile(good, Filled(), present, layout), MntError::None);
  const Bytes bytes = ReadAll(good);
  MntLayout largest{};
  for (MntSlotLayout& l : largest) l.twelveBlocks = true;
  const std::size_t bound = MntFileSize(MntFormat::Mnt3, largest, true);
  struct Row {
    const char* name;
    Bytes content;
    MntError error;
    FileCause cause;
  } const rows[] = {
      {"empty", {}, MntError::Short, FileCause::Empty},
      {"cut", Bytes(bytes.begin(), bytes.begin() + 1000), MntError::Short, FileCause::CutShort},
      {"no such date tag", [&] { Bytes b = bytes; b[0] = 5; return b; }(), MntError::BadDate, FileCause::NotItsFormat},
      {"too large", Bytes(bound + 1, 0), MntError::Io, FileCause::TooLarge},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path p = dir.path / (std::string(r.name) + ".mnt3");
    WriteAll(p, r.content);
    MaintState st;
    st.records[3].SetOpTime(77);
    MaintFlags back{};
    FileFailure why;
    EXPECT_EQ(LoadMaintFile(p, MntFormat::Mnt3, layout, st, back, &why), r.error);
    EXPECT_EQ(why.cause, r.cause);
    EXPECT_EQ(st.records[3].OpTime(), 77);
    EXPECT_EQ(back, MaintFlags{});
  }
  FileFailure why;
  MaintState st;
  MaintFlags back{};
  fs::create_directory(dir.path / "folder.mnt3");
  EXPECT_EQ(LoadMaintFile(dir.path / "folder.mnt3", MntFormat::Mnt3, layout, st, back, &why), MntError::Io);
  EXPECT_EQ(why.cause, FileCause::NotAFile);
  EXPECT_EQ(SaveMaintFile(dir.path / "folder.mnt3", st, back, layout, &why), MntError::Io);
  EXPECT_EQ(why.cause, FileCause::NotAFile);
}

TEST(MaintMntFile, SlotHasData) {
  MaintState st;
  EXPECT_FALSE(MaintSlotHasData(st, 0, 1));
  st.Trace(0, 3) = -1;
  EXPECT_TRUE(MaintSlotHasData(st, 0, 1));
  EXPECT_FALSE(MaintSlotHasData(st, 0, 3));  // model 3: channels 0-1 only
  st.VersionValid[0] = -1;
  EXPECT_TRUE(MaintSlotHasData(st, 0, 3));
}

TEST(MaintSideArchives, BaseName) {
  struct Row {
    const char* name;
    const char* base;  // nullptr: none
  };
  const Row rows[] = {
      {"/d/save.mnt3", "/d/save"},
      {"/d/SAVE.MNT3", "/d/SAVE"},
      {"/d/mnt3data/x.mnt3", "/d/mnt3data/x"},  // only the file name counts
      {"/d/mnt3data/x.mnt2", nullptr},
      {"/d/mnt3", nullptr},
      {"/d/a_mnt3_b.dat", "/d/a"},
  };
  for (const Row& r : rows) {
    const auto base = SideArchiveBase(r.name);
    if (r.base)
      EXPECT_EQ(base.value_or("<none>"), r.base) << r.name;
    else
      EXPECT_FALSE(base.has_value()) << r.name;
  }
}

// Every archive Temp holds for a Zengin board is copied beside the file,
// whatever scope the menu chooses now (Temp holds the archives of the
// records shown: a device read at the narrower scope leaves only the log
// archive there); another board's archive is not, nor anything beside a
// name without side archives.
TEST(MaintSideArchives, TempsArchivesOfTheZenginBoardsAreCopied) {
  MaintDir dir{"maint"};
  fs::create_directories(dir.path / "work" / "Temp");
  fs::create_directories(dir.path / "out");
  for (const char* name : {"LogTrace08.zip", "InternalInfo08.zip", "st_dump08.zip", "LogTrace03.zip", "LogTrace05.zip"})
    WriteAll(dir.path / "work" / "Temp" / name, Bytes{'P', 'K', 3, 4});
  std::array<std::int32_t, 15> codes{};
  codes[8] = 82;
  codes[5] = 8;
  codes[3] = 0;  // not a Zengin board: its archive is not copied
  const std::string file = (dir.path / "out" / "m.mnt3").string();

  auto names = [](const std::vector<fs::path>& v) {
    std::vector<std::string> out;
    for (const auto& p : v) out.push_back(p.filename().string());
    return out;
  };
  EXPECT_EQ(names(CopySideArchives(file, dir.path / "work", codes)),
            (std::vector<std::string>{"m-ztm05.zip", "m-zts08.zip", "m-zcd08.zip", "m-ztm08.zip"}));
  EXPECT_EQ(ReadAll(dir.path / "out" / "m-zcd08.zip"), (Bytes{'P', 'K', 3, 4}));
  EXPECT_TRUE(CopySideArchives((dir.path / "out" / "m.mnt2").string(), dir.path / "work", codes).empty());
}

// A save under a name replaces the whole set that stood under it: a side
// archive an earlier save left that this one does not write is gone (of
// any board and scope: slot 14's, and the internal information and core
// dump of a save with the wider scope); only names the naming gives that
// file are touched, a folder under such a name is left alone, a link under
// one goes without what it leads to, and a save
// under a name without side archives removes none.
TEST(MaintSideArchives, ASaveLeavesNoArchiveOfAnEarlierSaveItDoesNotWrite) {
  MaintDir dir{"maint-stale"};
  const fs::path out = dir.path / "out";
  fs::create_directories(dir.path / "work" / "Temp");
  fs::create_directories(out);
  WriteAll(dir.path / "work" / "Temp" / "LogTrace02.zip", Bytes{'n', 'e', 'w'});
  const std::vector<std::string> earlier = {"m.mnt3",      "m-zts02.zip", "m-zcd02.zip", "m-ztm02.zip",
                                            "m-ztm14.zip", "m-ztm15.zip", "m-zts2.zip",  "M-zts02.zip",
                                            "mm-ztm02.zip", "m.mnt2",     "m-ztm02.zip.txt"};
  for (const std::string& name : earlier) WriteAll(out / name, Bytes{'o', 'l', 'd'});
  fs::create_directory(out / "m-zcd14.zip");
  // A link under such a name goes as a link: what it leads to stays.
  WriteAll(dir.path / "elsewhere.zip", Bytes{'k', 'e', 'e', 'p'});
  fs::create_symlink(dir.path / "elsewhere.zip", out / "m-zts14.zip");
  std::array<std::int32_t, 15> codes{};
  codes[2] = 8;
  const MntLayout layout{};
  MaintFlags present{};
  const std::string file = (out / "m.mnt3").string();
  ASSERT_EQ(SaveMaintFile(file, MaintState{}, present, layout, nullptr,
                          SideArchivesFor(file, dir.path / "work", codes)),
            MntError::None);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"M-zts02.zip", "m-zcd14.zip", "m-ztm02.zip", "m-ztm02.zip.txt",
                                             "m-ztm15.zip", "m-zts2.zip", "m.mnt2", "m.mnt3", "mm-ztm02.zip"}));
  EXPECT_EQ(ReadAll(out / "m-ztm02.zip"), (Bytes{'n', 'e', 'w'}));
  EXPECT_TRUE(fs::is_directory(out / "m-zcd14.zip"));
  EXPECT_EQ(ReadAll(dir.path / "elsewhere.zip"), (Bytes{'k', 'e', 'e', 'p'}));

  // No side archive belongs to a ".mnt2" name: its save removes none.
  WriteAll(out / "m-ztm03.zip", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(SaveMaintFile(out / "m.mnt2", MaintState{}, present, layout), MntError::None);
  EXPECT_TRUE(fs::exists(out / "m-ztm02.zip") && fs::exists(out / "m-ztm03.zip"));
}

}  // namespace
}  // namespace kiptel
