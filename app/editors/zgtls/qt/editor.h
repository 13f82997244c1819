// The Zengin TLS setup editor `frmSetupInfoZtls` (protocol code 83): the
// shared frame's overview and network sheets (network (2) always hidden),
// the TLS connection sheet, the server certificate, revocation-list and
// proxy sheet, the remote information with its CSV import and export, the
// SNMP and SNTP sheets and the cipher suites. Every edit goes straight into
// the current slot's channel images or its TLS record (ZgPkg().ztls); the
// rules live in app/editors/zgtls.
#pragma once

#include "app/editors/zgtls/certs.h"
#include "app/editors/zgtls/frame.h"
#include "app/editors/zgtls/remote.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/zgpkg/record.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kiptel {
class PrintSink;
}
namespace kiptel::ui {
class RefusalOnLeaving;
}

namespace kiptel::setup {

class ZtlsEditorWindow : private detail::EditorHooksHolder, public SetupEditorWindow {
 public:
  ZtlsEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~ZtlsEditorWindow() override;

  bool Activated() override;
  std::int32_t DataDefault() override;
  void SlotChange(std::int16_t& oldSlot) override;
  void PrintProc() override;
  std::int32_t CheckOwnSheets(std::int16_t slot) override;
  // A name or URL refused by the check is named after its message; a text
  // refused in the URL or passphrase box names that box, which gets the
  // focus.
  std::string CheckMessage(std::int32_t code, std::int16_t slot) override;
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;
  // A text typed into the URL or passphrase box that was not taken.
  std::int32_t CheckEnteredTexts(std::int16_t slot) override;
  // The refusals of the TLS rules of the network (1) check lead to their
  // list there (connections, syslog facility, level); a text refused in
  // the URL or passphrase box to that box, one of the slot's texts to its
  // sheet (remote entries 通信(3), cipher suites, revocation lists and
  // passphrases 通信(2)) with its entry chosen and its field's control.
  std::optional<FaultPlace> OwnFault(std::int32_t code, std::int16_t slot) override;

  // Sheet procedures.
  void DispNetExtras();     // connections and syslog of network (1)
  void DispCom1Sheet();
  void DispCom2Sheet();
  void DispCom3Sheet();
  void DispCiphSheet();
  void FillRemoteInfoGrid();
  // The CSV commands of the remote information.
  void ExportTlsRemoteCsv();
  void ImportTlsRemoteCsv();

 protected:
  void DispSheets() override;
  void DispTab(int tab) override;
  QWidget* FocusTarget(int tab) override;
  void SetFormExtra() override;
  // The TLS board has no channel sheets to copy.
  bool ChCopyOffered(int /*tab*/) override { return false; }
  // The remote entry loaded as its number typed and Enter load it; the
  // revocation-list entry or server certificate chosen in its list; the
  // cipher suite's row made current.
  void ChooseFaultEntry(const FaultPlace& place) override;

 private:
  bool Loaded();
  bool Editing();  // a handler may store: not filling, slot loaded
  SetupSlotRecord& Record();
  ZtlsExtRecord& Tls();
  void MarkModified();
  QString Caption(int tab) const;

  void BuildNetExtras();
  void BuildCom1Page();
  void BuildCom2Page();
  void BuildCom3Page();
  void BuildCipherPage();
  // Text boxes and lists of the channel-image tables (fields.h).
  void WatchFieldBox(QLineEdit* box, ui::OnFocus focus, std::function<void()> left);
  void OnFieldBox(QLineEdit* box);
  void OnFieldList(QComboBox* list);
  void ShowFieldBox(const std::string& control);
  void ShowFieldList(const std::string& control);

  void DispCom1Inp(bool loaded);
  void DispCom2Inp(bool loaded);
  void ShowCrlInputs();
  void ShowCertInputs();
  void OnCrlIndex();
  void OnConfCert();
  // The URL and passphrase boxes (zgtls::Com2BoxText): a change stores what
  // the field takes; leaving a box with a refused text keeps the text and
  // refuses it once the focus has gone where it went (a button clicked
  // first runs its own check, which refuses it itself: ui::RefusalOnLeaving).
  void OnCom2Text(zgtls::Com2Box box, const QString& text);
  QLineEdit* Com2BoxWidget(zgtls::Com2Box box);
  zgtls::Com2BoxText& Com2Text(zgtls::Com2Box box);
  ui::RefusalOnLeaving*& Com2Leaving(zgtls::Com2Box box);
  // The first of the two boxes holding a text the user typed that is
  // refused, with its refusal; nullopt when none does.
  struct Com2Refused {
    zgtls::Com2Box box;
    std::string message;
  };
  std::optional<Com2Refused> RefusedCom2Text();
  zgtls::RemoteInputs ReadRemoteInputs();
  void ShowRemoteInputs(const zgtls::RemoteInputs& in);
  void OnRemoteEnter();
  void OnRemoteConfirm();
  void OnRemoteClear();
  // Export is offered while the slot's remote table holds an entry in use.
  void OfferExport();
  void OnCertLeft();
  void OnSuiteClicked(int row);
  void OnSelectAllSuites();
  void Message(const std::string& cp932);
  std::optional<std::string> AskCsvFile(FileDialogMode mode);

  QGroupBox* com1Frame_ = nullptr;
  QGroupBox* com2CertFrame_ = nullptr;
  QWidget* com2Frame_ = nullptr;
  QGroupBox* com3Frame_ = nullptr;
  QComboBox* cboTLSv_ = nullptr;
  QComboBox* cboClientAuth_ = nullptr;
  QComboBox* cboValidSCERT_ = nullptr;
  QComboBox* cboConfSCERT_ = nullptr;
  QCheckBox* chkEraseSCERT_ = nullptr;
  QLineEdit* txtPassphrase_ = nullptr;
  QTableWidget* grdCRList_ = nullptr;
  QComboBox* cboCRLindex_ = nullptr;
  QLineEdit* txtCRLaddress_ = nullptr;
  QLineEdit* txtCRLinterval_ = nullptr;
  QComboBox* cboCRLTarget_ = nullptr;
  QTableWidget* grdRemoteinfo_ = nullptr;
  std::array<QLineEdit*, 3> txtCom4Data_{};
  std::array<QLineEdit*, 4> remoteAddr_{};
  QComboBox* cboClientCERT_ = nullptr;
  QTableWidget* grdCiphersuite_ = nullptr;
  QCheckBox* chkCiphersuite_ = nullptr;
  bool firstActivation_ = true;
  zgtls::Com2BoxText crlUrlText_{zgtls::Com2Box::CrlUrl};
  zgtls::Com2BoxText passphraseText_{zgtls::Com2Box::Passphrase};
  ui::RefusalOnLeaving* crlUrlLeaving_ = nullptr;
  ui::RefusalOnLeaving* passphraseLeaving_ = nullptr;
};

// Registers the editor as the child window of kind 16.
void RegisterZtlsEditorWindow();

}  // namespace kiptel::setup
