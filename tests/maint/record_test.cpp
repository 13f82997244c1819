// The maintenance record, its state operations and the error-log memory image.
#include "app/maint/record.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiptel {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::int32_t I32(std::span<const std::uint8_t> s, std::size_t off) {
  // Low byte first. The top byte is made unsigned before the shift, since a value of 0x80 or more
  // shifted by 24 would not fit a signed int.
  return static_cast<std::int32_t>(s[off] | s[off + 1] << 8 | s[off + 2] << 16 | static_cast<std::uint32_t>(s[off + 3]) << 24);
}

// Pins the byte layout, whose parts follow each other without gaps: 8 + 455 * 60 = 27308 for the
// traces, plus 12 * 2084 = 52316 for the history count, and 52324 + 100 * 88 = 61124 for the
// versions, which take the last 288 bytes.
TEST(MaintRecord, LayoutAndAccessors) {
  MaintSlotRecord r;
  EXPECT_EQ(r.Bytes().size(), 61412u);
  r.SetErrCount(455);
  r.SetHistCount(100);
  r.SetOpTime(0x01020304);
  EXPECT_EQ(I32(r.Bytes(), 4), 455);
  EXPECT_EQ(I32(r.Bytes(), 52316), 100);
  EXPECT_EQ(I32(r.Bytes(), 52320), 0x01020304);
  EXPECT_EQ(r.ErrorEntry(454).data() - r.Bytes().data(), 8 + 454 * 60);
  EXPECT_EQ(r.TraceBlock(11).data() - r.Bytes().data(), 27308 + 11 * 2084);
  EXPECT_EQ(r.History(99).data() - r.Bytes().data(), 52324 + 99 * 88);
  EXPECT_EQ(r.Versions().data() - r.Bytes().data(), 61124);
  EXPECT_THROW(r.ErrorEntry(455), std::out_of_range);
  EXPECT_THROW(r.TraceBlock(-1), std::out_of_range);
  EXPECT_THROW(r.History(100), std::out_of_range);
  // The offset itself is inside the record, but four bytes from 61410 would end two past it.
  EXPECT_THROW(r.GetI32(61410), std::out_of_range);
}

TEST(MaintRecord, VersionTextsBothForms) {
  MaintSlotRecord r;
  // Four modules of four texts of nine bytes each. The record uses two bytes per character, so a
  // text takes 18 bytes there and a module 72.
  Bytes wire(144, 0);
  const std::string name = "PRG\xB1\xB2";  // with half-width katakana
  std::copy(name.begin(), name.end(), wire.begin() + 9 * 5);  // module 1 (PRG2), text 1 (name)
  // Fills the very last text, bytes 135 to 143, with all nine places used.
  for (int i = 0; i < 9; ++i) wire[143 - static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + i);
  r.VersionsFromWire(wire);
  EXPECT_EQ(r.Versions()[72 + 18], 'P');
  EXPECT_EQ(r.Versions()[72 + 19], 0);
  EXPECT_EQ(r.VersionText(1, 1), name);
  EXPECT_EQ(r.VersionText(3, 3), "876543210");  // nine characters, no terminator
  // Converting back must give the same bytes, those above 0x7F included.
  const auto back = r.VersionsToWire();
  EXPECT_TRUE(std::equal(back.begin(), back.end(), wire.begin()));
}

