// The option-parameter report window and its page layout.
//
// Each page carries the title and the column headings ("（HEX）" on a second
// line under OFFSET and the default column) with ruling lines, one ruled line
// per table row below them, and the page number "p/P" at its foot. Widths and
// margins are in twips as the report gives them.
#pragma once

#include "app/sheets/optreport.h"

#include <QString>
#include <functional>

class QWidget;

namespace kiptel::ui {

class PrintDevice;

// Renders the whole report onto the printer (PDF or paper), every page.
// Returns the number of pages.
int RenderOptionReport(PrintDevice& printer, const OptionReport& report);

// The program's report window: a print preview of the report, shown
// maximized and modal, from which the user prints.
class OptionReportWindow : public OptionReportView {
 public:
  // `setWaitState` is the frame's wait state (may be empty).
  OptionReportWindow(QWidget* parent, std::function<void(bool)> setWaitState);
  void SetWaitState(bool enabled) override;
  void Show(const OptionReport& report) override;

 private:
  QWidget* parent_;
  std::function<void(bool)> setWaitState_;
};

}  // namespace kiptel::ui
