// Parameter-mode loading of the slot.
#include "app/shell/qt/paramload.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "app/services/device_api.h"
#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/tempfolder.h"
#include "app/services/workfile.h"
#include "app/services/ui_services.h"
#include "app/setupdata/cfgfile/state.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/paramfile.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

namespace kiptel {
namespace {

// Larger than any parameter file; a bigger file is refused unread.
constexpr std::size_t kMaxParamFile = 64 * 1024;
// The package text of an EXP file: 3,000 authentication and 500 remote lines.
constexpr std::size_t kMaxExpFile = 8u << 20;
// MSK_ADR: four mask octets, one 32-bit value each, in the common block.
constexpr std::size_t kCommonMaskOffset = 6664;
constexpr std::size_t kCommonMaskBytes = 16;
// The smallest UCT file: two channel images.
constexpr std::size_t kUctSmallest = 2048;

// A file read whole whose contents were refused: none at all, fewer bytes
// than the smallest file of its kind, or bytes that are not one.
FileFailure ContentFailure(std::size_t size, std::size_t smallest) {
  if (size == 0) return Failure(FileCause::Empty);
  if (size < smallest) return Failure(FileCause::CutShort);
  return Failure(FileCause::NotItsFormat);
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path, std::string& why,
                                                   std::size_t limit = kMaxParamFile) {
  std::vector<std::uint8_t> bytes;
  int err = 0;
  const FileReadStatus st = ReadRegularFile(path, limit, bytes, &err);
  if (st != FileReadStatus::Ok) {
    why = FileAndCauseUtf8(path, FailureOfRead(st, err, limit, path));
    return std::nullopt;
  }
  return bytes;
}

// The extended parameters of a Zengin TCP/IP slot (ReadParamExtFiles): the
// EXP file's package text, and for protocol 81 the journal settings of the
// KEY file. A missing EXP or KEY file is no failure: the slot keeps what it
// has; a file that exists but cannot be read is.
bool ReadParamExtFiles(const StartParams& params, int slot, std::string& why) {
  ZtcpPackageService* ztcp = Ui().ztcp;
  if (ztcp == nullptr) return false;
  const auto s = static_cast<std::int16_t>(slot);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(params.ExpFile, ec))) {
    auto exp = ReadWhole(params.ExpFile, why, kMaxExpFile);
    if (!exp) return false;
    if (ztcp->ReadExpParamText(s, std::string_view(reinterpret_cast<const char*>(exp->data()), exp->size())) != 0) {
      why = FileAndCauseUtf8(params.ExpFile, ContentFailure(exp->size(), 1));
      return false;
    }
  }
  if (params.Protocol == 81 && std::filesystem::exists(std::filesystem::symlink_status(params.KeyFile, ec))) {
    auto key = ReadWhole(params.KeyFile, why);
    if (!key) return false;
    ztcp->ReadJtsText(s, std::string_view(reinterpret_cast<const char*>(key->data()), key->size()));
    std::fill(key->begin(), key->end(), 0);
  }
  return true;
}

// Why the TLS package archive was refused: the name is no file that can be
// read, or its bytes are no package archive.
FileFailure ArchiveFailure(const std::string& path) {
  FileReadStatus st = FileReadStatus::Ok;
  int err = 0;
  if (!OpenRegularFile(path, &st, &err).valid()) return FailureOfRead(st, err, 0, path);
  std::error_code ec;
  return ContentFailure(static_cast<std::size_t>(std::filesystem::file_size(path, ec)), 1);
}

}  // namespace