TEST(MaintState, ClearAndResetFlags) {
  MaintState st;
  MaintFlags failed{};
  for (auto& f : st.TraceValid) f = -1;
  // Clears from the given channel up to the last one the model has; the arguments are slot, first
  // channel and model.
  ClearChTraceFlags(st, 2, 0, 3);
  EXPECT_EQ(st.Trace(2, 0), 0);
  EXPECT_EQ(st.Trace(2, 1), 0);
  EXPECT_EQ(st.Trace(2, 2), -1);  // model 3 has two channels
  EXPECT_EQ(st.Trace(2, 3), -1);
  // Starting at channel 2 leaves channels 0 and 1 as they were.
  ClearChTraceFlags(st, 3, 2, 1);
  EXPECT_EQ(st.Trace(3, 1), -1);
  EXPECT_EQ(st.Trace(3, 3), 0);

  st.ErrLogValid[4] = st.HistoryValid[4] = st.VersionValid[4] = st.OpTimeValid[4] = -1;
  st.SourceText[4] = "KOB";
  ResetSlotMaint(st, 4, failed, 1);
  EXPECT_EQ(failed[4], -1);
  EXPECT_EQ(st.ErrLogValid[4], 0);
  EXPECT_EQ(st.HistoryValid[4], 0);
  EXPECT_EQ(st.VersionValid[4], 0);
  // The reset leaves the operating time flag alone, unlike the other flags of the slot.
  EXPECT_EQ(st.OpTimeValid[4], -1);
  EXPECT_EQ(st.Trace(4, 3), 0);
  EXPECT_EQ(st.SourceText[4], "");

  MaintFlags present{};
  present[6] = -1;
  SetReadSourceKob(st, 6, present);
  // Slot 7 is not marked present, so it gets no source text.
  SetReadSourceKob(st, 7, present);
  EXPECT_EQ(st.SourceText[6], "KOB");
  EXPECT_EQ(st.SourceText[7], "");
}

TEST(MaintState, TraceBlockPlacement) {
  struct Row {
    std::int32_t protocol;
    std::uint8_t kind;
    int block;
  };
  // For protocol 5 the kinds come in three groups of four, 16 apart: 24 is the fourth of the group
  // from 21, hence block 4 + 3 = 7. Protocol 3 has one block per kind, at 0, 4 and 8. The other
  // protocols here use kinds 5 to 8 for blocks 0 to 3. -1 means no block.
  const Row rows[] = {{5, 5, 0}, {5, 8, 3},  {5, 21, 4}, {5, 24, 7}, {5, 37, 8}, {5, 40, 11}, {5, 9, -1},
                      {3, 5, 0}, {3, 6, -1}, {3, 7, 4},  {3, 8, 8},  {0, 6, 1},  {7, 8, 3},   {0, 21, -1}};
  for (const Row& r : rows) {
    EXPECT_EQ(TraceBlockIndex(r.protocol, r.kind), r.block) << r.protocol << "/" << int(r.kind);
    MaintSlotRecord rec;
    Bytes block(2084, 0x5A);
    EXPECT_EQ(StoreTraceBlock(rec, r.protocol, r.kind, block), r.block >= 0);
    const auto all = rec.Bytes();
    // Counts over the whole record, so a block that spilled over or was stored twice would show.
    // The record has to be new for each row.
    EXPECT_EQ(std::count(all.begin(), all.end(), 0x5A), r.block >= 0 ? 2084 : 0);
    if (r.block >= 0) {
      EXPECT_EQ(rec.TraceBlock(r.block)[2083], 0x5A);
    }
  }
  MaintSlotRecord rec;
  EXPECT_FALSE(StoreTraceBlock(rec, 0, 5, Bytes(2000, 1)));  // a block of another size
}

TEST(MaintState, ArchiveNamesHaveTwoDigits) {
  EXPECT_EQ(GetFnMaint(3), "Temp/LogTrace03.zip");
  EXPECT_EQ(GetFnInt(12), "Temp/InternalInfo12.zip");
  EXPECT_EQ(GetFnCoreDump(0), "Temp/st_dump00.zip");
}

// ---- error-log memory image ----

// Image with entry k's hour byte = k (BCD-ish marker) and its terminal
// address = k, ring entry k at offset 4 + 36 k.
Bytes Image(unsigned pointer) {
  Bytes img(16384, 0);
  img[0] = static_cast<std::uint8_t>(pointer & 0xFF);
  img[1] = static_cast<std::uint8_t>(pointer >> 8);
  for (int k = 0; k < 455; ++k) {
    std::uint8_t* e = &img[4 + 36 * static_cast<std::size_t>(k)];
    // k is split over two bytes, high byte first, as it can exceed 255: 454 = 0x1C6 gives 0x01 and
    // 0xC6.
    e[13] = static_cast<std::uint8_t>(k >> 8);
    e[14] = static_cast<std::uint8_t>(k & 0xFF);
  }
  return img;
}

// Gives the number of the ring entry that was stored at place i, as Image uses it for the terminal
// address.
std::int32_t Terminal(const MaintSlotRecord& r, int i) { return I32(r.ErrorEntry(i), kElTerminal); }

