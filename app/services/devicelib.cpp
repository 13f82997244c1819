// Loading Brevik and Tonmar on first use, one export at a time.
#include "app/services/devicelib.h"

#include <dlfcn.h>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "devlib/brevik/include/brevik_cmds.h"
#include "devlib/tonmar/include/tonmar_cmds.h"
#include "devlib/brevik/include/brevik_xfer.h"
#include "devlib/tonmar/include/tonmar_xfer.h"

namespace kiptel {

namespace fs = std::filesystem;

// Resolves the link /proc/self/exe, which Linux keeps for the running process, so the answer
// doesn't depend on the working directory or on how the program was started. An empty string means
// the link could not be read; Candidates then has nowhere to look.
std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

// Only stores the two strings; the file is first looked at in FilePresent or Symbol. An empty
// folder selects the default places built from the program's own folder.
DeviceLibrary::DeviceLibrary(std::string fileName, std::string folder)
    : fileName_(std::move(fileName)), folder_(std::move(folder)) {}

DeviceLibrary::~DeviceLibrary() {
  // The library stays loaded for the whole run: a connection it holds must
  // not lose its code while the process ends.
}

// Full paths in order of preference; FilePresent and OpenLocked both walk this list, so they look
// in the same places. A given folder is the sole candidate, with no fallback. Otherwise a program
// in /opt/k/bin yields /opt/k/bin/libbrevik.so first and /opt/k/lib/kiptel2/libbrevik.so second.
// The list is empty when the program folder is unknown.
std::vector<std::string> DeviceLibrary::Candidates() const {
  if (!folder_.empty()) return {(fs::path(folder_) / fileName_).string()};
  const fs::path exeDir = ExecutableFolder();
  if (exeDir.empty()) return {};
  return {(exeDir / fileName_).string(), (exeDir.parent_path() / "lib" / "kiptel2" / fileName_).string()};
}

// Call with mutex_ held, since it writes lastError_. Each failed candidate adds its own reason, so
// an empty reasons string can only mean that Candidates returned nothing.
void DeviceLibrary::SetNotLoaded(const std::string& reasons) {
  lastError_ = fileName_ + ": " + (reasons.empty() ? std::string("program folder unknown") : reasons);
}

// Looks for the file without loading it, so true does not promise that dlopen will succeed. It
// leaves triedOpen_ alone: a false answer here does not use up the one load attempt, and the file
// may still be found later. On failure it replaces lastError_.
bool DeviceLibrary::FilePresent() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle_) return true;
  std::string reasons;
  for (const std::string& path : Candidates()) {
    // The error_code overload keeps is_regular_file from throwing; a path that can't be examined
    // simply counts as not found.
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return true;
    reasons += path + ": not found; ";
  }
  SetNotLoaded(reasons);
  return false;
}

// The caller must hold mutex_. Loading is tried once per object and the outcome sticks: after a
// failure, a library put in place later is not picked up by this DeviceLibrary, and further calls
// return false without touching the disk.
bool DeviceLibrary::OpenLocked() {
  if (handle_) return true;
  if (triedOpen_) return false;
  // Set before the loop, so that an attempt counts whether the files are missing or refuse to
  // load.
  triedOpen_ = true;
  std::string reasons;
  for (const std::string& path : Candidates()) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      reasons += path + ": not found; ";
      continue;
    }
    // An absolute path: dlopen never searches the library path for it.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's undefined functions at load time, so a missing dependency
    // shows up here and not in the middle of a device call. RTLD_LOCAL keeps its exports out of
    // the symbol lookup of libraries loaded later.
    if (handle_) return true;
    // dlerror hands out the message once and then clears it, so it is read a single time and kept.
    // A candidate that fails to load does not end the search; the next path still gets its turn.
    const char* why = dlerror();
    reasons += path + ": " + (why ? why : "cannot load") + "; ";
  }
  SetNotLoaded(reasons);
  return false;
}

// Loads the library if needed and looks up one export. A null result comes with kDeviceLibMissing
// or kDeviceExportMissing in error; on success error is 0. The lock covers loading, lookup and
// lastError_ together, so two threads making the first call can't both open the file. It is
// released before the caller uses the returned address.
void* DeviceLibrary::Symbol(const char* name, std::int32_t& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  error = 0;
  if (!OpenLocked()) {
    error = kDeviceLibMissing;
    return nullptr;
  }
  // Drops any message left by an earlier dl call. The test below goes by the pointer alone, so an
  // export whose address is null counts as missing.
  dlerror();
  void* sym = dlsym(handle_, name);
  if (!sym) {
    // A missing export does not spoil the handle: other names can still be looked up. The name is
    // kept because DeviceLibErrorText shows it to the user.
    error = kDeviceExportMissing;
    lastError_ = fileName_ + ": " + name;
  }
  return sym;
}

// Returns a copy made under the lock, as another thread may be rewriting the string. A later
// success does not clear the text, so it means something only next to a loader error code.
std::string DeviceLibrary::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

// Turns the two loader codes into text for the user; any other code gives an empty string. For a
// missing export the second line comes from LastError, for example "libbrevik.so: GetVer". Ask
// before making another call on the same library, since a later failure replaces that text.
std::string DeviceLibErrorText(std::int32_t code, const DeviceLibrary& lib) {
  if (code == kDeviceLibMissing) return "ﾗｲﾌﾞﾗﾘ(" + lib.FileName() + ")が読み込めません。";
  if (code == kDeviceExportMissing) return "ﾗｲﾌﾞﾗﾘの関数が見つかりません。\r\n" + lib.LastError();
  return {};
}

namespace {

// A function-local static is built on first use, and C++ makes that thread-safe. The runner can
// therefore be set even from the initialisation of another static object.
std::mutex& RunnerMutex() {
  static std::mutex m;
  return m;
}

// Read or assign this only with RunnerMutex held; std::function does not protect itself against a
// copy during an assignment.
DeviceCallRunner& Runner() {
  static DeviceCallRunner runner;
  return runner;
}

}  // namespace

