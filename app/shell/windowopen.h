// Which child window serves a slot, and the main window's commands that open,
// replace and close child windows: the setup editor of the current slot, the
// maintenance and inspection windows, and the slot switch.
//
// Principles of operation
//   The child windows keep App().WindowRegistry themselves (open while loaded,
//   active while the active child). The procedures here read the registry and
//   act through a `ChildHost`, which the main window implements over its
//   child area and tests implement over a recording fake. A child may refuse
//   to close (its own close check); every procedure reads the registry again
//   after an unload instead of assuming it worked.
//
//   Questions go through Ui().dialogs (CP932 texts, title App().AppTitle).
//
//   A window a command opens in place of the active one (which it closes
//   first, or which leaves as the new one comes up) shows as that one did:
//   maximised when it was, whichever command opens it (the setup menu, a
//   slot switch, the maintenance and inspection menus).
//
//   A command whose window does not exist in this build (`ChildHost::CanOpen`
//   false) does nothing at all; a slot switch that has closed an editor and
//   finds no window for the new slot's editor leaves no editor open.
//
// Single GUI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/setupdata/record.h"
#include "platform/cp932.h"

namespace kiptel {

// The setup-editor kinds in the order the commands look for an open or
// active editor.
inline constexpr std::array<int, 10> kEditorKindOrder = {0, 6, 7, 8, 9, 10, 11, 13, 15, 16};

// The editor kind of a protocol code (the BSC editor, kind 0, for 0, 3 and
// every code without an editor of its own).
int EditorKindForCode(std::int32_t code);

// State the shell's commands share with the editors and the settings dialogs.
struct ShellState {
  // -1: the editor opened next works in read mode (written only when the
  // setup-editor command opens an editor).
  Flag16 ReadOnlyMode = kFlagClear;
  // -1 while the option-parameter command closes an editor whose data failed
  // its check: the editor's close handler then skips the check.
  Flag16 SuppressCloseCheck = kFlagClear;
  // -1 per slot: option parameters accepted since the last save.
  std::array<Flag16, 15> OptionParamChanged{};
  // Left by the protocol and LAN dialog for the next slot switch: the
  // protocol kinds in force before its last OK, and whether they are unused.
  std::array<std::int32_t, 15> KindBeforeChange{};
  Flag16 KindChangePending = kFlagClear;
};

ShellState& Shell();
void ResetShellState();

// The code an open setup editor of `kind` stands for while `curSlot` is the
// current slot (-1 for a kind that is no setup editor). For the Zengin
// TCP/IP editor the slot's code comes from KindBeforeChange while
// KindChangePending is set, which this call then clears.
std::int32_t CodeEditorStandsFor(int kind, int curSlot);

// What the procedures here need of the main window and its child area.
class ChildHost {
 public:
  virtual ~ChildHost() = default;
  // The child of `kind` (open) answers; 0 allows leaving `slot`.
  virtual std::int32_t QuerySlotChange(int kind, std::int16_t& slot) = 0;
  virtual void SlotChange(int kind, std::int16_t& oldSlot) = 0;
  // Closes the child of `kind` (its close check may keep it open); false
  // when a window of `kind` is still open after (it kept itself open).
  virtual bool Unload(int kind) = 0;
  virtual void BringToFront(int kind) = 0;
  // Shows the window of `kind` as a new child; false when this build has no
  // window of that kind (nothing shown).
  virtual bool Open(int kind) = 0;
  // Whether this build has a window of `kind`.
  virtual bool CanOpen(int kind) = 0;
  // Whether the open child of `kind` shows maximised (over the whole child
  // area, its title in the main window's), and the child of `kind` made so.
  virtual bool Maximised(int kind) = 0;
  virtual void Maximise(int kind) = 0;
  // The main menus for App().CurSlot (SetMainMenuState).
  virtual void SetMainMenuState() = 0;
  virtual void SetMenuEnabled(const char* item, bool enabled) = 0;
  virtual void SetWaitState(bool enabled) = 0;
  // "準備中です" in the status bar / cleared.
  virtual void ProgressPreparing() = 0;
  virtual void ProgressEnd() = 0;
  // Recomputes the slot's per-channel destination flags.
  virtual void UpdateChAddrFlags(int slot) = 0;
};

inline const std::string kMsgPreparing = Cp("準備中です");
inline const std::string kMsgOptionParamReadMode = Cp("ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀが設定されています。｢ｷｬﾝｾﾙ｣を選択すると読み込みﾓｰﾄﾞで動作します。");
inline const std::string kMsgSwitchToOptionParam = Cp("ｾｯﾄｱｯﾌﾟ画面で編集中です。ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ画面に切り替えますか?");

// The first active setup editor's QuerySlotChange for App().CurSlot; 0 when
// no editor is active.
std::int32_t QueryActiveEditorSlotChange(ChildHost& host);
// Closes the first open child in kind order, the security dialog excepted;
// the kind closed, -1 when none was open.
int CloseFirstChild(ChildHost& host);

// "ｾｯﾄｱｯﾌﾟ情報の編集(&S)": brings the open editor to the front, or closes the
// windows in the way and opens the editor of the current slot's code. Also
// the start of parameter mode, once the slot is loaded and the main window
// shows: with no child open, the editor opens as here (not in read mode).
void OpenSetupEditor(ChildHost& host);

// "ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ(&M)", "NAC/ACTﾃｰﾌﾞﾙ参照(&N)", "状態要求(&S)": the window of
// `kind` (2, 4 or 5).
void OpenInspectionWindow(ChildHost& host, int kind);
// "ﾒﾝﾃﾅﾝｽ情報(&M)".
void OpenMaintInfo(ChildHost& host);
// "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集(&O)".
void OpenOptionParam(ChildHost& host);

// How a slot switch ended.
enum class SlotSwitchResult {
  NoChild,    // no child open: only the slot and the menus changed
  Refused,    // the active child refused to leave the slot (or to close)
  Kept,       // the active child shows the new slot (SlotChange)
  Replaced,   // the editor was replaced by the new slot's editor
  Closed,     // the active window makes no sense for the new slot: closed
};

// The view menu's slot item `slot` (0 to 14); also run by the slot settings
// command for the current slot.
SlotSwitchResult SwitchSlot(ChildHost& host, int slot);

}  // namespace kiptel
