/*
 * Edits and shows the certificate fields of a record the caller holds. Each edit finds its CRL
 * entry or certificate block, returns false and changes nothing when the index is out of range,
 * and otherwise overwrites one field. URL and passphrase go through the same character filter. The
 * grid row and the input boxes are built from the record afresh, so they show what was stored
 * rather than what was typed.
 */
#include "app/editors/zgtls/certs.h"

#include "app/editors/zgtls/fields.h"
#include "app/services/textutil.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "platform/cp932.h"

#include <algorithm>

namespace kiptel::zgtls {

namespace {

constexpr std::string_view kTargets[] = {"ｻｰﾊﾞｰ", "ｸﾗｲｱﾝﾄ", "双方"};

// Null for an index outside the table, -1 for no choice included; each CRL edit tests for it
// before writing.
CrlEntry* Crl(ZtlsExtRecord& r, int entry) {
  return entry >= 0 && entry < kTlsCrlEntries ? &r.Crl[static_cast<std::size_t>(entry)] : nullptr;
}

ServerCertBlock* Cert(ZtlsExtRecord& r, int cert) {
  return cert >= 0 && cert < kServerCerts ? &r.ServerCertBlocks[static_cast<std::size_t>(cert)] : nullptr;
}

// The text without the characters the key filter refuses: pasted text
// cannot put a separator of the package text into a URL or passphrase.
std::string Filtered(std::string_view cp932, std::size_t maxChars) {
  std::string out;
  for (char c : cp932) {
    if (out.size() >= maxChars) break;
    const auto u = static_cast<unsigned char>(c);
    // AcceptUrlKey passes codes below 32 because they are control keys, so text needs its own
    // lower bound. A kept byte is at most 127, so out.size() counts characters as well as bytes.
    if (u >= 32 && AcceptUrlKey(u)) out += c;
  }
  return out;
}

}  // namespace

std::string CrlName(int entry) { return "CRL" + NumToText(static_cast<std::int32_t>(entry + 1), 3, false); }

std::string ScertName(int n) { return "scert" + NumToText(static_cast<std::int32_t>(n), 3, false); }

std::span<const std::string_view> CrlTargetItems() { return kTargets; }

int CrlTargetIndex(std::int16_t target) { return target >= 1 && target <= 3 ? target - 1 : -1; }

bool SetCrlUrl(ZtlsExtRecord& r, int entry, std::string_view cp932) {
  CrlEntry* c = Crl(r, entry);
  if (c == nullptr) return false;
  c->Url = Filtered(cp932, kCrlUrlMax);
  return true;
}

bool SetCrlInterval(ZtlsExtRecord& r, int entry, std::string_view typed) {
  CrlEntry* c = Crl(r, entry);
  if (c == nullptr) return false;
  c->Interval = TypedValue(typed, kCrlIntervalMin, kCrlIntervalMax);
  return true;
}

bool SetCrlTarget(ZtlsExtRecord& r, int entry, int listIndex) {
  CrlEntry* c = Crl(r, entry);
  if (c == nullptr || listIndex < 0 || listIndex > 2) return false;
  // The record counts targets from 1, the list from 0: item 2 is stored as 3.
  c->Target = static_cast<std::int16_t>(listIndex + 1);
  return true;
}

bool SetValidServerCert(ZtlsExtRecord& r, int listIndex) {
  if (listIndex < 0 || listIndex >= kServerCerts) return false;
  // Stored counted from 0, unlike the CRL target.
  r.ServerCert = static_cast<std::int16_t>(listIndex);
  return true;
}

bool SetEraseFlag(ZtlsExtRecord& r, int cert, bool erase) {
  ServerCertBlock* b = Cert(r, cert);
  if (b == nullptr) return false;
  b->Erase = erase ? 1 : 0;
  return true;
}

bool SetPassphrase(ZtlsExtRecord& r, int cert, std::string_view cp932) {
  ServerCertBlock* b = Cert(r, cert);
  if (b == nullptr) return false;
  b->Passphrase = Filtered(cp932, kPassphraseMax);
  return true;
}

std::string_view Com2BoxCaption(Com2Box box) { return box == Com2Box::CrlUrl ? "URL" : "ﾊﾟｽﾌﾚｰｽﾞ"; }

// Captures box by value, as the parameter is gone once construction ends.
Com2BoxText::Com2BoxText(Com2Box box)
    : EnteredText([box](std::string_view typed) {
        return cfgfile::BoxTextRefusal(Cp(Com2BoxCaption(box)), typed, box == Com2Box::Passphrase);
      }) {}

CrlInputs CrlInputsOf(const ZtlsExtRecord& r, int entry) {
  if (entry < 0 || entry >= kTlsCrlEntries) return {};
  const CrlEntry& c = r.Crl[static_cast<std::size_t>(entry)];
  return {c.Url, std::to_string(c.Interval), CrlTargetIndex(c.Target)};
}

std::array<std::string, 4> CrlGridRow(const ZtlsExtRecord& r, int entry) {
  std::array<std::string, 4> row{CrlName(entry), {}, {}, {}};
  // An index outside the table still gets its name, with the other columns blank.
  if (entry < 0 || entry >= kTlsCrlEntries) return row;
  const CrlEntry& c = r.Crl[static_cast<std::size_t>(entry)];
  row[1] = LeftChars(c.Url, kCrlGridUrlChars);
  // Without a URL the grid leaves interval and target blank, whatever the record holds for them.
  if (!c.Url.empty()) {
    row[2] = std::to_string(c.Interval);
    const int t = CrlTargetIndex(c.Target);
    if (t >= 0) row[3] = Utf8ToCp932Lossy(kTargets[static_cast<std::size_t>(t)]);
  }
  return row;
}

bool AcceptUrlKey(char32_t key) {
  if (key < 32) return true;
  if (key > 127) return false;
  return key != ',' && key != '"' && key != '\'' && key != ' ';
}

std::string LeftChars(std::string_view cp932, std::size_t chars) {
  std::size_t pos = 0;
  // Advances by whole characters so that the cut cannot split a double-byte one: over a one-byte
  // and then a two-byte character, pos goes 0, 1, 3.
  for (std::size_t n = 0; n < chars && pos < cp932.size(); ++n) pos += Cp932CharLength(cp932, pos);
  return std::string(cp932.substr(0, std::min(pos, cp932.size())));
}

}  // namespace kiptel::zgtls
