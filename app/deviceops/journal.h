// The journal window's work: the journal transfer request to the current
// slot, and the decryption of a journal file the device produced.
//
// Principles of operation
//   The transfer request goes out only for a slot of protocol code 81: over
//   the LAN framed by StartLan ... EndLan (EndLan's result not used), over
//   the serial line through CReqJournalTransmit, which opens and closes the
//   line itself. A nonzero result is shown with its message, success with
//   "ｼﾞｬｰﾅﾙﾌｧｲﾙ転送要求を送信しました。".
//
//   The journal file is in the AES Crypt format (platform/aescrypt.h); it is
//   decrypted in-process with the password made of the slot's journal cipher
//   key followed by a fixed fill text, cut to 32 characters. The output file
//   appears only when every check of the format passed; the outcome message
//   follows the decryption's own result; an output name that cannot take
//   the file (its folder missing or a file, a folder or device under the
//   name) is told, with that folder or the name, before any work. The
//   cipher key comes from the
//   Zengin TCP/IP editor through `JournalCipherKeySource` (empty: no key
//   read yet). An output name over an existing file is asked about first
//   (the window asks only about a name the save dialog has not asked
//   about). A journal may be large: the decryption runs off the window's
//   thread under the busy window, its progress in the status bar, as the
//   device work does.
//
//   Every message has an OK button and the title AppTitle. Texts are CP932;
//   paths are file-system paths. No Qt; single GUI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/services/appstate.h"
#include "app/setupdata/defaults.h"

namespace kiptel {

// Protocol code of a Zengin TCP/IP board with journal transfer.
inline constexpr std::int32_t kJournalProtocolCode = 81;
// The fill text after the cipher key (a blank and 26 upper-case letters).
inline constexpr char kJournalFillText[] = " QWERTYUIOPASDFGHJKLZXCVBNM";
inline constexpr std::size_t kJournalPasswordLength = 32;

// The journal cipher key text of a slot (CP932; empty when none was read).
using JournalCipherKeyFn = std::function<std::string(std::int16_t slot)>;
// Installed by the Zengin TCP/IP editor; empty: no key for any slot.
JournalCipherKeyFn& JournalCipherKeySource();

// The first 32 characters of key + fill text.
std::string JournalPassword(const std::string& cipherKey);

// The transfer request button for app.CurSlot: nothing unless its protocol
// code is 81; else the request and its message. Returns the result code
// (-1 when nothing was sent for another protocol).
std::int32_t RequestJournalTransmit(const AppState& app);

enum class JournalDecryptResult { Done, NoInput, NoOutput, NoKey, Kept, Failed };

// The busy window's and the status bar's texts of the decryption.
inline const std::string kBusyJournalDecrypting = Cp("ｼﾞｬｰﾅﾙﾌｧｲﾙ復号中");
inline const std::string kProgressJournalDecrypting = Cp("復号中です");

// What the decryption asks of the window; each may be empty.
struct JournalDecryptUi {
  // The long-operation frame: busy window, wait state, progress.
  DefaultsHooks* frame = nullptr;
  // Asked when something is already there under the output name: true
  // replaces it, false keeps it (nothing is decrypted).
  std::function<bool(const std::string& decrypted)> confirmReplace;
};

// The decrypt button: checks both names, the cipher key of app.CurSlot,
// asks before an existing output is replaced, decrypts `encrypted` into
// `decrypted` and shows the outcome message.
JournalDecryptResult DecryptJournalFile(const AppState& app, const std::string& encrypted,
                                        const std::string& decrypted, const JournalDecryptUi& ui = {});

}  // namespace kiptel
