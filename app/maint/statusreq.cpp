/*
 * Turns a slot's status image into ten display texts, prints them, and reads the images of the
 * selected slots. ReadStatusSlots walks the slots through its callbacks and puts each good image
 * into StatusState, which is the only state kept between reads. StatusValueTexts makes the texts
 * from an image, and PrintStatus pairs them with kStatusCaptions purely by index, so the order of
 * both arrays must change together.
 */
#include "app/maint/statusreq.h"

#include <algorithm>

#include "app/services/device_api.h"
#include "app/services/pathtext.h"
#include "app/services/print.h"
#include "app/services/textutil.h"
#include "app/setupdata/chimage.h"
#include "platform/cp932.h"

namespace kiptel {

const std::array<std::string, kStatusValueCount> kStatusCaptions = {
    Cp("ｽﾛｯﾄ No.："),
    Cp("ﾓｰﾄﾞ："),
    Cp("IPｱﾄﾞﾚｽ："),
    Cp("基板ＩＤ："),
    Cp("基板ｽﾃｰﾀｽ1："),
    Cp("基板ｽﾃｰﾀｽ2："),
    Cp("機種："),
    Cp("名称："),
    Cp("ﾊﾞｰｼﾞｮﾝ："),
    Cp("作成日："),
};

namespace {

// The low byte of the 32-bit value at `off` (the fields hold byte values).
std::uint8_t ByteField(std::span<const std::uint8_t> r, std::size_t off) {
  return chimage::At(r, off);
}

// A program text of the board's, as the window and the printout show it.
std::string TextField(std::span<const std::uint8_t> r, std::size_t off) {
  // An offset past the end must be caught first, because subspan may not start beyond the span. A
  // short record thus gives an empty or shortened text.
  if (off >= r.size()) return {};
  return UnitText(ByteArrayToText(r.subspan(off, std::min<std::size_t>(9, r.size() - off))));
}

}  // namespace

// The numbers stand four bytes apart from offset 0, the texts nine bytes apart from 36, so the
// last one covers bytes 63 to 71 of the 72.
std::array<std::string, kStatusValueCount> StatusValueTexts(std::span<const std::uint8_t> r) {
  std::array<std::string, kStatusValueCount> v;
  v[0] = NumToText(ByteField(r, 0), 1, true);
  v[1] = NumToText(ByteField(r, 4), 2, true);
  v[2] = std::to_string(ByteField(r, 8)) + "." + std::to_string(ByteField(r, 12)) + "." +
         std::to_string(ByteField(r, 16)) + "." + std::to_string(ByteField(r, 20));
  v[3] = NumToText(ByteField(r, 24), 2, true);
  v[4] = NumToText(ByteField(r, 28), 2, true);
  v[5] = NumToText(ByteField(r, 32), 2, true);
  v[6] = TextField(r, 36);
  v[7] = TextField(r, 45);
  v[8] = TextField(r, 54);
  v[9] = TextField(r, 63);
  return v;
}

// The width counts bytes: a six-byte caption gets six blanks, one of 12 bytes gets none and
// touches its value.
std::string StatusPrintLine(std::string_view caption, std::string_view value) {
  std::string line(caption);
  if (line.size() < kStatusCaptionWidth) line.append(kStatusCaptionWidth - line.size(), ' ');
  line += value;
  return line;
}

void PrintStatus(PrintSink& out, std::string_view slotName, const std::array<std::string, kStatusValueCount>& values,
                 const std::function<void()>& step) {
  auto tick = [&] {
    if (step) step();
  };
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
  PrintText(out, kStatusCaption);
  PrintText(out, "");
  PrintText(out, slotName);
  PrintText(out, "");
  tick();
  PrintText(out, kStatusFrameCaption);
  PrintText(out, "");
  tick();
  for (int i = 0; i < kStatusValueCount; ++i) {
    if (i == 6) PrintText(out, "");
    PrintText(out, StatusPrintLine(kStatusCaptions[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]));
    // The last value gives no tick: one for the heading, one for the frame caption and nine here
    // make the 11 steps.
    if (i + 1 < kStatusValueCount) tick();
  }
  PrintNewPage(out);
}

void ReadStatusSlots(StatusState& st, const std::array<std::int16_t, kStatusSlots>& selected,
                     std::array<std::int16_t, kStatusSlots>& failed,
                     const std::function<std::int32_t(int slot, StatusRecord& rec)>& readOne,
                     const std::function<bool(std::int32_t code)>& askContinue, const std::function<void()>& step) {
  failed.fill(0);
  for (int s = 0; s < kStatusSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (selected[i] == 0) continue;
    // Read into a scratch record so that a failure keeps the earlier status.
    StatusRecord scratch = st.records[i];
    const std::int32_t rc = readOne(s, scratch);
    if (rc == 0) {
      st.records[i] = scratch;
      st.valid[i] = -1;
    } else {
      failed[i] = -1;
      if (!askContinue(rc)) {
        // Slots not tried after a stop count as failed too, but their stored records and flags
        // stay as they were.
        for (int t = s + 1; t < kStatusSlots; ++t)
          if (selected[static_cast<std::size_t>(t)] != 0) failed[static_cast<std::size_t>(t)] = -1;
        return;
      }
    }
    if (step) step();
  }
}

std::int32_t ReadSlotStatus(DeviceApi& dev, bool lan, const LanAddr& addr, std::int16_t slot, StatusRecord& rec) {
  if (!lan) return dev.GetStatus(slot, rec);
  const std::int32_t rc = dev.StartLan(addr);
  if (rc != 0) return rc;
  const std::int32_t result = dev.LGetStatus(slot, rec);
  // EndLan follows every successful StartLan, even when LGetStatus failed, so the error code is
  // held in result meanwhile.
  dev.EndLan(slot);
  return result;
}

}  // namespace kiptel
