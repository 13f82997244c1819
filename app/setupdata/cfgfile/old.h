// Reader of the older positional setup files: slot sections between the items
// "[BEGIN_SETUP]" and "[END_SETUP]", taken for the slots in file order, their
// values without keys. Nothing writes this form any more.
#pragma once

#include "app/setupdata/cfgfile/reader.h"

#include <string_view>

namespace kiptel::cfgfile {

// Reads the positional sections of data into the records of ctx. A section is
// read into a scratch copy of its record (fields the form does not hold keep
// their values) and replaces the record only when it was read completely.
void ReadPositionalSections(std::string_view data, const SetupFileReadContext& ctx, SetupFileReadResult& result);

// True when some line contains `first` and that line or a later one contains
// `second`, letters compared without regard to case.
bool FindLineInData(std::string_view data, std::string_view first, std::string_view second);

}  // namespace kiptel::cfgfile