// An empty runner brings back direct calls. A RunDeviceCall already under way keeps the copy it
// took and is not affected.
void SetDeviceCallRunner(DeviceCallRunner runner) {
  std::lock_guard<std::mutex> lock(RunnerMutex());
  Runner() = std::move(runner);
}

// Runs call directly, or through the installed runner if there is one. A runner that returns false
// has refused, and the caller gets kDeviceBusy. turn is only handed on to the runner; the direct
// path never invokes it.
std::int32_t RunDeviceCall(const std::function<std::int32_t()>& call, const std::function<void()>& turn) {
  // The runner is copied under the lock and used after its release. Holding the lock during a
  // device call would block SetDeviceCallRunner for as long as the device takes, and would
  // deadlock if the call itself led back here.
  DeviceCallRunner runner;
  {
    std::lock_guard<std::mutex> lock(RunnerMutex());
    runner = Runner();
  }
  if (!runner) return call();
  // Starts as busy so that a runner which returns true without having run call is not mistaken for
  // a success. The lambda below writes to this local by reference, so the runner must be finished
  // with it before it returns.
  std::int32_t rc = kDeviceBusy;
  if (!runner([&] { rc = call(); }, turn)) return kDeviceBusy;
  return rc;
}

// The names are fixed and no folder is given, so each library is searched for beside the program
// and then in the lib folder. Nothing is loaded yet.
DeviceLibs::DeviceLibs() : brevik_("libbrevik.so"), tonmar_("libtonmar.so") {}
// One folder serves both libraries and switches off the default search for both.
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
using FnIntPtr = std::int32_t(const std::int32_t*);

// FnInt has to match the real signature of the export. dlsym gives an untyped address, so neither
// a wrong type nor a misspelt name is noticed when compiling. The same holds for the calls below
// that use hand-written types.
std::int32_t DeviceLibs::OpenCom(std::int32_t port) { return Call<FnInt>(brevik_, "OpenCom", port); }
std::int32_t DeviceLibs::SaveCom(std::int32_t port) { return Call<FnInt>(brevik_, "SaveCom", port); }
std::int32_t DeviceLibs::InitCom(std::int32_t port) { return Call<FnInt>(brevik_, "InitCom", port); }
std::int32_t DeviceLibs::KobReset(std::int32_t slot) { return Call<FnInt>(brevik_, "KobReset", slot); }
// Remembers the LAN start instead of performing it; RunPutOffLanStart makes the real calls later.
// The return value says only that the library file is there. When it is not, kDeviceLibMissing is
// recorded and a start remembered earlier stays as it was.
bool DeviceLibs::StartLanOnFirstUse(std::int32_t major, std::int32_t minor, std::int32_t normal,
                                    std::int32_t flash) {
  if (!tonmar_.FilePresent()) {
    lastLoaderError_ = kDeviceLibMissing;
    return false;
  }
  lastLoaderError_ = 0;
  lanStart_[0] = major;
  lanStart_[1] = minor;
  lanStart_[2] = normal;
  lanStart_[3] = flash;
  // Raised after the four values are stored, so that whoever takes the flag finds them complete.
  lanStartPutOff_ = true;
  return true;
}

// Performs the remembered start ahead of the export called name. If that export is StartupWinsock
// itself, the remembered start is dropped whole, including the two values meant for SetWSTOut.
void DeviceLibs::RunPutOffLanStart(const char* name) {
  // The exchange lets one caller alone take the start when several arrive together. Lowering the
  // flag before the calls below also means that coming back into this method from one of them
  // returns at once instead of recursing.
  if (!lanStartPutOff_.exchange(false)) return;
  // A StartupWinsock of its own replaces the one put off.
  if (std::string_view(name) == "StartupWinsock") return;
  std::int32_t version[2] = {lanStart_[0], lanStart_[1]};
  // Only a busy answer brings the flag back. With any other result the start counts as done and is
  // not repeated.
  if (StartupWinsock(version) == kDeviceBusy) {
    lanStartPutOff_ = true;  // refused with the call after it: the next call makes it
    return;
  }
  // Looks at the loader's result, not at the return code of StartupWinsock: the values are sent
  // when the export could be found and called, whatever it answered.
  if (LastLoaderError() == 0) SetWSTOut(lanStart_[2], lanStart_[3]);
}

// Element 0 is the major and element 1 the minor number, passed by address as one block. The array
// must hold both, as the parameter is really a plain pointer and its size is not checked.
std::int32_t DeviceLibs::StartupWinsock(std::int32_t version[2]) {
  return Call<FnIntPtr>(tonmar_, "StartupWinsock", version);
}
std::int32_t DeviceLibs::SetWSTOut(std::int32_t normal, std::int32_t flash) {
  return Call<FnIntInt>(tonmar_, "SetWSTOut", normal, flash);
}
// Each octet is widened to 32 bits, so the block is 5 x 4 = 20 bytes; passing the octets as packed
// bytes would give the export a wrong layout. The array lives only for the duration of this
// method.
std::int32_t DeviceLibs::StartLan(const LanAddr& addr) {
  // The export takes the four octets and the port as five 32-bit integers.
  const std::int32_t five[5] = {addr.ip[0], addr.ip[1], addr.ip[2], addr.ip[3], addr.port};
  return Call<FnIntPtr>(tonmar_, "StartLan", five);
}
std::int32_t DeviceLibs::EndLan(std::int32_t slot) { return Call<FnInt>(tonmar_, "EndLan", slot); }
std::int32_t DeviceLibs::LKobReset(std::int32_t slot) { return Call<FnInt>(tonmar_, "LKobReset", slot); }

