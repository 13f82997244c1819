// The window every setup editor is built on: the tab control with the
// overview (tab 0), network (1) (tab 1) and network (2) (tab 2) sheets, the
// editor's own sheets, the SNMP and SNTP sheets, the frame buttons and
// labels, and every rule of the window that the editors share.
//
// How an editor is built on it (bsc and line show it):
//   - construct with its `Layout` (app/sheets/editorframe.h: kind, tab
//     control, communication tabs of the input-order notice, whether protocol
//     code 3 only shows, whether its own checks belong to the whole-slot
//     check, the tab chosen at the first showing and at a slot change,
//     whether INS direct turns the channel copy off);
//   - AddPage for each of its sheets, then AddNetworkSheets for the SNMP and
//     SNTP sheets (their tabs are enabled by model and parameter mode);
//   - AddEditFrame for each data-edit frame (disabled in read mode);
//   - AddChannelTab for each channel sheet with its channel combo and the
//     parts of the sheet that store into the channel chosen (its edit
//     frame's inputs, set out below the combo with ChannelInputRows): the
//     channel carries from one channel sheet to the next, the channel copy
//     button is enabled there, the parts are grey until a channel is
//     chosen, and on model 3 the combo offers CH1 and CH2;
//   - AddEntryInputs for the parts that store into an entry another list
//     chooses (not a channel): grey until an entry is chosen;
//   - AddModel3Grid for each grid whose CH3 and CH4 columns model 3 shades
//     (and, with `focusRule`, whose CH3/CH4 cells hide the focus frame);
//   - override DispSheets (fill its sheets in a whole redisplay), DispTab
//     (fill the sheet of a tab being entered), FocusTarget (where the focus
//     goes on its tabs), ChCopyOffered (its part of the channel copy's
//     state), CheckOwnSheets / CheckOwnTab and PrintProc.
//   - or cover the frame's sheets with a tab set of its own (CoverSheets).
// On a slot that holds no data the frame greys what would store into the
// slot or act on its data: every sheet but the overview (its boxes, lists,
// check boxes, grids and buttons; the scroll bars still scroll), the sheets
// of a cover and both copy buttons. The tab bar (to look), 閉じる and
// ﾕｰｻﾞｰ情報 stay offered, and the data menu brings the data. The editors'
// own enabling keeps running underneath: once the slot holds data each
// control shows its own state again. The same holds for a channel sheet
// whose combo has no channel chosen, and for any list that chooses the
// entry its sheet's inputs store into: what stores into the channel or the
// entry is grey (the list and what acts for the whole slot stay as they
// are) until the user chooses one.
// The frame then gives every editor: its place, the whole child area of the
// main window, which it follows as the main window is sized (a window the
// user has sized or moved keeps its place, moved back into a smaller area
// with its buttons in view; its sheets scroll), the first showing (tab choice, the
// buttons parameter mode disables), a redisplay at every activation, read
// mode, the tab change (check of the tab left, input-order notice, channel
// carry, display, focus), the model-3 restrictions, the MAC label of
// parameter mode, the status-bar slot text and the close rules (the program
// marks its own closes; an unmarked close is the user's close box or window
// menu).
#pragma once

#include "app/services/qt/focus/focusreturn.h"
#include "app/sheets/editorframe.h"
#include "app/sheets/netgrid.h"
#include "app/sheets/qt/formaccess.h"
#include "app/sheets/qt/netpages.h"
#include "app/sheets/sheetbind.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kiptel {
class SnmpSheet;
class SntpSheet;
}  // namespace kiptel

namespace kiptel::setup {

// The overview grid `MSFNwAll` as the network list fills it.
class TableNetListGrid : public NetListGrid {
 public:
  explicit TableNetListGrid(QTableWidget* table) : t_(table) {}
  void Clear() override;
  void SetCols(int cols) override;
  int Rows() override;
  void SetRows(int rows) override;
  void SetScrollBars(int bars) override;
  void SetColAlignment(int col, int alignment) override;
  void SetColWidth(int col, int twips) override;
  void SetTextMatrix(int row, int col, const std::string& text) override;

