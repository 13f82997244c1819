// Protocol and LAN settings of the slots (FrmProLanSetup), without widgets.
//
// Principles of operation
//   `ProLanModel` is the dialog's state: one row per slot (0 MCU, 1..14) with
//   its protocol list, the selected entry, the four address octets and the
//   TCP port as the boxes show them, and which controls are enabled. The
//   window shows the rows, writes every edit back into them, and calls
//   Select on a list click and Ok on its OK button; after each call it shows
//   the rows again (No to the question restores the lists).
//
//   Load reads the run state (ini slot table, SlotProtocol, LAN addresses,
//   ZgCryptState). Ok asks before clearing the data of slots whose protocol
//   changes while their setup or maintenance data is loaded, then stores the
//   protocol (`itejun`, `SlotProtocol`, `SlotLayoutX25`) of every slot whose
//   list the user chose in (a row left alone keeps its code) and the address
//   of every slot. Everything stays in memory; the ini file is written when the
//   program ends.
//
//   Ports are kept within 1..32767 and address octets within 0..255; a box
//   corrected by OK shows the stored value. Texts are CP932.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"

namespace kiptel {

inline constexpr int kProLanSlots = 15;
inline constexpr std::int32_t kProtoCustom = 82;
inline constexpr std::int32_t kProtoZtls = 83;

struct ProtocolEntry {
  const char* utf8;          // list text (UTF-8; ListText gives CP932)
  std::int32_t itejun;       // ProtocolCode
  std::int32_t slotProtocol; // SlotProtocol
  std::int32_t layoutX25;    // SlotLayoutX25
};

// The twelve protocol entries in full-list order ("カスタム" at 10, "全銀TLS" at 11).
const std::array<ProtocolEntry, 12>& ProtocolEntries();
// CP932 text of entry `e` of ProtocolEntries().
std::string ProtocolEntryText(int e);

// List position selected at load for a slot's `itejun` (slots 1..14).
int LoadPositionOfCode(std::int32_t itejun, int slot, std::int16_t modelKind);
// List position of a slot's `SlotProtocol` (restoring after No); -1 leaves the list.
int PositionOfKind(std::int32_t kind, int slot);

// Numeric value of a box (its leading number, 0 when none) forced into lo..hi.
std::int32_t BoxValue(const std::string& text, std::int32_t lo, std::int32_t hi);

struct ProLanRow {
  bool enabled = true;          // label, list and boxes
  bool portEnabled = true;      // the port box
  std::vector<int> entries;     // ProtocolEntries() index of each list position (empty for the MCU)
  int selected = -1;            // list position, -1 none
  bool chosen = false;          // the user chose in the list (a row left alone keeps its code)
  std::array<std::string, 5> boxes;  // octets 0..3, port
};

// OK leaves the kinds in force before it (KindBeforeChange) and the pending
// flag (KindChangePending) in the shell's state (app/shell/windowopen.h),
// which the next slot switch reads and clears.

// What OK calls outside the run state. Each may be empty.
struct ProLanHooks {
  std::function<void()> dispActiveForm;         // redraw the active child window
  std::function<void()> setTcpMenuState;        // the maintenance-information kind menu
};

class ProLanModel {
 public:
  // Fills the rows from the run state and keeps a copy of each slot's
  // encryption state.
  void Load();
  // A list selection by the user (PCombo_Click). Only a row the user chose
  // in changes its slot's protocol at OK: a row left alone keeps the code it
  // has, also one its list has no entry for (a custom slot of the TQ-5180,
  // shown as "全銀TLS").
  void Select(int slot, int position);
  // OK: true when the dialog is to close; false after No to the question
  // (lists restored, nothing stored).
  bool Ok(const ProLanHooks& hooks = {});

  std::array<ProLanRow, kProLanSlots> rows;

  // The question asked before clearing loaded data (CP932).
  static std::string ClearQuestion();

 private:
  // Shows `position` in the slot's list as a selection does (the port rule
  // of the TQ-5160 included), without counting it as the user's choice.
  void Place(int slot, int position);
  void SetProtocolCombos(const std::array<std::int32_t, kProLanSlots>& kinds);
  std::int32_t ChosenKind(int slot) const;
  std::array<ZgCryptStateEntry, kProLanSlots> savedCrypt_{};
};

}  // namespace kiptel
