// The memory dump/patch window (frmDumpPatch): one page of a slot's memory
// as a hex grid, byte changes, patch, ".dmp" files and printing.
#pragma once

#include <functional>
#include <optional>

#include "app/maint/qt/window_base.h"
#include "app/maint/dumppatch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kiptel {

// The page held for the whole program run.
DumpPage& HeldDumpPage();

class DumpPatchWindow : public MaintWindowBase {
 public:
  explicit DumpPatchWindow(MainWindowBase& main);

  int Kind() const override { return static_cast<int>(ChildKind::DumpPatch); }
  // Printing alone: the window reads and patches through its own buttons.
  ChildCommands Commands() const override { return kCmdPrint; }
  void PrintProc() override;
  void SlotChange(std::int16_t& oldSlot) override;
  // The memory grid: where each read, patch, file and printout leaves the
  // focus, on the page it shows.
  QWidget* SheetFocusTarget() override;

  void DispForm() override;
  void DataChange();
  void SetMenuBar(bool on);

  // The patch range dialog: given the proposed segment, start and end texts,
  // the start and end texts chosen, or nullopt on Cancel. Tests replace it.
  using RangeDialog = std::function<std::optional<std::pair<QString, QString>>(
      QWidget* parent, const std::array<QString, 3>& proposed)>;
  static void SetRangeDialogHook(RangeDialog hook);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  DumpNotation Notation() const;
  // The page's byte in the current cell, if it holds one.
  std::optional<int> CurrentByte() const;
  bool PickCurrentSlot();
  void ReadPage(std::int32_t segment, std::int32_t offset, std::int32_t module);
  void ShowNewPage();
  void Dump();
  void Before();
  void Next();
  void Patch();
  void StoreTyped();
  void FileOut();
  void FileIn();

  QComboBox* module_ = nullptr;
  std::array<QLineEdit*, 2> addr_{};
  std::array<QRadioButton*, 3> notation_{};
  QTableWidget* grid_ = nullptr;
  QLabel* addrLabel_ = nullptr;
  QLineEdit* data_ = nullptr;
  QPushButton* write_ = nullptr;
};

// Registers the window for its child kind with the main window.
void RegisterDumpPatchWindow();

}  // namespace kiptel
