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

// Window (object) name of each kind.
const char* ChildWindowName(int kind);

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

// What the main window's data, print and slot commands call on the active
// child. Every method has a do-nothing default for windows it does not apply to.
class ChildWindowInterface {
 public:
  virtual ~ChildWindowInterface() = default;
  virtual int Kind() const = 0;
  virtual void DataKobRead() {}
  virtual void DataKobWrite() {}
  virtual void DataKobWrite2() {}
  virtual void DataFileRead() {}
  virtual void DataFileSave() {}
  virtual std::int32_t DataDefault() { return 0; }
  virtual void PrintProc() {}
  // 0 allows leaving the current slot; any other value refuses (the child has said why).
  virtual std::int32_t QuerySlotChange(std::int16_t& /*curSlot*/) { return 0; }
  virtual void SlotChange(std::int16_t& /*oldSlot*/) {}
};

}  // namespace kiptel
