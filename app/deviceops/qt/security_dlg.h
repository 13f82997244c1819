// frmSecurity "ｾｷｭﾘﾃｨ情報": password, command lock, lock release and lock
// state of the current slot's unit over the LAN, with the request log. A
// child window of the main window (kind 12), shown maximised; it closes
// itself when another child window becomes the active one. The work is in
// app/deviceops/securitydlg.h; password boxes are masked.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

#include "app/deviceops/securitydlg.h"
#include "app/services/childwin.h"

class QCheckBox;
class QLineEdit;
class QMdiSubWindow;
class QPlainTextEdit;
class QTabWidget;

namespace kiptel {

class MainWindowBase;

class SecurityWindow : public QWidget, public ChildWindowInterface {
  Q_OBJECT
 public:
  explicit SecurityWindow(MainWindowBase& main);
  ~SecurityWindow() override;

  int Kind() const override { return static_cast<int>(ChildKind::Security); }
  // The window's own buttons send its requests: it carries out no data or
  // print command (Commands: none).
  std::int32_t QuerySlotChange(std::int16_t&) override { return 0; }
  void SlotChange(std::int16_t& oldSlot) override;

  void DispForm() override;
  // Every activation starts on tab 0 and shows the slot again, the focus on
  // the box the user fills first (the old password).
  bool Activated() override;
  void SetLockBit(int mode, std::uint8_t bits);
  std::uint8_t GetLockBit(int mode) const;
  const SecuritySession& Session() const { return session_; }

  // Called by the main window's child area when `sub` becomes active.
  void OnChildActivated(QMdiSubWindow* sub);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OnTabChanged(int tab);
  void OnSet(int tab);
  void OnClear(int tab);
  void DispLog();

  MainWindowBase& main_;
  QTabWidget* tabs_;
  std::array<QLineEdit*, 4> pass_{};
  std::array<QCheckBox*, 16> lockBits_{};
  std::array<QPlainTextEdit*, 4> logs_{};
  SecuritySession session_;
};

// The menu command: brings an open security window forward, or closes the
// other child windows one at a time and opens it (nothing when one refused
// to close).
void OpenSecurityWindow(MainWindowBase& main);

// Closes every child window of `main` but the one of `keepKind`, one at a
// time; false when one refused to close.
bool CloseOtherChildren(MainWindowBase& main, int keepKind);
// The child area's window of `kind`, or null.
QMdiSubWindow* ChildSubWindow(MainWindowBase& main, int kind);

}  // namespace kiptel
