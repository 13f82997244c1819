// Writer of the ".cfg5" setup file and its companion files.
#include "app/setupdata/cfgfile/writer.h"

#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/setupdata/netcheck.h"
#include "platform/cp932.h"
#include "platform/aescrypt.h"
#include "platform/atomicfile.h"
#include "platform/readfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kiptel::cfgfile {
namespace {

constexpr char kCrLf[] = "\r\n";

void Line(std::string& out, const std::string& text) {
  out += text;
  out += kCrLf;
}

void KeyLine(std::string& out, const std::string& key, const std::string& value) {
  out += key;
  out += '=';
  out += value;
  out += kCrLf;
}

// A byte block: 16 hex bytes to a line; continuation lines are 13 blanks and ",".
void ByteBlock(std::string& out, const std::string& key, std::span<const std::uint8_t> bytes) {
  // An empty span writes nothing, not even the key. Twenty bytes give two lines: i = 0 puts the
  // key and 16 values, i = 16 puts the blanks, a comma and the last 4.
  for (std::size_t i = 0; i < bytes.size(); i += 16) {
    out += i == 0 ? key + "=" : std::string(13, ' ') + ",";
    for (std::size_t k = i; k < i + 16 && k < bytes.size(); ++k) {
      if (k != i) out += ',';
      AppendHex(out, bytes[k], 2);
    }
    out += kCrLf;
  }
}

// Reads `count` 32-bit values lying 4 bytes apart from byte offset `off` of the common block; four
// values from offset 100 come from 100, 104, 108 and 112.
std::string JoinCmn(const RecordView& r, std::size_t off, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += ',';
    s += std::to_string(r.Cmn32(off + 4 * static_cast<std::size_t>(i)));
  }
  return s;
}

std::string DestValue(const RecordView& r, int entry) {
  return JoinCmn(r, kCmnDest + kDestEntrySize * static_cast<std::size_t>(entry), 5);
}

// `route` counts from 0 and the key from 1, with 16 bytes (four values) to a route: route 2 reads
// at `table` + 32 and its key ends in 3.
void RouteLine(std::string& out, const RecordView& r, const char* key, std::size_t table, int route) {
  KeyLine(out, key + std::to_string(route + 1), JoinCmn(r, table + 16 * static_cast<std::size_t>(route), 4));
}

// Both layouts end with these keys. The empty line that closes the section is written here, so
// this must be the last call of a section.
void TailKeys(std::string& out, const RecordView& r) {
  KeyLine(out, "MSK_ADR", JoinCmn(r, kCmnMsk, 4));
  KeyLine(out, "PALWYN_IP", JoinCmn(r, kCmnPalwynIp, 4));
  std::string mac;
  for (int i = 0; i < 6; ++i) {
    if (i) mac += ',';
    mac += Hex2(r.Cmn8(kCmnMac + static_cast<std::size_t>(i)));
  }
  KeyLine(out, "MAC_ADR", mac);
  KeyLine(out, "MYPORT", std::to_string(r.Cmn32(kCmnMyPort)));
  KeyLine(out, "REMOTEPORT", std::to_string(r.Cmn32(kCmnRemotePort)));
  // Each of these two bytes holds two keys: the top bit goes out as the _TANI key, the low seven
  // bits as the _DATA key. 0x85 gives 1 and 5.
  const std::uint8_t douitsu = r.Cmn8(kCmnTcpDouitsu);
  const std::uint8_t betsu = r.Cmn8(kCmnTcpBetsu);
  KeyLine(out, "TCP_DOUITSU_TANI", (douitsu & 0x80) ? "1" : "0");
  KeyLine(out, "TCP_DOUITSU_DATA", std::to_string(douitsu & 0x7F));
  KeyLine(out, "TCP_BETSU_TANI", (betsu & 0x80) ? "1" : "0");
  KeyLine(out, "TCP_BETSU_DATA", std::to_string(betsu & 0x7F));
  KeyLine(out, "TCP_RETRY_SU", std::to_string(r.Cmn8(kCmnTcpRetrySu)));
  KeyLine(out, "ARP_TABLE", std::to_string(r.Cmn8(kCmnArpTable)));
  KeyLine(out, "WINDOWS_FLOW", std::to_string(r.Cmn8(kCmnWindowsFlow)));
  // The value is stored low byte first: the bytes 0x00, 0x10 give 16 * 256 + 0 = 4096.
  KeyLine(out, "WINDOWS_SIZE",
          std::to_string(r.Cmn8(kCmnWindowsSize + 1) * 256 + r.Cmn8(kCmnWindowsSize)));
  KeyLine(out, "R_REQ_RETRY", std::to_string(r.Cmn8(kCmnRReqRetry)));
  KeyLine(out, "ARP_TABLE_SEND_NG", std::to_string(r.Cmn8(kCmnArpTableSendNg)));
  out += kCrLf;  // end of the section
}

