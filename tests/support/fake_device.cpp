/*
 * Answers device calls from queues a test fills beforehand, so that code written against Device()
 * runs with no serial line or LAN behind it. Return and Fill queue result codes and output bytes
 * under a call's name; the device methods below pack their arguments into a DeviceCall and hand it
 * to Record, directly or through RecordFile, which deals with calls that name a file. Record uses
 * up what is queued for that name, appends the call to the log that Names reads, and returns the
 * result. The queues are keyed by the exact method name, so two methods that differ only by a
 * leading L are scripted separately.
 */
#include "tests/support/fake_device.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kiptel::testing {

namespace {
// Gives the log its own bytes: a span only points at the caller's buffer, which may be changed or
// gone by the time the test looks at the call.
std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }
}  // namespace

// Puts this object in place of the current device for its lifetime. The old value is saved in the
// initialiser list, before the body overwrites it. Nested fakes must therefore end in reverse
// order of their creation, or Device() is left naming an object that is already destroyed.
FakeDevice::FakeDevice() : saved_(Device()) { Device() = this; }
FakeDevice::~FakeDevice() { Device() = saved_; }

// Results are used first in, first out, one per call. After Return("GetVer", 5) and
// Return("GetVer", 0) the first GetVer gives 5, the second 0, and later ones 0 because the queue
// is empty. The name is not checked: a misspelt one stays in the map and has no effect.
void FakeDevice::Return(const std::string& name, std::int32_t result) { results_[name].push_back(result); }
// Queued apart from the results, so a fill does not set the result code and a result needs no
// fill. The bytes are moved into the queue and belong to this object until a call uses them.
void FakeDevice::Fill(const std::string& name, std::vector<std::uint8_t> bytes) {
  fills_[name].push_back(std::move(bytes));
}

// The names in the order the calls were made, repeats included, so a test can compare a whole
// sequence at once.
std::vector<std::string> FakeDevice::Names() const {
  std::vector<std::string> out;
  for (const auto& c : calls_) out.push_back(c.name);
  return out;
}

// Drops the unused answers as well as the log, so a test that clears between two steps must queue
// the answers for the second step afterwards. The cipherKey value and the place in Device() stay
// as they are.
void FakeDevice::Clear() {
  calls_.clear();
  results_.clear();
  fills_.clear();
}

// The common end of the device methods. The fill is applied whatever the result is, so a call
// scripted to fail can still leave bytes in its out span. Without a fill the out span is not
// touched and keeps what the caller had in it.
std::int32_t FakeDevice::Record(DeviceCall call, std::span<std::uint8_t> out) {
  auto f = fills_.find(call.name);
  // A name stays in the map after its last entry is popped, so finding it is not enough: front()
  // on an empty deque is undefined.
  if (f != fills_.end() && !f->second.empty()) {
    const auto& bytes = f->second.front();
    // The shorter length wins. A fill of 4 bytes for a 10-byte span sets the first 4 and leaves
    // the other 6; a fill of 20 bytes is cut to 10.
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    // Popped only after the copy, because `bytes` refers to the entry itself.
    f->second.pop_front();
  }
  std::int32_t result = 0;
  auto r = results_.find(call.name);
  if (r != results_.end() && !r->second.empty()) {
    result = r->second.front();
    r->second.pop_front();
  }
  // Comes last because the move empties call.name, which both lookups above need.
  calls_.push_back(std::move(call));
  return result;
}

// The address goes into the call's own address field, which the other methods leave empty. The
// slot is -1, the mark used here for calls that take no slot.
std::int32_t FakeDevice::StartLan(const LanAddr& addr) {
  DeviceCall c{"StartLan", -1, {}, {}, addr};
  return Record(std::move(c));
}
std::int32_t FakeDevice::EndLan(std::int32_t slot) { return Record({"EndLan", slot, {}, {}, {}}); }
std::int32_t FakeDevice::KobReset(std::int16_t slot) { return Record({"KobReset", slot, {}, {}, {}}); }
std::int32_t FakeDevice::LKobReset(std::int16_t slot) { return Record({"LKobReset", slot, {}, {}, {}}); }

