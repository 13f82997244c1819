// The window every setup editor is built on: the tab control `stabSetup` with
// the overview (tab 0), network (1) (tab 1) and network (2) (tab 2) sheets,
// the frame buttons and labels. An editor adds its own sheets with AddPage,
// supplies its checks (CheckOwnSheets) and extends DispForm / PrintProc.
#pragma once

#include "app/sheets/editorframe.h"
#include "app/sheets/netgrid.h"
#include "app/sheets/qt/formaccess.h"
#include "app/sheets/qt/netpages.h"
#include "app/sheets/sheetbind.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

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

class SetupEditorWindow : public QWidget, private detail::FormHolder, public EditorFrame {
 public:
  // `objectName` e.g. "frmSetupInfo"; `caption` the window caption (UTF-8);
  // the tab captions of tabs 1 and 2 follow `fullWidthParens` ("（1）" or "(1)").
  SetupEditorWindow(Layout layout, const QString& objectName, const QString& caption, FrameEnv env,
                    bool fullWidthParens = true, QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  // Appends a sheet; its index.
  int AddPage(QWidget* page, const QString& caption);
  NetSheet1Page& Net1() { return *net1_; }
  NetSheet2Page& Net2() { return *net2_; }
  SheetBinder& Binder() { return binder_; }
  WidgetForm& Widgets() { return widgets; }

  // Disp_AllSheet.
  void DispAllSheet();
  // The frame's part of the display: overview, network (1) and (2), labels,
  // menus. Editors that override it call it first.
  void DispForm() override;
  // Network (1) and (2) printouts; editors print their own order.
  void PrintProc() override;
  // GetSelectCh: the channel of the channel sheet shown, -1 none (editor's).
  std::function<int()> selectedChannel;
  // Redisplay after a channel copy (editor's; default DispForm).
  std::function<void()> afterChannelCopy;

 protected:
  void closeEvent(QCloseEvent* e) override;
  // Tells the close box of the hosting child-area frame, and the closing of
  // the main window, from other ways of closing.
  bool eventFilter(QObject* obj, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void OnSlotCopy(bool slotCopy);
  void OnTabChanged(int index);
  int lastTab_ = 0;
  void OnGateways();

  SheetBinder binder_;
  QTabWidget* tabs_ = nullptr;
  QTableWidget* overview_ = nullptr;
  NetSheet1Page* net1_ = nullptr;
  NetSheet2Page* net2_ = nullptr;
  bool shown_ = false;
  bool closingByCode_ = false;
  bool closeBox_ = false;      // the frame's close box was used
  bool mainClosing_ = false;   // the main window is closing
  QWidget* frameHost_ = nullptr;
  QWidget* topHost_ = nullptr;
};

}  // namespace kiptel::setup