void StdSection(std::string& out, const SetupFileContent& c, int slot) {
  const RecordView& r = c.slotData[static_cast<std::size_t>(slot)].record;
  const int code = r.ProtocolCode();
  KeyLine(out, "PROTCOLKIND", std::to_string(code));
  // Model 3 writes two parameter blocks here but still four DEST lines below, because DestKeys
  // ignores the model in the standard layout.
  const int channels = c.modelKind == 3 ? 2 : 4;
  for (int n = 0; n < channels; ++n) ByteBlock(out, "PARAMETER_CH" + std::to_string(n + 1), r.Channel(n));
  ByteBlock(out, "PARAMETER_RMK", r.Ext());
  // Calling an empty std::function throws, hence the test. The callback appends straight to the
  // section, between the PARAMETER_RMK block and IP, so its last line has to be ended or the IP
  // key would run on from it.
  if ((code == 8 || code == 81 || code == 82 || code == 83) && c.packageLines) c.packageLines(slot, code, out);
  KeyLine(out, "IP", JoinCmn(r, kCmnIp, 4));
  KeyLine(out, "LA", std::to_string(r.Cmn32(kCmnLa)));
  for (const DestKey& k : DestKeys(false, 0, c.modelKind))
    KeyLine(out, "DEST(CH" + std::to_string(k.channel) + ")", DestValue(r, k.entry));
  // The three tables alternate route by route here (GWT_ADR_1, DESTNET_ADR_1, ATEMSK_ADR_1,
  // GWT_ADR_2 ...), while X25Section writes each table out whole before the next. The two orders
  // are not interchangeable.
  for (int route = 0; route < kRouteCount; ++route) {
    RouteLine(out, r, "GWT_ADR_", kCmnGwt, route);
    RouteLine(out, r, "DESTNET_ADR_", kCmnDestNet, route);
    RouteLine(out, r, "ATEMSK_ADR_", kCmnAteMsk, route);
  }
  TailKeys(out, r);
}

void X25Section(std::string& out, const SetupFileContent& c, int slot) {
  const SetupFileSlot& s = c.slotData[static_cast<std::size_t>(slot)];
  const RecordView& r = s.record;
  KeyLine(out, "PROTCOLKIND", std::to_string(r.ProtocolCode()));
  // The board is told by slotProtocol, not by the protocol code in the record. DestKeys makes the
  // same test and the same channel count, so the two must change together to keep the parameter
  // blocks and DEST lines in step.
  const bool fourChannel = s.slotProtocol == 5;
  const int channels = fourChannel ? (c.modelKind == 3 ? 2 : 4) : 1;
  if (fourChannel) {
    // Only the first kStdChSize bytes of each channel are written; span::first requires the
    // channel to hold at least that many.
    for (int n = 0; n < channels; ++n)
      ByteBlock(out, "PARAMETER_CH" + std::to_string(n + 1), r.Channel(n).first(kStdChSize));
  } else {
    ByteBlock(out, "PARAMETER_CH1", r.Channel(0));
    // Channel 1 has the whole image on this board; the other three keys are still written, with
    // "*" in place of bytes.
    for (int n = 2; n <= 4; ++n) KeyLine(out, "PARAMETER_CH" + std::to_string(n), "*");
  }
  ByteBlock(out, "PARAMETER_RMK", r.Ext());
  KeyLine(out, "IP", JoinCmn(r, kCmnIp, 4));
  KeyLine(out, "LA", std::to_string(r.Cmn32(kCmnLa)));
  for (const DestKey& k : DestKeys(true, s.slotProtocol, c.modelKind))
    KeyLine(out, "DEST(CH" + std::to_string(k.channel) + "_" + std::to_string(k.unit) + ")", DestValue(r, k.entry));
  for (int route = 0; route < kRouteCount; ++route) RouteLine(out, r, "GWT_ADR_", kCmnGwt, route);
  for (int route = 0; route < kRouteCount; ++route) RouteLine(out, r, "DESTNET_ADR_", kCmnDestNet, route);
  for (int route = 0; route < kRouteCount; ++route) RouteLine(out, r, "ATEMSK_ADR_", kCmnAteMsk, route);
  TailKeys(out, r);
}

