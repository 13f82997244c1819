// What the application core asks of the windows.
//
// Principles of operation
//   The core never touches a widget. Every message box, question, input box
//   and file dialog goes through `Dialogs`; the slot picker through
//   `SlotPicker`; menu items, status-bar panels, the enabled state and the
//   window order of the main window through `MainWindowPort`; and the child
//   windows (setup editors, maintenance window ...) through `ChildWindows`.
//   The program installs Qt implementations at start; tests install the
//   recording fakes of tests/support, which answer from a script and fail on
//   an unexpected call.
//
//   Texts handed across (message texts, titles, captions, panel texts) are
//   CP932 bytes exactly as the core builds them: a line break inside a message
//   is CR LF or a lone CR, as the caller wrote it. The windows convert at the
//   widget boundary (platform/cp932.h). Paths are file-system bytes (UTF-8).
//
//   Menu items and controls are named by object name; an item of a control
//   array is "<array>_<index>", e.g. "menuSlotCheck_13".
//
// Everything here runs on the GUI thread, and so does the core that calls it:
// the device calls of an operation alone run on the long-operation frame's
// device worker (device_api.h), which never calls these interfaces. A
// question asked between two device calls is therefore answered before the
// next one starts, in the operation's order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {

// Answers of a message box, as the rest of the program compares them.
inline constexpr std::int16_t kAnswerOk = 1;
inline constexpr std::int16_t kAnswerCancel = 2;
inline constexpr std::int16_t kAnswerAbort = 3;
inline constexpr std::int16_t kAnswerRetry = 4;
inline constexpr std::int16_t kAnswerIgnore = 5;
inline constexpr std::int16_t kAnswerYes = 6;
inline constexpr std::int16_t kAnswerNo = 7;

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };

struct MessageRequest {
  std::string text;                    // CP932
  std::string title;                   // CP932
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
  int defaultButton = 0;               // 0 the first button, 1 the second, 2 the third
  bool systemModal = false;            // shown application-modal either way
  bool operator==(const MessageRequest&) const = default;
};

struct InputRequest {
  std::string prompt;                  // CP932
  std::string title;                   // CP932
  std::string initial;                 // CP932
  bool masked = false;                 // a password: shown as dots
  bool operator==(const InputRequest&) const = default;
};

enum class FileDialogMode { Open = 1, Save = 2 };

struct FileDialogRequest {
  FileDialogMode mode = FileDialogMode::Open;
  std::string title;                   // CP932; empty: the toolkit's own
  std::string initialFolder;           // path
  std::string filter;                  // CP932: "description|patterns|description|patterns"
  std::string fileName;                // path or name proposed
  bool confirmOverwrite = true;        // save dialog asks before replacing a file
  bool operator==(const FileDialogRequest&) const = default;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal message box; returns the answer (kAnswerOk ... kAnswerNo).
  virtual std::int16_t Message(const MessageRequest& req) = 0;
  // Shows a modal one-line input box; the text (CP932), or nullopt on Cancel.
  virtual std::optional<std::string> Input(const InputRequest& req) = 0;
  // Shows the open or save dialog; the chosen path, or nullopt on Cancel.
  // Never changes the working folder.
  virtual std::optional<std::string> File(const FileDialogRequest& req) = 0;
};

// The modal slot picker. Modes as the main window uses them (4 confirmation
// before a setup-file write or read, 5 program defaults, ...).
class SlotPicker {
 public:
  virtual ~SlotPicker() = default;
  // Shows the picker in `mode`. On OK it writes `slotSelected` (-1 ticked,
  // 0 not) as the mode says and returns 0; on Cancel it leaves `slotSelected`
  // as it was and returns nonzero (the value of `PickCancelled`).
  virtual std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& slotSelected) = 0;
};

enum class MenuProp { Checked, Enabled, Visible };

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;
  // Sets one property of the menu item named `item` (object name).
  virtual void SetMenu(const std::string& item, MenuProp prop, bool value) = 0;
  // Text of status-bar panel 1 (slot), 2 (running operation) or 3 (percentage).
  virtual void SetStatusText(int panel, const std::string& text) = 0;
  // Enabled state of the main window, and of its active child (only when a
  // child window is open).
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetActiveChildEnabled(bool enabled) = 0;
  // Brings the main window to the front of the window order.
  virtual void BringToFront() = 0;
};

