/*
 * Validates and carries out copies between slots and between channels, and supplies the texts that
 * go with them. A copy overwrites a whole record or channel image, so bytes the destination must
 * keep are saved first and put back afterwards. Both run functions refuse a bad source or
 * destination before touching the record, and set the modified flag last. Slot copies also decide
 * by protocol code which package data the hooks move.
 */
#include "app/sheets/slotcopy.h"

#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "app/setupdata/linemode.h"
#include "platform/cp932.h"

#include <algorithm>
#include <array>

namespace kiptel {

namespace {

constexpr std::int32_t kCodeCustom = 82;
constexpr std::size_t kChOffLine = 369;    // line settings of CH1, 3 bytes
constexpr std::size_t kChOffZtcpKeep = 132;  // kept per channel on Zengin TCP/IP slots, 4 bytes
constexpr int kDestPerChannelX25A = 16;

template <std::size_t N>
std::array<std::uint8_t, N> Take(std::span<const std::uint8_t> image, std::size_t off) {
  // Returns the bytes by value, so they survive when the image they came from is overwritten.
  std::array<std::uint8_t, N> out{};
  auto src = SubSpan(image, off, N);
  std::copy(src.begin(), src.end(), out.begin());
  return out;
}

template <std::size_t N>
void Put(std::span<std::uint8_t> image, std::size_t off, const std::array<std::uint8_t, N>& bytes) {
  auto dst = SubSpan(image, off, N);
  std::copy(bytes.begin(), bytes.end(), dst.begin());
}

void CopySlotRecord(const SetupCtx& ctx, int src, int dst, CopyPackageHooks* hooks) {
  SetupState& st = ctx.setup;
  SetupSlotRecord& to = st.Record(dst);
  // The destination's layout picks the record table for both slots.
  const SetupSlotRecord& from = to.IsX25() ? st.x25Records[static_cast<std::size_t>(src)]
                                           : st.stdRecords[static_cast<std::size_t>(src)];
  // Saved before the full copy and restored right after it. X.25 records are finished at that
  // point; the package data below concerns standard records.
  const auto keptExt = Take<80>(to.ExtArea(), 0);
  std::copy(from.Bytes().begin(), from.Bytes().end(), to.Bytes().begin());
  Put(to.ExtArea(), 0, keptExt);
  if (to.IsX25()) return;

  auto& crypt = ctx.app.ZgCryptState;
  const int srcCode = ctx.app.ini.SlotTable[static_cast<std::size_t>(src)].itejun;
  const int dstCode = ctx.app.ini.SlotTable[static_cast<std::size_t>(dst)].itejun;
  CopyPackageHooks none;
  // Hooks from the caller win over the program's. With neither, the local `none` takes the calls,
  // so h is valid in both cases.
  if (hooks == nullptr) hooks = Ui().copyHooks;
  CopyPackageHooks& h = hooks ? *hooks : none;
  // Journal keys travel only from 81 to 81. A destination of code 8 has its keys cleared, and
  // copying from 8 to 81 leaves the destination's keys alone.
  if (srcCode == 8 || srcCode == 81) {
    crypt[static_cast<std::size_t>(dst)] = crypt[static_cast<std::size_t>(src)];
    if (dstCode == 8) {
      h.CopyZtcpExt(src, dst);
      h.ClearJournalKeys(dst);
    } else if (dstCode == 81) {
      h.CopyZtcpExt(src, dst);
      if (srcCode == 81) h.CopyJournalKeys(src, dst);
    }
  } else if (srcCode == kCodeCustom && dstCode == kCodeCustom) {
    h.CopyCusText(src, dst);
  } else if (srcCode == 83) {
    h.CopyZtlsExt(src, dst);
  }
}

}  // namespace

std::string CopyOtherProtocolQuestion() {
  return Utf8ToCp932Lossy("異なるプロトコルの通信パラメータがコピーされてしまいます。\r\n続行しますか？");
}

std::vector<CopyListItem> SlotCopyList(const SlotRangeT& range) {
  std::vector<CopyListItem> items;
  // The range is cut to existing slots. The current slot stays in the list if it lies in the
  // range; RunSlotCopy refuses it as a destination.
  for (int slot = std::max<int>(0, range.first); slot <= std::min<int>(kSetupSlotCount - 1, range.last); ++slot)
    items.push_back({GetSlotName(slot), slot});
  return items;
}

std::vector<CopyListItem> ChannelCopyList(std::int16_t modelKind) {
  const int count = modelKind == kModelTq5130 ? 2 : 4;
  std::vector<CopyListItem> items;
  for (int ch = 0; ch < count; ++ch) items.push_back({"CH" + std::to_string(ch + 1), ch});
  return items;
}

std::string CopyDestHeading(bool slotCopy) {
  // "ｺﾋﾟｰ先 ｽﾛｯﾄ" / "ｺﾋﾟｰ先 ﾁｬﾈﾙ"
  return slotCopy ? Cp("ｺﾋﾟｰ先 ｽﾛｯﾄ") : Cp("ｺﾋﾟｰ先 ﾁｬﾈﾙ");
}

std::string CopyEndText(int src, int dst, int mode, std::int16_t modelKind) {
  const std::string arrow = Cp("→");  // "→"
  if (mode == 1) return "CH" + std::to_string(src + 1) + arrow + std::to_string(dst + 1) + " OK";
  std::string to;
  // On kModelTq5160, slots 13 and 14 are shown as numbers 2 and 3 (dst - 11); other slots keep
  // their own number.
  if (dst == 0)
    to = "MCU";
  else
    to = NumToText(modelKind == kModelTq5160 && (dst == 13 || dst == 14) ? dst - 11 : dst, 0, true);
  return GetSlotName(src) + arrow + to + " OK";
}

std::int32_t RunSlotCopy(const SetupCtx& ctx, int position, CopyPackageHooks* hooks) {
  AppState& app = ctx.app;
  SetupState& st = ctx.setup;
  const int src = app.CurSlot;
  if (position < 0) return kResultCopyBadDest;
  // The list position counts from the start of the model's range: with first = 1, position 3 means
  // slot 4.
  const int dst = app.SlotRange.first + position;
  if (dst > app.SlotRange.last || dst < 0 || dst >= kSetupSlotCount) return kResultCopyBadDest;
  if (src < 0 || src >= kSetupSlotCount || dst == src) return kResultCopyBadDest;
  if (st.IsX25(dst) != st.IsX25(src)) return kResultCopyBadDest;
  const std::int32_t srcProto = app.SlotProtocol[static_cast<std::size_t>(src)];
  const std::int32_t dstProto = app.SlotProtocol[static_cast<std::size_t>(dst)];
  // Differing protocols need a Yes from the user, but code 82 on just one side is refused without
  // asking.
  if (srcProto != dstProto) {
    if (srcProto == kCodeCustom || dstProto == kCodeCustom) return kResultCopyBadDest;
    if (!ctx.dialogs) return kResultCopyDeclined;
    MessageRequest req{CopyOtherProtocolQuestion(), app.AppTitle, MsgButtons::YesNo, MsgIcon::Exclamation, 1};
    if (ctx.dialogs->Message(req) != kAnswerYes) return kResultCopyDeclined;
  }

  // The destination's own address as it was before the copy.
  std::array<std::uint32_t, 4> ownIp{};
  {
    auto cb = st.Record(dst).CommonBlock();
    // Must be read before CopySlotRecord, which replaces the common block holding this address.
    for (std::size_t i = 0; i < 4; ++i) ownIp[i] = GetLE32(cb, kCbIp + 4 * i);
  }
  CopySlotRecord(ctx, src, dst, hooks);
  auto cb = st.Record(dst).CommonBlock();
  const auto d = static_cast<std::size_t>(dst);
  for (std::size_t i = 0; i < 4; ++i) {
    // A valid default address takes precedence over the saved one. Either way the source's address
    // is replaced, so the two slots do not end up sharing it through the copy.
    const std::uint32_t v = st.SlotDefaultIpValid[d] ? static_cast<std::uint32_t>(st.SlotDefaultIp[d][i]) : ownIp[i];
    PutLE32(cb, kCbIp + 4 * i, v);
  }
  UpdateChAddrFlags(ctx, dst);
  st.SlotLoaded[d] = kFlagSet;
  st.SlotModified[d] = kFlagSet;
  st.SlotCopyMark[d] = kFlagSet;
  return 0;
}

std::int32_t RunChannelCopy(const SetupCtx& ctx, int src, int dst, CopyPackageHooks* hooks) {
  const int slot = ctx.app.CurSlot;
  if (src < 0 || src >= kSetupChannelCount) return kResultCopyBadSource;
  const int channels = ctx.app.ModelKind == kModelTq5130 ? 2 : 4;
  if (dst < 0 || dst >= channels || dst == src) return kResultCopyBadDest;
  if (slot < 0 || slot >= kSetupSlotCount) return kResultCopyBadDest;
  SetupState& st = ctx.setup;
  SetupSlotRecord& rec = st.Record(slot);
  const std::int32_t proto = ctx.app.SlotProtocol[static_cast<std::size_t>(slot)];
  auto from = rec.ChImage(src);
  auto to = rec.ChImage(dst);
  if (rec.IsX25()) {
    std::copy(from.begin(), from.end(), to.begin());
    if (proto == 5) {
      // Entry numbers in this byte count from 1, with 16 per channel: dst = 1 gives 17, dst = 3
      // gives 49. The 16 destination entries move along with the image, which changes the common
      // block and calls for UpdateChAddrFlags.
      PutU8(to, kChOffDestEntry, static_cast<std::uint8_t>(dst * kDestPerChannelX25A + 1));
      auto cb = rec.CommonBlock();
      const std::size_t n = kDestEntrySize * kDestPerChannelX25A;
      auto s = SubSpan(cb, kCbDest + n * static_cast<std::size_t>(src), n);
      auto t = SubSpan(cb, kCbDest + n * static_cast<std::size_t>(dst), n);
      std::copy(s.begin(), s.end(), t.begin());
      UpdateChAddrFlags(ctx, slot);
    } else {
      PutU8(to, kChOffDestEntry, static_cast<std::uint8_t>(dst + 1));
    }
  } else {
    const bool ztcp = proto == 8 || proto == 81;
    const auto keptZtcp = Take<4>(to, kChOffZtcpKeep);
    // Taken from channel 0 whatever the destination is. It matters when dst is 0, where the image
    // copy overwrites these bytes; for other destinations the same bytes are written back.
    const auto keptLine = Take<3>(rec.ChImage(0), kChOffLine);
    std::copy(from.begin(), from.end(), to.begin());
    PutU8(to, kChOffDestEntry, static_cast<std::uint8_t>(dst + 1));
    Put(rec.ChImage(0), kChOffLine, keptLine);
    if (ztcp) {
      Put(to, kChOffZtcpKeep, keptZtcp);
      if (hooks == nullptr) hooks = Ui().copyHooks;
      if (hooks) hooks->CopyChannelInOpt(slot, src, dst);
    }
  }
  st.SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
  return 0;
}

}  // namespace kiptel
