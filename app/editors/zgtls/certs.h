// Communication (2) "通信(2)" of the Zengin TLS editor, the part kept in the
// slot's TLS record: the server certificate in force, the erase flag and
// passphrase of each server certificate, and the eight entries of the
// revocation-list (CRL) update table. (The proxy address and port of the
// same sheet live in the channel images: fields.h.)
//
// Principles of operation
//   The sheet edits one CRL entry and one server certificate at a time, the
//   ones chosen in its two lists; the functions here take the chosen entry
//   or certificate and do nothing for none (-1). Numbers are read as the
//   other boxes read them (fields.h) and forced into range. Record texts and
//   the grid's texts are CP932. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/sheets/enteredtext.h"
#include "app/zgpkg/record.h"

namespace kiptel::zgtls {

inline constexpr std::size_t kCrlUrlMax = 512;      // characters of txtCRLaddress
inline constexpr std::size_t kPassphraseMax = 128;  // characters of txtPassphrase
inline constexpr std::size_t kCrlGridUrlChars = 55; // characters of a URL the grid shows
inline constexpr std::int32_t kCrlIntervalMin = 10;
inline constexpr std::int32_t kCrlIntervalMax = 65535;
inline constexpr int kServerCerts = 2;

// "CRL001" to "CRL008" for entries 0 to 7.
std::string CrlName(int entry);
// The name of server certificate n (1 or 2): "scert001", "scert002".
std::string ScertName(int n);
// The items of cboCRLTarget (UTF-8): "ｻｰﾊﾞｰ", "ｸﾗｲｱﾝﾄ", "双方" for targets 1 to 3.
std::span<const std::string_view> CrlTargetItems();
// The item of a target (1..3), -1 for any other.
int CrlTargetIndex(std::int16_t target);

// ---- edits of the chosen entry / certificate (false: nothing chosen) ----------
bool SetCrlUrl(ZtlsExtRecord& r, int entry, std::string_view cp932);
bool SetCrlInterval(ZtlsExtRecord& r, int entry, std::string_view typed);
bool SetCrlTarget(ZtlsExtRecord& r, int entry, int listIndex);
bool SetValidServerCert(ZtlsExtRecord& r, int listIndex);
bool SetEraseFlag(ZtlsExtRecord& r, int cert, bool erase);
bool SetPassphrase(ZtlsExtRecord& r, int cert, std::string_view cp932);

// ---- the URL and passphrase boxes ----------------------------------------------
// Both store as they are typed. A text the setup file would take for a
// section of its own ("[END_USER]": cfgfile::HoldsSectionName), which no
// save of the slot could carry, is never stored: the field keeps the value
// the box showed (what the typing stored on the way is taken back), the box
// keeps the text for the user to put right, the slot is marked modified
// (an exit asks, as for any typing not saved), and
// leaving the box (or the sheet, the slot, the window, before a save or a
// device write) refuses it, naming the box by its caption, the passphrase
// (typed masked) without its text.
enum class Com2Box { CrlUrl, Passphrase };
// The caption of the box (UTF-8): "URL", "ﾊﾟｽﾌﾚｰｽﾞ".
std::string_view Com2BoxCaption(Com2Box box);

// The text of one such box against the value it shows (EnteredText: the
// index is the entry or certificate, -1 none chosen).
class Com2BoxText : public EnteredText {
 public:
  explicit Com2BoxText(Com2Box box);
};

// What the CRL inputs show for the chosen entry: URL, interval and target
// item (-1 none).
struct CrlInputs {
  std::string url;
  std::string interval;
  int target = -1;
};
CrlInputs CrlInputsOf(const ZtlsExtRecord& r, int entry);

// Row `entry` + 1 of grdCRList: name, the URL's first 55 characters, and,
// for an entry with a URL, the interval and the target's item text (CP932).
std::array<std::string, 4> CrlGridRow(const ZtlsExtRecord& r, int entry);

// The key filter of txtCRLaddress and txtPassphrase: control keys (below 32)
// and the printable single-byte characters up to 127 except the comma, the
// double quote, the apostrophe and the blank.
bool AcceptUrlKey(char32_t key);

// The first `chars` characters of a CP932 text (a double-byte character
// counts as one).
std::string LeftChars(std::string_view cp932, std::size_t chars);

}  // namespace kiptel::zgtls