 private:
  QTableWidget* t_;
  std::vector<int> colAlignment_;  // per column; columns not set are left, vertically centred
};

namespace detail {
// Owns an editor's defaults hooks so that they exist before the frame (an
// editor's first base class; the frame's environment refers to them).
struct EditorHooksHolder {
  explicit EditorHooksHolder(std::unique_ptr<DefaultsHooks> h) : ownedHooks(std::move(h)) {}
  std::unique_ptr<DefaultsHooks> ownedHooks;
};

// Holds the window's control access so that it exists before the frame.
struct FormHolder {
  explicit FormHolder(QWidget* root) : widgets(root) {}
  WidgetForm widgets;
};
}  // namespace detail

// The part of a channel sheet's edit frame that holds the inputs of the
// channel chosen, or of any frame the inputs of the entry a list of it
// chooses: a part below the rows of `frameGrid` so far (the frame's grid,
// the channel combo or the list beside its label on one of them), across
// all its columns, laid out by the grid returned (no margins, the frame
// grid's spacing). Give the part (the grid's parentWidget) to AddChannelTab
// or AddEntryInputs. The
// first column of both grids (the labels) takes the width of the widest
// label of either as the frame is first shown, so that the combo stands in
// line with the inputs below it.
QGridLayout* ChannelInputRows(QGridLayout* frameGrid);

class SetupEditorWindow : public QWidget, private detail::FormHolder, public EditorFrame, public ui::SheetFocusRule {
 public:
  // `objectName` e.g. "frmSetupInfo"; `caption` the window caption (UTF-8);
  // the tab captions of tabs 1 and 2 follow `fullWidthParens` ("（1）" or "(1)").
  SetupEditorWindow(Layout layout, const QString& objectName, const QString& caption, FrameEnv env,
                    bool fullWidthParens = true, QWidget* parent = nullptr);
  ~SetupEditorWindow() override;

  QTabWidget* Tabs() const { return tabs_; }
  // Appends a sheet (scrolled when taller than the window); its index.
  int AddPage(QWidget* page, const QString& caption);
  // Appends the SNMP and SNTP sheets; their tabs follow the model and the
  // parameter mode.
  void AddNetworkSheets(bool tcpSntp = false);
  // A data-edit frame: disabled while the sheets only show (read mode).
  void AddEditFrame(QWidget* frame);
  // A channel sheet on `tab` and its channel combo (filled CH1..CH4), and
  // the parts of the sheet that hold only controls storing into the channel
  // chosen there (a ChannelInputRows part, or a whole frame of such
  // controls), as AddEntryInputs takes them.
  void AddChannelTab(int tab, QComboBox* combo, const std::vector<QWidget*>& inputs = {});
  // The parts of a sheet that hold only controls storing into the entry
  // chosen in `chooser` (a channel, an entry of a table, a certificate; a
  // ChannelInputRows part, or a whole frame of such controls): they are grey
  // while `chooser` has nothing chosen and offered once it has, and a
  // control in them that had the focus as they went grey leaves it on
  // `chooser`. The editor leaves their own enabled state to the frame (an
  // edit frame among them is grey in read mode as well).
  void AddEntryInputs(QComboBox* chooser, const std::vector<QWidget*>& inputs);
  // A grid whose CH3 and CH4 cells model 3 shades: channel c in column
  // `firstChColumn` + c, data rows from `firstRow`; `focusRule` hides the
  // focus frame in those columns.
  void AddModel3Grid(QTableWidget* grid, int firstRow, int firstChColumn, bool focusRule);
  // Covers the frame's sheets with the editor's own `cover` (a tab set put in
  // their place): they are not shown, and the focus the window gives as it
  // shows or comes forward goes to `focus`, the cover's control (after a
  // dialog or a wait the focus comes back to the first control of the
  // cover's sheet where the control the user was in has gone); on a slot
  // without data, to the cover's tab bar.
  void CoverSheets(QTabWidget* cover, QWidget* focus);

  NetSheet1Page& Net1() { return *net1_; }
  NetSheet2Page& Net2() { return *net2_; }
  SnmpSheet* Snmp() const { return snmp_; }
  SntpSheet* Sntp() const { return sntp_; }
  SheetBinder& Binder() { return binder_; }
  WidgetForm& Widgets() { return widgets; }

  // Disp_AllSheet.
  void DispAllSheet();
  // The frame's part of the display; calls DispSheets for the editor's own.
  void DispSlot() final;
  // The channel chosen on the channel sheets (-1 none).
  int CurChannel() const { return curCh_; }
  // GetSelectCh: the channel combo of the channel sheet shown, -1 elsewhere.
  int GetSelectCh() const;
  // Network (1) and (2) printouts; editors print their own order.
  void PrintProc() override;

  // ChildWindowInterface: the activation by the main window.
  bool Activated() override;

 protected:
  // The editor's sheets in a whole redisplay.
  virtual void DispSheets() {}
  // The sheet of `tab` being entered (the frame fills its own sheets).
  virtual void DispTab(int /*tab*/) {}
  // Where the focus goes on one of the editor's own tabs (null: nowhere),
  // and on a shared sheet whose control of the frame's rule it keeps
  // disabled.
  virtual QWidget* FocusTarget(int tab);
  // The editor's part of setForm, after the frame's.
  virtual void SetFormExtra() {}
  // After a channel copy that was carried out (default: the redisplay).
  virtual void AfterChannelCopy() { Redisplay(); }
  // Sets the current channel as a choice of the editor's own does (the
  // channel the next channel sheet shows).
  void SetCurChannel(int ch) { curCh_ = ch; }
  // The checks the frame runs through the SNMP and SNTP sheets.
  std::int32_t CheckSnmpSheet(std::int16_t slot) override;
  std::int32_t CheckSntpSheet(std::int16_t slot) override;
  // After a refusal of the checks, from whatever sheet is shown: the sheet
  // of `place` shown (as a user's choice of it shows it, without the
  // input-order notice) and the focus on its control, in view; on the
  // control the sheet gives the focus to where that control cannot take it
  // or the place names none (unless the focus is on that sheet already).
  void PointAtFault(const FaultPlace& place) override;
  // The entry `place` names (FaultPlace::entry) chosen on its sheet, shown
  // and offered, as the user chooses it there (nothing by default).
  virtual void ChooseFaultEntry(const FaultPlace& /*place*/) {}

