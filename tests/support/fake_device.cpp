#include "tests/support/fake_device.h"

#include <algorithm>
#include <fstream>

namespace kiptel::testing {

namespace {
std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }
}  // namespace

FakeDevice::FakeDevice() : saved_(Device()) { Device() = this; }
FakeDevice::~FakeDevice() { Device() = saved_; }

void FakeDevice::Return(const std::string& name, std::int32_t result) { results_[name].push_back(result); }
void FakeDevice::Fill(const std::string& name, std::vector<std::uint8_t> bytes) {
  fills_[name].push_back(std::move(bytes));
}

std::vector<std::string> FakeDevice::Names() const {
  std::vector<std::string> out;
  for (const auto& c : calls_) out.push_back(c.name);
  return out;
}

void FakeDevice::Clear() {
  calls_.clear();
  results_.clear();
  fills_.clear();
}

std::int32_t FakeDevice::Record(DeviceCall call, std::span<std::uint8_t> out) {
  auto f = fills_.find(call.name);
  if (f != fills_.end() && !f->second.empty()) {
    const auto& bytes = f->second.front();
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    f->second.pop_front();
  }
  std::int32_t result = 0;
  auto r = results_.find(call.name);
  if (r != results_.end() && !r->second.empty()) {
    result = r->second.front();
    r->second.pop_front();
  }
  calls_.push_back(std::move(call));
  return result;
}

std::int32_t FakeDevice::StartLan(const LanAddr& addr) {
  DeviceCall c{"StartLan", -1, {}, {}, addr};
  return Record(std::move(c));
}
std::int32_t FakeDevice::EndLan(std::int32_t slot) { return Record({"EndLan", slot, {}, {}, {}}); }
std::int32_t FakeDevice::KobReset(std::int16_t slot) { return Record({"KobReset", slot, {}, {}, {}}); }
std::int32_t FakeDevice::LKobReset(std::int16_t slot) { return Record({"LKobReset", slot, {}, {}, {}}); }

std::int32_t FakeDevice::GetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> cb) {
  return Record({"GetNetData", slot, {layoutX25}, {}, {}}, cb);
}
std::int32_t FakeDevice::LGetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> cb) {
  return Record({"LGetNetData", slot, {layoutX25}, {}, {}}, cb);
}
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
std::int32_t FakeDevice::MemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                 std::span<std::uint8_t> out) {
  return Record({"MemDump", slot, {module, segment, offset, static_cast<std::int32_t>(out.size())}, {}, {}}, out);
}
std::int32_t FakeDevice::LMemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                  std::span<std::uint8_t> out) {
  return Record({"LMemDump", slot, {module, segment, offset, static_cast<std::int32_t>(out.size())}, {}, {}}, out);
}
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
  result[0] = 0x02;
  result[1] = 0x30;
  result[2] = 0x00;
  return Record({"LSetProgLoad", record.empty() ? 0 : record[0], {channel}, Copy(record), {}}, result);
}
std::int32_t FakeDevice::LSendReq(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply) {
  return Record({"LSendReq", -1, {static_cast<std::int32_t>(reply.size())}, Copy(request), {}}, reply);
}


// ---- maintenance information ----

std::int32_t FakeDevice::RecordFile(DeviceCall call, const std::string& path) {
  call.data.assign(path.begin(), path.end());
  std::vector<std::uint8_t> content;
  bool haveContent = false;
  auto f = fills_.find(call.name);
  if (f != fills_.end() && !f->second.empty()) {
    content = std::move(f->second.front());
    f->second.pop_front();
    haveContent = true;
  }
  const std::int32_t result = Record(std::move(call));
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
  if (r == 0) count = 455;
  return r;
}
std::int32_t FakeDevice::LGetErrorLogMemDump(std::span<std::uint8_t> image) {
  return Record({"LGetErrorLogMemDump", -1, {}, {}, {}}, image);
}
std::int32_t FakeDevice::GetTrace(std::int16_t slot, std::int16_t channel, std::span<std::uint8_t> block,
                                  std::int32_t boardKind, std::int32_t traceKind) {
  return Record({"GetTrace", slot, {channel, boardKind, traceKind}, {}, {}}, block);
}
std::int32_t FakeDevice::LGetTrace(std::int16_t slot, std::int16_t channel, std::span<std::uint8_t> block,
                                   std::int32_t boardKind, std::int32_t traceKind) {
  return Record({"LGetTrace", slot, {channel, boardKind, traceKind}, {}, {}}, block);
}
std::int32_t FakeDevice::GetHistory(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> records) {
  const std::int32_t r = Record({"GetHistory", slot, {}, {}, {}}, records);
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
std::int32_t FakeDevice::LGetMyAddr(std::span<std::uint8_t, 4> address) {
  return Record({"LGetMyAddr", -1, {}, {}, {}}, address);
}
std::int32_t FakeDevice::LTftpProc(const std::string& path, std::int32_t type, std::int32_t p1, std::int32_t p2,
                                   std::int32_t port, std::span<const std::uint8_t, 4> /*myAddr*/) {
  return RecordFile({"LTftpProc", -1, {type, p1, p2, port}, {}, {}}, path);
}

}  // namespace kiptel::testing
