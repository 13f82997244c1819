// The network (1) and network (2) sheets that every setup editor shows (tabs 1
// and 2): display from the current slot's record, edits written straight back,
// range rules and warnings.
//
// Principles of operation
//   Both sheets work on the current slot (`CurSlot`) of a `SetupState` through
//   a `SheetBinder` over the editor window's controls. Plain number boxes and
//   on/off lists are rows of the const item tables below; the code adds what
//   a row cannot say: the parameter-mode display of network (1), the unit of
//   the two TCP retry timers, the hexadecimal TOS box, the Gratuitous ARP
//   resend timer and the lists that enable other boxes.
//
//   A sheet acts only for a loaded slot, and its change handlers do nothing
//   while the editor fills its controls (`DispFlag`); every stored edit marks
//   the slot modified. Out-of-range entries are corrected, never refused:
//   silently while typing, with one warning per correction when a box is left.
//
//   Control names: network (1) of the MU, LAPB and X.25 editors carries a
//   suffix ("Mu", "Lapb", "X25") after each name; an item of a control array is
//   "<name><suffix>_<index>"; the gateway grid is "MSFGateWay" in every editor,
//   a cell "MSFGateWay_<row>_<col>".
//   No Qt; texts CP932.
#pragma once

#include "app/services/appstate.h"
#include "app/sheets/sheetbind.h"
#include "platform/cp932.h"

#include <array>
#include <functional>
#include <span>
#include <string>

namespace kiptel {

// ---- network (1) ---------------------------------------------------------------

class NetSheet1 {
 public:
  // What differs between the editors' network (1) sheets.
  struct Style {
    bool laFromRecord = false;  // LA box: the record's value (X.25), else "1" outside parameter mode
    int destChannels = 4;       // channels whose destination boxes are filled (the X.25 board: 1)
    int destStride = 1;         // destination entries between two channels (four-channel X.25: 16)
    bool portsInRange = false;  // ports shown forced into 0..65535 (the MU editor; 0 still "999")
  };

  NetSheet1(SheetBinder& binder, const AppState& app, std::string suffix = {})
      : b_(binder), app_(app), suffix_(std::move(suffix)) {}

  void SetStyle(const Style& style) { style_ = style; }

  // DispNetSheet.
  void Disp();
  // The Zengin editors' display: destinations of CH2 to CH4 only for a slot
  // other than 0, ports forced into 0..65535 for display (0 still shown as
  // "999"), a slot without data keeps the port texts, slot 0 keeps CH1's
  // destination boxes as they are.
  void SetZenginDisplay(bool on) { zengin_ = on; }
  // Change of one of the sheet's boxes (object name); unknown names do nothing.
  void OnChange(const std::string& control);
  // Leaving an own IP, net mask or monitoring-device box: redisplay.
  void OnLostFocus(const std::string& control);

  // The control of the sheet that holds what the network (1) check refused
  // with `code`: the first box of the address (own, net mask, monitoring
  // device), the 詳細... button of the dialog that edits the destinations
  // or the gateway table; empty for a code of no control of the sheet.
  std::string FaultControl(std::int32_t code) const { return FaultControl(code, suffix_); }
  // The same for the sheet whose names carry `suffix`.
  static std::string FaultControl(std::int32_t code, std::string_view suffix);

  // Object name of an item of a control array of this sheet.
  std::string Name(std::string_view array, int index) const;
  std::string Name(std::string_view control) const;

 private:
  void SetOctets(std::string_view array, std::span<const std::uint8_t> cb, std::size_t offset);
  void Empty(std::string_view array);
  void EnableArray(std::string_view array, bool on);

  SheetBinder& b_;
  const AppState& app_;
  std::string suffix_;
  bool zengin_ = false;
  Style style_;
};

// Fills rows 1 to 32, columns 1 to 3 of a gateway grid from a CommonBlock
// (empty cells when `cb` is empty).
void FillGatewayGrid(FormAccess& form, const std::string& grid, std::span<const std::uint8_t> cb);
// Headings of row 0 and entry numbers "01" to "32" of column 0.
void InitGatewayGrid(FormAccess& form, const std::string& grid);
// The three texts of gateway table entry 0..31 ("nnn.nnn.nnn.nnn").
std::array<std::string, 3> GatewayRowTexts(std::span<const std::uint8_t> cb, int entry);

// ---- network (2) ---------------------------------------------------------------

// Rows of the plain items of network (2): retry counts, window size, the two
// maximum segments and the two on/off lists.
std::span<const SheetItem> Net2Items();

class NetSheet2 {
 public:
  NetSheet2(SheetBinder& binder, Dialogs* dialogs) : b_(binder), dialogs_(dialogs) {}

  // DispNet_2Sheet.
  void Disp();
  // The custom-protocol editor's sheet: its controls exist, but nothing
  // fills, stores or prints them.
  void SetInert(bool on) { inert_ = on; }
  bool Inert() const { return inert_; }
  // The Zengin editors' sheet: only the Gratuitous ARP group is filled and
  // edited; the other groups stay as designed (disabled, not filled) for a
  // slot with data.
  void SetGarpOnly(bool on) { garpOnly_ = on; }
  bool GarpOnly() const { return garpOnly_; }
  // Change of a text box (silent store).
  void OnChange(const std::string& control);
  // Leaving a text box: store with warnings, then redisplay.
  void OnLostFocus(const std::string& control);
  // Choice in a list box or of an option button (object name).
  void OnClick(const std::string& control);

  // Called after the ARP-table or window-flow choice was stored: the hosting
  // editor redisplays its communication sheet (none by default).
  std::function<void()> onComRedisplay;

 private:
  void DispTimer(std::size_t offset, const char* opts, const char* box, const char* zeroText);
  bool StoreTimer(std::size_t offset, const char* opts, const char* box, const std::string* item, bool warn);
  void UnitSwitch(std::size_t offset, const char* opts, const char* box, int index);
  bool StoreResendTimer(bool warn);
  void Enable(const char* control, bool on);

  SheetBinder& b_;
  Dialogs* dialogs_;
  bool inert_ = false;
  bool garpOnly_ = false;
};

// Warning items (CP932).
inline const std::string kTcpItemRReq = Cp("R_Reqﾘﾄﾗｲ回数");
inline const std::string kTcpItemGarpTimer = Cp("GratuitousARP再送ﾀｲﾏ");

}  // namespace kiptel