  // setForm: the sheets offered or grey by the slot's data, copy buttons,
  // edit frames, the channel sheets' inputs.
  void SetForm();
  // FormSetFocus: the sheet's own control (SheetFocusTarget), else the
  // sheet's first control.
  void FormSetFocus();
  // A sheet the program showed: once the showing is over, the focus left on
  // the tab bar (where a child window's activation puts it) goes to the
  // sheet as FormSetFocus gives it; on the overview (tab 0) the tab bar
  // keeps it.
  void SettleProgramSheetFocus();
  // The control of the current sheet that has the window's focus scrolled
  // into view (nothing when the focus is elsewhere).
  void ScrollFocusIntoView();
  // Where FormSetFocus puts the focus on the sheet shown (null: nowhere; the
  // tab bar shown on a slot without data, whose sheets are grey); the focus
  // comes back there after a dialog or a wait when the control the user was
  // in has gone.
  QWidget* SheetFocusTarget() override;
  // The model-3 restrictions (nothing on other models).
  void ApplyModel3();
  // The first showing: tab choice and the buttons of parameter mode.
  void FirstShow();
  // Closes the window as the program does (the check runs).
  void CloseByCode();

  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

  // The editor's part of the copy buttons' state, asked by SetCopyButtons
  // after the frame's own rules have let the button on: whether its
  // channel copy is offered on `tab`.
  virtual bool ChCopyOffered(int /*tab*/) { return true; }
  // Sets both copy buttons, their whole state in one place: the channel
  // copy on a channel sheet with a channel chosen, the slot copy outside
  // parameter mode and model 3; neither while the sheets only show or the
  // slot holds no data, nor the channel copy where the editor's part holds
  // it off. An editor whose part changed calls it again.
  void SetCopyButtons();

 private:
  // Every control of the window that takes the user's input (text boxes,
  // lists, check boxes, option buttons, number boxes, buttons) notes its
  // edits (EditorFrame::NoteEdit) after the editor's own handlers; controls
  // added since the last call are taken up too.
  void WatchEdits();
  // The sheets (all but the overview) and a cover's sheets offered exactly
  // while the slot holds data.
  void OfferSlotData();
  // The edit frames offered outside read mode, and the parts that store
  // into a channel or an entry while their list has one chosen (both where
  // a frame is such a part).
  void OfferEditing();
  // The tab bar the user sees: the frame's, or the cover's.
  QWidget* ShownTabBar() const;
  void OnSlotCopy(bool slotCopy);
  void OnTabChanged(int index);
  // The sheet `index` entered from `prev` once the check of `prev` passed:
  // the copy buttons, the input-order notice (with `notice`), the channel
  // carried, the sheet filled, the focus put on it (with `focus`), the
  // model-3 restrictions.
  void EnterSheet(int prev, int index, bool notice, bool focus);
  void OnGateways();
  void OnDestinations();
  void OnGridCell(QTableWidget* grid, int firstChColumn, int column);
  QComboBox* ChannelCombo(int tab) const;

  SheetBinder binder_;
  std::vector<QMetaObject::Connection> editWatch_;  // WatchEdits' connections
  QHash<const QWidget*, QPointer<QWidget>> watched_;  // the controls WatchEdits watches
  QTabWidget* tabs_ = nullptr;
  QTableWidget* overview_ = nullptr;
  NetSheet1Page* net1_ = nullptr;
  NetSheet2Page* net2_ = nullptr;
  SnmpSheet* snmp_ = nullptr;
  SntpSheet* sntp_ = nullptr;
  std::vector<QWidget*> editFrames_;
  std::map<int, QComboBox*> channelTabs_;
  std::map<QWidget*, QComboBox*> entryInputs_;  // a part that stores into a channel or an entry, and its list
  std::vector<QComboBox*> entryChoosers_;        // those lists (each watched once)
  struct Model3Grid {
    QTableWidget* grid;
    int firstRow;
    int firstChColumn;
  };
  std::vector<Model3Grid> model3Grids_;
  QTabWidget* cover_ = nullptr;  // CoverSheets'
  QWidget* coverFocus_ = nullptr;
  bool sheetsOffered_ = true;  // as OfferSlotData left them (until the slot is shown again)
  int lastTab_ = 0;
  int curCh_ = -1;
  bool firstShown_ = false;
  bool fitted_ = false;
};

}  // namespace kiptel::setup
