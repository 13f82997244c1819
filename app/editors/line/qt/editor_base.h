// The part the line-protocol setup editors (LAPB, SDLC, "B改半二重") share:
// the shared editor frame with the editor's own defaults hooks, the
// communication sheets from tab 3 on (channel sheets, data-edit frames and
// model-3 grids registered with the frame) followed by the SNMP and SNTP
// sheets, the common display and print job, and the registration as a child
// window. The window rules themselves are the frame's
// (app/sheets/qt/editorwindow.h), configured by the editor's `Layout`.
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

namespace kiptel::setup {

class LineComPage;

class LineEditorWindow : private detail::EditorHooksHolder, public SetupEditorWindow {
 public:
  // The tab of the first communication sheet; the others follow, then the
  // SNMP and SNTP sheets.
  static constexpr int kFirstComTab = 3;

  ~LineEditorWindow() override;

 protected:
  // `layout`: the editor's window rules (kind and tab control included;
  // the communication tabs of the notice are set here). `hooks`: the
  // defaults hooks the frame uses (null: the base behaviour); `env.hooks` is
  // replaced by them. `sheets`: the number of communication sheets the
  // editor adds.
  LineEditorWindow(Layout layout, int sheets, const QString& objectName, std::string_view captionUtf8,
                   const FrameEnv& env, std::unique_ptr<DefaultsHooks> hooks, bool fullWidthParens,
                   QWidget* parent);

  // Communication sheet 1..n.
  virtual LineComPage& Page(int sheet) = 0;
  virtual void DispComSheet(int sheet) = 0;
  virtual void RefreshChannel(int sheet, int ch) = 0;
  virtual void PrintComSheet(int sheet) = 0;

  static QString Utf8(std::string_view text);
  std::vector<line::ConstImage> Images(int slot);
  bool Loaded();
  // Appends a communication sheet on the next tab: its channel combo, its
  // data-edit frame and its grid (model 3 shades CH3 and CH4; `focusRule`
  // hides their focus frame too). The page's channel choice refreshes its
  // inputs.
  void AddComSheet(LineComPage* page, const QString& caption, bool focusRule = false);
  // The data source as the section headings print it: the caption of
  // `lblYomimoto` followed by the slot's source.
  std::string SourceLine();

  void DispSheets() override;
  void DispTab(int tab) override;

  // Prints by the editor's plan, `steps` steps of progress; `Step` has
  // UserInfo, Net, PageStart, Net2, Com1..ComN (in order), Snmp and Sntp.
  template <typename Step>
  void PrintByPlan(const std::vector<Step>& plan, int steps) {
    PrintSink& out = Printer();
    const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
    EditorPrintJob job(Env().hooks, steps);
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
      job.Step();
    }
    PrintNewPage(out);
  }

 private:
  // The sheet (1..n) of a tab, 0 none.
  int SheetOfTab(int tab) const;

  int sheets_;
};

// Registers an editor as the child window of `kind`; `make` builds it.
void RegisterLineEditor(ChildKind kind, LineEditorWindow* (*make)(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks));

}  // namespace kiptel::setup