// The controls of one window, reached by object name; an item of a control
// array is "<array>_<index>" (ControlName), a page of a tab control
// "<tabs>_<page>" (its text is the page caption). Texts are CP932. A getter
// answers nullopt, a setter false, for a control the window does not have.
class FormAccess {
 public:
  virtual ~FormAccess() = default;
  // Text of a text box or combo box, caption of a label, button or tab page.
  virtual std::optional<std::string> Text(const std::string& control) = 0;
  virtual bool SetText(const std::string& control, const std::string& text) = 0;
  // A number box's value brought into its range: shown in place of what the
  // user typed once the value is taken (the box is left, or Enter), never in
  // the middle of typing; at once when the text was not typed. A later edit
  // drops it.
  virtual bool CorrectText(const std::string& control, const std::string& text) { return SetText(control, text); }
  // State of a check box or option button.
  virtual std::optional<bool> Checked(const std::string& control) = 0;
  virtual bool SetChecked(const std::string& control, bool on) = 0;
  virtual std::optional<bool> Enabled(const std::string& control) = 0;
  virtual bool SetEnabled(const std::string& control, bool on) = 0;
  // List and combo boxes: chosen item (-1 none), number of items, item text.
  virtual std::optional<int> ListIndex(const std::string& control) = 0;
  virtual bool SetListIndex(const std::string& control, int index) = 0;
  virtual std::optional<int> ListCount(const std::string& control) = 0;
  virtual std::optional<std::string> ListText(const std::string& control, int item) = 0;
};

// "<array>_<index>", e.g. ControlName("txtIpAdr", 2) is "txtIpAdr_2".
std::string ControlName(std::string_view array, int index);

// The child windows of the main window, by kind (0 to 16, as `ChildKind` of
// childwin.h numbers them).
class ChildWindows {
 public:
  virtual ~ChildWindows() = default;
  // Asks the open setup editor of `kind` whether `slot` may be left: 0 yes,
  // else the result code of the failed check (its message already shown).
  virtual std::int32_t QuerySlotChange(int kind, std::int16_t slot) = 0;
  // Closes (unloads) the open child window of `kind`.
  virtual void Unload(int kind) = 0;
  // Sets the caption (CP932) of the child window of `kind`, open or not yet.
  virtual void SetCaption(int kind, const std::string& caption) = 0;
  // The controls of the window of `kind` (created when it does not exist
  // yet); null when the window offers none to the core.
  virtual FormAccess* ChildForm(int /*kind*/) { return nullptr; }
};

// ---- services of the Zengin package editors -----------------------------------
//
// What the setup data model, the setup files and the parameter files ask of
// the Zengin TCP/IP, Zengin TLS and custom-protocol editors: the per-slot
// package records live with those editors. Slots are 0 to 14; result codes
// are 0, a device result value (below 30000) or a package code (30000 and
// above, errmsg.h). "Text files" are appended to / read from as CP932 bytes.

