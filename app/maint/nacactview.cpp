/*
 * Fills, shows and prints the NAC and ACT tables of the fifteen slots. ReadNacActSlots fetches the
 * tables from the device, while ComputeNacActFromSetupText reads a setup file into work records
 * and lets the device builders derive the tables from them. Both write into a NacActState, replace
 * a table only after the call that yields it has succeeded, and then set its held flag to -1. For
 * output, BuildNacActGrids turns a pair of tables into text rows and NacActPrintLines sets those
 * rows side by side.
 */
#include "app/maint/nacactview.h"

#include <algorithm>
#include <vector>

#include "app/services/pathtext.h"
#include "app/setupdata/cfgfile/reader.h"
#include "platform/cp932.h"

namespace kiptel {

// The state is built zeroed on the first call, so no slot counts as held then; later calls return
// the same object, and a change made through the reference is seen by every caller.
NacActState& NacActTables() {
  static NacActState state;
  return state;
}

// The blanks in these texts count: NacActPrintLines adds up their byte lengths to place the ACT
// caption.
const std::vector<std::string>& NacHeadings() {
  static const std::vector<std::string> h = {
      Cp("　　LA　　"),
      Cp("　 IP1 　"),
      Cp("　 IP2 　"),
      Cp("　 IP3 　"),
  };
  return h;
}

const std::vector<std::string>& ActHeadings() {
  static const std::vector<std::string> h = {
      Cp("論理ADR"),
      Cp("　　LA　　"),
      Cp("　　NA　　"),
      Cp("　　PA　　"),
  };
  return h;
}

namespace {

GridRows TableGrid(const std::vector<std::string>& headings, const NacActTable& t, bool show) {
  // Every row gets four empty cells first, so with `show` false the grid keeps its 256 rows, blank
  // below the headings.
  GridRows g(kNacActEntries + 1, std::vector<std::string>(4));
  g[0] = headings;
  if (!show) return g;
  for (int r = 1; r <= kNacActEntries; ++r) {
    auto& row = g[static_cast<std::size_t>(r)];
    row[0] = std::to_string(r);
    // Entries count from 1 and bytes from 0: row 2 shows bytes 3 to 5, and row 255 shows bytes 762
    // to 764, the last of the table.
    for (int k = 0; k < 3; ++k) row[static_cast<std::size_t>(k) + 1] = std::to_string(t[static_cast<std::size_t>(3 * (r - 1) + k)]);
  }
  return g;
}

// Used both in the title line and between the joined rows; the two must stay equal for the ACT
// caption to stand over its grid.
constexpr std::size_t kNacActGap = 20;

}  // namespace

NacActGrids BuildNacActGrids(const NacActTable& nac, const NacActTable& act, bool show) {
  return {TableGrid(NacHeadings(), nac, show), TableGrid(ActHeadings(), act, show)};
}

std::vector<std::string> NacActPrintLines(const NacActGrids& g) {
  std::vector<std::string> out;
  std::size_t nacWidth = 0;
  for (const auto& h : NacHeadings()) nacWidth += h.size();
  std::string title = kNacFrameCaption;
  // The test keeps the unsigned subtraction from wrapping when the caption is the wider. If the
  // headings add up to 37 bytes, the ACT caption starts at offset 57, after the padding and the
  // gap.
  if (title.size() < nacWidth) title.append(nacWidth - title.size(), ' ');
  title.append(kNacActGap, ' ');
  title += kActFrameCaption;
  out.push_back(title);
  out.emplace_back();
  const auto nacLines = GridListingLines(g.nac, true);
  const auto actLines = GridListingLines(g.act, true);
  for (std::size_t r = 0; r < nacLines.size() && r < actLines.size(); ++r)
    out.push_back(nacLines[r] + std::string(kNacActGap, ' ') + actLines[r]);
  return out;
}

// The X.25 layout decides before `lan` does. A positional file never gets X25Lists or StdLan, so
// even over LAN its standard slots take the serial builder.
NacActBuild ChooseNacActBuild(bool numbered, std::int32_t slotLayoutX25, std::int32_t slotProtocol, bool lan) {
  if (slotLayoutX25 == 1) return (numbered && slotProtocol == 5) ? NacActBuild::X25Lists : NacActBuild::X25Combined;
  return (numbered && lan) ? NacActBuild::StdLan : NacActBuild::StdSerial;
}

int NacActChannelGroups(std::int16_t modelKind) { return modelKind == 3 ? 2 : 4; }

// Entry {2, 10, 20, 30} puts 10, 20 and 30 into bytes 3 to 5. Position 0 is skipped, as it would
// index before the table; a repeated position keeps its last entry, and fewer than four bytes left
// at the end are not read.
void StoreNacActList(std::span<const std::uint8_t> list, NacActTable& table) {
  for (std::size_t i = 0; i + 4 <= list.size(); i += 4) {
    const int pos = list[i];
    if (pos < 1 || pos > kNacActEntries) continue;
    const auto at = static_cast<std::size_t>(3 * (pos - 1));
    table[at] = list[i + 1];
    table[at + 1] = list[i + 2];
    table[at + 2] = list[i + 3];
  }
}

// `askContinue` must be set, as it is called without a test, and may be asked twice for one slot,
// once per table. `step` may be empty.
void ReadNacActSlots(DeviceApi& dev, bool lan, const std::array<LanAddr, kNacActSlots>& addrs, NacActState& st,
                     const NacActSlotFlags& selected, NacActSlotFlags& failed,
                     const std::function<bool(std::int32_t code)>& askContinue, const std::function<void()>& step) {
  failed.fill(0);
  auto stopFrom = [&](int from) {
    for (int t = from; t < kNacActSlots; ++t)
      if (selected[static_cast<std::size_t>(t)] != 0) failed[static_cast<std::size_t>(t)] = -1;
  };
  for (int s = 0; s < kNacActSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (selected[i] == 0) continue;
    const auto slot = static_cast<std::int16_t>(s);
    // Failure rule: true when the read goes on.
    auto fail = [&](std::int32_t code) {
      failed[i] = -1;
      return askContinue(code);
    };
    if (lan) {
      const std::int32_t rc = dev.StartLan(addrs[i]);
      if (rc != 0) {
        // StartLan failed here, so EndLan is not called on either way out of this branch.
        if (!fail(rc)) {
          stopFrom(s + 1);
          return;
        }
        if (step) step();
        continue;
      }
    }
    // The device call fills a copy, so whatever a failed read leaves in it never reaches the table
    // held so far.
    NacActTable scratch = st.nac[i];
    std::int32_t rc = lan ? dev.LGetNacTbl(slot, scratch) : dev.GetNacTbl(slot, scratch);
    if (rc == 0) {
      st.nac[i] = scratch;
      st.nacLoaded[i] = -1;
    } else if (!fail(rc)) {
      // The stop leaves the loop early, so the LAN session opened for this slot has to be closed
      // here first.
      if (lan) dev.EndLan(slot);
      stopFrom(s + 1);
      return;
    }
    scratch = st.act[i];
    rc = lan ? dev.LGetActTbl(slot, scratch) : dev.GetActTbl(slot, scratch);
    if (rc == 0) {
      st.act[i] = scratch;
      st.actLoaded[i] = -1;
    } else if (!fail(rc)) {
      if (lan) dev.EndLan(slot);
      stopFrom(s + 1);
      return;
    }
    if (lan) dev.EndLan(slot);
    if (step) step();
  }
}

std::int32_t BuildNacActTables(DeviceApi& dev, NacActBuild how, bool lan, std::int16_t modelKind,
                               std::int32_t slotProtocol, std::int32_t chAddrFlag,
                               std::span<const std::uint8_t> commonBlock, NacActTable& nac, NacActTable& act) {
  // The builders work on zeroed locals; the caller's tables may be the live ones of the state and
  // must not see a half-built result.
  NacActTable newNac{}, newAct{};
  std::int32_t rc = 0;
  switch (how) {
    case NacActBuild::X25Lists: {
      // Entries the lists do not name stay zero.
      std::array<std::uint8_t, kNacActListSize> nacList{}, actList{};
      std::int32_t nacCount = 0, actCount = 0;
      rc = lan ? dev.LMakeNacTable(commonBlock, nacList, nacCount) : dev.MakeNacTable(commonBlock, nacList, nacCount);
      if (rc != 0) break;
      const int groups = NacActChannelGroups(modelKind);
      // The ACT builder takes the NAC list as input, so the NAC list must have been built
      // successfully before this call.
      rc = lan ? dev.LMakeActTable(slotProtocol, groups, commonBlock, nacList, actList, actCount)
               : dev.MakeActTable(slotProtocol, groups, commonBlock, nacList, actList, actCount);
      if (rc != 0) break;
      auto used = [](const std::array<std::uint8_t, kNacActListSize>& list, std::int32_t count) {
        // The count comes from the library and is bounded before it sizes the span: 300 becomes
        // 255 entries (1020 bytes), and a negative count becomes none.
        const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(count, 0, kNacActEntries));
        return std::span<const std::uint8_t>(list).first(4 * n);
      };
      StoreNacActList(used(nacList, nacCount), newNac);
      StoreNacActList(used(actList, actCount), newAct);
      break;
    }
    case NacActBuild::X25Combined:
      rc = lan ? dev.LMakeNacAct(1, 0, commonBlock, newNac, newAct) : dev.MakeNacAct(1, 0, commonBlock, newNac, newAct);
      break;
    case NacActBuild::StdLan:
      rc = dev.LMakeNacAct(0, chAddrFlag, commonBlock, newNac, newAct);
      break;
    case NacActBuild::StdSerial:
      rc = dev.MakeNacAct(0, 0, commonBlock, newNac, newAct);
      break;
  }
  // Both tables are replaced together or not at all, so a NAC table never stands beside an ACT
  // table from another build.
  if (rc != 0) return rc;
  nac = newNac;
  act = newAct;
  return 0;
}

