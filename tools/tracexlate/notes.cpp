// The translators' notes; see notes.h.
#include "tools/tracexlate/notes.h"

#include "platform/cp932.h"

namespace kiptel::tracexlate {

std::string CauseUtf8(FileCause cause, std::string_view detail) { return CauseUtf8(Failure(cause), detail); }

std::string CauseUtf8(const FileFailure& failure, std::string_view detail) {
  std::string text = Cp932ToUtf8Lossy(FileCauseText(failure));
  if (detail.empty()) return text;
  constexpr std::string_view kStop = "。";
  // The closing stop is taken off and set again after the bracket: "X。" with detail "d" becomes
  // "X(d)。". A sentence without a stop gains one.
  if (text.size() >= kStop.size() && text.compare(text.size() - kStop.size(), kStop.size(), kStop) == 0) {
    // The size is counted in bytes; "。" takes three in UTF-8, so the whole character goes.
    text.resize(text.size() - kStop.size());
  }
  text += '(';
  text += detail;
  text += ')';
  text += kStop;
  return text;
}

std::string FileNote(std::string_view file, std::string_view sentence) {
  if (file.empty()) return std::string(sentence);
  std::string text(file);
  text += ": ";
  text += sentence;
  return text;
}

}  // namespace kiptel::tracexlate