// Pattern of the reading calls: the plain arguments are logged, and the caller's buffer is passed
// as the out span for a fill to land in. Its earlier content is not logged.
std::int32_t FakeDevice::GetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> cb) {
  return Record({"GetNetData", slot, {layoutX25}, {}, {}}, cb);
}
std::int32_t FakeDevice::LGetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> cb) {
  return Record({"LGetNetData", slot, {layoutX25}, {}, {}}, cb);
}
// Pattern of the writing calls: the buffer is copied into the call's data and not passed as an out
// span, so the caller's bytes stay unchanged although the parameter is writable.
std::int32_t FakeDevice::SetNetData(std::int16_t slot, std::int16_t layoutX25, std::int32_t destDiffer,
                                    std::span<std::uint8_t> cb) {
  return Record({"SetNetData", slot, {layoutX25, destDiffer}, Copy(cb), {}});
}
std::int32_t FakeDevice::LSetNetData(std::int16_t slot, std::int16_t layoutX25, std::int32_t destDiffer,
                                     std::span<std::uint8_t> cb) {
  return Record({"LSetNetData", slot, {layoutX25, destDiffer}, Copy(cb), {}});
}
std::int32_t FakeDevice::GetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> cb) {
  return Record({"GetNetDataX25A", slot, {}, {}, {}}, cb);
}
std::int32_t FakeDevice::LGetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> cb) {
  return Record({"LGetNetDataX25A", slot, {}, {}, {}}, cb);
}
std::int32_t FakeDevice::SetNetDataX25A(std::int16_t slot, std::int32_t kind, std::int32_t groups,
                                        std::span<std::uint8_t> cb) {
  return Record({"SetNetDataX25A", slot, {kind, groups}, Copy(cb), {}});
}
std::int32_t FakeDevice::LSetNetDataX25A(std::int16_t slot, std::int32_t kind, std::int32_t groups,
                                         std::span<std::uint8_t> cb) {
  return Record({"LSetNetDataX25A", slot, {kind, groups}, Copy(cb), {}});
}
// The unnamed second span is neither logged nor written, here and in the other ComData calls. A
// test can script and check only the image.
std::int32_t FakeDevice::GetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                                    std::span<std::uint8_t> image, std::span<std::uint8_t>) {
  return Record({"GetComData", slot, {block, layoutX25}, {}, {}}, image);
}
std::int32_t FakeDevice::LGetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                                     std::span<std::uint8_t> image, std::span<std::uint8_t>) {
  return Record({"LGetComData", slot, {block, layoutX25}, {}, {}}, image);
}
std::int32_t FakeDevice::SetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                                    std::span<std::uint8_t> image, std::span<std::uint8_t>) {
  return Record({"SetComData", slot, {block, layoutX25}, Copy(image), {}});
}
std::int32_t FakeDevice::LSetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                                     std::span<std::uint8_t> image, std::span<std::uint8_t>) {
  return Record({"LSetComData", slot, {block, layoutX25}, Copy(image), {}});
}
std::int32_t FakeDevice::GetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                        std::span<std::uint8_t> image, std::span<std::uint8_t>) {
  return Record({"GetComDataX25A", slot, {block, kind}, {}, {}}, image);
}
std::int32_t FakeDevice::LGetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                         std::span<std::uint8_t> image, std::span<std::uint8_t>) {
  return Record({"LGetComDataX25A", slot, {block, kind}, {}, {}}, image);
}
std::int32_t FakeDevice::SetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                        std::span<std::uint8_t> image, std::span<std::uint8_t>) {
  return Record({"SetComDataX25A", slot, {block, kind}, Copy(image), {}});
}
std::int32_t FakeDevice::LSetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                         std::span<std::uint8_t> image, std::span<std::uint8_t>) {
  return Record({"LSetComDataX25A", slot, {block, kind}, Copy(image), {}});
}
// The length asked for has no parameter of its own, so the span's size is logged as the fourth
// argument. A test can thus check how a long read is split into pieces.
std::int32_t FakeDevice::MemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                 std::span<std::uint8_t> out) {
  return Record({"MemDump", slot, {module, segment, offset, static_cast<std::int32_t>(out.size())}, {}, {}}, out);
}
std::int32_t FakeDevice::LMemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                  std::span<std::uint8_t> out) {
  return Record({"LMemDump", slot, {module, segment, offset, static_cast<std::int32_t>(out.size())}, {}, {}}, out);
}
// The length is logged as an argument as well as being the size of the data, which keeps the
// argument list in the same order as MemDump's.
std::int32_t FakeDevice::MemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                  std::span<const std::uint8_t> data) {
  return Record({"MemPatch", slot, {module, segment, offset, static_cast<std::int32_t>(data.size())}, Copy(data), {}});
}
std::int32_t FakeDevice::LMemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                   std::span<const std::uint8_t> data) {
  return Record({"LMemPatch", slot, {module, segment, offset, static_cast<std::int32_t>(data.size())}, Copy(data), {}});
}