namespace {

// Smallest channel buffer the wrappers below accept, for the NetData calls as well as for the
// table builders.
constexpr std::size_t kCommonBytes = 6712;
// Size of one block of the image; the whole area is four of these, 4 x 1,024 = 4,096.
constexpr std::size_t kImageBytes = 1024;
constexpr std::size_t kWholeImageBytes = 4096;

// A minimum, so a larger buffer passes. The exports that take this buffer are given no length,
// which is why the size has to be settled before the call.
bool CommonOk(std::span<std::uint8_t> common) { return common.size() >= kCommonBytes; }
// The channel buffer of a ComData call: may be left out (null) or be whole.
bool OptionalCommonOk(std::span<std::uint8_t> common) { return common.empty() || CommonOk(common); }
// An empty span may still carry a non-null pointer, so "left out" is turned into a real null here.
std::uint8_t* OrNull(std::span<std::uint8_t> s) { return s.empty() ? nullptr : s.data(); }
// The exports take lengths as signed 32-bit values. A size of 0x80000000 would turn negative in a
// plain cast; here it becomes 0x7FFFFFFF, and the export is told of less than there is, never
// more.
std::int32_t Count(std::size_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(n); }

}  // namespace

// The pattern of the wrappers that follow: check the buffer, widen the 16-bit arguments to the
// 32-bit ones of the export, call by name and return its code as it is. A short buffer is answered
// with kDeviceBadBuffer before the library is touched, so that code says nothing about the device.
std::int32_t LibraryDeviceApi::GetNetData(std::int16_t slot, std::int16_t x25, std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  // Widening with braces keeps the sign, so -1 stays -1, and the compiler would reject a narrowing
  // one.
  return libs_.Call<FnNet>(libs_.Brevik(), "GetNetData", std::int32_t{slot}, std::int32_t{x25}, c.data());
}
// The same call over Tonmar. The two forms differ in library and export name, so a change to the
// checks of one normally belongs in the other too.
std::int32_t LibraryDeviceApi::LGetNetData(std::int16_t slot, std::int16_t x25, std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnNet>(libs_.Tonmar(), "LGetNetData", std::int32_t{slot}, std::int32_t{x25}, c.data());
}
std::int32_t LibraryDeviceApi::SetNetData(std::int16_t slot, std::int16_t x25, std::int32_t differ,
                                          std::span<std::uint8_t> c) {
  // 6,711 bytes are refused and 6,712 accepted.
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetNet>(libs_.Brevik(), "SetNetData", std::int32_t{slot}, std::int32_t{x25}, differ, c.data());
}
std::int32_t LibraryDeviceApi::LSetNetData(std::int16_t slot, std::int16_t x25, std::int32_t differ,
                                           std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetNet>(libs_.Tonmar(), "LSetNetData", std::int32_t{slot}, std::int32_t{x25}, differ, c.data());
}
// Has no layout argument, hence the shorter type FnNetA.
std::int32_t LibraryDeviceApi::GetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnNetA>(libs_.Brevik(), "GetNetDataX25A", std::int32_t{slot}, c.data());
}
std::int32_t LibraryDeviceApi::LGetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> c) {
  if (!CommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnNetA>(libs_.Tonmar(), "LGetNetDataX25A", std::int32_t{slot}, c.data());
}
// Shares FnSetNet with SetNetData, but kind and groups stand where x25 and differ stand there. As
// they are all 32-bit integers, the compiler won't notice a mix-up.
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
  return image.size() >= (whole ? kWholeImageBytes : kImageBytes);
}

}  // namespace

// Moves one block of the image and, if c is given, the channel buffer with it. An empty c reaches
// the export as null; a c that is neither empty nor at least 6,712 bytes is refused.
std::int32_t LibraryDeviceApi::GetComData(std::int16_t slot, std::int16_t block, std::int16_t x25,
                                          std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  // With x25 1 and block 0 the image must have 4,096 bytes; x25 1 with block 1, or x25 0 with
  // block 0, needs 1,024. Testing for 1,024 alone would let the whole-area call run past the end
  // of the buffer.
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
// The image is handed over as writable memory although this is the setting direction, so don't
// pass data that must stay unchanged without a copy. The channel buffer goes in as const.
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
// Here kind 3 alone asks for the 4,096-byte image, whatever the block: kind 3 with block 2 still
// needs all of it, while kind 1 with block 0 needs 1,024. The three other X25A forms below use the
// same test.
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
std::int32_t LibraryDeviceApi::SetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                              std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, kind == 3) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetCom>(libs_.Brevik(), "SetComDataX25A", std::int32_t{slot}, std::int32_t{block}, kind,
                              image.data(), static_cast<const std::uint8_t*>(OrNull(c)));
}
// As in the other ComData setters, image is writable for the export and c is const.
std::int32_t LibraryDeviceApi::LSetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                                               std::span<std::uint8_t> image, std::span<std::uint8_t> c) {
  if (!ImageOk(image, kind == 3) || !OptionalCommonOk(c)) return kDeviceBadBuffer;
  return libs_.Call<FnSetCom>(libs_.Tonmar(), "LSetComDataX25A", std::int32_t{slot}, std::int32_t{block}, kind,
                              image.data(), static_cast<const std::uint8_t*>(OrNull(c)));
}
// Needs no size check, because the length travels with the pointer and the span itself says how
// much to read. An empty span becomes a request for 0 bytes.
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
// The mirror of MemDump: the same arguments in the same order, with the data as const. The size of
// data decides how many bytes are written to the device, so pass exactly the part to be changed.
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
  // Bytes after the first 1,027 are accepted, but no length is passed that would tell the export
  // about them. The result needs no check, as its span type fixes it at 3 bytes.
  if (record.size() < 1027) return kDeviceBadBuffer;
  return libs_.Call<FnProgLoad>(libs_.Tonmar(), "LSetProgLoad", record.data(), channel, result.data());
}
// Both lengths go along, each ahead of its buffer, so neither size is checked here. A caller that
// wants no reply passes an empty span, which arrives as length 0 and null.
std::int32_t LibraryDeviceApi::LSendReq(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply) {
  using FnSendReq = std::int32_t(std::int32_t, const std::uint8_t*, std::int32_t, std::uint8_t*);
  return libs_.Call<FnSendReq>(libs_.Tonmar(), "LSendReq", Count(request.size()), request.data(),
                               Count(reply.size()), reply.empty() ? nullptr : reply.data());
}