TEST(MaintErrorLogImage, RingOrderFromWritePointer) {
  MaintSlotRecord r;
  ASSERT_EQ(ParseErrorLogImage(Image(0x5004), r), 0);
  EXPECT_EQ(r.ErrCount(), 455);
  EXPECT_EQ(Terminal(r, 0), 0);
  EXPECT_EQ(Terminal(r, 454), 454);
  // 0x8FDC - 0x5000 = 16348 = 4 + 36 * 454, the start of the last entry. The entry at the pointer
  // comes first and the rest follow, wrapping round to entry 0.
  ASSERT_EQ(ParseErrorLogImage(Image(0x8FDC), r), 0);  // the last entry is the oldest
  EXPECT_EQ(Terminal(r, 0), 454);
  EXPECT_EQ(Terminal(r, 1), 0);
  EXPECT_EQ(Terminal(r, 454), 453);
}

TEST(MaintErrorLogImage, HostilePointersRefused) {
  const unsigned pointers[] = {
      0x4FFF,  // below the image
      0x5000,  // the pointer bytes themselves
      0x5005,  // inside the first entry
      0x8FDD,  // inside the last entry: would run past the image
      0x8FFF,  // last byte of the image
      0xFFFF,  // far past
  };
  for (unsigned p : pointers) {
    MaintSlotRecord r;
    // The count must survive a refusal: the pointer is checked before anything is written.
    r.SetErrCount(7);
    EXPECT_EQ(ParseErrorLogImage(Image(p), r), kErrBadErrorLogPointer) << std::hex << p;
    EXPECT_EQ(r.ErrCount(), 7);
  }
  MaintSlotRecord r;
  EXPECT_EQ(ParseErrorLogImage(Bytes(16383, 0), r), kErrBadErrorLogPointer);  // short image
}

TEST(MaintErrorLogImage, EntryFields) {
  // Hour, minute and second are BCD, so 0x23 reads as 23; the code and the terminal address have
  // the high byte first.
  Bytes d = {0x23, 0x59, 0x08, 'A', 'B', 'C', 'D', 'E', 'F', 9, 1, 0x12, 0x34, 0xFF, 0xFE, 12};
  for (int i = 0; i < 20; ++i) d.push_back(static_cast<std::uint8_t>(0xA0 + i));
  // A filler other than 0, so that a zero found later must have been written by the parser.
  Bytes e(60, 0xCC);
  ParseErrorLogEntry(d, e);
  EXPECT_EQ(I32(e, kElHour), 23);
  EXPECT_EQ(I32(e, kElMinute), 59);
  EXPECT_EQ(I32(e, kElSecond), 8);
  EXPECT_EQ(I32(e, kElItem9), 9);
  EXPECT_EQ(I32(e, kElResult), 1);
  EXPECT_EQ(I32(e, kElCode), 0x1234);
  // Read as unsigned: 65534, not -2.
  EXPECT_EQ(I32(e, kElTerminal), 0xFFFE);
  EXPECT_EQ(I32(e, kElDetailLen), 10);  // 12 stored as 10
  EXPECT_EQ(e[kElDetail], 0xA0);
  EXPECT_EQ(e[kElDetail + 19], 0xB3);  // all 20 detail bytes
  EXPECT_EQ(std::string(e.begin() + kElSymbol1, e.begin() + kElSymbol1 + 4), std::string("ABC\0", 4));
  EXPECT_EQ(std::string(e.begin() + kElSymbol2, e.begin() + kElSymbol2 + 4), std::string("DEF\0", 4));
  // The length counts pairs of bytes: 2 keeps four detail bytes, and the limit of 10 matches all
  // 20. The same output is used again, so byte 4 still holds 0xA4 unless the parser clears it.
  d[15] = 2;
  ParseErrorLogEntry(d, e);
  EXPECT_EQ(e[kElDetail + 3], 0xA3);
  EXPECT_EQ(e[kElDetail + 4], 0);  // the rest 0
  // An entry takes 36 bytes; one byte less is refused.
  EXPECT_THROW(ParseErrorLogEntry(Bytes(35, 0), e), std::out_of_range);
}

}  // namespace
}  // namespace kiptel