std::int32_t FakeDevice::LSetProgLoad(std::span<const std::uint8_t> record, std::int32_t channel,
                                      std::span<std::uint8_t, 3> result) {
  // A default answer, set before Record so that a queued fill can replace it. A fill of one byte
  // changes result[0] only and leaves 0x30 and 0x00 behind it.
  result[0] = 0x02;
  result[1] = 0x30;
  result[2] = 0x00;
  // The slot logged is the first byte of the record, as the call has no slot parameter. An empty
  // record is logged as slot 0, since reading record[0] would be out of range.
  return Record({"LSetProgLoad", record.empty() ? 0 : record[0], {channel}, Copy(record), {}}, result);
}
// The request is copied while the call is being built, before Record writes the reply, so the log
// holds the request as sent even when both spans share one buffer.
std::int32_t FakeDevice::LSendReq(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply) {
  return Record({"LSendReq", -1, {static_cast<std::int32_t>(reply.size())}, Copy(request), {}}, reply);
}


// ---- maintenance information ----

std::int32_t FakeDevice::RecordFile(DeviceCall call, const std::string& path) {
  // The path is logged as the call's data, so tests read it back from there as bytes. Anything the
  // caller put in data is replaced.
  call.data.assign(path.begin(), path.end());
  std::vector<std::uint8_t> content;
  bool haveContent = false;
  auto f = fills_.find(call.name);
  if (f != fills_.end() && !f->second.empty()) {
    // Taken out of the queue before Record runs, because Record would use it as bytes for an out
    // span and not as the content of a file.
    content = std::move(f->second.front());
    f->second.pop_front();
    // Kept apart from the content's size: an empty vector that was queued still creates or empties
    // the file, while no fill at all leaves the path alone.
    haveContent = true;
  }
  const std::int32_t result = Record(std::move(call));
  // The file is written only on success. With a nonzero result the content has already left the
  // queue and is gone, and a file already at the path keeps its bytes.
  if (result == 0 && haveContent) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  }
  return result;
}

