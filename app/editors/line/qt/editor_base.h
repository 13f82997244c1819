// The part the line-protocol setup editors (LAPB, SDLC, "B改半二重") share:
// the shared editor frame with the editor's own defaults hooks, the
// communication sheets from tab 3 on (channel sheets, data-edit frames and
// model-3 grids registered with the frame) followed by the SNMP and SNTP
// sheets, the common display and print job, and the registration as a child
// window. The window rules themselves are the frame's
// (app/sheets/qt/editorwindow.h), configured by the editor's `Layout`.
// `ComSheetsEditorWindow` is the whole window of an editor whose sheets are
// a `line::ComSheets` table (SDLC, "B改半二重").
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/editors/line/comsheets.h"
#include "app/services/childwin.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"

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

  // Prints by the editor's plan, `steps` steps of progress.
  void PrintByPlan(const std::vector<line::PrintStep>& plan, int steps);

 private:
  // The sheet (1..n) of a tab, 0 none.
  int SheetOfTab(int tab) const;

  int sheets_;
};

// An editor whose communication sheets are a `line::ComSheets` table: per
// sheet the page "grdComN" / "fraComNData" / "cboComNCh" with the table's
// rows; a choice stored by the editor's rule, a typed text by the item's;
// the grid column refilled from the record after each; the inputs the
// table's rules name enabled per channel; the sheet's check when the user
// leaves it; the sections and the job printed as the table says.
class ComSheetsEditorWindow : public LineEditorWindow {
 public:
  static constexpr int kTabCom1 = kFirstComTab;  // the other sheets follow

  ~ComSheetsEditorWindow() override;

  void PrintProc() override;
  // The communication sheets are checked only when the user leaves them.
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;

  void DispComSheet(int sheet) override;
  LineComPage& Page(int sheet) override { return *pages_[static_cast<std::size_t>(sheet - 1)]; }

 protected:
  // `tabs`: the object name of the tab control. The editor adds what its
  // sheets have beyond the table, then the network sheets.
  ComSheetsEditorWindow(const line::ComSheets& sheets, ChildKind kind, const std::string& tabs,
                        const QString& objectName, const FrameEnv& env, std::unique_ptr<DefaultsHooks> hooks,
                        QWidget* parent);

  // The choice of list `position` in `row` of `sheet` for channel `ch`, by
  // the table's rule; true when it stored something (the column is then
  // refilled and the slot marked when a byte changed).
  virtual bool StoreChoice(int sheet, int row, int ch, int position);
  // After the inputs of a sheet were filled for channel `ch` of a loaded slot.
  virtual void AfterFill(int /*sheet*/, int /*ch*/) {}

  void RefreshChannel(int sheet, int ch) override;
  const line::ComSheets& Sheets() const { return table_; }
  line::Grid ComGrid(int sheet);

 private:
  void PrintComSheet(int sheet) override;
  // Loads the inputs of `sheet` from the grid column of `ch` (-1: empties
  // them) and applies the sheet's input rules.
  void FillFrame(int sheet, int ch);
  void OnChoice(int sheet, int row, int position);
  void OnText(int sheet, int row, const std::string& text);

  const line::ComSheets& table_;
  std::vector<LineComPage*> pages_;
};

// Registers an editor as the child window of `kind`; `make` builds it.
void RegisterLineEditor(ChildKind kind, LineEditorWindow* (*make)(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks));

// The same for the window class `W`.
template <typename W>
void RegisterLineEditor(ChildKind kind) {
  RegisterLineEditor(kind, [](FrameEnv env, std::unique_ptr<DefaultsHooks> hooks) -> LineEditorWindow* {
    return new W(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
