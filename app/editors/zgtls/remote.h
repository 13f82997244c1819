// Communication (3) "通信(3)" of the Zengin TLS editor: the remote table of
// up to 500 destinations of a TLS slot (terminal phone number, destination
// address and port, client certificate), edited one entry at a time.
//
// Principles of operation
//   The entry is chosen by its number (1 to 500) in the number box; Enter
//   shows it in the input boxes, "確定" stores the input boxes into it and
//   "ﾃﾞｰﾀｸﾘｱ" clears the boxes. An entry is in use while its address is not
//   0.0.0.0; only entries in use are listed, packed and exported. The input
//   boxes are plain texts here (`RemoteInputs`); the window shows them. A
//   number box that is empty, not a number or outside 1 to 500 makes the
//   three actions do nothing. Texts are CP932 (the boxes take single-byte
//   characters only). No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/zgpkg/record.h"

namespace kiptel::zgtls {

inline constexpr std::size_t kPhoneMax = 40;  // characters of the phone box
inline constexpr int kClientCertItems = 501;  // the empty item and 001 to 500
inline constexpr char kDefaultRemotePort[] = "5020";

// The input boxes of the sheet.
struct RemoteInputs {
  std::string number;               // txtCom4Data_0
  std::string phone;                // txtCom4Data_1
  std::string port;                 // txtCom4Data_2
  std::array<std::string, 4> addr;  // txtKobetuCh1_4 .. _7
  int cert = 0;                     // cboClientCERT: list index = certificate number, -1 none
  bool operator==(const RemoteInputs&) const = default;
};

// The clear state: no number, no phone, port "5020", address 0.0.0.0, no
// certificate (the empty item).
RemoteInputs ClearedRemoteInputs();
// The entry number in a number box: decimal digits with optional blanks
// around them, 1 to 500.
std::optional<int> RemoteNumber(std::string_view text);

// Enter in the number box: an entry not in use whose port is empty gets the
// port "5020"; the input boxes then show the entry (the number box keeps
// its text). Nothing for no valid number.
bool EnterRemoteNumber(ZtlsExtRecord& r, RemoteInputs& in);
// The phone, port, address and certificate boxes show entry `index`.
void ShowRemoteEntry(const ZtlsExtRecord& r, int index, RemoteInputs& in);
// The redisplay of the input boxes (DispCom3Inp with mode 0): the entry
// the number box names when it is in use (its number in three digits),
// else the clear state.
void RedisplayRemoteInputs(const ZtlsExtRecord& r, RemoteInputs& in);
// "確定": the input boxes into the entry the number box names; the port
// and address boxes are normalised as they are stored, an empty port box
// taking the default port "5020". A certificate box without an item keeps
// the entry's certificate. False: nothing stored.
bool ConfirmRemote(ZtlsExtRecord& r, RemoteInputs& in);
// "ﾃﾞｰﾀｸﾘｱ": the clear state, the number box showing the number without
// leading zeros. False for no valid number.
bool ClearRemoteInputs(RemoteInputs& in);

// The port box normalised: empty stays empty, 0 becomes "1", 65536 and
// above "65535", any other text stays.
std::string ClampRemotePortText(std::string_view text);
// An address box on leaving: the number its text reads as, forced into
// 0 to 255, in decimal.
std::string OctetBoxText(std::string_view text);
// ClampByteText: an empty text becomes "0" with `fill`; a text whose value
// is above 255 becomes "255"; anything else stays.
std::string ClampByteText(std::string_view text, bool fill);

// Key filters (false: the key is dropped): the number and port boxes take
// digits, the phone box digits and "/", each also control keys; the
// certificate box a digit only (backspace too is refused), while its text
// is shorter than kCertDigits.
bool AcceptRemoteKey(int box, char32_t key);
bool AcceptCertKey(char32_t key);
inline constexpr int kCertDigits = 3;
// The certificate box on leaving: the number its text reads as, rounded
// and forced into 0 to 500.
int CertIndexOfText(std::string_view text);
// The list index that shows certificate `n` (-1 outside 0 to 500).
int CertIndex(std::int16_t n);
// The items of cboClientCERT: "" and "001" to "500".
std::string CertItemText(int index);

// The rows of grdRemoteinfo below its headings: one per entry in use, in
// entry order: number (three digits), the phone's first 14 characters,
// the address, the port, "ccert" + certificate number or "NONE".
std::vector<std::array<std::string, 5>> RemoteGridRows(const ZtlsExtRecord& r);
// The client-certificate name of a number ("ccert" and three digits).
std::string ClientCertName(std::int16_t n);

}  // namespace kiptel::zgtls