std::int32_t FakeDevice::StartCom() { return Record({"StartCom", -1, {}, {}, {}}); }
std::int32_t FakeDevice::EndCom() { return Record({"EndCom", -1, {}, {}, {}}); }
std::int32_t FakeDevice::GetErrorLog(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> entries) {
  const std::int32_t r = Record({"GetErrorLog", slot, {}, {}, {}}, entries);
  // The count is fixed and does not follow the size of the fill. On failure the caller's count
  // stays as it was, though a queued fill has still been copied into entries.
  if (r == 0) count = 455;
  return r;
}
std::int32_t FakeDevice::LGetErrorLogMemDump(std::span<std::uint8_t> image) {
  return Record({"LGetErrorLogMemDump", -1, {}, {}, {}}, image);
}
std::int32_t FakeDevice::GetTrace(std::int16_t slot, std::int16_t channel, std::span<std::uint8_t> block,
                                  std::int32_t boardKind, std::int32_t traceKind) {
  // The arguments are logged as channel, boardKind, traceKind, without the block that stands
  // between them in the parameter list.
  return Record({"GetTrace", slot, {channel, boardKind, traceKind}, {}, {}}, block);
}
std::int32_t FakeDevice::LGetTrace(std::int16_t slot, std::int16_t channel, std::span<std::uint8_t> block,
                                   std::int32_t boardKind, std::int32_t traceKind) {
  return Record({"LGetTrace", slot, {channel, boardKind, traceKind}, {}, {}}, block);
}
std::int32_t FakeDevice::GetHistory(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> records) {
  const std::int32_t r = Record({"GetHistory", slot, {}, {}, {}}, records);
  // As with the error log, a fixed count given on success only: a test that fills two records
  // still gets 100, with the rest of the span as the caller left it.
  if (r == 0) count = 100;
  return r;
}
std::int32_t FakeDevice::LGetHistory(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> records) {
  const std::int32_t r = Record({"LGetHistory", slot, {}, {}, {}}, records);
  if (r == 0) count = 100;
  return r;
}
std::int32_t FakeDevice::GetVer(std::int16_t slot, std::span<std::uint8_t> info) {
  return Record({"GetVer", slot, {}, {}, {}}, info);
}
std::int32_t FakeDevice::LGetVer(std::int16_t slot, std::span<std::uint8_t> info) {
  return Record({"LGetVer", slot, {}, {}, {}}, info);
}
std::int32_t FakeDevice::GetKadoTime(std::int16_t slot, std::span<std::uint8_t> out) {
  return Record({"GetKadoTime", slot, {}, {}, {}}, out);
}
std::int32_t FakeDevice::LGetKadoTime(std::int16_t slot, std::span<std::uint8_t> out) {
  return Record({"LGetKadoTime", slot, {}, {}, {}}, out);
}
std::int32_t FakeDevice::GetZgMainteData(const std::string& path, std::int16_t slot, std::int32_t p1,
                                         std::int32_t p2) {
  return RecordFile({"GetZgMainteData", slot, {p1, p2}, {}, {}}, path);
}
std::int32_t FakeDevice::GetZgSetupData(const std::string& path, std::int16_t slot, std::int32_t p1,
                                       std::int32_t p2) {
  return RecordFile({"GetZgSetupData", slot, {p1, p2}, {}, {}}, path);
}
std::int32_t FakeDevice::SetZgSetupData(const std::string& path, std::int16_t slot, std::int32_t p1,
                                       std::int32_t p2) {
  // The log holds the path and not what the file contains, so a test that cares about the content
  // must read the file itself. CSendJTSFile does it the other way round.
  return RecordFile({"SetZgSetupData", slot, {p1, p2}, {}, {}}, path);
}
std::int32_t FakeDevice::LGetZgSetupData(const std::string& path, std::int32_t p1, std::int32_t p2) {
  return RecordFile({"LGetZgSetupData", -1, {p1, p2}, {}, {}}, path);
}
std::int32_t FakeDevice::LSetZgSetupData(const std::string& path, std::int32_t p1, std::int32_t p2) {
  return RecordFile({"LSetZgSetupData", -1, {p1, p2}, {}, {}}, path);
}
std::int32_t FakeDevice::CGetCipherKey(std::int32_t& key, std::int16_t slot) {
  const std::int32_t r = Record({"CGetCipherKey", slot, {}, {}, {}});
  // The key comes from the cipherKey member and not from a fill, and both key calls share it. When
  // the result is nonzero the caller's key is left alone.
  if (r == 0) key = cipherKey;
  return r;
}
std::int32_t FakeDevice::LGetCipherKey(std::int32_t& key) {
  const std::int32_t r = Record({"LGetCipherKey", -1, {}, {}, {}});
  if (r == 0) key = cipherKey;
  return r;
}
std::int32_t FakeDevice::CRecvJTSFile(const std::string& path, std::int16_t slot) {
  return RecordFile({"CRecvJTSFile", slot, {}, {}, {}}, path);
}
std::int32_t FakeDevice::LRecvJTSFile(const std::string& path) { return RecordFile({"LRecvJTSFile", -1, {}, {}, {}}, path); }
namespace {
// A file that cannot be opened gives an empty vector, the same as an empty file, so the log does
// not tell the two apart.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace
std::int32_t FakeDevice::CSendJTSFile(const std::string& path, std::int16_t slot) {
  // The content is read during the call and logged in place of the path, so it can still be
  // checked after the caller has deleted a temporary file.
  return Record({"CSendJTSFile", slot, {}, FileBytes(path), {}});
}
std::int32_t FakeDevice::LSendJTSFile(const std::string& path) {
  return Record({"LSendJTSFile", -1, {}, FileBytes(path), {}});
}
std::int32_t FakeDevice::LGetMyAddr(std::span<std::uint8_t, 4> address) {
  return Record({"LGetMyAddr", -1, {}, {}, {}}, address);
}
std::int32_t FakeDevice::LTftpProc(const std::string& path, std::int32_t type, std::int32_t p1, std::int32_t p2,
                                   std::int32_t port, std::span<const std::uint8_t, 4> /*myAddr*/) {
  // The caller's own address is left out of the log; only type, p1, p2 and port can be checked,
  // along with the path in the data.
  return RecordFile({"LTftpProc", -1, {type, p1, p2, port}, {}, {}}, path);
}


// ---- program images, storage dump, device control ----

namespace {
// Needed because the argument lists are brace-initialised, where an implicit conversion from
// size_t to a narrower integer does not compile.
std::int32_t Size32(std::size_t n) { return static_cast<std::int32_t>(n); }
}  // namespace

std::int32_t FakeDevice::GetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                    std::span<std::uint8_t> out) {
  return Record({"GetProgram", slot, {segment, offset, Size32(out.size())}, {}, {}}, out);
}
std::int32_t FakeDevice::LGetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                     std::span<std::uint8_t> out) {
  return Record({"LGetProgram", slot, {segment, offset, Size32(out.size())}, {}, {}}, out);
}
std::int32_t FakeDevice::SetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                    std::span<const std::uint8_t> data) {
  return Record({"SetProgram", slot, {segment, offset, Size32(data.size())}, Copy(data), {}});
}
std::int32_t FakeDevice::LSetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                     std::span<const std::uint8_t> data) {
  return Record({"LSetProgram", slot, {segment, offset, Size32(data.size())}, Copy(data), {}});
}
std::int32_t FakeDevice::FRomClear(std::int16_t slot, std::int32_t kind) {
  return Record({"FRomClear", slot, {kind}, {}, {}});
}
std::int32_t FakeDevice::LFRomClear(std::int16_t slot, std::int32_t kind) {
  return Record({"LFRomClear", slot, {kind}, {}, {}});
}
std::int32_t FakeDevice::ExtAreaCheck(std::int16_t slot, std::int32_t& answer) {
  // A one-byte span over this local lets the answer be scripted with Fill like other output: a
  // fill of {1} gives 1, and no fill gives 0.
  std::uint8_t byte = 0;
  const std::int32_t r = Record({"ExtAreaCheck", slot, {}, {}, {}}, std::span<std::uint8_t>(&byte, 1));
  // Set whatever the result is, unlike the counts and the cipher key, so a failed call overwrites
  // the caller's value too.
  answer = byte;
  return r;
}
std::int32_t FakeDevice::LExtAreaCheck(std::int16_t slot, std::int32_t& answer) {
  std::uint8_t byte = 0;
  const std::int32_t r = Record({"LExtAreaCheck", slot, {}, {}, {}}, std::span<std::uint8_t>(&byte, 1));
  answer = byte;
  return r;
}
std::int32_t FakeDevice::MemSDump(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                  std::span<std::uint8_t> out) {
  return Record({"MemSDump", slot, {segment, offset, Size32(out.size())}, {}, {}}, out);
}
std::int32_t FakeDevice::ExecDiag(std::int16_t slot, std::int32_t test) {
  return Record({"ExecDiag", slot, {test}, {}, {}});
}
std::int32_t FakeDevice::InitTbl(std::int16_t slot) { return Record({"InitTbl", slot, {}, {}, {}}); }

