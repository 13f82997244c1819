// Maintenance file codec and the side archives of the Zengin-family boards.
#include "app/maint/mntfile.h"

#include "platform/atomicfile.h"
#include "platform/readfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace kiptel {
namespace {

constexpr std::int16_t kDateTagNone = 0;
constexpr std::int16_t kDateTagDate = 7;
constexpr int kOldErrorLogEntries = 200;

// Every read of file bytes goes through here: a read past the end fails
// and leaves the position.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Take(std::size_t n, std::span<const std::uint8_t>& out) {
    if (n > bytes_.size() - pos_) return false;
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool I16(std::int16_t& v) {
    std::span<const std::uint8_t> s;
    if (!Take(2, s)) return false;
    v = static_cast<std::int16_t>(s[0] | s[1] << 8);
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

class Writer {
 public:
  void Bytes(std::span<const std::uint8_t> s) { out.insert(out.end(), s.begin(), s.end()); }
  void Zeros(std::size_t n) { out.insert(out.end(), n, 0); }
  void I16(std::int16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  }
  std::vector<std::uint8_t> out;
};

bool IsZengin(std::int32_t code) { return code == 8 || code == 81 || code == 82 || code == 83; }

// The four blocks of a four-block record: an X.25 board keeps its line,
// packet and TRM traces in blocks 0, 4 and 8; its second block carries
// nothing (-1: written as zeros).
std::array<int, 4> FourBlocks(const MntSlotLayout& l) {
  return l.x25 ? std::array<int, 4>{0, -1, 4, 8} : std::array<int, 4>{0, 1, 2, 3};
}

template <std::size_t N>
bool ReadFlags(Reader& r, std::array<std::int16_t, N>& flags) {
  for (auto& f : flags)
    if (!r.I16(f)) return false;
  return true;
}

}  // namespace

MntFormat MntFormatForName(std::string_view name) {
  std::string last(name.substr(name.size() >= 4 ? name.size() - 4 : 0));
  for (char& c : last) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (last == "MNT3") return MntFormat::Mnt3;
  if (last == "MNT2") return MntFormat::Mnt2;
  return MntFormat::Mnt;
}

MntLayout MntLayoutFor(std::span<const std::int32_t> slotProtocol, std::span<const std::int16_t> slotEnabled) {
  MntLayout l{};
  for (std::size_t s = 0; s < l.size(); ++s) {
    const std::int32_t p = s < slotProtocol.size() ? slotProtocol[s] : 0;
    const bool enabled = s < slotEnabled.size() && slotEnabled[s] == -1;
    l[s].twelveBlocks = p == 5 && enabled;
    l[s].x25 = p == 3;
  }
  return l;
}

std::size_t MntRecordSize(MntFormat format, bool twelveBlocks) {
  const std::size_t entries = format == MntFormat::Mnt ? kOldErrorLogEntries : kErrorLogEntries;
  return 2 + 4 + entries * kErrorLogEntrySize + (twelveBlocks ? 12 : 4) * kMaintTraceBlockSize + 4 +
         (format == MntFormat::Mnt3 ? 4 : 0) + kHistoryRecords * kHistoryDataSize + kVersionWireSize;
}

std::size_t MntFileSize(MntFormat format, const MntLayout& layout, bool dateSet) {
  std::size_t n = (dateSet ? 10 : 2) + 2 * (kMaintSlots * 4 + kMaintSlots * kMaintChannels) +
                  (format == MntFormat::Mnt3 ? 2 * kMaintSlots : 0);
  for (const auto& l : layout) n += MntRecordSize(format, l.twelveBlocks);
  return n;
}

std::vector<std::uint8_t> EncodeMaintFile(const MaintState& st, const MaintFlags& present, const MntLayout& layout) {
  Writer w;
  if (st.DataDate) {
    w.I16(kDateTagDate);
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof(double));
    std::memcpy(&bits, &*st.DataDate, sizeof bits);
    for (int i = 0; i < 8; ++i) w.out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  } else {
    w.I16(kDateTagNone);
  }
  for (auto f : present) w.I16(f);
  for (auto f : st.ErrLogValid) w.I16(f);
  for (auto f : st.TraceValid) w.I16(f);
  for (auto f : st.OpTimeValid) w.I16(f);
  for (auto f : st.HistoryValid) w.I16(f);
  for (auto f : st.VersionValid) w.I16(f);
  for (int s = 0; s < kMaintSlots; ++s) {
    const MaintSlotRecord& rec = st.records[static_cast<std::size_t>(s)];
    const auto bytes = rec.Bytes();
    w.Bytes(bytes.subspan(kMrOffHeader, 2));
    w.Bytes(bytes.subspan(kMrOffErrCount, 4 + kErrorLogEntries * kErrorLogEntrySize));
    if (layout[static_cast<std::size_t>(s)].twelveBlocks) {
      w.Bytes(bytes.subspan(kMrOffTraceBlocks, kTraceBlocks * kMaintTraceBlockSize));
    } else {
      for (int b : FourBlocks(layout[static_cast<std::size_t>(s)])) {
        if (b < 0)
          w.Zeros(kMaintTraceBlockSize);
        else
          w.Bytes(rec.TraceBlock(b));
      }
    }
    w.Bytes(bytes.subspan(kMrOffHistCount, 8));  // HistCount, OpTime
    for (int h = 0; h < kHistoryRecords; ++h) w.Bytes(rec.History(h).first(kHistoryDataSize));
    w.Bytes(rec.VersionsToWire());
  }
  return std::move(w.out);
}

