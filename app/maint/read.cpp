// The maintenance read over the device interface.
#include "app/maint/read.h"

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "app/services/slowwork.h"
#include "app/services/tempfolder.h"
#include "app/services/workfile.h"
#include "app/setupdata/linemode.h"
#include "platform/atomicfile.h"
#include "platform/unique_fd.h"

namespace kiptel {

namespace fs = std::filesystem;

bool IsZenginCode(std::int32_t code) { return code == 8 || code == 81 || code == 82 || code == 83; }

bool IsWorkFileFailure(std::int32_t code) {
  if (code < 500) return false;
  switch (code % 500) {
    case 390:  // block transfer: the file could not be created
    case 391:  // ... read
    case 392:  // ... written
    case 422:  // TFTP receive: the file could not be created
    case 423:  // ... written or put in place
      return true;
    default:
      return false;
  }
}

namespace {

// A TFTP receive whose server could not make or bind its socket.
bool IsTftpPortFailure(std::int32_t code) { return code >= 500 && (code % 500 == 420 || code % 500 == 421); }

// Why the TFTP port cannot be taken now, as the TFTP server takes it (UDP,
// any local address): EADDRINUSE another program holds it, EACCES it is
// below 1024 and the user may not take it, another errno; 0 when it can.
int TftpPortRefusal(std::int32_t port) {
  if (port < 0 || port > 0xFFFF) return EINVAL;
  const UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) return errno;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  return ::bind(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
}

}  // namespace

bool MaintSlotShowsData(const MaintState& st, const MaintFlags& present, int slot) {
  const auto s = static_cast<std::size_t>(slot);
  if (present.at(s) || st.ErrLogValid.at(s) || st.OpTimeValid.at(s) || st.HistoryValid.at(s) ||
      st.VersionValid.at(s))
    return true;
  for (int c = 0; c < kMaintChannels; ++c)
    if (st.Trace(slot, c)) return true;
  return false;
}

namespace {

constexpr std::int32_t kTftpTypeLogTrace = 2;
constexpr std::int32_t kTftpTypeInternal = 3;
constexpr std::int32_t kTftpTypeCoreDump = 6;
// Result reported when the received archive cannot be moved into place.
constexpr std::int32_t kErrArchiveRename = 1892;

maintread_testing::ArchiveHook g_archiveHook;

// A slot is read into a copy of its record and flags (`work_`): the copy
// takes the slot's place when every item of the slot arrived, or when the
// slot showed nothing before (what arrived is all there is). A slot whose
// read failed keeps what it showed: record, flags, source text and its
// Zengin archives, which arrive in a scratch folder below Temp and move into
// place only with the slot. Slots left unread after a No keep theirs too.
class Reader {
 public:
  Reader(DeviceApi& dev, const MaintReadInput& in, MaintState& st, MaintFlags& present, const MaintFlags& selected,
         MaintFlags& failed, const MaintReadHooks& hooks)
      : dev_(dev), in_(in), st_(st), present_(present), selected_(selected), failed_(failed), hooks_(hooks),
        work_(st), workPresent_(present) {
    for (auto f : selected) stepsLeft_ += f == -1 ? 4 : 0;
  }
  ~Reader() {
    std::error_code ec;
    if (!scratch_.empty()) fs::remove_all(scratch_, ec);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  MaintReadResult Run() {
    MaintReadResult result;
    RemoveLeftovers();
    if (!in_.connIsLan) {
      result.startComError = dev_.StartCom();
      if (result.startComError != 0) return result;
    }
    for (int s = 0; s < kMaintSlots; ++s) {
      if (selected_[Ix(s)] != -1) {
        failed_[Ix(s)] = 0;
        continue;
      }
      slotFailed_ = false;
      const bool goOn = in_.connIsLan ? LanSlot(s) : SerialSlot(s);
      Commit(s);
      if (!goOn) {
        result.stoppedByUser = true;
        // The slots not read keep what they show; the result list names them.
        for (int n = s + 1; n < kMaintSlots; ++n)
          if (selected_[Ix(n)] == -1) failed_[Ix(n)] = -1;
        break;
      }
    }
    if (!in_.connIsLan) dev_.EndCom();
    if (taken_) st_.DataDate = in_.now;
    return result;
  }

 private:
  static std::size_t Ix(int s) { return static_cast<std::size_t>(s); }

  bool Ask(std::int32_t code) { return hooks_.askContinue ? hooks_.askContinue(code) : false; }
  void Step() {
    if (stepsLeft_ > 0 && hooks_.progressStep) {
      --stepsLeft_;
      hooks_.progressStep();
    }
  }
  void Fail(int s) {
    failed_[Ix(s)] = -1;
    slotFailed_ = true;
  }
  void Present(int s) { workPresent_[Ix(s)] = -1; }
  // An item of the slot (an archive, the error log) that did not arrive:
  // the log flag off, the slot failed.
  void LogItemMissed(int s) {
    work_.ErrLogValid[Ix(s)] = 0;
    Fail(s);
  }
  // The slot's flags in the copy cleared, the slot marked failed.
  void ResetSlot(int s) {
    ResetSlotMaint(work_, s, failed_, in_.modelKind);
    slotFailed_ = true;
  }
  void EndLanIf(int s) {
    if (in_.connIsLan) dev_.EndLan(s);
  }
  MaintSlotRecord& Rec(int s) { return work_.records[Ix(s)]; }

  // The copy of the slot takes its place (see the class comment), with the
  // archives that arrived for it; otherwise they are dropped with the
  // scratch folder.
  void Commit(int s) {
    const std::size_t i = Ix(s);
    if (slotFailed_ && MaintSlotShowsData(st_, present_, s)) return;
    st_.records[i] = work_.records[i];
    st_.ErrLogValid[i] = work_.ErrLogValid[i];
    for (int c = 0; c < kMaintChannels; ++c) st_.Trace(s, c) = work_.Trace(s, c);
    st_.OpTimeValid[i] = work_.OpTimeValid[i];
    st_.HistoryValid[i] = work_.HistoryValid[i];
    st_.VersionValid[i] = work_.VersionValid[i];
    st_.SourceText[i] = work_.SourceText[i];
    // The records come from the device now: no archive beside a file
    // belongs to them.
    st_.ArchivesBeside[i].clear();
    present_[i] = workPresent_[i];
    taken_ = true;
    if (IsZenginCode(in_.protocolCode[i])) MoveArchivesIntoPlace(s);
  }

  void MoveArchivesIntoPlace(int s) {
    if (hooks_.deleteMaintFiles) hooks_.deleteMaintFiles(s);
    if (scratch_.empty() || !st_.ErrLogValid[Ix(s)]) return;
    for (const std::string& name : {GetFnInt(s), GetFnCoreDump(s), GetFnMaint(s)}) {
      const fs::path from = scratch_ / fs::path(name).filename();
      std::error_code ec;
      if (!fs::is_regular_file(from, ec)) continue;
      fs::rename(from, in_.workDir / name, ec);
      if (ec) st_.ErrLogValid[Ix(s)] = 0;  // the flag says what is there
    }
  }

  // The private folder the archives arrive in ("Temp/.maintread-XXXXXX"),
  // made at the first need and held while the read runs, so that no
  // program's cleanup takes it for a killed read's; empty when it cannot be
  // made, or when Temp is not the program's own private folder.
  const fs::path& Scratch() {
    const fs::path temp = in_.workDir / "Temp";
    if (scratch_.empty() && PrepareTempFolder(temp)) scratch_ = MakeHeldFolder(temp, kMaintReadFolderPrefix, hold_);
    return scratch_;
  }
  // What a read killed on its way left below Temp goes before this one
  // begins (only in a Temp that is there and the program's own).
  void RemoveLeftovers() {
    const fs::path temp = in_.workDir / "Temp";
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(temp, ec))) return;
    RunSlowWork([&] {
      if (PrepareTempFolder(temp)) RemoveLeftoverWorkFolders(temp);
    });
  }
  // An archive arrived in the scratch folder.
  void ArchiveArrived() {
    if (g_archiveHook) g_archiveHook(scratch_);
  }