// The port is logged as an argument and not as the slot: OpenCom(0) appears with slot -1 and
// arguments {0}. The other port calls do the same.
std::int32_t FakeDevice::OpenCom(std::int32_t port) { return Record({"OpenCom", -1, {port}, {}, {}}); }
std::int32_t FakeDevice::SaveCom(std::int32_t port) { return Record({"SaveCom", -1, {port}, {}, {}}); }
std::int32_t FakeDevice::InitCom(std::int32_t port) { return Record({"InitCom", -1, {port}, {}, {}}); }
std::int32_t FakeDevice::RestoreCom(std::int32_t port) { return Record({"RestoreCom", -1, {port}, {}, {}}); }
std::int32_t FakeDevice::CloseCom(std::int32_t port) { return Record({"CloseCom", -1, {port}, {}, {}}); }
std::int32_t FakeDevice::StartupWinsock(std::int32_t major, std::int32_t minor) {
  return Record({"StartupWinsock", -1, {major, minor}, {}, {}});
}
std::int32_t FakeDevice::SetWSTOut(std::int32_t normal, std::int32_t flash) {
  return Record({"SetWSTOut", -1, {normal, flash}, {}, {}});
}
std::int32_t FakeDevice::CleanupWinsock() { return Record({"CleanupWinsock", -1, {}, {}, {}}); }

// ---- clock, loopback test, journal transfer request ----