MntFormat MntFormatOfImage(std::span<const std::uint8_t> file, MntFormat byName, const MntLayout& layout) {
  if (file.size() < 2) return byName;
  const auto tag = static_cast<std::int16_t>(file[0] | file[1] << 8);
  if (tag != kDateTagDate && tag != kDateTagNone) return byName;
  return file.size() == MntFileSize(MntFormat::Mnt3, layout, tag == kDateTagDate) ? MntFormat::Mnt3 : byName;
}

MntError DecodeMaintFile(std::span<const std::uint8_t> file, MntFormat format, const MntLayout& layout,
                         MaintState& st, MaintFlags& present) {
  Reader r(file);
  MaintFlags nextPresent{};
  std::int16_t tag = 0;
  if (!r.I16(tag)) return MntError::Short;
  if (tag != kDateTagDate && tag != kDateTagNone) return MntError::BadDate;
  // No signature says what the file is: it must hold its layout's records.
  // Bytes past them are not read (a file written over a longer one without
  // cutting it short keeps that one's end).
  if (file.size() < MntFileSize(format, layout, tag == kDateTagDate)) return MntError::Short;
  MaintState next = st;
  if (tag == kDateTagDate) {
    std::span<const std::uint8_t> d;
    if (!r.Take(8, d)) return MntError::Short;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(d[static_cast<std::size_t>(i)]) << (8 * i);
    double date;
    std::memcpy(&date, &bits, sizeof date);
    next.DataDate = date;
  } else {
    next.DataDate.reset();
  }
  if (!ReadFlags(r, nextPresent) || !ReadFlags(r, next.ErrLogValid) || !ReadFlags(r, next.TraceValid))
    return MntError::Short;
  if (format == MntFormat::Mnt3 && !ReadFlags(r, next.OpTimeValid)) return MntError::Short;
  if (!ReadFlags(r, next.HistoryValid) || !ReadFlags(r, next.VersionValid)) return MntError::Short;

  const int entries = format == MntFormat::Mnt ? kOldErrorLogEntries : kErrorLogEntries;
  for (int s = 0; s < kMaintSlots; ++s) {
    const MntSlotLayout& l = layout[static_cast<std::size_t>(s)];
    MaintSlotRecord& rec = next.records[static_cast<std::size_t>(s)];
    std::span<const std::uint8_t> part;
    const auto bytes = rec.Bytes();
    if (!r.Take(2, part)) return MntError::Short;
    std::copy(part.begin(), part.end(), bytes.begin() + kMrOffHeader);
    if (!r.Take(4 + static_cast<std::size_t>(entries) * kErrorLogEntrySize, part)) return MntError::Short;
    std::copy(part.begin(), part.end(), bytes.begin() + kMrOffErrCount);
    rec.SetErrCount(std::clamp(rec.ErrCount(), 0, entries));
    const int blocks = l.twelveBlocks ? kTraceBlocks : 4;
    for (int b = 0; b < blocks; ++b) {
      if (!r.Take(kMaintTraceBlockSize, part)) return MntError::Short;
      std::copy(part.begin(), part.end(), rec.TraceBlock(b).begin());
    }
    if (!l.twelveBlocks && l.x25) {
      std::copy_n(rec.TraceBlock(2).begin(), kMaintTraceBlockSize, rec.TraceBlock(4).begin());
      std::copy_n(rec.TraceBlock(3).begin(), kMaintTraceBlockSize, rec.TraceBlock(8).begin());
    }
    if (!r.Take(4, part)) return MntError::Short;
    std::copy(part.begin(), part.end(), bytes.begin() + kMrOffHistCount);
    rec.SetHistCount(std::clamp(rec.HistCount(), 0, kHistoryRecords));
    if (format == MntFormat::Mnt3) {
      if (!r.Take(4, part)) return MntError::Short;
      std::copy(part.begin(), part.end(), bytes.begin() + kMrOffOpTime);
    } else {
      rec.SetOpTime(0);
    }
    for (int h = 0; h < kHistoryRecords; ++h) {
      if (!r.Take(kHistoryDataSize, part)) return MntError::Short;
      const auto dst = rec.History(h);
      std::copy(part.begin(), part.end(), dst.begin());
      dst[kHistoryDataSize] = dst[kHistoryDataSize + 1] = 0;
    }
    if (!r.Take(kVersionWireSize, part)) return MntError::Short;
    rec.VersionsFromWire(part);
  }
  st = std::move(next);
  present = nextPresent;
  return MntError::None;
}

