// The network (1) and network (2) sheets as pages of a setup editor's tab
// control. The pages only create the controls (object names as the core
// reaches them) and route their events to NetSheet1 / NetSheet2.
#pragma once

#include "app/sheets/netsheet.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QTableWidget;

namespace kiptel::setup {

// The gateway grid of the sheet and of its dialog: compact rows, the
// columns as wide as the addresses and headings.
void FitGatewayGrid(QTableWidget* table);

class NetSheet1Page : public QWidget {
 public:
  // `suffix`: "" or the name suffix of the MU, LAPB and X.25 editors.
  NetSheet1Page(SheetBinder& binder, const AppState& app, QWidget* parent = nullptr, const std::string& suffix = {});
  NetSheet1& Sheet() { return sheet_; }
  // Command1 (0): the destination dialog, shown by the editor (none: nothing).
  std::function<void()> openDestinations;
  // Command1 (4): the gateway table dialog; the sheet is redisplayed after it.
  std::function<void()> openGateways;
  // The Zengin editors' sheet: their display (NetSheet1::SetZenginDisplay),
  // and the labels of LA and of the remote port under the names their
  // printout reads ("lblLaMu", `remotePortLabel`).
  void UseZenginLayout(const char* remotePortLabel);
  // The four-channel board's sheet: a "詳細..." button beside the row of
  // each channel up to `lastChannel` (Command1 (0) moves from the heading to
  // CH1's row); the editor connects those of CH2 to CH4.
  void UseChannelButtons(int lastChannel);

 private:
  void Detail(int index);
  NetSheet1 sheet_;
  std::array<int, 4> channelRows_{};  // grid rows of CH1 to CH4
};

class NetSheet2Page : public QWidget {
 public:
  NetSheet2Page(SheetBinder& binder, Dialogs* dialogs, QWidget* parent = nullptr);
  NetSheet2& Sheet() { return sheet_; }
  // DispNet_2Sheet and the timer boxes' lengths for their units.
  void Disp();
  // The Zengin editors' sheet: only the Gratuitous ARP group is live, every
  // other control of the sheet disabled.
  void UseGarpOnly();

 private:
  void UpdateTimerLengths();
  NetSheet2 sheet_;
};

}  // namespace kiptel::setup
