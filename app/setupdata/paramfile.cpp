// Parameter-mode files.
#include "app/setupdata/paramfile.h"

#include "app/services/filecause.h"

#include "app/setupdata/cfgfile/writer.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kiptel::paramfile {
namespace {

using namespace cfgfile;

// Entry numbers must fit in one byte. Entry 0 is never assigned, because 0 stands for "no entry"
// wherever a number is stored or returned.
constexpr int kTableEntries = 256;
constexpr std::size_t kLcnCountOffset = 767;
constexpr std::size_t kLcnFirst = 768;
constexpr std::size_t kLcnSize = 6;

// Three zero bytes mark an entry as unused. This is why AddRouteEntry refuses the network 0.0.0:
// once stored, it would still look free.
bool EntryFree(std::span<const std::uint8_t> t, int i) {
  const std::size_t o = 3 * static_cast<std::size_t>(i);
  return t[o] == 0 && t[o + 1] == 0 && t[o + 2] == 0;
}

// Does not bound the index; callers pass 1..255.
void SetEntry(std::span<std::uint8_t> t, int i, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const std::size_t o = 3 * static_cast<std::size_t>(i);
  t[o] = a;
  t[o + 1] = b;
  t[o + 2] = c;
}

// The detour through unsigned makes negative values wrap in a defined way: -1 gives 255, and 300
// gives 44.
std::uint8_t Low8(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFF); }

std::array<std::uint8_t, 5> Dest(const RecordView& r, int entry) {
  std::array<std::uint8_t, 5> d{};
  for (int i = 0; i < 5; ++i)
    d[static_cast<std::size_t>(i)] =
        Low8(r.Cmn32(kCmnDest + kDestEntrySize * static_cast<std::size_t>(entry) + 4 * static_cast<std::size_t>(i)));
  return d;
}

// Number of LCN entries of an X.25 channel image, bounded by the board kind.
int LcnCount(std::span<const std::uint8_t> ch, bool wholeBoard) {
  const int max = wholeBoard ? 248 : 16;
  return std::min<int>(ch[kLcnCountOffset], max);
}

// Stores the port low byte first: 5000 gives 136 and 19. The double modulo keeps the low byte in
// 0..255 for a negative port too, so the division leaves no remainder.
void PutPort(NetImage& img, std::size_t off, std::int32_t port) {
  const std::int32_t low = ((port % 256) + 256) % 256;
  img[off] = static_cast<std::uint8_t>(low);
  img[off + 1] = Low8((port - low) / 256);
}

