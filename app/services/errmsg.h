// Result-code messages.
//
// Principles of operation
//   Every operation reports failure as a result code: a device-library value
//   (an operation base, a multiple of 500, plus a low code or the device's
//   status byte), a program check code (20000 and above) or a code of the
//   extended-parameter package (30000 to 30010). `GetErrMsg` turns any code
//   into the message the user sees; the three message boxes show codes.
//
//   Texts are CP932 bytes, byte-exact; a line break inside a message is
//   CR LF, as the tables hold it. Unknown codes get a fallback text, never an
//   empty one. The tables are const arrays of {code, text}.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kiptel {

struct CodeText {
  std::int32_t code;
  const char* text;  // UTF-8; GetErrMsg and the others give it in CP932
};

// The tables as the messages use them (exposed for tests and reports).
std::span<const CodeText> ProgramCodeTable();
std::span<const CodeText> LowCodeTable();
std::span<const CodeText> AuthErrMsgTable();

// The low code of a device-library value: the value less the largest
// multiple of 500 from 500 to 12000 not above it; values below 500 are
// their own low code.
std::int32_t LowCodeOf(std::int32_t code);

// The message of a code (no box).
std::string GetErrMsg(std::int32_t code);
// The code in decimal, followed for the low codes 51 and 52 (code modulo
// 500) by "：" and the detail text.
std::string GetCommErrDetail(std::int32_t code);
// The package message of a code (30009 and unknown codes share one text).
std::string GetAuthErrText(std::int32_t code);
// Slot number as the package boxes show it: slots 13 and 14 as 2 and 3,
// upper-case hexadecimal.
std::string AuthSlotNumberText(std::int32_t slot);

// Why a file call failed with errno `err`, as the user reads it (CP932,
// ending with "。"): the cause table of filecause.h.
std::string FileErrorText(int err);

// Shows GetErrMsg(code) (OK, no icon, title AppTitle) and brings the main
// window to the front.
void ShowErrMsg(std::int32_t code);
// The same box with a message of its own (CP932), such as a code's message
// followed by what it refers to.
void ShowErrText(const std::string& text);
// Asks whether to go on after a failed slot; 6 (Yes) or 7 (No).
std::int16_t AskContinueOnCommError(std::int32_t code);
// Shows the package message of `code` for `slot`: OK only (returns 6) or a
// Yes/No question (returns the answer, 6 or 7).
std::int16_t GetAuthErrMsg(std::int32_t code, bool okOnly, std::int32_t slot);
// The same question with a package message of its own (CP932 `text`, for a
// message that names files); the answer, 6 or 7.
std::int16_t AskContinueAfterPackageText(const std::string& text, std::int32_t slot);

}  // namespace kiptel
