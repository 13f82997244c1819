// The Zengin TCP/IP setup editor `frmSetupInfoZtcp`: slots of protocol codes
// 8 ("全銀TCP") and 81 ("全銀TCP+EP"). The shared frame's overview and network
// sheets (tabs 0 to 2, network (2) with its Gratuitous ARP group only), the
// connection, line and modem, incoming and outgoing sheets (tabs 3 to 6), the
// SNMP and SNTP sheets (tabs 7 and 8) and, for code 81, the journal sheet
// (tab 9). Every edit goes straight into the current slot's setup record and
// package records; the rules live in app/editors/zgtcp.
#pragma once

#include "app/editors/zgtcp/qt/pages.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"

#include <memory>

namespace kiptel {
class PrintSink;
}  // namespace kiptel

namespace kiptel::setup {

class ZtcpEditorWindow : private detail::EditorHooksHolder, public SetupEditorWindow {
 public:
  // `hooks`: the object `env.hooks` refers to when the window is to own it
  // (the program's); null when the caller keeps it.
  ZtcpEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~ZtcpEditorWindow() override;

  void PrintProc() override;
  void DataFileRead() override;
  std::int32_t DataDefault() override;
  std::int32_t CheckOwnSheets(std::int16_t slot) override;
  // A text of the tables refused by the check is named after its message.
  std::string CheckMessage(std::int32_t code, std::int16_t slot) override;
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;
  // A text of the tables refused leads to its table, the authentications
  // (通信(3)) or the remote entries (通信(4)), with its entry chosen and
  // the box of its field.
  std::optional<FaultPlace> OwnFault(std::int32_t code, std::int16_t slot) override;
  bool Activated() override;

  ztcp::Com1Page& Com1() { return *com1_; }
  ztcp::Com2Page& Com2() { return *com2_; }
  ztcp::Com3Page& Com3() { return *com3_; }
  ztcp::Com4Page& Com4() { return *com4_; }
  ztcp::JournalPage& Journal() { return *journal_; }

 protected:
  void DispSheets() override;
  void DispTab(int tab) override;
  QWidget* FocusTarget(int tab) override;
  void SetFormExtra() override;
  bool ChCopyOffered(int tab) override;
  void showEvent(QShowEvent* e) override;
  // The entry loaded into its table's boxes, as its number typed and Enter do.
  void ChooseFaultEntry(const FaultPlace& place) override;

 private:
  // The tab rule of every activation (the remote table and SNMP tabs give
  // way to the first tab).
  void ActivationTabRule();
  // The CSV buttons: 0 import and 1 export of the authentication table, 2
  // export and 3 import of the remote table.
  void OnCsv(int button);
  void ExportCsv(bool remote);
  void ImportCsv(bool remote);
  void ShowText(const std::string& utf8);
  void PrintHead(PrintSink& out, int tab);
  void PrintNet2(PrintSink& out);

  ztcp::SheetContext ctx_;
  ztcp::Com1Page* com1_ = nullptr;
  ztcp::Com2Page* com2_ = nullptr;
  ztcp::Com3Page* com3_ = nullptr;
  ztcp::Com4Page* com4_ = nullptr;
  ztcp::JournalPage* journal_ = nullptr;
};

// Registers the editor as the child window of kind 13 (protocol codes 8 and 81).
void RegisterZtcpEditorWindow();

}  // namespace kiptel::setup
