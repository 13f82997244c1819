/*
 * Moves one destination at a time between the remote table of a TLS slot's record and the plain
 * texts of the input boxes, and lists the table for the grid. Entering, confirming, clearing and
 * redisplaying each parse the number box anew through RemoteNumber, so no current entry is
 * remembered between calls. Numbers are 1-based in the box and 0-based in the table. Confirming
 * filters and clamps the texts, then puts the results both into the entry and back into the boxes.
 */
#include "app/editors/zgtls/remote.h"

#include "app/editors/zgtls/certs.h"
#include "app/editors/zgtls/fields.h"
#include "app/services/textutil.h"
#include "app/sheets/sheetbind.h"
#include "app/zgpkg/text.h"

namespace kiptel::zgtls {

namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

// The characters of a box that its key filter lets through: pasted text
// cannot bring a separator of the package text into the record.
std::string KeyFiltered(int box, std::string_view text, std::size_t maxChars) {
  std::string out;
  for (char c : text) {
    if (out.size() >= maxChars) break;
    const auto u = static_cast<unsigned char>(c);
    // AcceptRemoteKey lets control keys through, so codes below 32 are dropped here; bytes above
    // 127 are no digits and fall out as well.
    if (u >= 32 && AcceptRemoteKey(box, u)) out += c;
  }
  return out;
}

// The pointer leads into the record itself, so a write through it edits the table. There is no
// range check here: the number must come from RemoteNumber, which yields 1 to 500 or nothing.
TlsRemoteEntry* Entry(ZtlsExtRecord& r, std::optional<int> number) {
  if (!number) return nullptr;
  return &r.Remote[static_cast<std::size_t>(*number - 1)];
}

}  // namespace

RemoteInputs ClearedRemoteInputs() {
  RemoteInputs in;
  in.port = kDefaultRemotePort;
  in.addr = {"0", "0", "0", "0"};
  in.cert = 0;
  return in;
}

std::optional<int> RemoteNumber(std::string_view typed) {
  const std::string narrow = NarrowNumberText(typed);
  std::string_view text = narrow;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // At most three characters remain after trimming, so n stays below 1000 and cannot overflow: 007
  // gives 7, while 0007 is refused.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (!IsDigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kTlsRemoteEntries) return std::nullopt;
  return n;
}

bool EnterRemoteNumber(ZtlsExtRecord& r, RemoteInputs& in) {
  const auto n = RemoteNumber(in.number);
  TlsRemoteEntry* e = Entry(r, n);
  if (e == nullptr) return false;
  // Looking up an unused entry can thus change the record. The port is set before the boxes are
  // filled, so that they show it.
  if (IsTlsRemoteEntryEmpty(r, *n - 1) != 0 && e->Port.empty()) e->Port = kDefaultRemotePort;
  ShowRemoteEntry(r, *n - 1, in);
  return true;
}

void ShowRemoteEntry(const ZtlsExtRecord& r, int index, RemoteInputs& in) {
  if (index < 0 || index >= kTlsRemoteEntries) return;
  const TlsRemoteEntry& e = r.Remote[static_cast<std::size_t>(index)];
  in.phone = e.Phone;
  in.port = e.Port;
  for (std::size_t k = 0; k < 4; ++k) in.addr[k] = std::to_string(e.Address[k]);
  in.cert = CertIndex(e.ClientCert);
}

void RedisplayRemoteInputs(const ZtlsExtRecord& r, RemoteInputs& in) {
  const auto n = RemoteNumber(in.number);
  if (!n || IsTlsRemoteEntryEmpty(r, *n - 1) != 0) {
    in = ClearedRemoteInputs();
    return;
  }
  // The typed text gives way to the Number stored in the entry, while the lookup itself goes by
  // the typed number.
  in.number = NumToText(static_cast<std::int32_t>(r.Remote[static_cast<std::size_t>(*n - 1)].Number), 3, false);
  ShowRemoteEntry(r, *n - 1, in);
}