// ---- maintenance information ----

namespace {
// 27,300 bytes. Like the other sizes here it is the room for a full answer: the export is not told
// the buffer size, and the count is known only after the call.
constexpr std::size_t kErrorLogBytes = 455 * 60;
constexpr std::size_t kTraceBlockBytes = 2084;
// 8,800 bytes, asked for by both history calls even when few records are expected.
constexpr std::size_t kHistoryBytes = 100 * 88;
constexpr std::size_t kVersionBytes = 144;
constexpr std::size_t kErrorLogImageBytes = 16384;
using FnVoid = std::int32_t();
using FnCountBuf = std::int32_t(std::int32_t, std::int32_t*, std::uint8_t*);
using FnTrace = std::int32_t(std::int32_t, std::int32_t, std::uint8_t*, std::int32_t, std::int32_t);
using FnSlotBuf = std::int32_t(std::int32_t, std::uint8_t*);
using FnBuf = std::int32_t(std::uint8_t*);
}  // namespace

// StartCom and EndCom take no port, unlike OpenCom and CloseCom further down.
std::int32_t LibraryDeviceApi::StartCom() { return libs_.Call<FnVoid>(libs_.Brevik(), "StartCom"); }
std::int32_t LibraryDeviceApi::EndCom() { return libs_.Call<FnVoid>(libs_.Brevik(), "EndCom"); }
// count is filled by the export through its address. When the buffer is refused it keeps its old
// value, so look at the return code before using it.
std::int32_t LibraryDeviceApi::GetErrorLog(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> entries) {
  if (entries.size() < kErrorLogBytes) return kDeviceBadBuffer;
  return libs_.Call<FnCountBuf>(libs_.Brevik(), "GetErrorLog", std::int32_t{slot}, &count, entries.data());
}
// Fills one plain image without slot or count, so its layout and size differ from what GetErrorLog
// delivers; the two buffers are not interchangeable.
std::int32_t LibraryDeviceApi::LGetErrorLogMemDump(std::span<std::uint8_t> image) {
  if (image.size() < kErrorLogImageBytes) return kDeviceBadBuffer;
  return libs_.Call<FnBuf>(libs_.Tonmar(), "LGetErrorLogMemDump", image.data());
}
// The buffer stands between channel and boardKind in the export's argument list, unlike in the
// calls that take their buffer last.
std::int32_t LibraryDeviceApi::GetTrace(std::int16_t slot, std::int16_t channel, std::span<std::uint8_t> block,
                                        std::int32_t boardKind, std::int32_t traceKind) {
  if (block.size() < kTraceBlockBytes) return kDeviceBadBuffer;
  return libs_.Call<FnTrace>(libs_.Brevik(), "GetTrace", std::int32_t{slot}, std::int32_t{channel}, block.data(),
                             boardKind, traceKind);
}
std::int32_t LibraryDeviceApi::LGetTrace(std::int16_t slot, std::int16_t channel, std::span<std::uint8_t> block,
                                         std::int32_t boardKind, std::int32_t traceKind) {
  if (block.size() < kTraceBlockBytes) return kDeviceBadBuffer;
  return libs_.Call<FnTrace>(libs_.Tonmar(), "LGetTrace", std::int32_t{slot}, std::int32_t{channel}, block.data(),
                             boardKind, traceKind);
}
// As with GetErrorLog, count is written only by the export and stays untouched when records is too
// small.
std::int32_t LibraryDeviceApi::GetHistory(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> records) {
  if (records.size() < kHistoryBytes) return kDeviceBadBuffer;
  return libs_.Call<FnCountBuf>(libs_.Brevik(), "GetHistory", std::int32_t{slot}, &count, records.data());
}
std::int32_t LibraryDeviceApi::LGetHistory(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> records) {
  if (records.size() < kHistoryBytes) return kDeviceBadBuffer;
  return libs_.Call<FnCountBuf>(libs_.Tonmar(), "LGetHistory", std::int32_t{slot}, &count, records.data());
}
std::int32_t LibraryDeviceApi::GetVer(std::int16_t slot, std::span<std::uint8_t> info) {
  if (info.size() < kVersionBytes) return kDeviceBadBuffer;
  return libs_.Call<FnSlotBuf>(libs_.Brevik(), "GetVer", std::int32_t{slot}, info.data());
}
std::int32_t LibraryDeviceApi::LGetVer(std::int16_t slot, std::span<std::uint8_t> info) {
  if (info.size() < kVersionBytes) return kDeviceBadBuffer;
  return libs_.Call<FnSlotBuf>(libs_.Tonmar(), "LGetVer", std::int32_t{slot}, info.data());
}
// The four bytes are delivered as the library wrote them; putting them together into a number, and
// in which byte order, is left to the caller.
std::int32_t LibraryDeviceApi::GetKadoTime(std::int16_t slot, std::span<std::uint8_t> out) {
  if (out.size() < 4) return kDeviceBadBuffer;
  return libs_.Call<FnSlotBuf>(libs_.Brevik(), "GetKadoTime", std::int32_t{slot}, out.data());
}
std::int32_t LibraryDeviceApi::LGetKadoTime(std::int16_t slot, std::span<std::uint8_t> out) {
  if (out.size() < 4) return kDeviceBadBuffer;
  return libs_.Call<FnSlotBuf>(libs_.Tonmar(), "LGetKadoTime", std::int32_t{slot}, out.data());
}
// The path goes out as a C string, byte for byte and without a change of encoding, and ends at the
// first zero byte. The pointer belongs to path, so the string must stay alive and unchanged during
// the call.
std::int32_t LibraryDeviceApi::GetZgMainteData(const std::string& path, std::int16_t slot, std::int32_t p1,
                                               std::int32_t p2) {
  using FnPath = std::int32_t(const char*, std::int32_t, std::int32_t, std::int32_t);
  return libs_.Call<FnPath>(libs_.Brevik(), "GetZgMainteData", path.c_str(), std::int32_t{slot}, p1, p2);
}
std::int32_t LibraryDeviceApi::LGetMyAddr(std::span<std::uint8_t, 4> address) {
  using FnAddr = std::int32_t(std::int32_t*);
  // Starts at 0, so if the library is missing or the export stores nothing, address becomes four
  // zero bytes. It is overwritten in any case; only the return code tells a real answer from a
  // failed one.
  std::int32_t value = 0;
  const std::int32_t r = libs_.Call<FnAddr>(libs_.Tonmar(), "LGetMyAddr", &value);
  const auto u = static_cast<std::uint32_t>(value);  // first octet in the lowest-addressed byte
  // Takes the bytes from the lowest upward: 0x04030201 gives 1, 2, 3, 4. The unsigned copy keeps
  // the shifts free of sign extension when the top byte is 128 or more.
  for (int i = 0; i < 4; ++i) address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
  return r;
}
// myAddr has the byte form that LGetMyAddr produces, four octets in order, and not the 32-bit
// integers that StartLan uses. Its span type fixes the length, so there is nothing to check at run
// time.
std::int32_t LibraryDeviceApi::LTftpProc(const std::string& path, std::int32_t type, std::int32_t p1, std::int32_t p2,
                                         std::int32_t port, std::span<const std::uint8_t, 4> myAddr) {
  using FnTftp = std::int32_t(const char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::uint8_t*);
  return libs_.Call<FnTftp>(libs_.Tonmar(), "LTftpProc", path.c_str(), type, p1, p2, port, myAddr.data());
}


