// The part the line-protocol setup editors (LAPB, SDLC, "B改半二重") share:
// the shared editor frame with the editor's own defaults hooks, the
// communication sheets from tab 3 on followed by the SNMP and SNTP sheets,
// the channel carried from one communication sheet to the next, the common
// display and print order, and the registration as a child window.
#pragma once

#include "app/editors/line/items.h"
#include "app/services/childwin.h"
#include "app/services/print.h"
#include "app/services/qt/coredialogs.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {
class SnmpSheet;
class SntpSheet;
}  // namespace kiptel

namespace kiptel::setup {

class LineComPage;

class LineEditorWindow : private detail::EditorHooksHolder, public SetupEditorWindow {
 public:
  // The tab of the first communication sheet; the others follow, then the
  // SNMP and SNTP sheets.
  static constexpr int kFirstComTab = 3;

  ~LineEditorWindow() override;

  void DispForm() override;
  int CurChannel() const { return curChannel_; }

 protected:
  // `hooks`: the defaults hooks the frame uses (null: the base behaviour);
  // `env.hooks` is replaced by them. `sheets`: the number of communication
  // sheets the editor adds.
  LineEditorWindow(ChildKind kind, std::string tabs, int sheets, const QString& objectName,
                   std::string_view captionUtf8, const FrameEnv& env, std::unique_ptr<DefaultsHooks> hooks,
                   bool fullWidthParens, QWidget* parent);

  // Communication sheet 1..n.
  virtual LineComPage& Page(int sheet) = 0;
  virtual void DispComSheet(int sheet) = 0;
  virtual void RefreshChannel(int sheet, int ch) = 0;
  virtual void PrintComSheet(int sheet) = 0;

  static QString Utf8(std::string_view text);
  std::vector<line::ConstImage> Images(int slot);
  bool Loaded();
  // Appends the SNMP and SNTP sheets.
  void AddNetworkSheets();
  // Reports the channel to the frame and follows the tab changes; called
  // last by the editor's constructor.
  void WatchTabs();

  // Prints by the editor's plan; `Step` has UserInfo, Net, PageStart, Net2,
  // Com1..ComN (in order), Snmp and Sntp.
  template <typename Step>
  void PrintByPlan(const std::vector<Step>& plan) {
    PrintSink& out = Printer();
    const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
    for (Step step : plan) {
      switch (step) {
        case Step::UserInfo: PrintUserInfo(out, ProgramUserInfo()); break;
        // The shared network (1) sheet carries the unsuffixed control names.
        case Step::Net: PrintGatewayTab(out, w); break;
        case Step::PageStart: PrintPageStart(out); continue;
        case Step::Net2: PrintTcpParamTab(out, w); break;
        case Step::Snmp: PrintSnmpTab(out, w); break;
        case Step::Sntp: PrintSntpTab(out, w); break;
        default: PrintComSheet(static_cast<int>(step) - static_cast<int>(Step::Com1) + 1); break;
      }
      PrintLines(out, "", 2);
    }
    PrintNewPage(out);
  }

  SnmpSheet* snmp_ = nullptr;
  SntpSheet* sntp_ = nullptr;
  int curChannel_ = -1;

 private:
  void OnTab(int index);
  // The sheet (1..n) of a tab, 0 none.
  int SheetOfTab(int tab) const;

  int sheets_;
  int lastTab_ = 0;
};

// Registers an editor as the child window of `kind`; `make` builds it.
void RegisterLineEditor(ChildKind kind, LineEditorWindow* (*make)(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks));

}  // namespace kiptel::setup
