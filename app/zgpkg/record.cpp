/*
 * Keeps the program-wide package records and the rules for their default, cleared and empty
 * states. ZgPkg hands out one static instance, and its first use installs InitZtcpRecord as the
 * hook that SlotRecords runs on each TCP/IP record it makes. Option fields hold positions in the
 * text tables here, and the defaults and ZG_nin_chk depend on those positions. The last functions
 * access bytes and words in the channel images of a setup record.
 */
#include "app/zgpkg/record.h"

#include <cstddef>

namespace kiptel {
namespace {

using OptionList = std::array<std::string_view, 5>;

constexpr std::array<OptionList, kOptionLists> kInLists{{
    {"CHAP", "PAP", "BOTH", "NONE", ""},
    {"ON", "OFF", "", "", ""},
    {"ON", "OFF", "", "", ""},
    {"ON", "OFF", "", "", ""},
    {"1", "0", "", "", ""},
}};
// The rows above are padded with empty strings, and these counts keep the padding out of lookups:
// searching list 1 for "" ends after two entries instead of matching index 2.
constexpr std::array<int, kOptionLists> kInListSizes{4, 2, 2, 2, 2};

// Indexes do not carry over from kInLists: NONE is 2 here and 3 there, and the last list has its
// two texts the other way round.
constexpr std::array<OptionList, kOptionLists> kOutLists{{
    {"CHAP", "PAP", "NONE", "", ""},
    {"ON", "OFF", "", "", ""},
    {"ON", "OFF", "", "", ""},
    {"ON", "OFF", "", "", ""},
    {"0", "1", "", "", ""},
}};
constexpr std::array<int, kOptionLists> kOutListSizes{3, 2, 2, 2, 2};

std::string_view ListString(const std::array<OptionList, kOptionLists>& lists, const std::array<int, kOptionLists>& sizes,
                            int list, int index) {
  if (list < 0 || list >= kOptionLists || index < 0 || index >= sizes[static_cast<std::size_t>(list)]) return {};
  return lists[static_cast<std::size_t>(list)][static_cast<std::size_t>(index)];
}

int ListIndex(const std::array<OptionList, kOptionLists>& lists, const std::array<int, kOptionLists>& sizes, int list,
              std::string_view text) {
  if (list < 0 || list >= kOptionLists) return -1;
  for (int i = 0; i < sizes[static_cast<std::size_t>(list)]; ++i) {
    if (lists[static_cast<std::size_t>(list)][static_cast<std::size_t>(i)] == text) return i;
  }
  return -1;
}

// Kept apart from ZgPkg so that ZgPkgReset can reach the data without starting its initialisation.
ZgPackageData& Storage() {
  static ZgPackageData data;
  return data;
}

// Only ztcp gets a hook. A new TLS record holds its plain member defaults until
// InitExpParamTlsRecord is called on it.
void InitAll(ZgPackageData& d) {
  d.ztcp.SetInit(InitZtcpRecord);
  d.initDone = true;
}

}  // namespace

ZgPackageData& ZgPkg() {
  ZgPackageData& d = Storage();
  if (!d.initDone) InitAll(d);
  return d;
}

// The assignment clears initDone and the hook but keeps records already made at their addresses.
// The next ZgPkg() call installs the hook again, which also runs it on those records.
void ZgPkgReset() { Storage() = ZgPackageData{}; }

std::string_view GetCom3DataString(int list, int index) { return ListString(kInLists, kInListSizes, list, index); }
std::string_view GetCom5DataString(int list, int index) { return ListString(kOutLists, kOutListSizes, list, index); }

int GetCom3DataIndex(int list, std::string_view text) {
  const int i = ListIndex(kInLists, kInListSizes, list, text);
  // A caller cannot tell an unknown text from the first one: an unknown method in list 0 comes
  // back as 0, CHAP.
  return i < 0 ? 0 : i;
}
int GetCom5DataIndex(int list, std::string_view text) { return ListIndex(kOutLists, kOutListSizes, list, text); }

InOptEntry DefaultInOptRecord() {
  InOptEntry e;
  e.AuthMethod = 0;   // CHAP
  e.AddrComp = 0;     // ON
  e.HdrComp = 0;      // ON
  e.MagicNumber = 1;  // OFF
  e.RemoteIpUse = 1;  // "0": not used
  e.RemoteIp = {0, 0, 0, 0};
  return e;
}

OutRemoteEntry DefaultOutRemoteRecord(int position) {
  OutRemoteEntry e;
  e.Number = std::to_string(position + 1);
  e.MagicNumber = 1;  // OFF
  return e;
}

TlsRemoteEntry DefaultTlsRemoteRecord(int position) {
  TlsRemoteEntry e;
  e.Number = static_cast<std::int16_t>(position + 1);
  e.ClientCert = static_cast<std::int16_t>(position + 1);
  return e;
}

// InAuth, OutRemote and FileVersion are left alone, so the remote entries of a new record have no
// Number until ClearZtcpRecord writes them.
void InitZtcpRecord(ZtcpExtRecord& r) {
  r.InOptFlag = 0;
  r.InAuthCount = kInAuthEntries;
  r.OutRemoteFlag = 0;
  r.OutRemoteCount = kOutRemoteEntries;
  r.InOpt.fill(DefaultInOptRecord());
}

void ClearZtcpRecord(ZtcpExtRecord& r) {
  r.InOpt.fill(DefaultInOptRecord());
  // A count outside 1 to 3,001 is replaced by 3,000, which keeps the loop inside the table.
  // Entries beyond the count used keep their contents.
  const int auth = r.InAuthCount > 0 && r.InAuthCount <= kInAuthTableSize ? r.InAuthCount : kInAuthEntries;
  for (int i = 0; i < auth; ++i) r.InAuth[static_cast<std::size_t>(i)] = InAuthEntry{};
  r.InOptFlag = -1;
  for (int p = 0; p < kOutRemoteEntries; ++p) r.OutRemote[static_cast<std::size_t>(p)] = DefaultOutRemoteRecord(p);
  r.OutRemoteFlag = -1;
  r.FileVersion = 1;
}

void ClearJournalKeys(ZgPackageData& d, int slot) {
  if (slot < 0 || slot >= kZgSlotCount) return;
  d.journal[static_cast<std::size_t>(slot)] = JournalKeyEntry{};
}

void ClearZtcpSlot(ZgPackageData& d, int slot) {
  if (slot < 0 || slot >= kZgSlotCount) return;
  ClearZtcpRecord(d.ztcp[static_cast<std::size_t>(slot)]);
  ClearJournalKeys(d, slot);
}

void DefaultExpansionZtcpData(ZgPackageData& d, int slot) {
  if (slot < 0 || slot >= kZgSlotCount) return;
  ClearZtcpSlot(d, slot);
  d.ZtcpTabFlag[static_cast<std::size_t>(slot)] = 0;
}

void InitExpParamTlsRecord(ZtlsExtRecord& r) {
  // Target 3 sets both bits, 1 for server and 2 for client.
  for (auto& c : r.Crl) c = CrlEntry{"", 10, 3};
  r.ClientAuth = -1;
  r.TlsVersion = 8;
  r.ServerCert = 0;
  for (auto& b : r.ServerCertBlocks) {
    b.Erase = 0;
    b.Passphrase.clear();
  }
  for (int p = 0; p < kTlsRemoteEntries; ++p) r.Remote[static_cast<std::size_t>(p)] = DefaultTlsRemoteRecord(p);
  for (auto& b : r.ServerCertBlocks) {
    for (auto& suite : b.Suites) suite = CipherSuite{};
  }
  r.TlsFileVersion = 1;
}

void DefaultExpansionZtlsData(ZgPackageData& d, int slot) {
  if (slot < 0 || slot >= kZgSlotCount) return;
  InitExpParamTlsRecord(d.ztls[static_cast<std::size_t>(slot)]);
  // The same flag array serves DefaultExpansionZtcpData, so a slot has one tab flag for both
  // packages.
  d.ZtcpTabFlag[static_cast<std::size_t>(slot)] = 0;
}

bool IsInAuthEntryFree(const InAuthEntry& e) { return e.Used != kInAuthUsed; }

bool IsOutRemoteEntryEmpty(const OutRemoteEntry& e) { return e.Address == Octets{0, 0, 0, 0}; }

std::int16_t IsTlsRemoteEntryEmpty(const ZtlsExtRecord& r, int index) {
  if (index < 0 || index >= kTlsRemoteEntries) return -1;
  return r.Remote[static_cast<std::size_t>(index)].Address == Octets{0, 0, 0, 0} ? -1 : 0;
}

// A cleared record gives 4, since its four channels default to CHAP. Filling two remote entries,
// one with CHAP and one with NONE, makes it 5.
std::int16_t ZG_nin_chk(const ZtcpExtRecord& r) {
  int n = 0;
  for (const auto& c : r.InOpt) {
    if (c.AuthMethod != 3) ++n;  // not "NONE"
  }
  for (const auto& e : r.OutRemote) {
    // The address test is needed because an empty entry has AuthMethod 0, which reads as CHAP;
    // without it a cleared record would count 504.
    if (!IsOutRemoteEntryEmpty(e) && e.AuthMethod != 2) ++n;  // not "NONE"
  }
  return static_cast<std::int16_t>(n);
}

void SetByteComData(SetupSlotRecord& rec, int offset, std::uint8_t value) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= kChImageSize) return;
  for (int ch = 0; ch < kSetupChannelCount; ++ch) rec.ChImage(ch)[static_cast<std::size_t>(offset)] = value;
}