bool LoadParamSlot(const StartParams& params, std::string* whyOut) {
  std::string ignored;
  std::string& why = whyOut != nullptr ? *whyOut : ignored;
  const int slot = params.Slot;
  if (slot < 0 || slot >= kSetupSlotCount) return false;
  SetupCtx ctx = ProgramSetupCtx();
  SetupState& st = ctx.setup;
  const cfgfile::RecordView view = cfgfile::ViewOf(st.Record(slot));
  const bool x25Layout = params.Protocol == 4 || params.Protocol == 5;

  auto net = ReadWhole(params.NetFile, why);
  if (!net) return false;
  if (params.DefaultMode) {
    DefaultsHooks quietHooks;  // no busy window, no result list, no picker
    st.QuietDefaults = kFlagSet;
    std::int32_t rc = x25Layout ? SetProgramDefaultAllCh(ctx, quietHooks) : SetProgramDefaultAll(ctx, quietHooks);
    if (rc == 0) SetExtDefaultAll(ctx, quietHooks);
    st.QuietDefaults = kFlagClear;
    if (rc != 0) {
      // A definition file the defaults could not read.
      const DefTables& defs = st.defs;
      if (!defs.lastPath.empty()) why = PathUtf8(defs.lastPath) + "\r\n" + Cp932ToUtf8Lossy(defs.lastReason);
      return false;
    }
    if (!paramfile::ReadParamTableFile(*net, view)) {
      why = FileAndCauseUtf8(params.NetFile, ContentFailure(net->size(), paramfile::kNetSize));
      return false;
    }
    std::memset(view.Common().data() + kCommonMaskOffset, 0, kCommonMaskBytes);
  } else {
    auto uct = ReadWhole(params.UctFile, why);
    if (!uct) return false;
    // Both files go into a copy of the record first: a NET file refused
    // after the UCT file was taken leaves the record as it was.
    std::vector<std::uint8_t> scratch(view.bytes.begin(), view.bytes.end());
    const cfgfile::RecordView copy{scratch, view.x25};
    const bool channels = x25Layout ? paramfile::ReadParamInputFileX25(*uct, copy, params.Protocol)
                                    : paramfile::ReadParamInputFile(*uct, copy);
    if (!channels) {
      why = FileAndCauseUtf8(params.UctFile, ContentFailure(uct->size(), kUctSmallest));
      return false;
    }
    if (!paramfile::ReadParamTableFileInto(*net, copy, slot)) {
      why = FileAndCauseUtf8(params.NetFile, ContentFailure(net->size(), paramfile::kNetSize));
      return false;
    }
    std::copy(scratch.begin(), scratch.end(), view.bytes.begin());
    // The extended parameters of the Zengin boards: the package text and
    // journal settings, or (TLS) the package archive with the certificates,
    // which replace the slot's certificate folder only when read whole.
    if ((params.Protocol == 8 || params.Protocol == 81) && !ReadParamExtFiles(params, slot, why)) return false;
    if (params.Protocol == 83) {
      const std::int32_t rc = Ui().ztls == nullptr
                                  ? kDeviceApiUnavailable
                                  : Ui().ztls->ReadPackageArchive(static_cast<std::int16_t>(slot), params.ExpFile);
      if (rc == kErrTempFolder) {
        // The package goes through Temp, which is not the program's own.
        why = FileAndCauseUtf8(ctx.app.paths.TempDir, TempFolderFailure(ctx.app.paths.TempDir));
        return false;
      }
      if (rc == kErrWorkFileWrite) {
        // The package or its certificates did not fit (a full disk).
        why = WorkFileFailureUtf8();
        return false;
      }
      if (rc != 0) {
        if (Ui().ztls != nullptr) why = FileAndCauseUtf8(params.ExpFile, ArchiveFailure(params.ExpFile));
        return false;
      }
    }
    view.SetProtocolCode(params.Protocol);
    UpdateChAddrFlags(ctx, slot);
  }
  // Filled from the files or from the program defaults, the slot's data came
  // from Palwyn.
  st.SlotSource[slot] = kSlotSourceParamMode;
  st.SlotSelected[slot] = kFlagSet;
  st.SlotLoaded[slot] = kFlagSet;
  st.SlotModified[slot] = kFlagSet;
  SetParamModeFiles(params);  // where the editors' save writes back
  return true;
}

}  // namespace kiptel
