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
// Everything here runs on the single GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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
};

// The installed implementations; each pointer may be null until the program
// or a test installs one. Calls through a null pointer are a programming
// error: the helpers that use them check and do nothing.
struct UiServices {
  Dialogs* dialogs = nullptr;
  SlotPicker* slotPicker = nullptr;
  MainWindowPort* mainWindow = nullptr;
  ChildWindows* children = nullptr;
};

// The program-wide services; tests set them and reset them to {} after use.
UiServices& Ui();

}  // namespace kiptel
