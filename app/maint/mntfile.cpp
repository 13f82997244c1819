// Maintenance file codec and the side archives of the Zengin-family boards.
#include "app/maint/mntfile.h"

#include "platform/atomicfile.h"
#include "platform/readfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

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

MntError SaveMaintFile(const std::filesystem::path& path, const MaintState& st, const MaintFlags& present,
                       const MntLayout& layout, FileFailure* why, std::span<const MntSideArchive> sides,
                       std::filesystem::path* failedFile) {
  const std::vector<std::uint8_t> bytes = EncodeMaintFile(st, present, layout);
  // The archives first, the file last: the set's journal takes its name.
  AtomicFileSet set;
  // A board's memory and traces may hold its passwords: private, also over
  // a file that others could read.
  for (const MntSideArchive& side : sides) set.AddCopy(side.target, side.source, 0600, ReplacedMode::KeepPrivate);
  // An archive of an earlier save under this name that this one does not
  // write would be taken for one of this file's.
  for (const std::filesystem::path& name : SideArchiveNames(path.string())) set.RemoveUnlessAdded(name);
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

constexpr const char* kSideTags[] = {"-zts", "-zcd", "-ztm"};

}  // namespace

std::vector<std::filesystem::path> SideArchiveNames(const std::string& fullName) {
  std::vector<std::filesystem::path> names;
  const std::optional<std::string> base = SideArchiveBase(fullName);
  if (!base) return names;
  for (int s = 0; s < kMaintSlots; ++s)
    for (const char* tag : kSideTags) names.emplace_back(SideArchiveName(*base, tag, s));
  return names;
}

std::vector<MntSideArchive> SideArchivesFor(const std::string& fullName, const std::filesystem::path& workDir,
                                            std::span<const std::int32_t> protocolCodes, bool fullScope) {
  std::vector<MntSideArchive> sides;
  const std::optional<std::string> base = SideArchiveBase(fullName);
  if (!base) return sides;
  for (int s = 0; s < kMaintSlots && static_cast<std::size_t>(s) < protocolCodes.size(); ++s) {
    if (!IsZengin(protocolCodes[static_cast<std::size_t>(s)])) continue;
    struct Side {
      std::string source;
      const char* tag;
      bool wanted;
    };
    const Side candidates[] = {{GetFnInt(s), kSideTags[0], fullScope}, {GetFnCoreDump(s), kSideTags[1], fullScope},
                               {GetFnMaint(s), kSideTags[2], true}};
    for (const Side& side : candidates) {
      if (!side.wanted) continue;
      const std::filesystem::path src = workDir / side.source;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(src, ec)) continue;
      sides.push_back({src, SideArchiveName(*base, side.tag, s)});
    }
  }
  return sides;
}

std::vector<std::filesystem::path> CopySideArchives(const std::string& fullName, const std::filesystem::path& workDir,
                                                    std::span<const std::int32_t> protocolCodes, bool fullScope) {
  std::vector<std::filesystem::path> written;
  for (const MntSideArchive& side : SideArchivesFor(fullName, workDir, protocolCodes, fullScope))
    if (CopyFileAtomic(side.source, side.target, 0600, ReplacedMode::KeepPrivate)) written.push_back(side.target);
  return written;
}

}  // namespace kiptel
