// The cipher-suite sheet "暗号ｽｲｰﾄ" of the Zengin TLS editor: the suites the
// board's TLS server offers, switched on and off one by one or all at once.
//
// Principles of operation
//   The names come with the slot's data (the package read from the device,
//   or a setup file); the sheet never adds, removes or reorders a suite. It
//   shows and edits the list of the first server-certificate block, which
//   ends at the first entry without a name. No Qt.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/zgpkg/record.h"

namespace kiptel::zgtls {

// The rows of grdCiphersuite below its headings: position (three digits),
// "レ" (CP932) for a selected suite, the name.
std::vector<std::array<std::string, 3>> SuiteRows(const ZtlsExtRecord& r);
// chkCiphersuite: the first entry has a name and every entry up to the
// first one without a name is selected.
bool AllSuitesSelected(const ZtlsExtRecord& r);
// "全選択／解除": every one of the 100 entries of the first block, named or
// not, selected or not.
void SelectAllSuites(ZtlsExtRecord& r, bool on);
// A click on grid row `row` (1 = the first suite): that entry switches.
// False for the heading row or a row beyond the list.
bool ToggleSuite(ZtlsExtRecord& r, int row);

}  // namespace kiptel::zgtls