// ---- program images, storage dump, device control ----

namespace {
// These two are upper limits, in contrast to the minimum sizes above: the caller chooses the
// amount and the export is told it.
constexpr std::size_t kProgramMaxBytes = 2048;
constexpr std::size_t kSDumpMaxBytes = 4096;
// The exports' function types, exactly as the public headers give them.
template <typename P>
using Fn = std::remove_pointer_t<P>;
}  // namespace

// Reads as many bytes as out holds, up to 2,048; 2,049 are refused before the call. A longer image
// has to be fetched in pieces by raising offset.
std::int32_t LibraryDeviceApi::GetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                          std::span<std::uint8_t> out) {
  if (out.size() > kProgramMaxBytes) return kDeviceBadBuffer;
  // GetProgram_t is a pointer type, while Call is given plain function types throughout; Fn takes
  // the pointer off. Using the header's own type keeps this call in step with the library's
  // declaration.
  return libs_.Call<Fn<GetProgram_t>>(libs_.Brevik(), "GetProgram", std::int32_t{slot}, segment, offset,
                                      Count(out.size()), out.data());
}
std::int32_t LibraryDeviceApi::LGetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                           std::span<std::uint8_t> out) {
  if (out.size() > kProgramMaxBytes) return kDeviceBadBuffer;
  return libs_.Call<Fn<LGetProgram_t>>(libs_.Tonmar(), "LGetProgram", std::int32_t{slot}, segment, offset,
                                       Count(out.size()), out.data());
}
// Has the same limit as GetProgram, so a piece that was read can be written back in one call. The
// size of data is the number of bytes sent.
std::int32_t LibraryDeviceApi::SetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                          std::span<const std::uint8_t> data) {
  if (data.size() > kProgramMaxBytes) return kDeviceBadBuffer;
  return libs_.Call<Fn<SetProgram_t>>(libs_.Brevik(), "SetProgram", std::int32_t{slot}, segment, offset,
                                      Count(data.size()), data.data());
}
std::int32_t LibraryDeviceApi::LSetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                           std::span<const std::uint8_t> data) {
  if (data.size() > kProgramMaxBytes) return kDeviceBadBuffer;
  return libs_.Call<Fn<LSetProgram_t>>(libs_.Tonmar(), "LSetProgram", std::int32_t{slot}, segment, offset,
                                       Count(data.size()), data.data());
}
// kind is passed on unchecked; this layer neither limits its values nor asks for confirmation.
std::int32_t LibraryDeviceApi::FRomClear(std::int16_t slot, std::int32_t kind) {
  return libs_.Call<Fn<FRomClear_t>>(libs_.Brevik(), "FRomClear", std::int32_t{slot}, kind);
}
std::int32_t LibraryDeviceApi::LFRomClear(std::int16_t slot, std::int32_t kind) {
  return libs_.Call<Fn<LFRomClear_t>>(libs_.Tonmar(), "LFRomClear", std::int32_t{slot}, kind);
}
// On a little-endian machine, an answer that held 0x1234 before would become 0x1205 after the
// export stores the byte 5; from 0 it becomes 5. As 0 is also what a failed call leaves, check the
// return code first.
std::int32_t LibraryDeviceApi::ExtAreaCheck(std::int16_t slot, std::int32_t& answer) {
  // The export stores one byte into the first byte of the integer: start
  // from 0 so that the value is that byte.
  answer = 0;
  return libs_.Call<Fn<ExtAreaCheck_t>>(libs_.Brevik(), "ExtAreaCheck", std::int32_t{slot}, &answer);
}
std::int32_t LibraryDeviceApi::LExtAreaCheck(std::int16_t slot, std::int32_t& answer) {
  // Cleared for the same reason as in ExtAreaCheck, and so that a failed call doesn't leave an
  // older answer standing.
  answer = 0;
  return libs_.Call<Fn<LExtAreaCheck_t>>(libs_.Tonmar(), "LExtAreaCheck", std::int32_t{slot}, &answer);
}
// Takes up to 4,096 bytes at a time, twice the limit of GetProgram. It exists for Brevik alone,
// without a Tonmar form beside it.
std::int32_t LibraryDeviceApi::MemSDump(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                                        std::span<std::uint8_t> out) {
  if (out.size() > kSDumpMaxBytes) return kDeviceBadBuffer;
  return libs_.Call<Fn<MemSDump_t>>(libs_.Brevik(), "MemSDump", std::int32_t{slot}, segment, offset,
                                    Count(out.size()), out.data());
}
std::int32_t LibraryDeviceApi::ExecDiag(std::int16_t slot, std::int32_t test) {
  return libs_.Call<Fn<ExecDiag_t>>(libs_.Brevik(), "ExecDiag", std::int32_t{slot}, test);
}
std::int32_t LibraryDeviceApi::InitTbl(std::int16_t slot) {
  return libs_.Call<Fn<InitTbl_t>>(libs_.Brevik(), "InitTbl", std::int32_t{slot});
}

