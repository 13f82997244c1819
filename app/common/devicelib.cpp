// Loading Brevik and Tonmar on first use, one export at a time.
#include "app/common/devicelib.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kiptel {

namespace fs = std::filesystem;

// Follows the /proc/self/exe link to the running binary, so the result does not depend on the
// working folder. An unreadable link gives an empty string instead of an exception.
std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

// Only stores where to look; nothing is loaded until the first Symbol call, so building the object
// cannot fail on an absent library.
DeviceLibrary::DeviceLibrary(std::string fileName, std::string folder)
    : fileName_(std::move(fileName)), folder_(std::move(folder)) {}

DeviceLibrary::~DeviceLibrary() {
  // The library stays loaded for the whole run: a connection it holds must
  // not lose its code while the process ends.
}

// The caller must hold mutex_, because handle_, triedOpen_ and lastError_ are changed here without
// a lock of their own.
bool DeviceLibrary::OpenLocked() {
  if (handle_) return true;
  // A failed search is not repeated: later calls fail at once and lastError_ keeps the reasons of
  // the first try. A library put in place afterwards is found only by a new DeviceLibrary object.
  if (triedOpen_) return false;
  triedOpen_ = true;
  std::vector<fs::path> candidates;
  // A given folder is the only place searched. Without one, a program in /opt/x/bin looks for
  // /opt/x/bin/libbrevik.so first and then for /opt/x/lib/kiptel2/libbrevik.so.
  if (!folder_.empty()) {
    candidates.push_back(fs::path(folder_) / fileName_);
  } else {
    fs::path exeDir = ExecutableFolder();
    if (!exeDir.empty()) {
      candidates.push_back(exeDir / fileName_);
      candidates.push_back(exeDir.parent_path() / "lib" / "kiptel2" / fileName_);
    }
  }
  // Gathers one reason per rejected path, so that the final error text shows every place that was
  // tried.
  std::string reasons;
  for (const auto& path : candidates) {
    std::error_code ec;
    // The overload with an error code does not throw, so an unreadable folder counts as "not
    // found" and the next candidate still gets its turn.
    if (!fs::is_regular_file(path, ec)) {
      reasons += path.string() + ": not found; ";
      continue;
    }
    // An absolute path: dlopen never searches the library path for it.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's undefined functions during dlopen, so a missing dependency
    // shows up here and not in the middle of a device call. RTLD_LOCAL keeps its symbols from
    // resolving references of libraries loaded later.
    if (handle_) return true;
    // dlerror may return null, and appending a null pointer to a string is undefined, hence the
    // fallback text below.
    const char* why = dlerror();
    reasons += path.string() + ": " + (why ? why : "cannot load") + "; ";
  }
  // The reasons are empty only when there was no candidate at all, that is, no folder was given
  // and the program's own folder could not be read.
  lastError_ = fileName_ + ": " + (reasons.empty() ? std::string("program folder unknown") : reasons);
  return false;
}

// Returns the address of an export, loading the library on first use. On success error is 0;
// otherwise the result is null and error tells a library that did not load from an export that is
// absent.
void* DeviceLibrary::Symbol(const char* name, std::int32_t& error) {
  // Held over both the load and the lookup, so two threads cannot run the first dlopen together or
  // mix their error texts.
  std::lock_guard<std::mutex> lock(mutex_);
  error = 0;
  if (!OpenLocked()) {
    error = kDeviceLibMissing;
    return nullptr;
  }
  // Drops an error text left over from an earlier dl call; the test below goes by the null pointer
  // alone.
  dlerror();
  void* sym = dlsym(handle_, name);
  // Only this lookup fails: handle_ stays set, so other exports of the same library can still be
  // used.
  if (!sym) {
    error = kDeviceExportMissing;
    lastError_ = fileName_ + ": " + name;
  }
  return sym;
}

// Returns a copy made under the lock, since another thread's Symbol call may replace the text at
// any moment.
std::string DeviceLibrary::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

// Pass the library the failed call went to, because its name or last error becomes part of the
// text. Codes other than the two loader errors give an empty string, so the caller has to word
// those itself.
std::string DeviceLibErrorText(std::int32_t code, const DeviceLibrary& lib) {
  if (code == kDeviceLibMissing) return "ﾗｲﾌﾞﾗﾘ(" + lib.FileName() + ")が読み込めません。";
  if (code == kDeviceExportMissing) return "ﾗｲﾌﾞﾗﾘの関数が見つかりません。\r\n" + lib.LastError();
  return {};
}