// An empty field keeps its comma, so every field stays at its position: "a", "" and "c" give
// "a,,c". The `first` flag is needed for this, since a test for an empty result would lose the
// comma after an empty first field.
std::string Join(std::initializer_list<const std::string*> fields) {
  std::string s;
  bool first = true;
  for (const std::string* f : fields) {
    if (!first) s += ',';
    s += *f;
    first = false;
  }
  return s;
}

// A public key file is a line of text; a few kilobytes hold any.
constexpr std::size_t kMaxPublicKeySize = 64u << 10;

// False with *failure saying why when the file cannot be read whole.
bool ReadFile(const std::filesystem::path& p, std::string& out, FileFailure* failure) {
  // *failure is touched only on the failing path, so a caller may pass the failure member of a
  // result that is still good.
  int err = 0;
  const FileReadStatus st = ReadRegularFile(p, kMaxPublicKeySize, out, &err);
  if (st == FileReadStatus::Ok) return true;
  *failure = FailureOfRead(st, err, kMaxPublicKeySize, p);
  return false;
}

}  // namespace

// Slot 0 of models 2 and 3 is decided before the range and loaded flags are looked at. True is not
// enough for a section by itself: BuildSetupFileText also wants a valid record.
bool ShouldWriteSlot(int modelKind, int slot, bool inRange, bool loaded) {
  if (slot == 0 && (modelKind == 2 || modelKind == 3)) return true;
  return inRange && loaded;
}

// The section writers and FirstDestFault both take their destinations from this list, so the check
// covers exactly the lines that get written.
std::vector<DestKey> DestKeys(bool x25, int slotProtocol, int modelKind) {
  std::vector<DestKey> keys;
  if (!x25) {
    // All four, also on model 3.
    for (int n = 1; n <= 4; ++n) keys.push_back({n, 0, n - 1});
    return keys;
  }
  const bool fourChannel = slotProtocol == 5;
  const int channels = fourChannel ? (modelKind == 3 ? 2 : 4) : 1;
  // Entries run on from channel to channel in steps of 16: channel 2, unit 3 is entry 16 + 2 = 18.
  // The single channel of the other board starts at 0 and takes entries 0 to 247.
  const int perChannel = fourChannel ? 16 : 248;
  for (int ch = 1; ch <= channels; ++ch)
    for (int l = 1; l <= perChannel; ++l) keys.push_back({ch, l, (ch - 1) * 16 + (l - 1)});
  return keys;
}

std::optional<DestFault> FirstDestFault(const SetupFileContent& content) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const SetupFileSlot& s = content.slotData[static_cast<std::size_t>(slot)];
    // The same condition as in BuildSetupFileText: a slot that gets no section cannot hold up the
    // save, whatever its destinations hold.
    if (!s.write || !s.record.Valid()) continue;
    for (const DestKey& key : DestKeys(s.record.x25, s.slotProtocol, content.modelKind)) {
      // Field 0 is a real fault (the first octet), so "none" is a negative number and the test has
      // to be >= 0.
      if (const int field = DestEntryOutOfRange(s.record.Common(), key.entry); field >= 0)
        return DestFault{slot, key, field};
    }
  }
  return std::nullopt;
}

std::string DestFaultText(const DestFault& fault) {
  std::string where = "CH" + std::to_string(fault.key.channel);
  // Unit 0 marks the standard layout, where the channel alone names the destination.
  if (fault.key.unit > 0) where += " " + std::to_string(fault.key.unit) + "番目のLCN";
  const std::string field = fault.field < 4 ? "宛先IPｱﾄﾞﾚｽ" : "PA";
  // Only the text put together here goes through the conversion to CP932; the slot name is joined
  // in front as it comes.
  return GetSlotName(fault.slot) + Utf8ToCp932Lossy("  " + where + "の" + field + "が0～" +
                                                    std::to_string(kDestFieldMax) + "の範囲外です。");
}

// The record's own x25 flag picks the layout. An invalid record gives an empty string, without
// even the closing empty line.
std::string BuildSetupSection(const SetupFileContent& content, int slot) {
  std::string out;
  const SetupFileSlot& s = content.slotData[static_cast<std::size_t>(slot)];
  if (!s.record.Valid()) return out;
  if (s.record.x25)
    X25Section(out, content, slot);
  else
    StdSection(out, content, slot);
  return out;
}

