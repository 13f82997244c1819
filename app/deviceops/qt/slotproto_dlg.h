// FrmProLanSetup: the protocol and LAN address of each slot, a thin window
// over ProLanModel (app/deviceops/slotproto.h). Opened modally by the slot
// picker's button "ﾌﾟﾛﾄｺﾙ / LAN設定".
#pragma once

#include <QDialog>
#include <array>

#include "app/deviceops/slotproto.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kiptel {

class ProLanSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ProLanSetupDialog(const ProLanHooks& hooks = {}, QWidget* parent = nullptr);

  const ProLanModel& Model() const { return model_; }

 private:
  void Show();     // the model into the widgets
  void Collect();  // the boxes into the model
  void OnOk();

  ProLanModel model_;
  ProLanHooks hooks_;
  bool showing_ = false;
  std::array<QLabel*, kProLanSlots> labels_{};
  QLabel* mcuProtocol_ = nullptr;
  std::array<QComboBox*, kProLanSlots> combos_{};  // [0] unused
  std::array<QLineEdit*, kProLanSlots * 5> boxes_{};
};

class MainWindowBase;

// What OK calls in the main window: its maintenance-information kind menu.
ProLanHooks MainWindowProLanHooks(MainWindowBase& w);

// Shows the dialog modally over `parent`; the hooks are what its OK calls
// outside the run state.
void ShowProLanSetup(QWidget* parent, const ProLanHooks& hooks = {});

}  // namespace kiptel
