// The maintenance read over the device interface.
#include "app/maint/read.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "app/setupdata/linemode.h"

namespace kiptel {

bool IsZenginCode(std::int32_t code) { return code == 8 || code == 81 || code == 82 || code == 83; }

namespace {

constexpr std::int32_t kTftpTypeLogTrace = 2;
constexpr std::int32_t kTftpTypeInternal = 3;
constexpr std::int32_t kTftpTypeCoreDump = 6;
// Result reported when the received archive cannot be moved into place.
constexpr std::int32_t kErrArchiveRename = 1892;

class Reader {
 public:
  Reader(DeviceApi& dev, const MaintReadInput& in, MaintState& st, MaintFlags& present, const MaintFlags& selected,
         MaintFlags& failed, const MaintReadHooks& hooks)
      : dev_(dev), in_(in), st_(st), present_(present), selected_(selected), failed_(failed), hooks_(hooks) {
    for (auto f : selected) stepsLeft_ += f == -1 ? 4 : 0;
  }

  MaintReadResult Run() {
    MaintReadResult result;
    if (!in_.connIsLan) {
      result.startComError = dev_.StartCom();
      if (result.startComError != 0) return result;
    }
    for (int s = 0; s < kMaintSlots; ++s) {
      if (selected_[Ix(s)] != -1) {
        failed_[Ix(s)] = 0;
        continue;
      }
      if (!(in_.connIsLan ? LanSlot(s) : SerialSlot(s))) {
        result.stoppedByUser = true;
        break;
      }
    }
    if (!in_.connIsLan) dev_.EndCom();
    st_.DataDate = in_.now;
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
  void Fail(int s) { failed_[Ix(s)] = -1; }
  void Present(int s) { present_[Ix(s)] = -1; }
  void ResetFrom(int s) { ResetRemainingSlots(st_, s, selected_, failed_, in_.modelKind); }
  void EndLanIf(int s) {
    if (in_.connIsLan) dev_.EndLan(s);
  }
  void DeleteMaintFiles(int s) {
    if (hooks_.deleteMaintFiles) hooks_.deleteMaintFiles(s);
  }
  MaintSlotRecord& Rec(int s) { return st_.records[Ix(s)]; }

  // ---- per-slot roads; false when the user ended the read ----

  bool LanSlot(int s) {
    if (const std::int32_t r = dev_.StartLan(in_.lanAddr[Ix(s)]); r != 0) {
      ResetSlotMaint(st_, s, failed_, in_.modelKind);
      if (!Ask(r)) {
        ResetFrom(s + 1);
        return false;
      }
      return true;
    }
    if (IsZenginCode(in_.protocolCode[Ix(s)])) {
      if (!LanArchives(s)) return false;
    } else {
      if (!LanErrorLog(s) || !Traces(s)) return false;
    }
    if (!Tail(s)) return false;
    SetReadSourceKob(st_, s, present_);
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
    st_.SourceText[Ix(s)] = present_[Ix(s)] ? kMaintSourceDevice : "";
    return true;
  }

  bool LanArchives(int s) {
    std::array<std::uint8_t, 4> myAddr{};
    dev_.LGetMyAddr(myAddr);
    DeleteMaintFiles(s);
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
      const std::filesystem::path path = in_.workDir / a.name;
      std::error_code ec;
      std::filesystem::remove(path, ec);
      const std::int32_t r = dev_.LTftpProc(path.string(), a.type, 0, 0, in_.tftpPort, myAddr);
      if (r == 0) {
        st_.ErrLogValid[Ix(s)] = -1;
        Present(s);
        continue;
      }
      st_.ErrLogValid[Ix(s)] = 0;
      Fail(s);
      if (!Ask(r)) {
        ResetFrom(s);
        DeleteMaintFiles(s);
        dev_.EndLan(s);
        return false;
      }
    }
    return true;
  }

  bool SerialArchive(int s) {
    DeleteMaintFiles(s);
    const std::filesystem::path tmp = in_.workDir / "Temp" / "LogTrace.tmp";
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    std::int32_t r = dev_.GetZgMainteData(tmp.string(), static_cast<std::int16_t>(s), 0, 0);
    if (r == 0) {
      std::filesystem::rename(tmp, in_.workDir / GetFnMaint(s), ec);
      if (ec) {
        std::filesystem::remove(tmp, ec);
        r = kErrArchiveRename;
      }
    }
    if (r == 0) {
      st_.ErrLogValid[Ix(s)] = -1;
      Present(s);
      return true;
    }
    st_.ErrLogValid[Ix(s)] = 0;
    Fail(s);
    DeleteMaintFiles(s);
    if (!Ask(r)) {
      ResetFrom(s);
      return false;
    }
    return true;
  }

  bool LanErrorLog(int s) {
    std::vector<std::uint8_t> image(kErrorLogImageSize, 0);
    std::int32_t r = dev_.LGetErrorLogMemDump(image);
    if (r == 0) {
      st_.ErrLogValid[Ix(s)] = -1;
      Present(s);
      r = ParseErrorLogImage(image, Rec(s));
      if (r != 0) st_.ErrLogValid[Ix(s)] = 0;
    } else {
      st_.ErrLogValid[Ix(s)] = 0;
    }
    if (r != 0) {
      Fail(s);
      if (!Ask(r)) {
        ResetFrom(s);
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
      st_.ErrLogValid[Ix(s)] = -1;
      Present(s);
    } else {
      st_.ErrLogValid[Ix(s)] = 0;
      Fail(s);
      if (!Ask(r)) {
        ResetFrom(s);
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
          st_.Trace(s, c) = -1;
          Present(s);
          StoreTraceBlock(Rec(s), kind, k, block);
          continue;
        }
        // The slot keeps what was read before (its error log stays shown).
        st_.Trace(s, c) = 0;
        Fail(s);
        if (!Ask(r)) {
          SetReadSourceKob(st_, s, present_);
          ClearChTraceFlags(st_, s, 0, in_.modelKind);
          st_.OpTimeValid[Ix(s)] = st_.HistoryValid[Ix(s)] = st_.VersionValid[Ix(s)] = 0;
          ResetFrom(s + 1);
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
    if (!Item(s, r, st_.OpTimeValid, [&] { st_.HistoryValid[Ix(s)] = st_.VersionValid[Ix(s)] = 0; })) return false;

    std::int32_t count = rec.HistCount();
    const auto history = rec.Bytes().subspan(kMrOffHistory, static_cast<std::size_t>(kHistoryRecords) * kHistoryRecordSize);
    r = in_.connIsLan ? dev_.LGetHistory(slot, count, history) : dev_.GetHistory(slot, count, history);
    rec.SetHistCount(std::clamp(count, 0, kHistoryRecords));
    if (!Item(s, r, st_.HistoryValid, [&] { st_.VersionValid[Ix(s)] = 0; })) return false;

    auto wire = rec.VersionsToWire();
    r = in_.connIsLan ? dev_.LGetVer(slot, wire) : dev_.GetVer(slot, wire);
    rec.VersionsFromWire(wire);
    return Item(s, r, st_.VersionValid, [] {});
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
        SetReadSourceKob(st_, s, present_);
        cleanup();
        ResetFrom(s + 1);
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
  int stepsLeft_ = 0;
};

}  // namespace

MaintReadResult ReadMaintFromDevice(DeviceApi& dev, const MaintReadInput& in, MaintState& st, MaintFlags& present,
                                    const MaintFlags& selected, MaintFlags& slotFailed, const MaintReadHooks& hooks) {
  return Reader(dev, in, st, present, selected, slotFailed, hooks).Run();
}

}  // namespace kiptel