DeviceLibs::DeviceLibs() : brevik_("libbrevik.so"), tonmar_("libtonmar.so") {}
// Both libraries are looked for in the same folder. An empty folder leads OpenLocked to search
// around the program instead.
DeviceLibs::DeviceLibs(std::string folder) : brevik_("libbrevik.so", folder), tonmar_("libtonmar.so", folder) {}


using FnInt = std::int32_t(std::int32_t);
using FnNet = std::int32_t(std::int32_t, std::int32_t, std::uint8_t*);
using FnNetA = std::int32_t(std::int32_t, std::uint8_t*);
using FnSetNet = std::int32_t(std::int32_t, std::int32_t, std::int32_t, std::uint8_t*);
using FnGetCom = std::int32_t(std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, std::uint8_t*);
using FnSetCom = std::int32_t(std::int32_t, std::int32_t, std::int32_t, std::uint8_t*, const std::uint8_t*);
using FnMemDump = std::int32_t(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*);
using FnMemPatch = std::int32_t(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                const std::uint8_t*);
using FnIntInt = std::int32_t(std::int32_t, std::int32_t);
using FnIntPtr = std::int32_t(std::int32_t*);
using FnLanAddr = std::int32_t(LanAddr*);

// The function type named in each call has to match the export's real signature. dlsym returns a
// bare address, so neither the compiler nor the loader notices a wrong parameter list.
std::int32_t DeviceLibs::OpenCom(std::int32_t port) { return Call<FnInt>(brevik_, "OpenCom", port); }
std::int32_t DeviceLibs::SaveCom(std::int32_t port) { return Call<FnInt>(brevik_, "SaveCom", port); }
std::int32_t DeviceLibs::InitCom(std::int32_t port) { return Call<FnInt>(brevik_, "InitCom", port); }
std::int32_t DeviceLibs::KobReset(std::int32_t slot) { return Call<FnInt>(brevik_, "KobReset", slot); }
// The array arrives as a pointer to the caller's own two numbers, so anything the export writes
// there is visible to the caller.
std::int32_t DeviceLibs::StartupWinsock(std::int32_t version[2]) {
  return Call<FnIntPtr>(tonmar_, "StartupWinsock", version);
}
std::int32_t DeviceLibs::SetWSTOut(std::int32_t normal, std::int32_t flash) {
  return Call<FnIntInt>(tonmar_, "SetWSTOut", normal, flash);
}
// Whatever the export changes in the record is dropped with the local copy; the caller's address
// stays as it was.
std::int32_t DeviceLibs::StartLan(const LanAddr& addr) {
  LanAddr copy = addr;  // the export takes a writable record
  return Call<FnLanAddr>(tonmar_, "StartLan", &copy);
}
std::int32_t DeviceLibs::EndLan(std::int32_t slot) { return Call<FnInt>(tonmar_, "EndLan", slot); }
std::int32_t DeviceLibs::LKobReset(std::int32_t slot) { return Call<FnInt>(tonmar_, "LKobReset", slot); }

namespace {

// Minimum buffer sizes in bytes. The data exports get a bare pointer without a length, so these
// checks are the only bound on what they may read or write.
constexpr std::size_t kCommonBytes = 6712;
constexpr std::size_t kImageBytes = 1024;
constexpr std::size_t kWholeImageBytes = 4096;

bool CommonOk(std::span<std::uint8_t> common) { return common.size() >= kCommonBytes; }
// The channel buffer of a ComData call: may be left out (null) or be whole.
bool OptionalCommonOk(std::span<std::uint8_t> common) { return common.empty() || CommonOk(common); }
// An empty span may still carry a non-null pointer, so it is turned into an explicit null, which
// is how the ComData calls say that the channel buffer is left out.
std::uint8_t* OrNull(std::span<std::uint8_t> s) { return s.empty() ? nullptr : s.data(); }
// The exports take signed 32-bit lengths. A size of 3,000,000,000 is passed as 2,147,483,647,
// where a plain cast would give a negative count.
std::int32_t Count(std::size_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(n); }

}  // namespace

