// Parameter-mode files: the files through which the supervising system hands
// one slot's data to the program and takes it back.
//
//   UCT  the slot's channel images, 2 or 4 blocks of 1,024 bytes, no header
//   NET  the network image, exactly 5,100 bytes, multi-byte numbers low byte
//        first: own address, ports, TCP/ARP bytes, ACT and NAC tables,
//        routes, extension-area bytes 80 to 3071
//   EXP  the extended-parameter text or package of Zengin slots (written by
//        the Zengin editors; this module only places the bytes it is given)
//   KEY  the journal settings text of code-81 slots (likewise)
//
// Building the NET image also sets the destination references in the slot's
// channel images (byte 5 of each image; byte 0 of each LCN entry in the X.25
// layout). The files of one save are one set (AtomicFileSet,
// platform/atomicfile.h), so a failed write or a crash leaves the old set or
// the new one, each file whole; readers check sizes and
// refuse an image whose own address is missing, and change the record only
// when they succeed.
#pragma once

#include "app/setupdata/cfgfile/types.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kiptel::paramfile {

using cfgfile::RecordView;

inline constexpr std::size_t kNetSize = 5100;
inline constexpr std::size_t kNetOwnNac = 0;
inline constexpr std::size_t kNetOwnOctet3 = 1;
inline constexpr std::size_t kNetMyPort = 2;
inline constexpr std::size_t kNetRemotePort = 4;
inline constexpr std::size_t kNetPalwynIp = 6;
inline constexpr std::size_t kNetMac = 10;
inline constexpr std::size_t kNetTcpDouitsu = 16;
inline constexpr std::size_t kNetTcpBetsu = 17;
inline constexpr std::size_t kNetTcpRetrySu = 18;
inline constexpr std::size_t kNetArpTableSendNg = 19;
inline constexpr std::size_t kNetRReqRetry = 20;
inline constexpr std::size_t kNetArpTable = 21;
inline constexpr std::size_t kNetWindowsFlow = 22;
inline constexpr std::size_t kNetWindowsSize = 23;
inline constexpr std::size_t kNetAct = 25;
inline constexpr std::size_t kNetNac = 793;
inline constexpr std::size_t kNetMsk = 1561;
inline constexpr std::size_t kNetRoutes = 1565;
inline constexpr std::size_t kNetExt80 = 2077;
inline constexpr std::size_t kNetExt256 = 2253;
inline constexpr std::size_t kNetTail = 5069;

using NetImage = std::array<std::uint8_t, kNetSize>;

// The slot being edited in parameter mode.
struct ParamSlot {
  int slot = 1;           // CurSlot
  int modelKind = 1;      // 1, 2 or 3
  int paramProtocol = 0;  // the protocol code of the start parameters
  RecordView record;      // the slot's record in its layout (record.x25)
  // Destination sharing (from the channel address flags): standard layout,
  // true when every channel has its own destination; X.25 layout, per channel.
  bool stdIndividual = true;
  std::array<bool, 4> x25Individual{true, true, true, true};
};

// Table helpers; tables are 256 entries of 3 bytes, entry 0 unused.
// AddRouteEntry: the NAC index of the network, 0 when the octets are zero, the
// preferred index is above 255 or the table is full.
int AddRouteEntry(std::span<std::uint8_t> nac, std::uint8_t o0, std::uint8_t o1, std::uint8_t o2, int preferred);
// BuildRouteTable: the ACT index of the destination (octets 0 to 3, PA), 0
// when its network is empty or the table is full.
int BuildRouteTable(std::span<std::uint8_t> act, std::span<std::uint8_t> nac, const std::array<std::uint8_t, 5>& dest,
                    int preferred);

// Channels carried in the ACT table: 1 for protocol 4, 2 on model 3, else 4.
int GetNetTypeCode(const ParamSlot& p);

// The NET image of the slot; sets the destination references in its channel images.
NetImage BuildTableImage(ParamSlot& p);
// The UCT image: 2 or 4 blocks of 1,024 bytes.
std::vector<std::uint8_t> BuildUctImage(const ParamSlot& p);

struct ParamPaths {
  std::filesystem::path net, uct, exp, key;
};

struct ParamWriteResult {
  bool ok = true;
  std::string error;  // the file that failed and why (UTF-8, CR LF between)
};

// Writes NET and UCT and, when given, the EXP and KEY contents, committed
// as one set (AtomicFileSet, in whatever folders they lie): a failure leaves
// every file as it was, and a program ended during the commit leaves
// journals from which the next start or save puts the old set back (or
// finishes the new one).
ParamWriteResult WriteParamOutputFiles(const ParamPaths& paths, ParamSlot& p,
                                       const std::optional<std::string>& expBytes,
                                       const std::optional<std::string>& keyBytes);

// UCT into the standard channel images: blocks present in the file replace
// images 0 to 3 in order; a 2,048-byte file leaves images 2 and 3 as they were.
// False for a size other than 2,048 or 4,096.
bool ReadParamInputFile(std::span<const std::uint8_t> uct, const RecordView& rec);
// UCT into the X.25 images: protocol 4 the whole of image 0 (4,096 bytes),
// else the first 1,024 bytes of images 0 to 3 (a 2,048-byte file fills images
// 0 and 1 and leaves the others as they were).
bool ReadParamInputFileX25(std::span<const std::uint8_t> uct, const RecordView& rec, int paramProtocol);
// Own address and LA from the NET image; false (nothing changed) when the
// image is not 5,100 bytes, byte 0 or 1 is zero or NAC entry byte 0 is empty.
bool ReadParamTableFile(std::span<const std::uint8_t> net, const RecordView& rec);
// The whole NET image into the record (common block and extension area);
// destinations come back through the channel references. False, with the
// record unchanged, for the refusals above and a port of 32,768 or more.
bool ReadParamTableFileInto(std::span<const std::uint8_t> net, const RecordView& rec, int slot);

}  // namespace kiptel::paramfile
