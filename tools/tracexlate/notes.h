// The notes the translators print on stderr: the file a note is about, then
// its cause in the program's Japanese (UTF-8), in the cause sentences of the
// program's file messages where one fits and with what was found in brackets,
// as those messages put it.
#pragma once

#include <string>
#include <string_view>

#include "app/services/filecause.h"

namespace kiptel::tracexlate {

// The cause sentence of `cause` (UTF-8); `detail`, when given, in brackets
// before its closing "。".
std::string CauseUtf8(FileCause cause, std::string_view detail = {});
// The same for a failure that may carry a system error's number.
std::string CauseUtf8(const FileFailure& failure, std::string_view detail = {});

// "<file>: <sentence>"; the sentence alone when no file is named.
std::string FileNote(std::string_view file, std::string_view sentence);

}  // namespace kiptel::tracexlate