  // The result to ask about after an archive failed with `r`: a failure of
  // a file on the PC because Temp takes no new file now is kErrWorkFileWrite
  // (Temp and its cause noted), a TFTP port that another program holds or
  // that the user may not take kErrTftpPortInUse or kErrTftpPortDenied,
  // after each of which no archive is fetched in this read; any other
  // result as it is.
  std::int32_t ArchiveFailure(std::int32_t r) {
    if (IsTftpPortFailure(r)) {
      const int refused = TftpPortRefusal(in_.tftpPort);
      if (refused != EADDRINUSE && refused != EACCES) return r;
      noArchives_ = true;
      return refused == EADDRINUSE ? kErrTftpPortInUse : kErrTftpPortDenied;
    }
    if (!IsWorkFileFailure(r)) return r;
    const fs::path temp = in_.workDir / "Temp";
    bool refuses = false;
    RunSlowWork([&] { refuses = NoteIfFolderRefusesWrites(temp, temp); });
    if (!refuses) return r;
    noArchives_ = true;
    return kErrWorkFileWrite;
  }

  // ---- per-slot roads; false when the user ended the read ----

  bool LanSlot(int s) {
    if (const std::int32_t r = dev_.StartLan(in_.lanAddr[Ix(s)]); r != 0) {
      ResetSlot(s);
      return Ask(r);
    }
    if (IsZenginCode(in_.protocolCode[Ix(s)])) {
      if (!LanArchives(s)) return false;
    } else {
      if (!LanErrorLog(s) || !Traces(s)) return false;
    }
    if (!Tail(s)) return false;
    SetReadSourceKob(work_, s, workPresent_);
    dev_.EndLan(s);
    return true;
  }

