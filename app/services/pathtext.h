// A file's name as the program's text.
//
// Principles of operation
//   A path is the file system's bytes: the name as the user typed it, in
//   UTF-8 ("設定１.cfg5"). The program's own texts (messages, labels, the
//   source of a slot, printed lines) are CP932. Wherever a path becomes
//   shown or printed text it goes through this header, never as its bytes
//   passed on, which a window would show as CP932 ("險ｭ螳夲ｼ�.cfg5"):
//
//   - `PathText` gives the path as CP932 text, for a text built in CP932.
//   - `PathUtf8` gives it as UTF-8 text, for a text built in UTF-8 (which
//     then reaches CP932 through `CpKeepingNames`) or a QString.
//   - `ShownText` turns the program's CP932 text into UTF-8 where it meets a
//     window or the printer (the message boxes, the labels and grids, the
//     printed page).
//
//   A name may hold characters that CP932 has no code for ("𠮷", "ñ"). In
//   CP932 text such a character is kept as the byte kKeptCharMark (0xFD,
//   which is no CP932 character and never part of one) followed by the
//   character's UTF-8 bytes; `ShownText` gives the character back, so the
//   name shows as typed in every box, label and printout. A byte of the name
//   that is no UTF-8 at all is kept the same way as U+FFFD. Texts that go to
//   the device or into a setup file never hold a path, so the mark never
//   leaves the program.
//
//   A text of the unit's (a status, a log, a version, a record's text) is
//   no name: its bytes are only what CP932 reads them as. It is shown with
//   `ShownUnitText`, or, where it goes on into the program's own text (a
//   view's cell, a printed line), made such a text with `UnitText`. Either
//   way each byte CP932 reads as no character shows as U+FFFD, the mark
//   among them: a mark the unit sent is never taken for a kept character.
//
// Thread-safe (no shared state).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kiptel {

inline constexpr char kKeptCharMark = '\xFD';

// The path (file-system bytes) as CP932 text; characters CP932 lacks are
// kept behind kKeptCharMark.
std::string PathText(std::string_view path);
inline std::string PathText(const std::string& path) { return PathText(std::string_view(path)); }
inline std::string PathText(const char* path) { return PathText(std::string_view(path)); }
inline std::string PathText(const std::filesystem::path& path) { return PathText(std::string_view(path.native())); }

// The path as well-formed UTF-8 (each byte that is no UTF-8 becomes U+FFFD).
std::string PathUtf8(std::string_view path);
inline std::string PathUtf8(const std::string& path) { return PathUtf8(std::string_view(path)); }
inline std::string PathUtf8(const char* path) { return PathUtf8(std::string_view(path)); }
inline std::string PathUtf8(const std::filesystem::path& path) { return PathUtf8(std::string_view(path.native())); }

// UTF-8 text that may hold file names -> CP932, as PathText converts a path:
// the program's words become their CP932 codes, a name's characters that
// CP932 lacks are kept behind kKeptCharMark.
std::string CpKeepingNames(std::string_view utf8);

// The program's CP932 text -> UTF-8 for a window or the printer: each kept
// character given back, each byte that is no CP932 character U+FFFD.
std::string ShownText(std::string_view cp932);

// A text of the unit's (CP932 bytes) -> UTF-8 for a window: each byte that
// is no CP932 character, kKeptCharMark among them, U+FFFD.
std::string ShownUnitText(std::string_view cp932);
// A text of the unit's as the program's CP932 text: its characters as they
// are, each byte that is no CP932 character kept as U+FFFD, so that
// ShownText shows what ShownUnitText shows and the printer prints it so.
// For a text shown or printed only: it holds the mark.
std::string UnitText(std::string_view cp932);

// One character of the program's CP932 text as ShownText shows it: its
// length in bytes (0 past the end) and the cells it takes in the fixed-pitch
// font of printouts, 1 for an ASCII or half-width katakana character, 2 for
// every other (a full-width character, a kept character, a byte shown as
// U+FFFD: none is wider).
struct ShownChar {
  std::size_t bytes = 0;
  int cells = 0;
};
ShownChar ShownCharAt(std::string_view cp932, std::size_t pos);

}  // namespace kiptel