// Names starting with L go to Tonmar and the others to Brevik, with the same arguments for both.
// The 16-bit numbers are widened because the exports take 32-bit ones, and a short buffer is
// refused before the library is even loaded.
std::int32_t LibraryDeviceApi::GetNetData(std::int16_t slot, std::int16_t x25, std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnNet>(libs_.Brevik(), "GetNetData", std::int32_t{slot}, std::int32_t{x25}, c.data());
}
std::int32_t LibraryDeviceApi::LGetNetData(std::int16_t slot, std::int16_t x25, std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnNet>(libs_.Tonmar(), "LGetNetData", std::int32_t{slot}, std::int32_t{x25}, c.data());
}
// The channel buffer is passed as writable although this is the sending direction, so callers
// should not count on its bytes being unchanged afterwards.
std::int32_t LibraryDeviceApi::SetNetData(std::int16_t slot, std::int16_t x25, std::int32_t differ,
                                          std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetNet>(libs_.Brevik(), "SetNetData", std::int32_t{slot}, std::int32_t{x25}, differ, c.data());
}
std::int32_t LibraryDeviceApi::LSetNetData(std::int16_t slot, std::int16_t x25, std::int32_t differ,
                                           std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetNet>(libs_.Tonmar(), "LSetNetData", std::int32_t{slot}, std::int32_t{x25}, differ, c.data());
}
// This export takes no layout flag, hence the shorter function type with only the slot and the
// buffer.
std::int32_t LibraryDeviceApi::GetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnNetA>(libs_.Brevik(), "GetNetDataX25A", std::int32_t{slot}, c.data());
}
std::int32_t LibraryDeviceApi::LGetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnNetA>(libs_.Tonmar(), "LGetNetDataX25A", std::int32_t{slot}, c.data());
}
// Shares the function type of SetNetData: kind and groups travel in the places where that call has
// x25 and differ.
std::int32_t LibraryDeviceApi::SetNetDataX25A(std::int16_t slot, std::int32_t kind, std::int32_t groups,
                                              std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetNet>(libs_.Brevik(), "SetNetDataX25A", std::int32_t{slot}, kind, groups, c.data());
}
std::int32_t LibraryDeviceApi::LSetNetDataX25A(std::int16_t slot, std::int32_t kind, std::int32_t groups,
                                               std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetNet>(libs_.Tonmar(), "LSetNetDataX25A", std::int32_t{slot}, kind, groups, c.data());
}

namespace {

// Layout flag 1 with block 0 moves the whole 4,096-byte area.
bool ImageOk(std::span<std::uint8_t> image, bool whole) {
  // Needs 4,096 bytes for a whole area and 1,024 for a single block; a larger buffer is accepted
  // too.
  return image.size() >= (whole ? kWholeImageBytes : kImageBytes);
}

}  // namespace