std::int32_t FakeDevice::GetKobTime(std::int16_t slot, std::array<std::int32_t, 3>& time,
                                    std::array<std::int32_t, 3>& date) {
  // Six bytes, time first and then date. They start at zero, so a short fill of {10, 30} gives
  // time {10, 30, 0} and date {0, 0, 0}. As each value is one byte, nothing above 255 can be
  // scripted.
  std::array<std::uint8_t, 6> raw{};
  // Must be asked before Record, which pops the entry; afterwards a queue that held a single fill
  // would look as if nothing had been scripted.
  const bool filled = fills_.count("GetKobTime") && !fills_["GetKobTime"].empty();
  const std::int32_t r = Record({"GetKobTime", slot, {}, {}, {}}, raw);
  // Depends on the fill and not on the result: without one the caller's arrays keep their values
  // even on success, and with one they are set even on failure.
  if (filled) {
    for (std::size_t k = 0; k < 3; ++k) time[k] = raw[k], date[k] = raw[k + 3];
  }
  return r;
}
std::int32_t FakeDevice::LGetKobTime(std::int16_t slot, std::array<std::int32_t, 3>& time,
                                     std::array<std::int32_t, 3>& date) {
  std::array<std::uint8_t, 6> raw{};
  const bool filled = fills_.count("LGetKobTime") && !fills_["LGetKobTime"].empty();
  const std::int32_t r = Record({"LGetKobTime", slot, {}, {}, {}}, raw);
  if (filled) {
    for (std::size_t k = 0; k < 3; ++k) time[k] = raw[k], date[k] = raw[k + 3];
  }
  return r;
}
std::int32_t FakeDevice::SetKobTime(std::int16_t slot, const std::array<std::int32_t, 3>& time,
                                    const std::array<std::int32_t, 3>& date) {
  // Logged as one flat list of six, time at 0 to 2 and date at 3 to 5, the same order GetKobTime
  // uses for its bytes.
  return Record({"SetKobTime", slot, {time[0], time[1], time[2], date[0], date[1], date[2]}, {}, {}});
}
std::int32_t FakeDevice::LSetKobTime(std::int16_t slot, const std::array<std::int32_t, 3>& time,
                                     const std::array<std::int32_t, 3>& date) {
  return Record({"LSetKobTime", slot, {time[0], time[1], time[2], date[0], date[1], date[2]}, {}, {}});
}
std::int32_t FakeDevice::ExecLoopback(std::int16_t slot, const std::array<std::int32_t, 4>& addr,
                                      std::span<std::uint8_t, 6> mac) {
  // The four address parts go into the argument list, not into the address field that StartLan
  // uses. The mac span changes only when a fill is queued.
  return Record({"ExecLoopback", slot, {addr[0], addr[1], addr[2], addr[3]}, {}, {}}, mac);
}
std::int32_t FakeDevice::SetLoopback(std::int16_t slot, const std::array<std::int32_t, 4>& addr,
                                     std::span<std::uint8_t, 6> mac) {
  return Record({"SetLoopback", slot, {addr[0], addr[1], addr[2], addr[3]}, {}, {}}, mac);
}
std::int32_t FakeDevice::ExecLoopback2() { return Record({"ExecLoopback2", -1, {}, {}, {}}); }
std::int32_t FakeDevice::CReqJournalTransmit(std::int16_t slot) {
  return Record({"CReqJournalTransmit", slot, {}, {}, {}});
}
std::int32_t FakeDevice::LReqJournalTransmit() { return Record({"LReqJournalTransmit", -1, {}, {}, {}}); }
std::int32_t FakeDevice::GetStatus(std::int16_t slot, std::span<std::uint8_t> record) {
  return Record({"GetStatus", slot, {}, {}, {}}, record);
}
std::int32_t FakeDevice::LGetStatus(std::int16_t slot, std::span<std::uint8_t> record) {
  return Record({"LGetStatus", slot, {}, {}, {}}, record);
}
std::int32_t FakeDevice::GetNacTbl(std::int16_t slot, std::span<std::uint8_t> table) {
  return Record({"GetNacTbl", slot, {}, {}, {}}, table);
}
std::int32_t FakeDevice::GetActTbl(std::int16_t slot, std::span<std::uint8_t> table) {
  return Record({"GetActTbl", slot, {}, {}, {}}, table);
}
std::int32_t FakeDevice::LGetNacTbl(std::int16_t slot, std::span<std::uint8_t> table) {
  return Record({"LGetNacTbl", slot, {}, {}, {}}, table);
}
std::int32_t FakeDevice::LGetActTbl(std::int16_t slot, std::span<std::uint8_t> table) {
  return Record({"LGetActTbl", slot, {}, {}, {}}, table);
}

}  // namespace kiptel::testing
