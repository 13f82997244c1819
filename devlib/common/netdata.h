// The network-data record (CommonBlock, 6,712 bytes, little-endian) and the
// device areas of segment 3000 that hold the same information: the NAC and
// ACT tables, the gateway area, single bytes, and the destination records of
// the channel images. Everything here is pure byte work on caller buffers;
// the exports that move the areas live in netxfer.cpp.
//
// Octet and PA fields of the record are 32-bit integers. The device keeps
// their low bytes; a device byte compared with a record field is compared
// with the whole field, so a field above 255 never matches a table entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devlib {

// ---- record layout -------------------------------------------------------

inline constexpr size_t kCommonBlockSize = 6712;
inline constexpr size_t kDestEntries = 255;
inline constexpr size_t kDestEntrySize = 20;
inline constexpr size_t kRoutes = 32;

namespace cb {
inline constexpr size_t IP = 0;
inline constexpr size_t LA = 16;
inline constexpr size_t MYPORT = 20;
inline constexpr size_t REMOTEPORT = 24;
inline constexpr size_t DEST = 28;
inline constexpr size_t GWT_ADR = 5128;
inline constexpr size_t DESTNET_ADR = 5640;
inline constexpr size_t ATEMSK_ADR = 6152;
inline constexpr size_t MSK_ADR = 6664;
inline constexpr size_t PALWYN_IP = 6680;
inline constexpr size_t MAC_ADR = 6696;
inline constexpr size_t TCP_DOUITSU = 6702;
inline constexpr size_t TCP_BETSU = 6703;
inline constexpr size_t TCP_RETRY_SU = 6704;
inline constexpr size_t ARP_TABLE = 6705;
inline constexpr size_t WINDOWS_FLOW = 6706;
inline constexpr size_t WINDOWS_SIZE = 6707;
inline constexpr size_t R_REQ_RETRY = 6709;
inline constexpr size_t ARP_TABLE_SEND_NG = 6710;
}  // namespace cb

int32_t cb_get(const uint8_t* rec, size_t off);
void cb_put(uint8_t* rec, size_t off, int32_t v);

// Offset of DEST entry i (0..254) and of route n (0..31) in the given area.
inline constexpr size_t cb_dest(size_t i) { return cb::DEST + i * kDestEntrySize; }
inline constexpr size_t cb_route(size_t area, size_t n) { return area + n * 16; }

// DEST entry i: octets 0 to 2 all 0 means empty.
bool cb_dest_empty(const uint8_t* rec, size_t i);

// Record fields at off_a and off_b (three 32-bit octets each) are equal.
bool cb_net_eq(const uint8_t* rec, size_t off_a, size_t off_b);

// Three device bytes equal the three 32-bit fields at off.
bool bytes_eq_net(const uint8_t* bytes, const uint8_t* rec, size_t off);

// ---- device areas (segment 3000) ------------------------------------------

inline constexpr uint16_t kNetSegment = 0x3000;
inline constexpr uint16_t kOwnAddrOff = 0x0648;      // LA, IP octet 3
inline constexpr uint16_t kMyPortOff = 0x064C;
inline constexpr uint16_t kRemotePortOff = 0x064E;
inline constexpr uint16_t kMonitorOff = 0x0650;      // NAC index, octet 3
inline constexpr uint16_t kMacOff = 0x0019;          // 6 bytes
inline constexpr uint16_t kActOff = 0x0C50;
inline constexpr uint16_t kNacOff = 0x1B50;
inline constexpr uint16_t kGatewayOff = 0x1E50;
inline constexpr size_t kTableAreaSize = 768;        // 256 entries of 3 bytes
inline constexpr size_t kGatewayAreaSize = 528;
inline constexpr uint16_t kSetupBlockOff = 0xF000;   // four blocks of 1,024
inline constexpr size_t kSetupBlockSize = 1024;
inline constexpr size_t kSetupAreaSize = 4096;

