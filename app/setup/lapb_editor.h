// The LAPB setup editor `frmSetupInfoLapb`: the shared editor frame with the
// LAPB communication sheets "通信(1)" and "通信(2)" (tabs 3 and 4) and the
// SNMP and SNTP sheets (tabs 5 and 6). Every edit goes straight into the
// channel images of the current slot's record; the rules live in
// app/common/lapb_sheet.h.
#pragma once

#include "app/common/defaults.h"
#include "app/common/lapb_sheet.h"
#include "app/setup/editorwindow.h"

#include <memory>

namespace kiptel {
class SnmpSheet;
class SntpSheet;
}  // namespace kiptel

namespace kiptel::setup {

class LineComPage;

namespace detail {
// Owns the defaults hooks so that they exist before the frame.
struct LapbHooksHolder {
  explicit LapbHooksHolder(std::unique_ptr<DefaultsHooks> h) : ownedHooks(std::move(h)) {}
  std::unique_ptr<DefaultsHooks> ownedHooks;
};
}  // namespace detail

class LapbEditorWindow : private detail::LapbHooksHolder, public SetupEditorWindow {
 public:
  static constexpr int kTabCom1 = 3;
  static constexpr int kTabCom2 = 4;
  static constexpr int kTabSnmp = 5;
  static constexpr int kTabSntp = 6;

  // `hooks`: the defaults hooks the frame uses (null: the base behaviour);
  // `env.hooks` is replaced by them.
  LapbEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~LapbEditorWindow() override;

  void DispForm() override;
  void PrintProc() override;
  std::int32_t CheckOwnSheets(std::int16_t slot) override;
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;

  void DispCom1Sheet();
  void DispCom2Sheet();
  LineComPage& Com1() { return *com1_; }
  LineComPage& Com2() { return *com2_; }
  int CurChannel() const { return curChannel_; }

 private:
  std::vector<line::ConstImage> Images(int slot);
  line::Image Image(int ch);
  bool Loaded();
  void OnChoice(int row, int position);
  void OnText(int sheet, int row, const std::string& text);
  void RefreshChannel(int sheet, int ch);
  void OnTab(int index);
  void PrintCom(int tab);

  LineComPage* com1_ = nullptr;
  LineComPage* com2_ = nullptr;
  SnmpSheet* snmp_ = nullptr;
  SntpSheet* sntp_ = nullptr;
  int curChannel_ = -1;
  int lastTab_ = 0;
};

// Registers the LAPB editor as the child window of its kind.
void RegisterLapbEditorWindow();

}  // namespace kiptel::setup
