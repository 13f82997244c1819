// The custom-protocol text of a code-82 section in a setup file, as its
// writer and its readers agree on it.
//
// A section of a custom slot holds its text line by line between two lines
// "filever=2", after the channel blocks. The text is the board's own: none
// of its lines is a line of the file. So
//   - the writer refuses a text with a line that would read as one
//     (CheckCustomLines): a line "filever=2", which ends the text early, and
//     a line holding a section name of the file in brackets ("[BEGIN_USER]",
//     "[END_USER]", "[BEGIN_SETUP_5]", "[END_SETUP]"...), in any letter case,
//     anywhere in the line, blanks aside, which the readers of setup files,
//     this program's older ones and the old system's among them, take for a
//     section of the file (a slot read from inside another slot's text, a
//     protocol found for a slot the file does not hold, another model);
//   - the readers look for sections, headers and keys only outside the texts
//     (HideFreeTexts, which hides the user information's lines and the
//     packages' lines too), so that a file written before such lines were
//     refused still reads every slot from its own section, and the text
//     with its lines as they stand (CustomTextOf), which a read then refuses
//     for its slot as a save does (CustomTextRefusal).
// Texts are CP932 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiptel::cfgfile {

enum class CustomLineFault {
  None,
  Marker,       // the line reads "filever=2" (blanks around it aside)
  SectionLine,  // the line holds a section name of the file in brackets
};

struct CustomLineCheck {
  CustomLineFault fault = CustomLineFault::None;
  int line = -1;  // index into the lines
};

// The first line of a text that a setup file cannot carry; a CR inside a
// line ends a line in the file as well.
CustomLineCheck CheckCustomLines(const std::vector<std::string>& lines);

// The result code of the check: 0, kCodeCustomMarkerLine or
// kCodeCustomSectionLine.
std::int32_t CustomLineCode(const CustomLineCheck& check);
inline constexpr std::int32_t kCodeCustomMarkerLine = 200051;
inline constexpr std::int32_t kCodeCustomSectionLine = 200052;
// Its message (CP932): the code's text, then the line by its number and
// text ("n行目：" and the line, cut after 64 columns, "..." marking the
// cut); empty when the text passes.
std::string CustomLineMessage(const std::vector<std::string>& lines, const CustomLineCheck& check);
// The same message for a text as a section of the file holds it (each line
// ended by CR LF, CustomTextOf): what a save of it would refuse, in the
// save's words; empty when every line passes.
std::string CustomTextRefusal(std::string_view text);

// The same rule for every other free text the file carries on a line of its
// own making (the user information, the texts of the Zengin packages'
// lines): a text that holds a section name of the file in brackets, in any
// letter case, blanks aside, is refused where it is entered and by every
// save, named by its field (FreeTextMessage).
bool HoldsSectionName(std::string_view text);
inline constexpr std::int32_t kCodeFreeTextSectionName = 200053;
// The message of that refusal (CP932): the code's text, then the field's
// name (CP932), "：" and the text, cut after 64 columns as above.
std::string FreeTextMessage(std::string_view field, std::string_view text);
// The same refusal of a box whose text is not shown (a password, typed
// masked): the code's text and the field's name alone.
std::string HiddenTextMessage(std::string_view field);
// The refusal of a box captioned `caption` (CP932) whose text `text` holds
// a section name: FreeTextMessage, or HiddenTextMessage for a box whose
// text is `hidden` (typed masked); nullopt when the text holds none. Every
// box that refuses such a text where it is entered says it so.
std::optional<std::string> BoxTextRefusal(std::string_view caption, std::string_view text, bool hidden);