// Connection exports, through their exact function types (OpenCom_t ...
// RestoreCom_t, CloseCom_t of Brevik; StartupWinsock_t, SetWSTOut_t,
// CleanupWinsock_t of Tonmar).
std::int32_t LibraryDeviceApi::OpenCom(std::int32_t port) { return libs_.Call<FnInt>(libs_.Brevik(), "OpenCom", port); }
std::int32_t LibraryDeviceApi::SaveCom(std::int32_t port) { return libs_.Call<FnInt>(libs_.Brevik(), "SaveCom", port); }
std::int32_t LibraryDeviceApi::InitCom(std::int32_t port) { return libs_.Call<FnInt>(libs_.Brevik(), "InitCom", port); }
std::int32_t LibraryDeviceApi::RestoreCom(std::int32_t port) {
  return libs_.Call<FnInt>(libs_.Brevik(), "RestoreCom", port);
}
std::int32_t LibraryDeviceApi::CloseCom(std::int32_t port) { return libs_.Call<FnInt>(libs_.Brevik(), "CloseCom", port); }
// Packs the two numbers into the block the export reads. Calling this export by name while a LAN
// start is still put off makes RunPutOffLanStart drop that start, along with its SetWSTOut values.
std::int32_t LibraryDeviceApi::StartupWinsock(std::int32_t major, std::int32_t minor) {
  const std::int32_t version[2] = {major, minor};
  // The cast turns the array into the const pointer that FnIntPtr takes.
  return libs_.Call<FnIntPtr>(libs_.Tonmar(), "StartupWinsock", static_cast<const std::int32_t*>(version));
}
// Sends the same two values that StartLanOnFirstUse would have remembered. Use it after
// StartupWinsock if that was called directly, because the remembered pair is dropped then.
std::int32_t LibraryDeviceApi::SetWSTOut(std::int32_t normal, std::int32_t flash) {
  return libs_.Call<FnIntInt>(libs_.Tonmar(), "SetWSTOut", normal, flash);
}
std::int32_t LibraryDeviceApi::CleanupWinsock() { return libs_.Call<FnVoid>(libs_.Tonmar(), "CleanupWinsock"); }

// ---- clock, loopback test, journal transfer request ----
// The function types are those of the libraries' public typedefs
// (GetKobTime_t, SetKobTime_t, ExecLoopback_t, ExecLoopback2_t,
// CReqJournalTransmit_t, LReqJournalTransmit_t).

namespace {
using FnGetClock = std::int32_t(std::int32_t, std::int32_t*, std::int32_t*);
using FnSetClock = std::int32_t(std::int32_t, const std::int32_t*, const std::int32_t*);
using FnLoopback = std::int32_t(std::int32_t, const std::int32_t*, std::uint8_t*);
using FnLoopbackAgain = std::int32_t();
using FnJournalSerial = std::int32_t(std::int32_t, std::int32_t, std::int32_t);
using FnJournalLan = std::int32_t(std::int32_t, std::int32_t);
}  // namespace

