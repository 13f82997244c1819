// The INS direct-connection dialog frmINSX25 without its window: how an
// X.25 slot on an INS line uses its lines (one line pattern for the slot),
// the INS-P contract of the channels that carry INS-P, and per channel the
// self/partner address conversion, the terminal speed fixing and the TEI
// code.
//
// Principles of operation
//   Three layouts by the slot's protocol code and the model: four channels
//   (code 5, models 1 and 2), two (code 5, model 3), one (code 4). The model
//   loads the controls from the slot's X.25 channel images, follows the
//   user's choices, and on "閉じる" checks everything before it writes
//   anything: the first failing check gives its message and the dialog stays
//   open. Storing applies the line pattern again only when it was changed,
//   then the contracts, the address and speed bits and the TEI bytes; the
//   opening editor then refreshes itself (InsEditorHooks). "キャンセル"
//   stores nothing; a contract choice is remembered for the next pattern at
//   once (the setup state's InsPContract), as the line rules read it.
//
//   Texts are CP932. Storing marks the slot modified when it changed the
//   record. No Qt.
#pragma once

#include "app/setupdata/slot_state.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kiptel::destins {

// What the dialog asks of the X.25 editor that opened it, after storing.
struct InsEditorHooks {
  std::function<void()> refreshComSheet1;       // RefreshComSheet1 of the editor
  std::function<int()> selectedChannel;          // its channel box (-1 none)
  std::function<void()> clearChannel;            // clears that box
  std::function<void(int index, bool enabled)> setDetailButton;  // Command1(index)
};

// A message of the dialog.
struct InsMessage {
  std::string text;
  std::string title;  // empty: the program's title
  bool critical = false;  // else the exclamation icon
  // The control a refusal names, for the focus: the channel's address
  // conversion list or TEI box (channel -1: none).
  enum class Control { None, Address, Tei };
  Control control = Control::None;
  int channel = -1;
};

class InsDialogModel {
 public:
  enum class Layout { Four, Two, One };

  InsDialogModel(const SetupCtx& c, int slot);

  // ---- what the window shows ----
  std::string caption;
  Layout layout = Layout::One;
  int lastChannel = 0;                      // LastChannelIndex
  std::vector<std::string> patterns;        // cboINSX25Patern items
  int patternIndex = -1;
  std::array<int, 2> contract{};            // cboINSX25INS (index 0: CH1, 1: CH3)
  std::array<bool, 2> contractEnabled{};
  std::array<bool, 2> contractVisible{};
  std::array<int, 4> adr{};                 // 0 "固定", 1 "ITU-T T.70"
  std::array<int, 4> speed{};               // 0 "する", 1 "しない"
  std::array<std::string, 4> tei;
  std::array<bool, 4> channelEnabled{};     // address, speed and TEI controls
  std::array<bool, 4> channelVisible{};

  static const std::vector<std::string>& ContractItems();
  static const std::vector<std::string>& AdrItems();
  static const std::vector<std::string>& SpeedItems();

  // ---- the user's actions ----
  void PickPattern(int index);
  void PickContract(int box, int index);
  // The TEI box's text changed; the text it keeps (a non-digit typed at the
  // end is dropped).
  std::string TeiChanged(int ch, const std::string& text);
  // The TEI box lost the focus: two digits.
  void TeiLeft(int ch);
  // "閉じる": the first failing check's message (nothing stored), or none
  // after storing; `warning` then holds the PVC notice when one is due.
  std::optional<InsMessage> Close(const InsEditorHooks& hooks, std::optional<InsMessage>& warning);

 private:
  // Line kind of a channel under the chosen pattern: "HSD", "INSC", "INSP", "".
  std::string LineKind(int ch) const;

  SetupCtx ctx_;
  int slot_;
  std::int16_t protocol_;
  int loadedPattern_ = -1;
  std::array<std::string, 4> teiLast_;
};

}  // namespace kiptel::destins