// frmSetupInfoZtcp (protocol codes 8, 81 and 82).
class ZtcpPackageService {
 public:
  virtual ~ZtcpPackageService() = default;
  // Fetches the slot's package from the device into its records (LAN: on the
  // connection the caller opened); the result code.
  virtual std::int16_t DataKobReadExp(std::int16_t slot) = 0;
  // Packs, encrypts and sends the slot's package; 0 also when encryption failed
  // (nothing sent), else the device result of the send.
  virtual std::int32_t DataKobWriteExp(std::int16_t slot) = 0;
  // Resets the slot's package record, journal keys and ZgCryptState entry.
  virtual void DefaultExpansionZTCP(std::int16_t slot) = 0;
  // Appends the slot's package text ("filever", "in_opt", "in_auth",
  // "out_remote" lines) to `out`, lines ending CR LF (crlf) or LF; nothing for
  // slot 0. Returns the result code.
  virtual std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf) = 0;
  // Reads the "in_opt" / "in_auth" lines (ReadCom3Data) or the "out_remote"
  // lines (ReadCom4Data) of `in` to its end into the slot's record.
  virtual std::int16_t ReadCom3Data(std::int16_t slot, std::istream& in) = 0;
  virtual std::int16_t ReadCom4Data(std::int16_t slot, std::istream& in) = 0;
  // One parsed package line ("in_opt" / "in_auth"; "out_remote" of package
  // version 3 or 0) into the slot's record; the result code.
  virtual std::int16_t PerseCom3And4Data(std::int16_t slot, const std::vector<std::string>& fields) = 0;
  virtual std::int16_t PerseCom4Data(std::int16_t slot, const std::vector<std::string>& fields,
                                     std::int16_t version) = 0;
  // Deletes the slot's encrypted side files of a ".cfg5" setup file.
  virtual std::int16_t ZG_DEL_sys(const std::filesystem::path& setupFile, std::int16_t slot) = 0;
  // Encrypts the slot's package files beside the setup file; their three
  // names into `names`; 0 or a package code 30005 to 30008.
  virtual std::int32_t ZG_Encrypt_proc(std::int16_t slot, const std::filesystem::path& setupFile,
                                       std::array<std::string, 3>& names) = 0;
  // Decrypts the slot's side files of a ".cfg5" setup file into its record;
  // 0 or a package code from 30000.
  virtual std::int32_t ZG_Decrypt_proc(std::int16_t slot, const std::filesystem::path& setupFile) = 0;
  // The slot's public-key file ("id_rsa" + two digits + ".pub" in "Temp").
  virtual std::filesystem::path GetFnId_rsa(std::int16_t slot) = 0;
  // Journal keys of the code-81 slots: the key file (written: -1 when a
  // section was written) and the per-slot journal-settings file.
  virtual std::int16_t WriteCipherKeyFile(const std::filesystem::path& path) = 0;
  virtual std::int16_t ReadCipherKeyFile(const std::filesystem::path& path) = 0;
  virtual void WriteJTSFile(const std::filesystem::path& path, std::int16_t slot) = 0;
  virtual void ReadJTSFile(const std::filesystem::path& path, std::int16_t slot) = 0;
  // Clears the package records of the selected slots / of one slot.
  virtual void com34clr() = 0;
  virtual void com34clr_slot(std::int16_t slot) = 0;
};

// frmSetupInfoZtls (protocol code 83).
class ZtlsPackageService {
 public:
  virtual ~ZtlsPackageService() = default;
  virtual std::int16_t DataKobReadExp(std::int16_t slot) = 0;
  virtual std::int32_t DataKobWriteExp(std::int16_t slot) = 0;
  virtual void DefaultExpansionZtls(std::int16_t slot) = 0;
  virtual void InitExpParamTlsSlot(std::int16_t slot) = 0;
  // InitExpParamTlsSlot for every selected slot.
  virtual void InitExpParamTls() = 0;
  // The slot's TLS package text ("ciphersuite", "scert", "server_cert",
  // "crl", "out_remote" lines and the version line: "tlsfilever" when
  // `setupFile`, "filever" in the package); nothing for slot 0.
  virtual std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf, bool setupFile) = 0;
  // Deletes the slot's certificate folder below CertDir; -1 when done, else 0.
  virtual std::int16_t DeleteUnitCertFolder(std::int16_t slot) = 0;
};

// frmSetupInfoCus (protocol code 82).
class CusPackageService {
 public:
  virtual ~CusPackageService() = default;
  // The slot's custom text: with crlf "filever=2", every non-empty line and
  // "filever=2", each ending CR LF; else the text lines ending LF.
  virtual std::int16_t WriteExpParamCus(std::string& out, std::int16_t slot, bool crlf) = 0;
};

// The installed implementations; each pointer may be null until the program
// or a test installs one. Calls through a null pointer are a programming
// error: the helpers that use them check and do nothing.
struct UiServices {
  Dialogs* dialogs = nullptr;
  SlotPicker* slotPicker = nullptr;
  MainWindowPort* mainWindow = nullptr;
  ChildWindows* children = nullptr;
  ZtcpPackageService* ztcp = nullptr;
  ZtlsPackageService* ztls = nullptr;
  CusPackageService* cus = nullptr;
};

// The program-wide services; tests set them and reset them to {} after use.
UiServices& Ui();

}  // namespace kiptel