// The time comes before the date, both as three integers, so swapped arguments would compile
// without complaint. The arrays are not cleared first: after an error they may still hold what the
// caller had in them.
std::int32_t LibraryDeviceApi::GetKobTime(std::int16_t slot, std::array<std::int32_t, 3>& time,
                                          std::array<std::int32_t, 3>& date) {
  return libs_.Call<FnGetClock>(libs_.Brevik(), "GetKobTime", std::int32_t{slot}, time.data(), date.data());
}
std::int32_t LibraryDeviceApi::LGetKobTime(std::int16_t slot, std::array<std::int32_t, 3>& time,
                                           std::array<std::int32_t, 3>& date) {
  return libs_.Call<FnGetClock>(libs_.Tonmar(), "LGetKobTime", std::int32_t{slot}, time.data(), date.data());
}
// Keeps the argument order of GetKobTime, so values read there can be passed straight back.
std::int32_t LibraryDeviceApi::SetKobTime(std::int16_t slot, const std::array<std::int32_t, 3>& time,
                                          const std::array<std::int32_t, 3>& date) {
  return libs_.Call<FnSetClock>(libs_.Brevik(), "SetKobTime", std::int32_t{slot}, time.data(), date.data());
}
std::int32_t LibraryDeviceApi::LSetKobTime(std::int16_t slot, const std::array<std::int32_t, 3>& time,
                                           const std::array<std::int32_t, 3>& date) {
  return libs_.Call<FnSetClock>(libs_.Tonmar(), "LSetKobTime", std::int32_t{slot}, time.data(), date.data());
}
// addr is four 32-bit integers, one for each part, while mac is six single bytes that the export
// may write to. The fixed-size types rule out a wrong length at compile time.
std::int32_t LibraryDeviceApi::ExecLoopback(std::int16_t slot, const std::array<std::int32_t, 4>& addr,
                                            std::span<std::uint8_t, 6> mac) {
  return libs_.Call<FnLoopback>(libs_.Brevik(), "ExecLoopback", std::int32_t{slot}, addr.data(), mac.data());
}
// Matches ExecLoopback in type and arguments; the export name is all that separates them, so take
// care when copying one from the other.
std::int32_t LibraryDeviceApi::SetLoopback(std::int16_t slot, const std::array<std::int32_t, 4>& addr,
                                           std::span<std::uint8_t, 6> mac) {
  return libs_.Call<FnLoopback>(libs_.Brevik(), "SetLoopback", std::int32_t{slot}, addr.data(), mac.data());
}
// Takes neither slot nor address, so whatever it works on must have been given to the library by
// an earlier call.
std::int32_t LibraryDeviceApi::ExecLoopback2() {
  return libs_.Call<FnLoopbackAgain>(libs_.Brevik(), "ExecLoopback2");
}
// The export has two further integers, which this interface fixes at 0 and does not offer to
// callers.
std::int32_t LibraryDeviceApi::CReqJournalTransmit(std::int16_t slot) {
  return libs_.Call<FnJournalSerial>(libs_.Brevik(), "CReqJournalTransmit", std::int32_t{slot}, std::int32_t{0},
                                     std::int32_t{0});
}
// The LAN form has no slot, so its two arguments are just the fixed zeros.
std::int32_t LibraryDeviceApi::LReqJournalTransmit() {
  return libs_.Call<FnJournalLan>(libs_.Tonmar(), "LReqJournalTransmit", std::int32_t{0}, std::int32_t{0});
}

// ---- status request (GetStatus_t, LGetStatus_t: a 72-byte record) ----
std::int32_t LibraryDeviceApi::GetStatus(std::int16_t slot, std::span<std::uint8_t> record) {
  if (record.size() < kStatusRecordSize) return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<GetStatus_t>>(libs_.Brevik(), "GetStatus", std::int32_t{slot},
                                                        record.data());
}
std::int32_t LibraryDeviceApi::LGetStatus(std::int16_t slot, std::span<std::uint8_t> record) {
  if (record.size() < kStatusRecordSize) return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<LGetStatus_t>>(libs_.Tonmar(), "LGetStatus", std::int32_t{slot},
                                                         record.data());
}

// ---- NAC and ACT tables (GetNacTbl_t, GetActTbl_t, LGetNacTbl_t, LGetActTbl_t: 765 bytes) ----
std::int32_t LibraryDeviceApi::GetNacTbl(std::int16_t slot, std::span<std::uint8_t> table) {
  // The four table readers share this minimum. A longer buffer is accepted, and what lies beyond
  // the table is not touched by this wrapper.
  if (table.size() < kNacActTableSize) return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<GetNacTbl_t>>(libs_.Brevik(), "GetNacTbl", std::int32_t{slot}, table.data());
}
std::int32_t LibraryDeviceApi::GetActTbl(std::int16_t slot, std::span<std::uint8_t> table) {
  if (table.size() < kNacActTableSize) return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<GetActTbl_t>>(libs_.Brevik(), "GetActTbl", std::int32_t{slot}, table.data());
}
std::int32_t LibraryDeviceApi::LGetNacTbl(std::int16_t slot, std::span<std::uint8_t> table) {
  if (table.size() < kNacActTableSize) return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<LGetNacTbl_t>>(libs_.Tonmar(), "LGetNacTbl", std::int32_t{slot},
                                                         table.data());
}
std::int32_t LibraryDeviceApi::LGetActTbl(std::int16_t slot, std::span<std::uint8_t> table) {
  if (table.size() < kNacActTableSize) return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<LGetActTbl_t>>(libs_.Tonmar(), "LGetActTbl", std::int32_t{slot},
                                                         table.data());
}