// Fills both route tables and writes the resulting act numbers back into the record's channel
// images: byte 5 of a channel and, for X.25, the first byte of its LCN entries. The record
// therefore changes here, and the UCT image has to be built afterwards to carry these numbers.
void BuildNetBlock(ParamSlot& p, NetImage& img) {
  std::span<std::uint8_t> act(img.data() + kNetAct, 3 * kTableEntries);
  std::span<std::uint8_t> nac(img.data() + kNetNac, 3 * kTableEntries);
  const RecordView& r = p.record;
  const int n = GetNetTypeCode(p);
  if (!r.x25) {
    if (!p.stdIndividual) {
      // One destination serves the whole group through the fixed entry 5; with individual
      // destinations, channel c uses entry c + 1 instead. The act table starts out empty, so these
      // entries are still free.
      BuildRouteTable(act, nac, Dest(r, 0), 5);
      for (int c = 0; c < n; ++c) r.Channel(c)[5] = 5;
    } else {
      for (int c = 0; c < n; ++c) {
        BuildRouteTable(act, nac, Dest(r, c), c + 1);
        r.Channel(c)[5] = static_cast<std::uint8_t>(c + 1);
      }
    }
    return;
  }
  const bool wholeBoard = p.paramProtocol == 4;
  for (int c = 0; c < n; ++c) {
    auto ch = r.Channel(c);
    const int m = LcnCount(ch, wholeBoard);
    if (!p.x25Individual[static_cast<std::size_t>(c)]) {
      // The channel's first destination serves all its LCNs, so a single act number is copied into
      // each of the m entries.
      const int k = wholeBoard ? 0 : 16 * c;
      const int a = BuildRouteTable(act, nac, Dest(r, k), k + 1);
      for (int j = 0; j < m; ++j) ch[kLcnFirst + kLcnSize * static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(a);
    } else {
      for (int j = 0; j < m; ++j) {
        // Four-channel boards keep 16 destinations per channel: channel 2, LCN 3 uses destination
        // 35 and asks for act entry 36. A whole board numbers its destinations by LCN alone.
        const int k = wholeBoard ? j : 16 * c + j;
        // A destination past the table, or one without a network, leaves 0 in the LCN entry.
        const int a = k < kDestCount ? BuildRouteTable(act, nac, Dest(r, k), k + 1) : 0;
        ch[kLcnFirst + kLcnSize * static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(a);
      }
    }
    // Names the act entry reserved for the channel's first destination: 1, 17, 33 or 49.
    ch[5] = static_cast<std::uint8_t>(16 * c + 1);
  }
}

// The span only borrows the text, so the string must outlive its use.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// Returns the number under which the three network octets stand in nac, or 0 when they are all
// zero, the preferred number is outside 0..255 or the table is full. A free preferred entry is
// taken even if the network already stands elsewhere; otherwise an equal entry is reused before a
// new one is filled. If 192.168.1 was stored at 10, a later call for it with preferred 0 returns
// 10.
int AddRouteEntry(std::span<std::uint8_t> nac, std::uint8_t o0, std::uint8_t o1, std::uint8_t o2, int preferred) {
  if ((o0 | o1 | o2) == 0 || preferred > 255 || preferred < 0) return 0;
  if (preferred != 0 && EntryFree(nac, preferred)) {
    SetEntry(nac, preferred, o0, o1, o2);
    return preferred;
  }
  for (int i = 1; i < kTableEntries; ++i) {
    const std::size_t o = 3 * static_cast<std::size_t>(i);
    if (nac[o] == o0 && nac[o + 1] == o1 && nac[o + 2] == o2) return i;
  }
  for (int i = 1; i < kTableEntries; ++i) {
    if (EntryFree(nac, i)) {
      SetEntry(nac, i, o0, o1, o2);
      return i;
    }
  }
  return 0;
}

int BuildRouteTable(std::span<std::uint8_t> act, std::span<std::uint8_t> nac, const std::array<std::uint8_t, 5>& dest,
                    int preferred) {
  // Preferred 0 makes destinations share the number of a network already listed, the slot's own
  // included.
  const int a = AddRouteEntry(nac, dest[0], dest[1], dest[2], 0);
  if (a == 0) return 0;
  if (preferred > 0 && preferred < kTableEntries && EntryFree(act, preferred)) {
    SetEntry(act, preferred, static_cast<std::uint8_t>(a), dest[3], dest[4]);
    return preferred;
  }
  for (int i = 1; i < kTableEntries; ++i) {
    if (EntryFree(act, i)) {
      SetEntry(act, i, static_cast<std::uint8_t>(a), dest[3], dest[4]);
      return i;
    }
  }
  return 0;
}

// Number of channels that BuildNetBlock gives routes. Unlike the block count of BuildUctImage, it
// does not depend on the slot number.
int GetNetTypeCode(const ParamSlot& p) {
  if (p.paramProtocol == 4) return 1;
  return p.modelKind == 3 ? 2 : 4;
}

// Builds the whole NET image from zeros. The own network goes in first, while nac is empty, so
// that it gets the LA as its number; destinations added later in the same network then share that
// number. As a side effect BuildNetBlock updates the channel images of the record.
NetImage BuildTableImage(ParamSlot& p) {
  NetImage img{};
  const RecordView& r = p.record;
  std::span<std::uint8_t> nac(img.data() + kNetNac, 3 * kTableEntries);
  const std::int32_t la = r.Cmn32(kCmnLa);
  // A negative LA is turned into 256, which AddRouteEntry refuses, so the own number becomes 0. An
  // LA of 0 takes the first free entry, 1.
  img[kNetOwnNac] = static_cast<std::uint8_t>(
      AddRouteEntry(nac, Low8(r.Cmn32(kCmnIp)), Low8(r.Cmn32(kCmnIp + 4)), Low8(r.Cmn32(kCmnIp + 8)),
                    la < 0 ? 256 : la));
  img[kNetOwnOctet3] = Low8(r.Cmn32(kCmnIp + 12));
  PutPort(img, kNetMyPort, r.Cmn32(kCmnMyPort));
  PutPort(img, kNetRemotePort, r.Cmn32(kCmnRemotePort));
  BuildNetBlock(p, img);
  for (int route = 0; route < kRouteCount; ++route) {
    const std::size_t o = kNetRoutes + 16 * static_cast<std::size_t>(route);
    const std::size_t ro = 16 * static_cast<std::size_t>(route);
    for (std::size_t i = 0; i < 4; ++i) {
      img[o + i] = Low8(r.Cmn32(kCmnDestNet + ro + 4 * i));
      img[o + 4 + i] = Low8(r.Cmn32(kCmnGwt + ro + 4 * i));
      img[o + 8 + i] = Low8(r.Cmn32(kCmnAteMsk + ro + 4 * i));
    }
    // These four bytes are constant for every route, and ReadParamTableFileInto does not read them
    // back.
    img[o + 12] = 0;
    img[o + 13] = 0;
    img[o + 14] = 1;
    img[o + 15] = 1;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    img[kNetMsk + i] = Low8(r.Cmn32(kCmnMsk + 4 * i));
    img[kNetPalwynIp + i] = Low8(r.Cmn32(kCmnPalwynIp + 4 * i));
  }
  for (std::size_t i = 0; i < 6; ++i) img[kNetMac + i] = r.Cmn8(kCmnMac + i);
  img[kNetTcpDouitsu] = r.Cmn8(kCmnTcpDouitsu);
  img[kNetTcpBetsu] = r.Cmn8(kCmnTcpBetsu);
  img[kNetTcpRetrySu] = r.Cmn8(kCmnTcpRetrySu);
  img[kNetArpTableSendNg] = r.Cmn8(kCmnArpTableSendNg);
  img[kNetRReqRetry] = r.Cmn8(kCmnRReqRetry);
  img[kNetArpTable] = r.Cmn8(kCmnArpTable);
  img[kNetWindowsFlow] = r.Cmn8(kCmnWindowsFlow);
  img[kNetWindowsSize] = r.Cmn8(kCmnWindowsSize);
  img[kNetWindowsSize + 1] = r.Cmn8(kCmnWindowsSize + 1);
  auto ext = r.Ext();
  // Only the extension area from byte 80 on goes into the image; the first 80 bytes exist in the
  // record alone.
  std::copy(ext.begin() + 80, ext.end(), img.begin() + kNetExt80);
  return img;
}

// Joins blocks of kStdChSize bytes. A whole board has one large image, which is cut into four
// consecutive blocks; other X.25 boards give the first block of each channel image. Call it after
// BuildTableImage, or the blocks carry outdated route numbers.
std::vector<std::uint8_t> BuildUctImage(const ParamSlot& p) {
  const RecordView& r = p.record;
  int blocks = 4;
  if (p.paramProtocol != 4) blocks = (p.modelKind == 3 || p.slot == 0) ? 2 : 4;
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(blocks) * kStdChSize);
  for (int i = 0; i < blocks; ++i) {
    std::span<const std::uint8_t> block;
    if (!r.x25)
      block = r.Channel(i);
    else if (p.paramProtocol == 4)
      block = r.Channel(0).subspan(kStdChSize * static_cast<std::size_t>(i), kStdChSize);
    else
      block = r.Channel(i).first(kStdChSize);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

ParamWriteResult WriteParamOutputFiles(const ParamPaths& paths, ParamSlot& p,
                                       const std::optional<std::string>& expBytes,
                                       const std::optional<std::string>& keyBytes) {
  // Must precede BuildUctImage, since it writes the route numbers into the channel images that the
  // UCT file copies.
  const NetImage net = BuildTableImage(p);
  const std::vector<std::uint8_t> uct = BuildUctImage(p);
  // Holds a reference and a span, no copies, so the paths, both images and the optional texts must
  // live until Commit returns.
  struct Member {
    const std::filesystem::path& path;
    std::span<const std::uint8_t> bytes;
    bool secret;  // the package and journal texts may hold passwords and keys
  };
  std::vector<Member> members{{paths.net, net, false}, {paths.uct, uct, false}};
  // The package and the key file join the set only when the caller supplies their bytes.
  if (expBytes) members.push_back({paths.exp, BytesOf(*expBytes), true});
  if (keyBytes) members.push_back({paths.key, BytesOf(*keyBytes), true});
  // The files of one save are one set, wherever the supervising system
  // keeps them: the next start reads the old set or the new one, never a
  // new NET file beside an old UCT file.
  AtomicFileSet set(SetFolders::Several);
  for (const Member& m : members) {
    // A secret is private, also over a file that others could read.
    if (m.secret)
      set.Add(m.path, m.bytes, 0600, ReplacedMode::KeepPrivate);
    else
      set.Add(m.path, m.bytes, kSharedFileMode);
  }
  ParamWriteResult r;
  if (!set.Commit()) {
    r.ok = false;
    // A failure may come without a file name; the message then names the NET file.
    const std::filesystem::path failed = set.FailedFile().empty() ? paths.net : set.FailedFile();
    r.error = FileAndCauseUtf8(failed, FailureOfWrite(set.FailedErrno(), failed));
  }
  return r;
}

// Takes two or four blocks for a standard record. With two, channels 2 and 3 keep their bytes.
// Layout and size are tested before the first copy, so a refused file changes nothing.
bool ReadParamInputFile(std::span<const std::uint8_t> uct, const RecordView& rec) {
  if (rec.x25 || (uct.size() != 2 * kStdChSize && uct.size() != 4 * kStdChSize)) return false;
  const std::size_t blocks = uct.size() / kStdChSize;
  for (std::size_t i = 0; i < blocks; ++i) {
    auto src = uct.subspan(i * kStdChSize, kStdChSize);
    std::copy(src.begin(), src.end(), rec.Channel(static_cast<int>(i)).begin());
  }
  return true;
}

bool ReadParamInputFileX25(std::span<const std::uint8_t> uct, const RecordView& rec, int paramProtocol) {
  if (!rec.x25) return false;
  if (paramProtocol == 4) {
    // A whole board needs exactly one complete X.25 channel image; a shorter file is refused
    // rather than partly applied.
    if (uct.size() != kX25ChSize) return false;
    std::copy(uct.begin(), uct.end(), rec.Channel(0).begin());
    return true;
  }
  // Slot 0 and model-3 devices carry two channels: images 2 and 3 keep their bytes.
  if (uct.size() != 2 * kStdChSize && uct.size() != 4 * kStdChSize) return false;
  const std::size_t blocks = uct.size() / kStdChSize;
  for (std::size_t i = 0; i < blocks; ++i) {
    // Only the first kStdChSize bytes of each X.25 channel image are replaced; the rest of the
    // image stays.
    auto src = uct.subspan(i * kStdChSize, kStdChSize);
    std::copy(src.begin(), src.end(), rec.Channel(static_cast<int>(i)).begin());
  }
  return true;
}

// Recovers the LA and the own address, the reverse of the first steps of BuildTableImage. The own
// number 10 becomes LA 10, and nac entry 10 gives the first three octets. A zero number, a zero
// last octet or an empty nac entry refuses the image before anything is written.
bool ReadParamTableFile(std::span<const std::uint8_t> net, const RecordView& rec) {
  if (net.size() != kNetSize || !rec.Valid()) return false;
  const std::uint8_t n = net[kNetOwnNac];
  const std::uint8_t o = net[kNetOwnOctet3];
  if (n == 0 || o == 0 || EntryFree(net.subspan(kNetNac, 3 * kTableEntries), n)) return false;
  rec.SetCmn32(kCmnLa, n);
  for (std::size_t i = 0; i < 3; ++i) rec.SetCmn32(kCmnIp + 4 * i, net[kNetNac + 3 * n + i]);
  rec.SetCmn32(kCmnIp + 12, o);
  return true;
}

// Applies a complete NET image to a record. Destinations are found through the act numbers in the
// record's channel images, so the matching UCT data must already have been read into the target.
bool ReadParamTableFileInto(std::span<const std::uint8_t> net, const RecordView& target, int slot) {
  if (net.size() != kNetSize || !target.Valid()) return false;
  // Work on a copy: a refused image changes nothing.
  std::vector<std::uint8_t> scratch(target.bytes.begin(), target.bytes.end());
  RecordView rec{scratch, target.x25};
  if (!ReadParamTableFile(net, rec)) return false;
  for (auto [off, field] : {std::pair{kNetMyPort, kCmnMyPort}, std::pair{kNetRemotePort, kCmnRemotePort}}) {
    // A high byte of 128 or more would give a port above 32767 and refuses the whole image. Bytes
    // 136 and 19 give 19 x 256 + 136 = 5000.
    if (net[off + 1] >= 128) return false;
    rec.SetCmn32(field, net[off + 1] * 256 + net[off]);
  }
  auto act = net.subspan(kNetAct, 3 * kTableEntries);
  auto nac = net.subspan(kNetNac, 3 * kTableEntries);
  // Follows act entry v to its nac entry and stores the result as destination d. Number 0 means no
  // route, and the destination keeps its old value. An act entry without a nac number still sets
  // the last octet and the PA, but leaves the first three octets alone.
  auto fill = [&](int v, int d) {
    if (v <= 0 || v >= kTableEntries || d < 0 || d >= kDestCount) return;
    const std::size_t e = 3 * static_cast<std::size_t>(v);
    const std::size_t base = kCmnDest + kDestEntrySize * static_cast<std::size_t>(d);
    const std::uint8_t w = act[e];
    if (w != 0)
      for (std::size_t i = 0; i < 3; ++i) rec.SetCmn32(base + 4 * i, nac[3 * static_cast<std::size_t>(w) + i]);
    rec.SetCmn32(base + 12, act[e + 1]);
    rec.SetCmn32(base + 16, act[e + 2]);
  };
  if (rec.x25) {
    const bool wholeBoard = rec.ProtocolCode() == 4;
    const int channels = wholeBoard ? 1 : 4;
    for (int c = 0; c < channels; ++c) {
      auto ch = rec.Channel(c);
      // A channel image read from the file may claim more LCNs than the board has.
      const int m = std::min<int>(ch[kLcnCountOffset], wholeBoard ? 248 : (c == 0 ? 248 : 16));
      for (int j = 0; j < m; ++j) {
        // The same numbering as in BuildNetBlock, so that LCN 3 of channel 2 returns to
        // destination 35.
        const int d = wholeBoard ? j : 16 * c + j;
        if (!wholeBoard && c > 0 && j >= 16) break;
        fill(ch[kLcnFirst + kLcnSize * static_cast<std::size_t>(j)], d);
      }
    }
  } else {
    // For slot 0 only the first channel's destination is read back; destinations 1 to 3 keep the
    // target's values.
    const int channels = slot == 0 ? 1 : 4;
    for (int c = 0; c < channels; ++c) fill(rec.Channel(c)[5], c);
  }
  for (int route = 0; route < kRouteCount; ++route) {
    const std::size_t o = kNetRoutes + 16 * static_cast<std::size_t>(route);
    const std::size_t ro = 16 * static_cast<std::size_t>(route);
    for (std::size_t i = 0; i < 4; ++i) {
      rec.SetCmn32(kCmnDestNet + ro + 4 * i, net[o + i]);
      rec.SetCmn32(kCmnGwt + ro + 4 * i, net[o + 4 + i]);
      rec.SetCmn32(kCmnAteMsk + ro + 4 * i, net[o + 8 + i]);
    }
  }
  for (std::size_t i = 0; i < 4; ++i) {
    rec.SetCmn32(kCmnMsk + 4 * i, net[kNetMsk + i]);
    rec.SetCmn32(kCmnPalwynIp + 4 * i, net[kNetPalwynIp + i]);
  }
  for (std::size_t i = 0; i < 6; ++i) rec.SetCmn8(kCmnMac + i, net[kNetMac + i]);
  rec.SetCmn8(kCmnTcpDouitsu, net[kNetTcpDouitsu]);
  rec.SetCmn8(kCmnTcpBetsu, net[kNetTcpBetsu]);
  rec.SetCmn8(kCmnTcpRetrySu, net[kNetTcpRetrySu]);
  rec.SetCmn8(kCmnArpTableSendNg, net[kNetArpTableSendNg]);
  rec.SetCmn8(kCmnRReqRetry, net[kNetRReqRetry]);
  rec.SetCmn8(kCmnArpTable, net[kNetArpTable]);
  rec.SetCmn8(kCmnWindowsFlow, net[kNetWindowsFlow]);
  rec.SetCmn8(kCmnWindowsSize, net[kNetWindowsSize]);
  rec.SetCmn8(kCmnWindowsSize + 1, net[kNetWindowsSize + 1]);
  auto ext = rec.Ext();
  // The first 80 bytes of the extension area are not in the image and keep what the copy took from
  // the target.
  std::copy(net.begin() + kNetExt80, net.begin() + kNetTail, ext.begin() + 80);
  // The target changes only here, after the last point at which the image can be refused.
  std::copy(scratch.begin(), scratch.end(), target.bytes.begin());
  return true;
}

}  // namespace kiptel::paramfile
