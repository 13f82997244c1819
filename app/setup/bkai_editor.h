// The "B改半二重" setup editor `frmSetupInfoBkaihan`: the shared editor frame
// with the communication sheets "通信(1)" to "通信(3)" (tabs 3 to 5; the
// timers of "通信(2)" with their unit option pairs `OptTim0`..`OptTim6`) and
// the SNMP and SNTP sheets (tabs 6 and 7). Every edit goes straight into the
// channel images of the current slot's record; the rules live in
// app/common/bkai_sheet.h.
#pragma once

#include "app/common/bkai_sheet.h"
#include "app/common/defaults.h"
#include "app/setup/editorwindow.h"

#include <array>
#include <memory>

class QRadioButton;

namespace kiptel {
class SnmpSheet;
class SntpSheet;
}  // namespace kiptel

namespace kiptel::setup {

class LineComPage;

namespace detail {
struct BkaiHooksHolder {
  explicit BkaiHooksHolder(std::unique_ptr<DefaultsHooks> h) : ownedHooks(std::move(h)) {}
  std::unique_ptr<DefaultsHooks> ownedHooks;
};
}  // namespace detail

class BkaiEditorWindow : private detail::BkaiHooksHolder, public SetupEditorWindow {
 public:
  static constexpr int kTabCom1 = 3;  // "通信(2)" and "通信(3)" follow
  static constexpr int kTabSnmp = 6;
  static constexpr int kTabSntp = 7;

  BkaiEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~BkaiEditorWindow() override;

  void DispForm() override;
  void PrintProc() override;
  // The communication sheets are checked only when the user leaves them.
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;

  void DispComSheet(int sheet);
  LineComPage& Page(int sheet) { return *pages_[static_cast<std::size_t>(sheet - 1)]; }
  int CurChannel() const { return curChannel_; }

 private:
  std::vector<line::ConstImage> Images(int slot);
  bool Loaded();
  void RefreshChannel(int sheet, int ch);
  void FillTimerPairs(int ch);
  void OnChoice(int row, int position);
  void OnKind(int ch, int position);
  void OnText(int sheet, int row, const std::string& text);
  void OnUnit(int pair, bool fifths);
  void OnTab(int index);

  std::array<LineComPage*, 3> pages_{};
  std::array<std::array<QRadioButton*, 2>, 7> units_{};
  SnmpSheet* snmp_ = nullptr;
  SntpSheet* sntp_ = nullptr;
  int curChannel_ = -1;
  int lastTab_ = 0;
};

// Registers the "B改半二重" editor as the child window of its kind.
void RegisterBkaiEditorWindow();

}  // namespace kiptel::setup