// A package text's line (key=value, the value's fields split at ",") that
// holds a section name: the line's key (with its entry number when that is
// the first field: "in_auth=1"), the field's number (from 1) and its text.
// `hidden` marks a secret (a password or passphrase, typed masked), whose
// text no message shows: the Zengin package lines hold them from a field on
// to the line's end ("in_auth" from field 3, the TCP/IP "out_remote" from
// field 11, "scert1" and "scert2" from field 2), for a secret may hold a
// comma that splits it into the fields after it; a name found in no single
// field of such a line (field 0) counts as one too.
struct PackageTextFault {
  std::string key;
  int field = 0;
  std::string text;
  bool hidden = false;
  // Where the line's value lives, for the editors to show it: the key
  // without its number ("in_auth", "scert", "crl", "ciphersuite") and the
  // entry the line is of: its number (the first field's, "in_auth=3", or
  // the key's, "crl3"), or for a line without one its place among the
  // lines of its key (the third "ciphersuite" line: 3).
  std::string name;
  int entry = 0;
};
// The first such line of `lines` (the package lines of a slot's section);
// nullopt when none holds one.
std::optional<PackageTextFault> FirstPackageTextFault(std::string_view lines);
// Its message: FreeTextMessage with the field named by the line's key and
// the field's number ("in_auth=5の2番目の項目"); for a hidden field the
// field alone (HiddenTextMessage).
std::string PackageTextMessage(const PackageTextFault& fault);

// A key (its number split off, ParseKeyIndex) of the Zengin packages'
// lines in a section: "in_opt", "in_auth", "out_remote", "tlsfilever",
// "server_cert", "scert", "crl", "ciphersuite".
bool IsPackageKey(std::string_view key);

// How the readers cut a setup file into its numbered sections, in one walk
// over its lines:
//   - a section starts at a line holding "[BEGIN_SETUP_" (before any ";")
//     and ends after its first empty line (blanks aside), or where a line
//     holding "[BEGIN_SETUP_" or "[BEGIN_USER]" starts, or at the end of the
//     data: a section never runs into another;
//   - a section whose first item is PROTCOLKIND with the value 82 (a custom
//     slot) holds its text from its first line "filever=2" (blanks aside)
//     to the next one. The writer puts no empty line into a text, so an
//     empty line before that closing line ends the text and the section
//     both: the text was never closed. A line "filever=2" in any other
//     section, or a second text in a custom section, is no text;
//   - a line of a section whose first item has a key of the packages'
//     lines (IsPackageKey: "in_auth=1,...") is that section's, whatever its
//     values hold: a name, a password, a URL that holds "[BEGIN_SETUP_5]"
//     starts no section and ends none (a read of the file refuses the slot
//     whose line it is, as a save refuses to write it);
//   - the user information is the three lines after the first line with
//     "[BEGIN_USER]" outside the texts, up to a line "[END_USER]" or one
//     without a comma (which the writer never makes there).
// No line of a text, of the packages or of the user information is taken
// for a line of the file. Positions are offsets into the data.
enum class SectionEnd {
  EmptyLine,  // its empty line (inside `end`)
  Header,     // the line at `end` names another section
  Data,       // the data ends inside it
};
struct SectionSpan {
  std::size_t header = 0;  // its header line
  std::size_t body = 0;    // the line after the header line
  std::size_t end = 0;
  SectionEnd endedBy = SectionEnd::Data;
  bool custom = false;
  // The custom text: its lines from textFirst up to textEnd, where its
  // closing line "filever=2" starts (with textClosed) or where the section
  // ends (without).
  bool hasText = false;
  bool textClosed = false;
  std::size_t textFirst = 0;
  std::size_t textEnd = 0;
};
struct SetupFileLayout {
  std::vector<SectionSpan> sections;
  // the lines of the texts, of the packages and of the user information
  std::vector<std::pair<std::size_t, std::size_t>> hidden;
};
SetupFileLayout LayOutSetupFile(std::string_view data);

// `data` (a whole setup file) with every line of every custom text, the
// packages' lines and the lines of the user information made of blanks,
// its line ends and its length kept: a search for the file's own lines in
// it finds them where the file's readers take them, and a position in it
// is the same position in `data`. So a file written before such texts were
// refused still reads every slot from its own section.
std::string HideFreeTexts(std::string_view data);
std::string HideFreeTexts(std::string_view data, const SetupFileLayout& layout);

// The custom text of a section: each line of it followed by CR LF, a line
// cut at its first NUL; nullopt when the section is no custom one or has no
// closed text. CustomTextOf takes the section whose body starts at
// `sectionStart` (the position after its header line).
std::optional<std::string> CustomTextOf(std::string_view data, const SectionSpan& section);
std::optional<std::string> CustomTextOf(std::string_view data, std::size_t sectionStart);

}  // namespace kiptel::cfgfile
