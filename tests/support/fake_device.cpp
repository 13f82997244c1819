#include "tests/support/fake_device.h"

#include <algorithm>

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

}  // namespace kiptel::testing