// The eight ranges cleared before a network-data write (first, last).
inline constexpr uint16_t kNetClearRanges[8][2] = {
    {0x0650, 0x0C4F}, {0x0C50, 0x0F4F}, {0x0F50, 0x134F}, {0x1350, 0x174F},
    {0x1750, 0x1B4F}, {0x1B50, 0x1E4F}, {0x1E50, 0x264F}, {0x2650, 0x2E4F}};

// The TCP/ARP single bytes: device offset, width, record offset.
struct NetByteField {
  uint16_t dev;
  uint8_t width;
  uint16_t rec;
};
inline constexpr NetByteField kNetByteFields[8] = {
    {0x39C0, 1, cb::TCP_DOUITSU}, {0x39C1, 1, cb::TCP_BETSU},   {0x39C2, 1, cb::TCP_RETRY_SU},
    {0x2EF8, 1, cb::ARP_TABLE},   {0x2EF9, 1, cb::WINDOWS_FLOW}, {0x2EFA, 2, cb::WINDOWS_SIZE},
    {0x2EF7, 1, cb::R_REQ_RETRY}, {0x2EF6, 1, cb::ARP_TABLE_SEND_NG}};

// The areas as the library read them last. Table areas keep all 256 entries
// (entry 0 included) exactly as the device holds them.
struct NetImage {
  uint8_t own[2]{};       // 0648-0649
  uint8_t mac[6]{};       // 0019-001E
  uint8_t act[kTableAreaSize]{};
  uint8_t nac[kTableAreaSize]{};
  uint8_t gateway[kGatewayAreaSize]{};
  uint8_t monitor[2]{};   // 0650-0651
  uint8_t myport[2]{};    // 064C-064D
  uint8_t remoteport[2]{};
  uint8_t bytes[9]{};     // the single bytes in kNetByteFields order (WINDOWS_SIZE takes two)
};

// Byte position of kNetByteFields[i] inside NetImage::bytes.
size_t net_byte_pos(size_t i);

// Device areas → record. layout_x25 selects the X.25 layout (no shared
// destination rule); x25a skips the shared destination rule as well.
void net_image_to_record(const NetImage& img, int slot, bool layout_x25, uint8_t* rec);

// Refreshes every field but DEST from the image (LA, ports, own address,
// routes, masks, monitoring device, MAC, TCP/ARP bytes).
void net_image_fields(const NetImage& img, uint8_t* rec);

// ---- destination records of a channel image ------------------------------

inline constexpr size_t kDestRecCountOff = 767;
inline constexpr size_t kDestRecOff = 768;
inline constexpr size_t kDestRecSize = 6;

// Number of destination records of an image of image_size bytes: byte 767,
// bounded by the records that fit the image.
size_t dest_record_count(const uint8_t* image, size_t image_size);

// Whole-area image (X.25 layout): records → all 255 DEST entries, and DEST →
// record byte 0. nac and act are 768-byte device tables.
void dest_records_to_record(const uint8_t* image, size_t image_size, const uint8_t* nac,
                            const uint8_t* act, uint8_t* rec);
void record_to_dest_records(const uint8_t* rec, const uint8_t* nac, const uint8_t* act, uint8_t* image,
                            size_t image_size);

// Four-channel boards: channel c (0..3), protocol kind (3: group of 248,
// 5: group of 16, 4 and others: one destination per channel).
void dest_records_to_record_x25a(const uint8_t* image, size_t image_size, int channel, int kind,
                                 const uint8_t* nac, const uint8_t* act, uint8_t* rec);
void record_to_dest_records_x25a(const uint8_t* rec, int channel, int kind, const uint8_t* nac,
                                 const uint8_t* act, uint8_t* image, size_t image_size);

// Group size of a protocol kind when reading (1 for kinds other than 3 and 5).
int dest_group_size(int kind);

}  // namespace devlib
