/*
 * Reads and switches the selection marks in the first server certificate's suite list; NamedCount
 * sets where the list ends for the rows, the all-selected test and the single switch, while the
 * bulk switch ignores that end.
 */
#include "app/editors/zgtls/cipher.h"

#include "app/services/textutil.h"
#include "platform/cp932.h"

namespace kiptel::zgtls {

namespace {

const std::string kTick = Cp("レ");

const std::vector<CipherSuite>& Suites(const ZtlsExtRecord& r) { return r.ServerCertBlocks[0].Suites; }

// Entries before the first one without a name.
std::size_t NamedCount(const ZtlsExtRecord& r) {
  const auto& s = Suites(r);
  // A name after a gap is not counted: A, B, blank, D gives 2.
  std::size_t n = 0;
  while (n < s.size() && !s[n].SuiteName.empty()) ++n;
  return n;
}

}  // namespace

std::vector<std::array<std::string, 3>> SuiteRows(const ZtlsExtRecord& r) {
  std::vector<std::array<std::string, 3>> rows;
  const auto& s = Suites(r);
  for (std::size_t i = 0; i < NamedCount(r); ++i)
    rows.push_back({NumToText(static_cast<std::int32_t>(i + 1), 3, false), s[i].Selected != 0 ? kTick : "",
                    s[i].SuiteName});
  return rows;
}

bool AllSuitesSelected(const ZtlsExtRecord& r) {
  const std::size_t n = NamedCount(r);
  // Without this an empty list would count as fully selected.
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Suites(r)[i].Selected == 0) return false;
  return true;
}

void SelectAllSuites(ZtlsExtRecord& r, bool on) {
  for (auto& s : r.ServerCertBlocks[0].Suites) s.Selected = on ? -1 : 0;
}

bool ToggleSuite(ZtlsExtRecord& r, int row) {
  if (row < 1 || static_cast<std::size_t>(row) > NamedCount(r)) return false;
  auto& s = r.ServerCertBlocks[0].Suites[static_cast<std::size_t>(row - 1)];
  // Any non-zero mark counts as selected, so 1 goes to 0, and 0 goes to -1.
  s.Selected = s.Selected != 0 ? 0 : -1;
  return true;
}

}  // namespace kiptel::zgtls
