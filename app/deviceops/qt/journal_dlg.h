// frmJournalOperation "ﾒﾝﾃﾅﾝｽ情報": the journal transfer request and the
// decryption of a journal file for a slot of protocol code 81. A child window
// of the main window (kind 14), shown maximised; the work is in
// app/deviceops/journal.h.
#pragma once

#include <QWidget>
#include <array>

#include "app/services/childwin.h"

class QLineEdit;

namespace kiptel {

class MainWindowBase;

class JournalWindow : public QWidget, public ChildWindowInterface {
  Q_OBJECT
 public:
  explicit JournalWindow(MainWindowBase& main);

  int Kind() const override { return static_cast<int>(ChildKind::JournalOperation); }
  // The window's own buttons do its work: it carries out no data or print
  // command (Commands: none).
  std::int32_t QuerySlotChange(std::int16_t&) override { return 0; }
  void SlotChange(std::int16_t&) override {}
  // The first activation (the window opened) puts the focus on the box the
  // user fills first, the encrypted journal's name; a later one leaves it
  // where the user left it.
  bool Activated() override;

 private:
  void OnDecrypt();

  MainWindowBase& main_;
  std::array<QLineEdit*, 2> names_{};
  // The output name the save dialog gave (it asked before replacing a file).
  QString chosenOutput_;
  bool opened_ = false;
};

// The menu command: brings an open journal window forward, or closes the
// other child windows one at a time and opens it.
void OpenJournalWindow(MainWindowBase& main);

}  // namespace kiptel