namespace {

// The folder of `p` as the system resolves it (the current folder for a
// bare name); empty when it cannot be told.
std::filesystem::path ResolvedFolder(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::weakly_canonical(
      p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path(), ec);
  return ec ? std::filesystem::path() : folder;
}

// Whether two names lead to the same place: the same name in the same folder.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.filename() != b.filename()) return false;
  const std::filesystem::path fa = ResolvedFolder(a);
  return !fa.empty() && fa == ResolvedFolder(b);
}

}  // namespace

MntError SaveMaintFile(const std::filesystem::path& path, const MaintState& st, const MaintFlags& present,
                       const MntLayout& layout, FileFailure* why, std::span<const MntSideArchive> sides,
                       std::filesystem::path* failedFile, std::span<const std::filesystem::path> kept) {
  const std::vector<std::uint8_t> bytes = EncodeMaintFile(st, present, layout);
  // The archives first, the file last: the set's journal takes its name.
  AtomicFileSet set;
  // A board's memory and traces may hold its passwords: private, also over
  // a file that others could read.
  for (const MntSideArchive& side : sides) set.AddCopy(side.target, side.source, 0600, ReplacedMode::KeepPrivate);
  // An archive of an earlier save under this name that this one does not
  // write would be taken for one of this file's; one that belongs to the
  // records saved stays.
  for (const std::filesystem::path& name : SideArchiveNames(path.string())) {
    const bool keep = std::any_of(kept.begin(), kept.end(),
                                  [&name](const std::filesystem::path& k) { return SameName(name, k); });
    if (!keep) set.RemoveUnlessAdded(name);
  }
  set.Add(path, bytes, kSharedFileMode);
  if (set.Commit()) return MntError::None;
  const std::filesystem::path failed = set.FailedFile().empty() ? path : set.FailedFile();
  if (why) *why = FailureOfWrite(set.FailedErrno(), failed);
  if (failedFile) *failedFile = failed;
  return MntError::Io;
}

