// Fault kinds by name, for the command-line program.
#include <cctype>
#include <cstdlib>
#include <string>

#include "tests/devsim/devsim.h"

namespace devsim {

namespace {

struct KindName {
  Fault kind;
  const char* name;
  bool takes_status;  // "name=XX"
};

// Serves both directions: fault_name looks up by kind, parse_fault by text. The first match wins,
// so names must stay distinct, and a kind without a row prints as "none".
constexpr KindName kKinds[] = {
    {Fault::kStatus, "status", true},
    {Fault::kStatusBadCheck, "status-badcheck", true},
    {Fault::kBadCheck, "badcheck", false},
    {Fault::kStaleFirst, "stale", false},
    {Fault::kNoise, "noise", false},
    {Fault::kShortThenSilence, "half", false},
    {Fault::kNoReply, "silence", false},
    {Fault::kDrop, "drop", false},
    {Fault::kOversize, "oversize", false},
    {Fault::kWrongCount, "short", false},
    {Fault::kLate, "late", false},
};

// One or two hex digits; false for anything else.
bool hex_byte(const std::string& t, uint8_t& out) {
  // Two digits at most keep the value within 0xFF, so the narrowing cast below loses nothing.
  if (t.empty() || t.size() > 2) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(t.c_str(), &end, 16);
  // strtoul itself skips leading blanks and accepts a sign, so "+5" would pass the end check
  // alone; testing the first character rejects it. "5g" fails because parsing stops at the g.
  if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(t[0]))) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

const char* fault_name(Fault kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.name;
  return "none";
}

bool parse_fault(const std::string& text, FaultSpec& out, std::string* error) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return fail(error, "expected CODE:KIND, got \"" + text + "\"");
  const std::string code = text.substr(0, colon);
  std::string kind = text.substr(colon + 1);
  FaultSpec spec;
  spec.sticky = true;
  // "any" skips the hex parse and leaves spec.code as FaultSpec initialises it; an explicit 00 is
  // refused.
  if (code != "any" && (!hex_byte(code, spec.code) || spec.code == 0))
    return fail(error, "request code \"" + code + "\" is not two hex digits (or \"any\")");
  std::string value;
  // "status=05" splits into kind "status" and value "05". Without "=" the value stays empty, which
  // hex_byte refuses for kinds that need a status.
  if (const size_t eq = kind.find('='); eq != std::string::npos) {
    value = kind.substr(eq + 1);
    kind.resize(eq);
  }
  for (const auto& k : kKinds) {
    if (kind != k.name) continue;
    if (k.takes_status) {
      if (!hex_byte(value, spec.status) || spec.status == 0)
        return fail(error, "\"" + kind + "\" needs a status byte: " + kind + "=XX (hex, not 00)");
    } else if (!value.empty()) {
      return fail(error, "\"" + kind + "\" takes no value");
    }
    spec.kind = k.kind;
    // The caller's spec is written only here, so a failed parse leaves it untouched.
    out = spec;
    return true;
  }
  return fail(error, "unknown fault kind \"" + kind + "\"");
}

}  // namespace devsim