NacActFileOutcome ComputeNacActFromSetupText(DeviceApi& dev, std::string_view text, const NacActFileInput& in,
                                             NacActState& st, NacActSlotFlags& selected, NacActSlotFlags& failed,
                                             const std::function<bool(std::int32_t code)>& askContinue,
                                             const std::function<void()>& step) {
  NacActFileOutcome out;
  // Work records, one per slot in its layout.
  std::array<std::vector<std::uint8_t>, kNacActSlots> work;
  cfgfile::SetupFileReadContext ctx;
  ctx.modelKind = in.modelKind;
  for (int s = 0; s < kNacActSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const bool x25 = in.slotLayoutX25[i] == 1;
    // The record size and the x25 flag given to the view must come from the same layout value,
    // since the reader and later Common() work through that view.
    work[i].assign(x25 ? cfgfile::kX25RecordSize : cfgfile::kStdRecordSize, 0);
    ctx.records[i] = cfgfile::RecordView{work[i], x25};
    ctx.slotProtocol[i] = in.slotProtocol[i];
    ctx.iniProtocolCode[i] = in.protocolCode[i];
  }
  out.read = cfgfile::ReadSetupFileData(text, ctx);
  const cfgfile::SetupFileReadResult& read = out.read;
  const bool numbered = !read.positional;
  // A file none of whose sections is read whole changes nothing.
  std::array<bool, cfgfile::kSlotCount> any{};
  any.fill(true);
  // Returning here leaves `st`, `selected` and `failed` as the caller passed them; they are first
  // changed below.
  if (out.refused = cfgfile::NoChosenSlotReason(read, any); !out.refused.empty()) return out;
  // Keeps the picker's choice, because `selected` is cleared below and reused for the result,
  // while cut slots still need to know whether they were chosen.
  std::array<bool, cfgfile::kSlotCount> chosen{};
  for (std::size_t i = 0; i < chosen.size(); ++i) chosen[i] = selected[i] != 0;
  out.notHeld = cfgfile::ChosenSlotsNotHeld(read, chosen);
  // Every section is part of the view's read, chosen or not.
  std::array<bool, cfgfile::kSlotCount> every{};
  every.fill(true);
  out.damaged = cfgfile::ChosenSlotsDamaged(read, every);

  failed.fill(0);
  selected.fill(0);
  // The slots after a cut, and those whose sections are damaged, keep their
  // tables, held as before.
  for (std::size_t i = 0; i < read.notHeld.size(); ++i) {
    if (read.notHeld[i] || std::find(out.damaged.begin(), out.damaged.end(), static_cast<int>(i)) != out.damaged.end())
      continue;
    // Only the flags are cleared, the table bytes stay. This also reaches slots without a section
    // in the file, which are then no longer held.
    st.nacLoaded[i] = 0;
    st.actLoaded[i] = 0;
  }

  for (int s = 0; s < kNacActSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const cfgfile::SlotOutcome outcome = read.outcome[i];
    if (outcome == cfgfile::SlotOutcome::NoSection || outcome == cfgfile::SlotOutcome::Empty) continue;
    if (read.notHeld[i]) {
      // Listed as failed when chosen, as the setup editors list them.
      if (chosen[i]) selected[i] = failed[i] = -1;
      continue;
    }
    if (outcome == cfgfile::SlotOutcome::Failed) {
      // Listed as failed, as the setup editors list it.
      selected[i] = failed[i] = -1;
      if (step) step();
      continue;
    }
    const NacActBuild how = ChooseNacActBuild(numbered, in.slotLayoutX25[i], in.slotProtocol[i], in.lan);
    const std::int32_t rc = BuildNacActTables(dev, how, in.lan, in.modelKind, in.slotProtocol[i], in.chAddrFlag[i],
                                              ctx.records[i].Common(), st.nac[i], st.act[i]);
    if (rc != 0) {
      failed[i] = -1;
      // An empty `askContinue` counts as a refusal, so the first failed build ends the run. Slots
      // computed before it keep their new tables and flags.
      if (!askContinue || !askContinue(rc)) {
        for (int t = s; t < kNacActSlots; ++t)
          if (selected[static_cast<std::size_t>(t)] != 0) failed[static_cast<std::size_t>(t)] = -1;
        return out;
      }
    } else {
      st.nacLoaded[i] = st.actLoaded[i] = -1;
      selected[i] = -1;
    }
    if (step) step();
  }
  return out;
}