MntError LoadMaintFile(const std::filesystem::path& path, MntFormat byName, const MntLayout& layout, MaintState& st,
                       MaintFlags& present, FileFailure* why) {
  // Bytes past the largest file of a format (every slot with twelve trace
  // blocks) are never read: take at most one byte more than the largest
  // ".mnt3" file, the largest of all (which tells a file too large for any
  // configuration), and only from a regular file (a FIFO would block, a
  // device never end).
  MntLayout largest{};
  for (MntSlotLayout& s : largest) s.twelveBlocks = true;
  std::vector<std::uint8_t> bytes;
  int err = 0;
  const FileReadStatus read = ReadRegularFileHead(path, MntFileSize(MntFormat::Mnt3, largest, true) + 1, bytes, &err);
  const MntFormat format = MntFormatOfImage(bytes, byName, layout);
  const std::size_t bound = MntFileSize(format, largest, true);
  FileFailure failure;
  MntError e = MntError::Io;
  if (read != FileReadStatus::Ok) {
    failure = FailureOfRead(read, err, bound, path);
  } else if (bytes.size() > bound) {
    failure = {FileCause::TooLarge, 0, bound, {}};
  } else {
    e = DecodeMaintFile(bytes, format, layout, st, present);
    failure = Failure(bytes.empty() ? FileCause::Empty
                                    : e == MntError::Short ? FileCause::CutShort : FileCause::NotItsFormat);
  }
  if (e != MntError::None && why) *why = failure;
  return e;
}

bool MaintSlotHasData(const MaintState& st, int slot, std::int16_t modelKind) {
  const auto s = static_cast<std::size_t>(slot);
  if (st.HistoryValid.at(s) || st.ErrLogValid.at(s) || st.VersionValid.at(s)) return true;
  for (int c = 0; c <= MaintLastChannel(modelKind); ++c)
    if (st.Trace(slot, c)) return true;
  return false;
}

std::optional<std::string> SideArchiveBase(const std::string& fullName) {
  const std::size_t slash = fullName.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string lower = fullName.substr(nameStart);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t p = lower.find("mnt3");
  if (p == std::string::npos || p == 0) return std::nullopt;
  return fullName.substr(0, nameStart + p - 1);
}

