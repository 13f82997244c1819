// Program-wide modes of the options menu: the model for the next start, the
// main control unit's setup format, the maintenance information fetched from
// Zengin boards, and the encryption and access control of the current
// slot's authentication information.
//
// Principles of operation
//   Each command changes one value of the run state and the check marks of
//   its menu (through Ui().mainWindow); refusals and questions go through
//   Ui().dialogs. The password dialogs (app/zgpkg/qt/passdlg.h) are handed
//   in as callbacks: each shows its dialog modally, filled with the current
//   password, and on its OK has stored the typed password into the current
//   slot's entry of App().ZgCryptState, the one encryption state the package
//   code reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/services/appstate.h"

namespace kiptel {

// ---- model dialog (frmTqChange) ----
// Option selected at load: 0 TQ-5180 for model 1, 2 TQ-5130 for model 3, else 1.
int TqChangeInitialOption(std::int16_t modelKind);
// OK with option 0..2 selected: NextModelKind 1..3 (other options: unchanged).
void TqChangeOk(int option);

// ---- MCU format ----
// "現ﾌｫｰﾏｯﾄ(&N)" (current true) or "旧ﾌｫｰﾏｯﾄ(&O)".
void ChooseMcuFormat(bool current);

// ---- maintenance-information kind ----
// Item 0 maintenance information only (-1), item 1 with setup information (0).
void ChooseMaintInfoKind(int index);

// ---- encryption of the current slot ----
using PasswordDialog = std::function<void()>;
// menuOptionAuSel_Click: 0 "暗号化しない(&N)", 1 "暗号化する(&Y)".
void ChooseAuthEncryption(int index, const PasswordDialog& authPassDialog);
// menuOptionConSel_Click: 0 "ｱｸｾｽ制御しない(&N)", 1 "ｱｸｾｽ制御する(&Y)".
void ChooseAccessControl(int index, const PasswordDialog& conPassDialog);

}  // namespace kiptel
