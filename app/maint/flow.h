// The maintenance window's data commands without the window: read from the
// device, save to a maintenance file, read a maintenance file.
//
// Principles of operation
//   Each command runs inside the long-operation frame (busy window, wait
//   state, progress, result list) reached through `DefaultsHooks`; the slot
//   picker and message boxes through Ui(); the window's own redisplay and
//   tab choice through the callbacks of `MaintWindowCtx`. The file dialog is
//   the window's: the file commands take the chosen full name (empty:
//   cancelled, nothing happens). Every road out of a command leaves the wait
//   state and hides the busy window. Each command returns 0. The save writes
//   its file and side archives off the window's thread
//   (app/services/slowwork.h), the busy window up and the user's input
//   waiting; its messages come in the same order as ever.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/maint/mntfile.h"
#include "app/maint/read.h"
#include "app/maint/view.h"
#include "app/setupdata/defaults.h"
#include "platform/cp932.h"

namespace kiptel {

// Busy texts (CP932): "ﾒﾝﾃﾅﾝｽ情報読込中", "ﾒﾝﾃﾅﾝｽ情報書込中".
inline const std::string kBusyMaintReading = Cp("ﾒﾝﾃﾅﾝｽ情報読込中");
inline const std::string kBusyMaintWriting = Cp("ﾒﾝﾃﾅﾝｽ情報書込中");
// Slot picker mode of the file commands.
inline constexpr std::int16_t kPickModeFile = 4;

struct MaintWindowCtx {
  MaintWindowCtx(MaintState& state, MaintFlags& presentFlags, MaintFlags& selectedFlags, MaintFlags& failedFlags)
      : st(state), present(presentFlags), selected(selectedFlags), failed(failedFlags) {}

  MaintState& st;
  MaintFlags& present;   // program-wide MaintInfoPresent
  MaintFlags& selected;  // SlotSelected
  MaintFlags& failed;    // SlotFailed
  std::int16_t curSlot = 0;
  std::string appTitle;  // CP932, title of the message boxes
  MaintReadInput device; // connection, slots' protocols, scope, work folder
  MntLayout layout{};    // record forms of the present slot configuration
  std::function<void()> dispForm;
  std::function<void(int tab)> setTab;
  std::function<void()> bringToFront;
  // The Zengin editors' clean-up of a slot's temporary archives; default:
  // DeleteMaintArchives in device.workDir.
  std::function<void(int slot)> deleteMaintFiles;
};

// Deletes the slot's three temporary archives and Temp/LogTrace.tmp below workDir.
void DeleteMaintArchives(const std::filesystem::path& workDir, int slot);
// A new maintenance window holds no records: the archives in Temp belong to
// none of them, and go (every slot's, where Temp is the program's own), so
// that no save writes them beside a file.
void ForgetMaintArchives(const std::filesystem::path& workDir);

std::int16_t MaintDataKobRead(MaintWindowCtx& ctx, DefaultsHooks& hooks);
std::int16_t MaintDataFileSave(MaintWindowCtx& ctx, const std::string& fileName, DefaultsHooks& hooks);
std::int16_t MaintDataFileRead(MaintWindowCtx& ctx, const std::string& fileName, DefaultsHooks& hooks);

}  // namespace kiptel
