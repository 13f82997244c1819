// The maintenance window (frmMaintInfo): the maintenance information of the
// current slot in seven tabs (error log, line trace with its interpretation,
// packet, state and TRM traces of X.25 slots, history, versions), read from
// the device or a maintenance file, saved, and printed through the print
// choice (frmMaintPrint).
//
// The window owns the fifteen maintenance records and their flags while it
// is open; the program-wide "slot holds maintenance information" flags are
// App().MaintInfoPresent, cleared when a window starts (it starts with
// empty records: nothing to save or print). The data commands run the core flows (flow.h)
// inside the long-operation frame; the window only shows what they leave.
// The grids keep what the views drew: printing repeats their texts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/maint/flow.h"
#include "app/maint/print.h"
#include "app/maint/qt/window_base.h"
#include "app/maint/record.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace kiptel {

class MaintInfoWindow : public MaintWindowBase {
 public:
  explicit MaintInfoWindow(MainWindowBase& main);

  int Kind() const override { return static_cast<int>(ChildKind::MaintInfo); }
  ChildCommands Commands() const override { return kCmdKobRead | kCmdFileRead | kCmdFileSave | kCmdPrint; }
  void DataKobRead() override;
  void DataFileRead() override;
  void DataFileSave() override;
  void PrintProc() override;
  void SlotChange(std::int16_t& oldSlot) override;
  // The grid of the tab shown; the tab bar on the versions, which show in
  // labels.
  QWidget* SheetFocusTarget() override;

  // Redraws every view of the current slot and sets the menus.
  void DispForm() override;
  void SetMenuBar(bool on);

 protected:
  // The whole child area: the grids are wide.
  QSize OpeningSize(const QSize& area) const override { return area; }

 private:
  // The four views DispForm draws; each throws on a record it cannot show.
  void DispErrLog();
  void DispTrace(int channel);
  void DispHistory();
  void DispVersion();
  // The line-trace grid and its counter panels for a channel and code.
  void DispHonyaku(int slot, int channel, std::int16_t code);
  // The packet, state and TRM grids of an X.25 slot's channel.
  void DispHonyakuX25(int slot, int channel);

  // A list view of a tab: its grid (the headings of the window design) and
  // its four paging buttons.
  QTableWidget* AddListView(QWidget* page, QVBoxLayout* layout, const char* grid,
                            const std::vector<std::string>& headings, const char* paging, bool errorLog);
  // Tab availability for the current slot; `selectFirst` also chooses the
  // first tab (the history tab where the error log is unavailable).
  void ApplyTabRules(bool selectFirst);
  void ChannelChosen(QComboBox* box, int index);
  void OptionClicked(int index);
  HonyakuOptions Options() const;
  void SetOptions(const HonyakuOptions& options);
  void SetChannelIndex(int index);
  void Page(QTableWidget* grid, PageMove move, bool errorLog);

  MaintWindowCtx Ctx();
  MaintPrintInput PrintInput() const;

  MaintState st_;
  int listNumber_ = -1;
  bool refreshing_ = false;

  QTabWidget* tabs_ = nullptr;
  QLabel* source_ = nullptr;
  QTableWidget* errLog_ = nullptr;
  QLabel* record_ = nullptr;
  QTableWidget* trace_ = nullptr;
  QTableWidget* packet_ = nullptr;
  QTableWidget* state_ = nullptr;
  QTableWidget* trm_ = nullptr;
  QTableWidget* history_ = nullptr;
  std::array<QComboBox*, 4> channels_{};  // cboCH, cboChPacket, cboChJyotai, cboChTRM
  QGroupBox* honyaku_ = nullptr;
  std::array<QRadioButton*, kHonyakuOptionCount> options_{};
  QGroupBox* header_ = nullptr;
  QGroupBox* header2_ = nullptr;
  std::array<QLabel*, 5> counters_{};
  std::array<QLabel*, 3> headerBytes_{};
  QLabel* module_ = nullptr;
  QLabel* date_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* kadouTime_ = nullptr;
  QLabel* histDataDate_ = nullptr;
  QLabel* dataDate_ = nullptr;
  // The version matrix: [row 0..4][column 0..4], column 0 the module
  // captions, row 0 the headings.
  std::array<std::array<QLabel*, 5>, 5> versions_{};
};

// The print-choice dialog (frmMaintPrint) with the boxes `enables` allows;
// the items ticked, or nullopt when the dialog was left without a choice
// (Cancel, Escape, its close box, or "印刷実行" with nothing ticked).
// App().PickCancelled tells the same.
std::optional<MaintPrintItems> AskMaintPrintChoice(QWidget* parent, const MaintPrintEnables& enables);

// Registers the window for its child kind with the main window.
void RegisterMaintInfoWindow();

}  // namespace kiptel