// The path is turned into UTF-8 first, so that headline, path and reason share one encoding when
// the whole text is converted.
std::string NacActNotSetupFileText(const std::string& path, const std::string& reason) {
  return CpKeepingNames("ｾｯﾄｱｯﾌﾟﾌｧｲﾙとして読み込めませんでした。NAC/ACTﾃｰﾌﾞﾙは変更していません。\r\n" +
                        PathUtf8(path) + "\r\n" + reason);
}

// `detail` must already be UTF-8 and carry the file as well as the cause, since no path is added
// here.
std::string NacActReadFailedText(const std::string& detail) {
  return Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを読み込めませんでした。NAC/ACTﾃｰﾌﾞﾙは変更していません。\r\n" + detail);
}

std::string NacActCutText(const std::string& path, const std::vector<int>& slots) {
  return cfgfile::CutShortText(path, slots, "NAC/ACTﾃｰﾌﾞﾙは変更していません。");
}

// The slot list and the reader's result are taken from the same outcome, so the reasons shown
// match the slots named.
std::string NacActDamagedText(const std::string& path, const NacActFileOutcome& outcome) {
  return cfgfile::DamagedSlotsText(path, outcome.read, outcome.damaged, "NAC/ACTﾃｰﾌﾞﾙ");
}

}  // namespace kiptel
