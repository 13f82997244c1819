// The custom-protocol editor (protocol code 82) without its window: the
// slot's custom text as the text box shows it, the line a setup file cannot
// hold, the program default from "hcuZtcp.def" and the printout.
//
// Principles of operation
//   A custom slot's setup is its ordinary record plus one free text, the
//   custom package text (CusTextRecord), kept as its lines (ZgPkg().cusText).
//   The text box shows the lines joined by line ends; a typed text is stored
//   as the lines between its line ends, so a text ending in a line end keeps
//   an empty last line and shows again exactly as typed.
//
//   A setup file holds the text between two "filever=2" lines, so a line
//   that reads "filever=2" itself would end the text early when the file is
//   read back, and what follows would be read as setup items; and a line
//   holding a section name of the file ("[BEGIN_SETUP_5]", "[BEGIN_USER]"...)
//   would be taken for a section of the file by its readers
//   (app/setupdata/cfgfile/customtext.h). Such lines are refused: the slot's
//   check (CheckSetupCom1) reports the first of them, by its line number and
//   text (CheckText), before the slot is left, saved, written or closed.
//
//   Texts are CP932. No Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/print.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "app/setupdata/slot_state.h"

namespace kiptel {
struct SetupCtx;
struct SheetWindow;
}  // namespace kiptel

namespace kiptel::custom {

// The lines of a typed text: split at LF, a CR before the LF dropped.
std::vector<std::string> LinesOfText(std::string_view text);
// The text the box shows for the lines: joined by LF.
std::string TextOfLines(const std::vector<std::string>& lines);

// CheckSetupCom1 of the custom editor, for the first line a setup file
// cannot carry: kCodeMarkerLine for a line that reads "filever=2" once
// blanks are trimmed, kCodeSectionLine for a line with a section name of
// the file; 0 when there is none.
std::int32_t CheckSetupCom1(const std::vector<std::string>& lines);
inline constexpr std::int32_t kCodeMarkerLine = cfgfile::kCodeCustomMarkerLine;
inline constexpr std::int32_t kCodeSectionLine = cfgfile::kCodeCustomSectionLine;
// The message of that refusal (CP932): the code's text, then the line by
// its number and text; empty when the text passes.
std::string CheckText(const std::vector<std::string>& lines);
// The index of that line; -1 when the text passes.
int RefusedLine(const std::vector<std::string>& lines);
// The refusal of the text box's text `text` (CP932, its lines ended by LF):
// CheckText of its lines; nullopt when it passes.
std::optional<std::string> BoxTextRefusal(std::string_view text);

// ReadZGTCPCUSDefault: "hcuZtcp.def" of the program folder into the four
// channel images of `slot` (byte 5 of each the channel number 1 to 4), the
// slot's own address to its default, its extension area cleared and its
// custom text emptied. False, with nothing changed, when the file is
// missing or damaged (an item above FF, more than 1,024 items).
bool ReadZGTCPCUSDefault(const SetupCtx& c, int slot, std::vector<std::string>& cusText);

// PrintCom1: the sheet heading of the one tab, then every non-empty line of
// the text.
void PrintCom1(PrintSink& out, const SheetWindow& w, const std::vector<std::string>& lines);

}  // namespace kiptel::custom
