// Child windows of the main window: the 17 kinds, the registry of their open
// and active flags, and the commands the main window sends to the active one.
#pragma once

#include <array>
#include <cstdint>

namespace kiptel {

enum class ChildKind : int {
  SetupInfo = 0, MaintInfo = 1, DumpPatch = 2, OptionPara = 3, NacActTbl = 4, StatusRequest = 5,
  SetupInfoLapb = 6, SetupInfoMu = 7, SetupInfoX25 = 8, SetupInfoX25_4CH = 9, SetupInfoBkaihan = 10,
  SetupInfoSDLC = 11, Security = 12, SetupInfoZtcp = 13, JournalOperation = 14, SetupInfoCus = 15,
  SetupInfoZtls = 16,
};
inline constexpr int kChildKinds = 17;

// The main window's data and print commands, one bit each, as a child window
// names those it carries out (ChildWindowInterface::Commands).
enum ChildCommand : std::uint32_t {
  kCmdKobRead = 1u << 0,     // "KOBからの読込": DataKobRead
  kCmdKobWrite = 1u << 1,    // "KOBへの書込": DataKobWrite
  kCmdParamWrite = 1u << 2,  // the service menu's parameter write: DataKobWrite2
  kCmdFileRead = 1u << 3,    // "ﾌｧｲﾙからの読込": DataFileRead
  kCmdFileSave = 1u << 4,    // "ﾌｧｲﾙへの保存": DataFileSave
  kCmdDefault = 1u << 5,     // "ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ": DataDefault
  kCmdPrint = 1u << 6,       // "印刷実行": PrintProc
};
using ChildCommands = std::uint32_t;
// The commands of the data menu "ﾃﾞｰﾀ".
inline constexpr ChildCommands kDataMenuCommands =
    kCmdKobRead | kCmdKobWrite | kCmdFileRead | kCmdFileSave | kCmdDefault;

// True for the setup-editor kinds 0, 6-11, 13, 15, 16.
bool IsSetupEditorKind(int kind);

// Open and active flag of every kind (-1 true, 0 false).
class ChildRegistry {
 public:
  struct Entry {
    std::int16_t open = 0;
    std::int16_t active = 0;
  };
  void Clear() { entries_ = {}; }
  void SetOpen(int kind, bool open);
  void SetActive(int kind, bool active);
  bool IsWindowOpen(int kind) const;
  bool IsWindowActive(int kind) const;
  // Lowest kind that is open and active, -1 when none.
  int FindActiveWindow() const;
  bool NoChildWindowOpen() const;
  // Kind that CloseSetupForms closes: the first open in kind order, the
  // security dialog excepted; -1 when none.
  int FirstClosableKind() const;
  const std::array<Entry, kChildKinds>& Entries() const { return entries_; }

 private:
  std::array<Entry, kChildKinds> entries_{};
};

// Why a child window is being closed. The program marks every close it makes
// itself (MarkClose) before it closes the window; a close that arrives
// without a mark is the user's, through the window's close box or its
// window menu.
enum class CloseMode {
  CloseBox = 0,   // the user: the window's close box or window menu
  Code = 1,       // the window's own close button, or the program closes it
  Shutdown = 2,   // the main window closes (its questions are answered)
};

// What the main window's data, print and slot commands call on the active
// child. Every method has a do-nothing default for windows it does not apply
// to; the main window calls only those that Commands() names.
class ChildWindowInterface {
 public:
  virtual ~ChildWindowInterface() = default;
  virtual int Kind() const = 0;
  // Shows the current slot again (after the protocol settings changed data).
  virtual void DispForm() {}
  // The window became the active child. A window that shows its slot and
  // sets the main menus itself returns true; false leaves the menus to the
  // main window (the main state, with the data and print items of the
  // commands the window carries out).
  virtual bool Activated() { return false; }
  // The data and print commands the window carries out. While it is the
  // active child the main window offers these and greys every other one, so
  // that no command reaches a window that would do nothing with it. None by
  // default.
  virtual ChildCommands Commands() const { return 0; }
  // The close that follows is the program's (`mode` Code or Shutdown).
  void MarkClose(CloseMode mode) { closeMark_ = mode; }
  // How the window is being closed; the mark holds for one close only.
  CloseMode TakeCloseMode() {
    const CloseMode m = closeMark_;
    closeMark_ = CloseMode::CloseBox;
    return m;
  }
  virtual void DataKobRead() {}
  virtual void DataKobWrite() {}
  virtual void DataKobWrite2() {}
  virtual void DataFileRead() {}
  virtual void DataFileSave() {}
  virtual std::int32_t DataDefault() { return 0; }
  virtual void PrintProc() {}
  // 0 allows leaving the current slot; any other value refuses (the child has said why).
  virtual std::int32_t QuerySlotChange(std::int16_t& /*curSlot*/) { return 0; }
  // Asked before a read from the device or a file, the program default or
  // the slot settings (whose protocol change clears slots' data) begin
  // (before their slot picker or file dialog), which would replace what the
  // window shows of the current slot, and of every open child before the
  // program's end asks anything: 0 lets it begin; any other value refuses
  // (the child has said why).
  virtual std::int32_t QueryDataReplace() { return 0; }
  virtual void SlotChange(std::int16_t& /*oldSlot*/) {}

 private:
  CloseMode closeMark_ = CloseMode::CloseBox;
};

}  // namespace kiptel