std::string BuildSetupFileText(const SetupFileContent& content, bool versionLine) {
  std::string out;
  out.reserve(64 * 1024);
  if (versionLine) Line(out, "CFGVERSION=610");
  Line(out, "[BEGIN_USER]");
  const UserInfo& u = content.user;
  Line(out, Join({&u.iraiNo, &u.date[0], &u.date[1], &u.date[2], &u.sysName}));
  for (const UserInfo::Party& p : u.party)
    Line(out, Join({&p.name, &p.userCode, &p.syozoku, &p.gohoName, &p.tel, &p.inTel, &p.fax}));
  Line(out, "[END_USER]");
  // Every slot leaves a trace in slot order. A section ends with the empty line from TailKeys and
  // a slot without one is a lone empty line, so the slots after it keep their place.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const SetupFileSlot& s = content.slotData[static_cast<std::size_t>(slot)];
    if (s.write && s.record.Valid()) {
      Line(out, "[BEGIN_SETUP_" + std::to_string(slot) + "]");
      out += BuildSetupSection(content, slot);
    } else {
      out += kCrLf;
    }
  }
  return out;
}

bool HasCfg5Extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  // Counts the characters after the last dot: "B.CFG5" has 6 - 1 - 1 = 4. A name that is nothing
  // but ".cfg5" passes too; PackageCompanionPath turns that one down itself.
  if (dot == std::string::npos || name.size() - dot - 1 != 4) return false;
  // The extension is taken as the file dialogs show it, in any case ("B.CFG5").
  for (std::size_t i = 0; i < 4; ++i) {
    char c = name[dot + 1 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "cfg5"[i]) return false;
  }
  return true;
}

std::filesystem::path KeyFilePath(const std::filesystem::path& setupFile) {
  std::filesystem::path p = setupFile;
  // replace_extension puts in the dot and changes only the last extension: "a.b.cfg5" becomes
  // "a.b.kyx".
  return p.replace_extension("kyx");
}

// "site.cfg5" with slot 3 gives "site-id_rsa03.pub" in the same folder. A name without a dot is
// used whole as the stem.
std::filesystem::path PublicKeyCopyPath(const std::filesystem::path& setupFile, int slot) {
  const std::string name = setupFile.filename().string();
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  char nn[8];
  std::snprintf(nn, sizeof nn, "%02d", slot);
  return setupFile.parent_path() / (stem + "-id_rsa" + nn + ".pub");
}

std::filesystem::path PackageCompanionPath(const std::filesystem::path& setupFile, const char* role, int slot,
                                           const char* ext) {
  const std::string name = setupFile.filename().string();
  const std::size_t dot = name.rfind('.');
  // The empty path means "no such companion"; SetupSideFileNames and SaveSetupFile both pass over
  // it.
  if (dot == std::string::npos || dot == 0 || !HasCfg5Extension(setupFile)) return {};
  char nn[8];
  // Keeps the number to two digits whatever the slot: -1 gives "00" and 7 gives "07".
  std::snprintf(nn, sizeof nn, "%02d", slot < 0 ? 0 : slot % 100);
  return setupFile.parent_path() / (name.substr(0, dot) + "-" + role + nn + ext);
}

// The names are worked out from the setup file's name alone, without looking at the disk, so many
// of them may not exist. A new kind of companion has to be listed here, or a later save would
// leave its old file behind.
std::vector<std::filesystem::path> SetupSideFileNames(const std::filesystem::path& setupFile) {
  std::vector<std::filesystem::path> names;
  if (!HasCfg5Extension(setupFile)) return names;
  names.push_back(KeyFilePath(setupFile));
  static constexpr struct {
    const char* role;
    const char* ext;
  } kCompanions[] = {{"system", ".conf"}, {"encrypt", ".pwd"}, {"access", ".pwd"}};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    for (const auto& c : kCompanions) {
      std::filesystem::path p = PackageCompanionPath(setupFile, c.role, slot, c.ext);
      if (!p.empty()) names.push_back(std::move(p));
    }
    names.push_back(PublicKeyCopyPath(setupFile, slot));
  }
  return names;
}

namespace {

// Setup files carry passwords (the device login, the Zengin packages), and so
// do the files beside them: private when new, and a file that others could
// read is not copied in its mode.
constexpr mode_t kSetupFileMode = 0600;
constexpr ReplacedMode kSetupReplacedMode = ReplacedMode::KeepPrivate;

// The span borrows the string's bytes and owns nothing; it is good only while the string lives
// unchanged.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Why the setup file cannot be saved under `path` at all, before anything is
// written: a folder that is not there, is no folder, or may not be written
// into. The files saved beside it would fail the same way; the user is told
// the name he chose. (A name that holds no regular file is refused by the
// atomic writer, for this file and for each file beside it.)
std::optional<FileFailure> PlaceRefusal(const std::filesystem::path& path) {
  struct stat st{};
  // A name that does not exist yet is the normal case of a new file. ENOENT also comes from a
  // missing folder, which the stat of the folder below reports.
  if (::lstat(path.c_str(), &st) != 0 && errno != ENOENT) return FailureOfWrite(errno, path);
  std::filesystem::path dir = path.parent_path();
  // A bare name such as "a.cfg5" has no folder part and lies in the current folder.
  if (dir.empty()) dir = ".";
  if (::stat(dir.c_str(), &st) != 0) return FailureOfWrite(errno, path);
  if (!S_ISDIR(st.st_mode)) return FailureOfWrite(ENOTDIR, path);
  // Making and renaming entries in a folder takes both write and search permission on it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return FailureOfErrno(errno, path);
  return std::nullopt;
}

}  // namespace

