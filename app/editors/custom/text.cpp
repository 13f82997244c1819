/*
 * Converts the custom package text between the box's single string and the slot's list of lines,
 * checks it, and loads the slot's defaults. The three check functions all take their verdict from
 * cfgfile::CheckCustomLines, so code, message and line index refer to the same line. Typed text
 * reaches that check through LinesOfText, which BoxTextRefusal calls first. Loading the defaults
 * fills the slot record and empties the lines the caller passes in.
 */
#include "app/editors/custom/text.h"

#include "app/services/appstate.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/defs.h"
#include "app/sheets/sheetprint.h"

#include <algorithm>
#include <array>

namespace kiptel::custom {

namespace {

constexpr int kByteChannelNumber = 5;

}  // namespace

// An empty text gives no lines, while "a\r\nb\n" gives "a", "b" and an empty third line. A CR on
// the last line stays, because no LF follows it.
std::vector<std::string> LinesOfText(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (lf == std::string_view::npos) return lines;
    start = lf + 1;
  }
}

std::string TextOfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

std::int32_t CheckSetupCom1(const std::vector<std::string>& lines) {
  return cfgfile::CustomLineCode(cfgfile::CheckCustomLines(lines));
}

std::string CheckText(const std::vector<std::string>& lines) {
  return cfgfile::CustomLineMessage(lines, cfgfile::CheckCustomLines(lines));
}

int RefusedLine(const std::vector<std::string>& lines) { return cfgfile::CheckCustomLines(lines).line; }

std::optional<std::string> BoxTextRefusal(std::string_view text) {
  std::string message = CheckText(LinesOfText(text));
  if (message.empty()) return std::nullopt;
  return message;
}

bool ReadZGTCPCUSDefault(const SetupCtx& c, int slot, std::vector<std::string>& cusText) {
  if (slot < 0 || slot >= kSetupSlotCount) return false;
  // The file is read into a local image first, so a failed read returns before the slot's record
  // is touched.
  std::array<std::uint8_t, kDefImageSize> image{};
  if (ReadDefImage(c, c.app.paths.HcuZtcpDef, image) != DefReadStatus::Ok) return false;
  SetupSlotRecord& rec = c.setup.Record(slot);
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    auto img = rec.ChImage(ch);
    std::copy(image.begin(), image.end(), img.begin());
    img[kByteChannelNumber] = static_cast<std::uint8_t>(ch + 1);
  }
  SetDefaultIpAddr(c, slot);
  ClearExtBuffer(c);
  // ClearExtBuffer is given no slot; this call carries the cleared buffer to it, so it has to come
  // second.
  StoreExtBuffer(c, slot);
  cusText.clear();
  return true;
}

void PrintCom1(PrintSink& out, const SheetWindow& w, const std::vector<std::string>& lines) {
  PrintTabHeading(out, w, 0);
  for (const std::string& line : lines) PrintLines(out, line, 0);
}

}  // namespace kiptel::custom