  bool SerialSlot(int s) {
    if (IsZenginCode(in_.protocolCode[Ix(s)])) {
      if (!SerialArchive(s)) return false;
    } else {
      if (!SerialErrorLog(s) || !Traces(s)) return false;
    }
    if (!Tail(s)) return false;
    // The slot counts as read when anything arrived; a failed item keeps
    // the slot marked failed in the result list.
    work_.SourceText[Ix(s)] = workPresent_[Ix(s)] ? kMaintSourceDevice : "";
    return true;
  }

  bool LanArchives(int s) {
    std::array<std::uint8_t, 4> myAddr{};
    dev_.LGetMyAddr(myAddr);
    struct Archive {
      std::string name;
      std::int32_t type;
    };
    std::vector<Archive> archives = {{GetFnMaint(s), kTftpTypeLogTrace}};
    if (in_.maintInfoScope == 0) {
      archives.push_back({GetFnInt(s), kTftpTypeInternal});
      archives.push_back({GetFnCoreDump(s), kTftpTypeCoreDump});
    }
    for (const Archive& a : archives) {
      if (noArchives_) {  // told once already
        LogItemMissed(s);
        continue;
      }
      // The file keeps its name (the device is told it) in the scratch folder.
      const std::int32_t r = Scratch().empty() ? kErrWorkFolder
                                               : dev_.LTftpProc((scratch_ / fs::path(a.name).filename()).string(),
                                                                a.type, 0, 0, in_.tftpPort, myAddr);
      if (r == 0) {
        work_.ErrLogValid[Ix(s)] = -1;
        Present(s);
        ArchiveArrived();
        continue;
      }
      LogItemMissed(s);
      if (!Ask(ArchiveFailure(r))) {
        ResetSlot(s);
        dev_.EndLan(s);
        return false;
      }
    }
    return true;
  }

  bool SerialArchive(int s) {
    if (noArchives_) {  // told once already
      LogItemMissed(s);
      return true;
    }
    std::int32_t r = kErrWorkFolder;
    if (!Scratch().empty()) {
      const fs::path tmp = scratch_ / "LogTrace.tmp";
      r = dev_.GetZgMainteData(tmp.string(), static_cast<std::int16_t>(s), 0, 0);
      if (r == 0) {
        std::error_code ec;
        fs::rename(tmp, scratch_ / fs::path(GetFnMaint(s)).filename(), ec);
        if (ec) {
          fs::remove(tmp, ec);
          r = kErrArchiveRename;
        }
      }
    }
    if (r == 0) {
      work_.ErrLogValid[Ix(s)] = -1;
      Present(s);
      ArchiveArrived();
      return true;
    }
    LogItemMissed(s);
    if (!Ask(ArchiveFailure(r))) {
      ResetSlot(s);
      return false;
    }
    return true;
  }

  bool LanErrorLog(int s) {
    std::vector<std::uint8_t> image(kErrorLogImageSize, 0);
    std::int32_t r = dev_.LGetErrorLogMemDump(image);
    if (r == 0) {
      work_.ErrLogValid[Ix(s)] = -1;
      Present(s);
      r = ParseErrorLogImage(image, Rec(s));
      if (r != 0) work_.ErrLogValid[Ix(s)] = 0;
    } else {
      work_.ErrLogValid[Ix(s)] = 0;
    }
    if (r != 0) {
      Fail(s);
      if (!Ask(r)) {
        ResetSlot(s);
        dev_.EndLan(s);
        return false;
      }
    }
    Step();
    return true;
  }

  bool SerialErrorLog(int s) {
    MaintSlotRecord& rec = Rec(s);
    std::int32_t count = rec.ErrCount();
    const std::int32_t r = dev_.GetErrorLog(
        static_cast<std::int16_t>(s), count,
        rec.Bytes().subspan(kMrOffErrorLog, static_cast<std::size_t>(kErrorLogEntries) * kErrorLogEntrySize));
    rec.SetErrCount(std::clamp(count, 0, kErrorLogEntries));
    if (r == 0) {
      work_.ErrLogValid[Ix(s)] = -1;
      Present(s);
    } else {
      LogItemMissed(s);
      if (!Ask(r)) {
        ResetSlot(s);
        return false;
      }
    }
    Step();
    return true;
  }