SaveResult SaveSetupFile(const std::filesystem::path& path, const SetupFileContent& content,
                         const SaveCompanions& companions) {
  SaveResult result;
  const bool cfg5 = HasCfg5Extension(path);
  // Fills the shared result and returns a copy, so a refusal can be returned in one statement.
  auto refuse = [&result](const std::filesystem::path& file, FileFailure why) {
    result.status = SaveStatus::WriteFailed;
    result.detail = file.string() + ": refused before writing";
    result.file = file;
    result.failure = why;
    return result;
  };
  if (const std::optional<FileFailure> why = PlaceRefusal(path)) return refuse(path, *why);

  // Files to write and names to remove are only gathered here until Commit. Each early return
  // below leaves before that, which keeps the old files as they were.
  AtomicFileSet set;
  // The side files first, the setup file last. A name that holds no file of
  // ours (a folder of the user's) is not removed. The save replaces the
  // file's whole set: a side file an earlier save under the name left (a
  // key file when no slot has keys now, the files of a slot this save does
  // not write or that holds no encrypted package now) goes with it, but a
  // key file left as it stands.
  for (const std::filesystem::path& name : SetupSideFileNames(path))
    if (!companions.keyFileAsItStands || name != KeyFilePath(path)) set.RemoveUnlessAdded(name);
  // These go in whatever the extension is. An entry without bytes asks for its file to be removed.
  for (const SetupSideFile& f : companions.packageFiles) {
    if (f.path.empty()) continue;
    if (f.bytes) {
      set.Add(f.path, *f.bytes, kSetupFileMode, kSetupReplacedMode);
    } else {
      set.Remove(f.path);
    }
  }
  if (cfg5) {
    const std::filesystem::path keyFile = KeyFilePath(path);
    // Without key text nothing is added, so the removal marked above holds and an old key file
    // goes. With keyFileAsItStands the name was left out above and is left out here too.
    if (companions.cipherKeyText && !companions.keyFileAsItStands) {
      std::vector<std::uint8_t> sealed;
      const AesCryptStatus st = AesCryptEncrypt(*companions.cipherKeyText, companions.keyFilePassword, sealed);
      if (st != AesCryptStatus::Ok) {
        result.status = SaveStatus::KeyFileFailed;
        result.detail = keyFile.string() + ": " + AesCryptStatusText(st);
        result.file = keyFile;
        result.failure = Failure(FileCause::System);
        return result;
      }
      set.Add(keyFile, sealed, kSetupFileMode, kSetupReplacedMode);
    }
    for (const auto& [slot, source] : companions.publicKeys) {
      // Slots outside the range are skipped, so no copy gets a name that SetupSideFileNames would
      // not find again.
      if (slot < 0 || slot >= kSlotCount) continue;
      std::error_code ec;
      // The error_code form does not throw; a missing source just counts as no regular file. As
      // nothing is added for it, a copy left by an earlier save stays marked for removal.
      if (!std::filesystem::is_regular_file(source, ec)) continue;
      std::string bytes;
      if (!ReadFile(source, bytes, &result.failure)) {
        result.status = SaveStatus::CopyFailed;
        result.detail = source.string();
        // The failure names the source the user picked, not the copy that was to be made.
        result.file = source;
        return result;
      }
      set.Add(PublicKeyCopyPath(path, slot), AsBytes(bytes), kSetupFileMode, kSetupReplacedMode);
    }
  }
  // The same extension test that admits the key files also turns on the version line.
  set.Add(path, AsBytes(BuildSetupFileText(content, cfg5)), kSetupFileMode, kSetupReplacedMode);
  if (!set.Commit(&result.detail)) {
    result.status = SaveStatus::WriteFailed;
    // The set may fail without naming a file; the message then names the setup file itself.
    result.file = set.FailedFile().empty() ? path : set.FailedFile();
    result.failure = FailureOfWrite(set.FailedErrno(), result.file);
  }
  return result;
}

}  // namespace kiptel::cfgfile