bool ConfirmRemote(ZtlsExtRecord& r, RemoteInputs& in) {
  TlsRemoteEntry* e = Entry(r, RemoteNumber(in.number));
  if (e == nullptr) return false;
  // The filtered text goes back into the box too, so box and entry agree: 03/12-34 is stored as
  // 03/1234.
  in.phone = KeyFiltered(1, in.phone, kPhoneMax);
  e->Phone = in.phone;
  // Filtering comes before clamping, because the clamp turns a text without a readable number into
  // 65535; 80a is first reduced to 80 and stays 80.
  in.port = ClampRemotePortText(KeyFiltered(2, in.port, 5));
  // The package and the setup file carry a port for every entry, and their
  // readers take only a number: an empty port box confirms the sheet's
  // default port.
  if (in.port.empty()) in.port = kDefaultRemotePort;
  e->Port = in.port;
  for (std::size_t k = 0; k < 4; ++k) {
    in.addr[k] = ClampByteText(in.addr[k], false);
    // A blank octet is stored as 0 while its box stays blank; 300 has already become 255 in the
    // line above.
    e->Address[k] = in.addr[k].empty() ? 0 : static_cast<std::uint8_t>(TypedValue(in.addr[k], 0, 255));
  }
  if (in.cert >= 0 && in.cert < kClientCertItems) e->ClientCert = static_cast<std::int16_t>(in.cert);
  return true;
}

bool ClearRemoteInputs(RemoteInputs& in) {
  const auto n = RemoteNumber(in.number);
  if (!n) return false;
  in = ClearedRemoteInputs();
  // The number was parsed before the reset, which blanks the number box; 007 comes back as 7.
  in.number = std::to_string(*n);
  return true;
}

std::string ClampRemotePortText(std::string_view text) {
  if (text.empty()) return {};
  const auto v = WholeNumber(text);
  // A text that yields no value ends at the upper limit as well. A value in range keeps its typed
  // form, leading zeros included.
  if (!v || *v > 65535) return "65535";
  if (*v == 0) return "1";
  return std::string(text);
}

std::string OctetBoxText(std::string_view text) { return std::to_string(TypedValue(text, 0, 255)); }

std::string ClampByteText(std::string_view text, bool fill) {
  if (text.empty()) return fill ? "0" : "";
  const auto v = WholeNumber(text);
  if (!v || *v > 255) return "255";
  return std::string(text);
}

bool AcceptRemoteKey(int box, char32_t key) {
  if (key < 32) return true;
  if (IsDigit(key)) return true;
  return box == 1 && key == '/';
}

bool AcceptCertKey(char32_t key) { return IsDigit(key); }

int CertIndexOfText(std::string_view text) { return TypedValue(text, 0, kClientCertItems - 1); }

// 500 maps to itself, 501 to -1, which ConfirmRemote takes as no choice and then leaves the
// entry's certificate alone.
int CertIndex(std::int16_t n) { return n >= 0 && n < kClientCertItems ? n : -1; }

std::string CertItemText(int index) {
  return index <= 0 ? std::string() : NumToText(static_cast<std::int32_t>(index), 3, false);
}

std::string ClientCertName(std::int16_t n) { return "ccert" + NumToText(static_cast<std::int32_t>(n), 3, false); }

std::vector<std::array<std::string, 5>> RemoteGridRows(const ZtlsExtRecord& r) {
  std::vector<std::array<std::string, 5>> rows;
  for (int i = 0; i < kTlsRemoteEntries; ++i) {
    // Skipped entries make a row's position differ from its entry number: with only entries 2 and
    // 7 in use, the two rows read 002 and 007. That number is the table position plus one, not the
    // stored Number.
    if (IsTlsRemoteEntryEmpty(r, i) != 0) continue;
    const TlsRemoteEntry& e = r.Remote[static_cast<std::size_t>(i)];
    rows.push_back({NumToText(static_cast<std::int32_t>(i + 1), 3, false), LeftChars(e.Phone, 14),
                    FormatOctets(e.Address), e.Port, e.ClientCert != 0 ? ClientCertName(e.ClientCert) : "NONE"});
  }
  return rows;
}

}  // namespace kiptel::zgtls