  bool Traces(int s) {
    const std::int32_t kind = in_.slotProtocol[Ix(s)];
    const int channels = s == 0 ? 2 : GetChCountCode(kind, in_.modelKind);
    const std::int32_t board = in_.protocolCode[Ix(s)];
    std::vector<std::uint8_t> block(kMaintTraceBlockSize, 0);
    for (int c = 0; c < channels && c < kMaintChannels; ++c) {
      for (std::uint8_t k : BuildTraceItemList(kind, c)) {
        const std::int32_t r = in_.connIsLan ? dev_.LGetTrace(static_cast<std::int16_t>(s), 0, block, board, k)
                                             : dev_.GetTrace(static_cast<std::int16_t>(s), 0, block, board, k);
        if (r == 0) {
          work_.Trace(s, c) = -1;
          Present(s);
          StoreTraceBlock(Rec(s), kind, k, block);
          continue;
        }
        // What the slot read before stays (its error log stays shown).
        work_.Trace(s, c) = 0;
        Fail(s);
        if (!Ask(r)) {
          SetReadSourceKob(work_, s, workPresent_);
          ClearChTraceFlags(work_, s, 0, in_.modelKind);
          work_.OpTimeValid[Ix(s)] = work_.HistoryValid[Ix(s)] = work_.VersionValid[Ix(s)] = 0;
          EndLanIf(s);
          return false;
        }
      }
    }
    Step();
    return true;
  }

  // Operating time, history and versions.
  bool Tail(int s) {
    MaintSlotRecord& rec = Rec(s);
    const auto slot = static_cast<std::int16_t>(s);
    std::int32_t r = in_.connIsLan ? dev_.LGetKadoTime(slot, rec.Bytes().subspan(kMrOffOpTime, 4))
                                   : dev_.GetKadoTime(slot, rec.Bytes().subspan(kMrOffOpTime, 4));
    if (!Item(s, r, work_.OpTimeValid, [&] { work_.HistoryValid[Ix(s)] = work_.VersionValid[Ix(s)] = 0; }))
      return false;

    std::int32_t count = rec.HistCount();
    const auto history = rec.Bytes().subspan(kMrOffHistory, static_cast<std::size_t>(kHistoryRecords) * kHistoryRecordSize);
    r = in_.connIsLan ? dev_.LGetHistory(slot, count, history) : dev_.GetHistory(slot, count, history);
    rec.SetHistCount(std::clamp(count, 0, kHistoryRecords));
    if (!Item(s, r, work_.HistoryValid, [&] { work_.VersionValid[Ix(s)] = 0; })) return false;

    auto wire = rec.VersionsToWire();
    r = in_.connIsLan ? dev_.LGetVer(slot, wire) : dev_.GetVer(slot, wire);
    rec.VersionsFromWire(wire);
    return Item(s, r, work_.VersionValid, [] {});
  }

  template <typename Cleanup>
  bool Item(int s, std::int32_t r, MaintFlags& valid, Cleanup cleanup) {
    if (r == 0) {
      valid[Ix(s)] = -1;
      Present(s);
    } else {
      valid[Ix(s)] = 0;
      Fail(s);
      if (!Ask(r)) {
        SetReadSourceKob(work_, s, workPresent_);
        cleanup();
        EndLanIf(s);
        return false;
      }
    }
    Step();
    return true;
  }

  DeviceApi& dev_;
  const MaintReadInput& in_;
  MaintState& st_;
  MaintFlags& present_;
  const MaintFlags& selected_;
  MaintFlags& failed_;
  const MaintReadHooks& hooks_;
  MaintState work_;
  MaintFlags workPresent_;
  fs::path scratch_;
  UniqueFd hold_;  // holds scratch_ while the read runs
  bool slotFailed_ = false;  // an item of the slot being read failed
  bool taken_ = false;       // a slot took what was read
  bool noArchives_ = false;  // Temp took no file: no archive is fetched in this read
  int stepsLeft_ = 0;
};

}  // namespace

namespace maintread_testing {
void SetArchiveHook(ArchiveHook hook) { g_archiveHook = std::move(hook); }
}  // namespace maintread_testing

MaintReadResult ReadMaintFromDevice(DeviceApi& dev, const MaintReadInput& in, MaintState& st, MaintFlags& present,
                                    const MaintFlags& selected, MaintFlags& slotFailed, const MaintReadHooks& hooks) {
  return Reader(dev, in, st, present, selected, slotFailed, hooks).Run();
}

}  // namespace kiptel