std::uint8_t GetByteComData(const SetupSlotRecord& rec, int offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= kChImageSize) return 0;
  return rec.ChImage(0)[static_cast<std::size_t>(offset)];
}

void SetWordComData(SetupSlotRecord& rec, int offset, std::int32_t value) {
  // A word takes two bytes, so the last offset accepted is kChImageSize - 2. One byte further
  // nothing is written, not even the low half.
  if (offset < 0 || static_cast<std::size_t>(offset) + 1 >= kChImageSize || value < 0 || value > 0xFFFF) return;
  // For 5020 (0x139C) low is 156 and high is 19; GetWordComData rebuilds it as 19 * 256 + 156.
  const auto low = static_cast<std::uint8_t>(value & 0xFF);
  const auto high = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    auto img = rec.ChImage(ch);
    img[static_cast<std::size_t>(offset)] = low;
    img[static_cast<std::size_t>(offset) + 1] = high;
  }
}

std::int32_t GetWordComData(const SetupSlotRecord& rec, int offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) + 1 >= kChImageSize) return 0;
  const auto img = rec.ChImage(0);
  // The bytes are promoted to int before the multiplication, so the largest result, 255 * 256 +
  // 255 = 65,535, is not cut.
  return img[static_cast<std::size_t>(offset) + 1] * 256 + img[static_cast<std::size_t>(offset)];
}

}  // namespace kiptel