// ---- table builders (MakeNacAct_t, MakeNacTable_t, MakeActTable_t and the LAN forms) ----
std::int32_t LibraryDeviceApi::MakeNacAct(std::int32_t layoutX25, std::int32_t destDiffer,
                                          std::span<const std::uint8_t> common, std::span<std::uint8_t> nac,
                                          std::span<std::uint8_t> act) {
  // All three sizes are checked before the call, so one short buffer means that neither output has
  // been changed.
  if (common.size() < kCommonBytes || nac.size() < kNacActTableSize || act.size() < kNacActTableSize)
    return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<MakeNacAct_t>>(libs_.Brevik(), "MakeNacAct", layoutX25, destDiffer,
                                                         common.data(), nac.data(), act.data());
}
std::int32_t LibraryDeviceApi::LMakeNacAct(std::int32_t layoutX25, std::int32_t destDiffer,
                                           std::span<const std::uint8_t> common, std::span<std::uint8_t> nac,
                                           std::span<std::uint8_t> act) {
  if (common.size() < kCommonBytes || nac.size() < kNacActTableSize || act.size() < kNacActTableSize)
    return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<LMakeNacAct_t>>(libs_.Tonmar(), "LMakeNacAct", layoutX25, destDiffer,
                                                          common.data(), nac.data(), act.data());
}
// Checks against kNacActListSize, not the kNacActTableSize used by MakeNacAct, so a buffer sized
// for the one is not automatically right for the other. count is set by the export and unchanged
// when a buffer is refused.
std::int32_t LibraryDeviceApi::MakeNacTable(std::span<const std::uint8_t> common, std::span<std::uint8_t> list,
                                            std::int32_t& count) {
  if (common.size() < kCommonBytes || list.size() < kNacActListSize) return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<MakeNacTable_t>>(libs_.Brevik(), "MakeNacTable", common.data(), list.data(),
                                                           &count);
}
std::int32_t LibraryDeviceApi::LMakeNacTable(std::span<const std::uint8_t> common, std::span<std::uint8_t> list,
                                             std::int32_t& count) {
  if (common.size() < kCommonBytes || list.size() < kNacActListSize) return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<LMakeNacTable_t>>(libs_.Tonmar(), "LMakeNacTable", common.data(),
                                                            list.data(), &count);
}
// Takes a finished list as nacList, of the size MakeNacTable requires for its output, and fills
// actList from it and the channel buffer. There is no parameter for the number of entries in
// nacList; count is the export's answer about this call.
std::int32_t LibraryDeviceApi::MakeActTable(std::int32_t kind, std::int32_t groups, std::span<const std::uint8_t> common,
                                            std::span<const std::uint8_t> nacList, std::span<std::uint8_t> actList,
                                            std::int32_t& count) {
  if (common.size() < kCommonBytes || nacList.size() < kNacActListSize || actList.size() < kNacActListSize)
    return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<MakeActTable_t>>(libs_.Brevik(), "MakeActTable", kind, groups,
                                                           common.data(), nacList.data(), actList.data(), &count);
}
std::int32_t LibraryDeviceApi::LMakeActTable(std::int32_t kind, std::int32_t groups,
                                             std::span<const std::uint8_t> common,
                                             std::span<const std::uint8_t> nacList, std::span<std::uint8_t> actList,
                                             std::int32_t& count) {
  if (common.size() < kCommonBytes || nacList.size() < kNacActListSize || actList.size() < kNacActListSize)
    return kDeviceBadBuffer;
  return libs_.Call<std::remove_pointer_t<LMakeActTable_t>>(libs_.Tonmar(), "LMakeActTable", kind, groups,
                                                            common.data(), nacList.data(), actList.data(), &count);
}

// The path goes first and the slot second. p1 and p2 are passed on without a check, and a path the
// library can't use shows only in the return code.
std::int32_t LibraryDeviceApi::GetZgSetupData(const std::string& path, std::int16_t slot, std::int32_t p1,
                                              std::int32_t p2) {
  return libs_.Call<std::remove_pointer_t<GetZgSetupData_t>>(libs_.Brevik(), "GetZgSetupData", path.c_str(),
                                                             std::int32_t{slot}, p1, p2);
}
std::int32_t LibraryDeviceApi::SetZgSetupData(const std::string& path, std::int16_t slot, std::int32_t p1,
                                              std::int32_t p2) {
  return libs_.Call<std::remove_pointer_t<SetZgSetupData_t>>(libs_.Brevik(), "SetZgSetupData", path.c_str(),
                                                             std::int32_t{slot}, p1, p2);
}
// Without a slot p1 and p2 move up one place, so the argument list of the Brevik form can't be
// copied over.
std::int32_t LibraryDeviceApi::LGetZgSetupData(const std::string& path, std::int32_t p1, std::int32_t p2) {
  return libs_.Call<std::remove_pointer_t<LGetZgSetupData_t>>(libs_.Tonmar(), "LGetZgSetupData", path.c_str(), p1,
                                                              p2);
}
std::int32_t LibraryDeviceApi::LSetZgSetupData(const std::string& path, std::int32_t p1, std::int32_t p2) {
  return libs_.Call<std::remove_pointer_t<LSetZgSetupData_t>>(libs_.Tonmar(), "LSetZgSetupData", path.c_str(), p1,
                                                              p2);
}
// The address of key comes before the slot, the reverse of most calls here. key is not cleared
// beforehand, so it is meaningful only if the return code reports success.
std::int32_t LibraryDeviceApi::CGetCipherKey(std::int32_t& key, std::int16_t slot) {
  return libs_.Call<std::remove_pointer_t<CGetCipherKey_t>>(libs_.Brevik(), "CGetCipherKey", &key, std::int32_t{slot});
}
std::int32_t LibraryDeviceApi::LGetCipherKey(std::int32_t& key) {
  return libs_.Call<std::remove_pointer_t<LGetCipherKey_t>>(libs_.Tonmar(), "LGetCipherKey", &key);
}
// The last two arguments of the export are fixed at 0, as in CReqJournalTransmit. The slot follows
// the path.
std::int32_t LibraryDeviceApi::CRecvJTSFile(const std::string& path, std::int16_t slot) {
  return libs_.Call<std::remove_pointer_t<CRecvJTSFile_t>>(libs_.Brevik(), "CRecvJTSFile", path.c_str(),
                                                           std::int32_t{slot}, std::int32_t{0}, std::int32_t{0});
}
std::int32_t LibraryDeviceApi::LRecvJTSFile(const std::string& path) {
  return libs_.Call<std::remove_pointer_t<LRecvJTSFile_t>>(libs_.Tonmar(), "LRecvJTSFile", path.c_str(),
                                                           std::int32_t{0}, std::int32_t{0});
}
// Has the same shape as CRecvJTSFile with the file going the other way; only the export name and
// its type tell them apart.
std::int32_t LibraryDeviceApi::CSendJTSFile(const std::string& path, std::int16_t slot) {
  return libs_.Call<std::remove_pointer_t<CSendJTSFile_t>>(libs_.Brevik(), "CSendJTSFile", path.c_str(),
                                                           std::int32_t{slot}, std::int32_t{0}, std::int32_t{0});
}
// As in LRecvJTSFile there is no slot, only the path and the two fixed zeros.
std::int32_t LibraryDeviceApi::LSendJTSFile(const std::string& path) {
  return libs_.Call<std::remove_pointer_t<LSendJTSFile_t>>(libs_.Tonmar(), "LSendJTSFile", path.c_str(),
                                                           std::int32_t{0}, std::int32_t{0});
}

}  // namespace kiptel