namespace {

// The name of one side archive: base + tag + the slot's two digits + ".zip".
std::string SideArchiveName(const std::string& base, const char* tag, int slot) {
  char nn[8];
  std::snprintf(nn, sizeof nn, "%02d", slot);
  return base + tag + nn + ".zip";
}

// The three archives of a slot: the tag of the side archive and the
// temporary archive it is written from, in the order a save writes them.
struct ArchiveKind {
  const char* tag;
  std::string (*temp)(int slot);
};
constexpr ArchiveKind kArchiveKinds[] = {{"-zts", GetFnInt}, {"-zcd", GetFnCoreDump}, {"-ztm", GetFnMaint}};

bool Stands(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Removes a temporary archive (a file or a link; never a folder).
void RemoveTempArchive(const std::filesystem::path& p) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(p, ec);
  if (ec || !std::filesystem::exists(st) || std::filesystem::is_directory(st)) return;
  std::filesystem::remove(p, ec);
}

// Copies the side archive `source` over the temporary archive `target`
// (private), whole or not at all; the failure, when there is one, says
// whether the archive could not be read or Temp could not take it.
std::optional<MntArchivesTaken::Failure> CopyIntoTemp(const std::filesystem::path& source,
                                                      const std::filesystem::path& target) {
  FileReadStatus status = FileReadStatus::Ok;
  int err = 0;
  const UniqueFd in = OpenRegularFile(source, &status, &err);
  if (!in.valid()) return MntArchivesTaken::Failure{source, FailureOfRead(status, err, 0, source), false};
  AtomicFile out(target, 0600, ReplacedMode::New);
  const auto tempFailed = [&] { return MntArchivesTaken::Failure{source, FailureOfWrite(out.Error(), target), true}; };
  if (!out.Open()) return tempFailed();
  std::vector<char> buf(65536);
  for (;;) {
    const ssize_t n = ::read(in.get(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return MntArchivesTaken::Failure{source, FailureOfErrno(errno, source), false};
    if (n == 0) break;
    if (!out.Write(buf.data(), static_cast<std::size_t>(n))) return tempFailed();
  }
  if (!out.Commit()) return tempFailed();
  return std::nullopt;
}

}  // namespace

std::vector<MntArchiveName> SideArchiveSlots(const std::string& fullName, const std::filesystem::path& workDir) {
  std::vector<MntArchiveName> names;
  const std::optional<std::string> base = SideArchiveBase(fullName);
  if (!base) return names;
  for (int s = 0; s < kMaintSlots; ++s)
    for (const ArchiveKind& k : kArchiveKinds)
      names.push_back({s, workDir / k.temp(s), SideArchiveName(*base, k.tag, s)});
  return names;
}

std::vector<std::filesystem::path> SideArchiveNames(const std::string& fullName) {
  std::vector<std::filesystem::path> names;
  for (MntArchiveName& n : SideArchiveSlots(fullName, {})) names.push_back(std::move(n.beside));
  return names;
}

std::vector<MntSideArchive> SideArchivesFor(const std::string& fullName, const std::filesystem::path& workDir,
                                            std::span<const std::int32_t> protocolCodes) {
  std::vector<MntSideArchive> sides;
  for (const MntArchiveName& n : SideArchiveSlots(fullName, workDir)) {
    const auto i = static_cast<std::size_t>(n.slot);
    if (i >= protocolCodes.size() || !IsZengin(protocolCodes[i])) continue;
    std::error_code ec;
    if (std::filesystem::is_regular_file(n.temp, ec)) sides.push_back({n.temp, n.beside});
  }
  return sides;
}

std::vector<std::filesystem::path> CopySideArchives(const std::string& fullName, const std::filesystem::path& workDir,
                                                    std::span<const std::int32_t> protocolCodes) {
  std::vector<std::filesystem::path> written;
  for (const MntSideArchive& side : SideArchivesFor(fullName, workDir, protocolCodes))
    if (CopyFileAtomic(side.source, side.target, 0600, ReplacedMode::KeepPrivate)) written.push_back(side.target);
  return written;
}

MntArchivesTaken TakeSideArchives(const std::string& fullName, const std::filesystem::path& workDir,
                                  std::span<const std::int32_t> protocolCodes,
                                  const std::optional<FileFailure>& tempRefused) {
  MntArchivesTaken taken;
  const std::optional<std::string> base = SideArchiveBase(fullName);
  for (int s = 0; s < kMaintSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const bool zengin = i < protocolCodes.size() && IsZengin(protocolCodes[i]);
    for (const ArchiveKind& k : kArchiveKinds) {
      const std::filesystem::path temp = workDir / k.temp(s);
      const std::filesystem::path beside = base ? std::filesystem::path(SideArchiveName(*base, k.tag, s))
                                                : std::filesystem::path();
      const bool stands = base && Stands(beside);
      if (stands) taken.beside[i].push_back(beside);
      if (tempRefused) {
        if (stands && zengin) taken.failed.push_back({beside, *tempRefused, true});
        continue;
      }
      if (!stands || !zengin) {
        RemoveTempArchive(temp);
        continue;
      }
      if (std::optional<MntArchivesTaken::Failure> failure = CopyIntoTemp(beside, temp)) {
        // What Temp held came with the records the read replaced.
        RemoveTempArchive(temp);
        taken.failed.push_back(*std::move(failure));
      }
    }
  }
  return taken;
}

}  // namespace kiptel