// With x25 1 and block 0 the image must hold 4,096 bytes, while x25 1 and block 2, or x25 0 and
// block 0, need only 1,024. Slot and block go to the library without a range check here.
std::int32_t LibraryDeviceApi::GetComData(std::int16_t slot, std::int16_t block, std::int16_t x25,
                                          std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, x25 == 1 && block == 0) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnGetCom>(libs_.Brevik(), "GetComData", std::int32_t{slot}, std::int32_t{block},
                              std::int32_t{x25}, image.data(), OrNull(c));
}
std::int32_t LibraryDeviceApi::LGetComData(std::int16_t slot, std::int16_t block, std::int16_t x25,
                                           std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, x25 == 1 && block == 0) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnGetCom>(libs_.Tonmar(), "LGetComData", std::int32_t{slot}, std::int32_t{block},
                              std::int32_t{x25}, image.data(), OrNull(c));
}
// The size rules are those of GetComData. The channel buffer is handed over as const, so here it
// is input only, while the image stays writable for the export.
std::int32_t LibraryDeviceApi::SetComData(std::int16_t slot, std::int16_t block, std::int16_t x25,
                                          std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, x25 == 1 && block == 0) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetCom>(libs_.Brevik(), "SetComData", std::int32_t{slot}, std::int32_t{block},
                              std::int32_t{x25}, image.data(), static_cast<const std::uint8_t*>(OrNull(c)));
}
std::int32_t LibraryDeviceApi::LSetComData(std::int16_t slot, std::int16_t block, std::int16_t x25,
                                           std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, x25 == 1 && block == 0) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetCom>(libs_.Tonmar(), "LSetComData", std::int32_t{slot}, std::int32_t{block},
                              std::int32_t{x25}, image.data(), static_cast<const std::uint8_t*>(OrNull(c)));
}
// In the X25A calls kind 3 alone asks for the whole 4,096-byte area, whatever the block number is.
// Keep this test the same in the four X25A image calls, or one direction would accept a buffer
// that is too short.
std::int32_t LibraryDeviceApi::GetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                              std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, kind == 3) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnGetCom>(libs_.Brevik(), "GetComDataX25A", std::int32_t{slot}, std::int32_t{block}, kind,
                              image.data(), OrNull(c));
}
std::int32_t LibraryDeviceApi::LGetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                               std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, kind == 3) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnGetCom>(libs_.Tonmar(), "LGetComDataX25A", std::int32_t{slot}, std::int32_t{block}, kind,
                              image.data(), OrNull(c));
}
// A channel buffer that is neither empty nor at least 6,712 bytes is refused, so a partly filled
// one cannot pass as left out.
std::int32_t LibraryDeviceApi::SetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                              std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, kind == 3) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetCom>(libs_.Brevik(), "SetComDataX25A", std::int32_t{slot}, std::int32_t{block}, kind,
                              image.data(), static_cast<const std::uint8_t*>(OrNull(c)));
}
std::int32_t LibraryDeviceApi::LSetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                               std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, kind == 3) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetCom>(libs_.Tonmar(), "LSetComDataX25A", std::int32_t{slot}, std::int32_t{block}, kind,
                              image.data(), static_cast<const std::uint8_t*>(OrNull(c)));
}
// No minimum size applies, because the span's length goes along as the byte count and tells the
// export how much room there is.
std::int32_t LibraryDeviceApi::MemDump(std::int16_t slot, std::int16_t module, std::int32_t segment,
                                       std::int32_t offset, std::span<std::uint8_t> out) {
  return libs_.Call<FnMemDump>(libs_.Brevik(), "MemDump", std::int32_t{slot}, std::int32_t{module}, segment, offset,
                               Count(out.size()), out.data());
}
std::int32_t LibraryDeviceApi::LMemDump(std::int16_t slot, std::int16_t module, std::int32_t segment,
                                        std::int32_t offset, std::span<std::uint8_t> out) {
  return libs_.Call<FnMemDump>(libs_.Tonmar(), "LMemDump", std::int32_t{slot}, std::int32_t{module}, segment, offset,
                               Count(out.size()), out.data());
}
// The length of data decides how many bytes are requested to be written; segment and offset are
// passed on unchecked.
std::int32_t LibraryDeviceApi::MemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment,
                                        std::int32_t offset, std::span<const std::uint8_t> data) {
  return libs_.Call<FnMemPatch>(libs_.Brevik(), "MemPatch", std::int32_t{slot}, std::int32_t{module}, segment, offset,
                                Count(data.size()), data.data());
}
std::int32_t LibraryDeviceApi::LMemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment,
                                         std::int32_t offset, std::span<const std::uint8_t> data) {
  return libs_.Call<FnMemPatch>(libs_.Tonmar(), "LMemPatch", std::int32_t{slot}, std::int32_t{module}, segment,
                                offset, Count(data.size()), data.data());
}


// A firmware record is 1,027 bytes: the export reads that many.
std::int32_t LibraryDeviceApi::LSetProgLoad(std::span<const std::uint8_t> record, std::int32_t channel,
                                            std::span<std::uint8_t, 3> result) {
  using FnProgLoad = std::int32_t(const std::uint8_t*, std::int32_t, std::uint8_t*);
  // A longer record passes, but its extra bytes are not announced to the export, which gets no
  // length. The result needs no check because its type fixes it at three bytes.
  if (record.size() < 1027) return kDeviceBadBuffer;
  return libs_.Call<FnProgLoad>(libs_.Tonmar(), "LSetProgLoad", record.data(), channel, result.data());
}
// Both lengths travel with their pointers, so no minimum is needed. An empty reply is sent as a
// null pointer with length 0.
std::int32_t LibraryDeviceApi::LSendReq(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply) {
  using FnSendReq = std::int32_t(std::int32_t, const std::uint8_t*, std::int32_t, std::uint8_t*);
  return libs_.Call<FnSendReq>(libs_.Tonmar(), "LSendReq", Count(request.size()), request.data(),
                               Count(reply.size()), reply.empty() ? nullptr : reply.data());
}

}  // namespace kiptel
