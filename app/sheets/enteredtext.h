// The text of a box that stores as it is typed, checked where it enters.
//
// Principles of operation
//   Such a box stores its text into its field of the record at every change.
//   A text that no save of the slot could carry (one the setup file would
//   take for a line or section of its own, say) is never stored: while the
//   box holds it, the field keeps the value the box showed (or last took,
//   the box left with it), and the box keeps the text for the user to put
//   right. Leaving the box, and every check of the window (its sheet, slot
//   or window left, a save), refuses the text by the box's own check; a
//   redisplay leaves the refused text in the box while its field is
//   unchanged, so that no typing is lost without a word. A value of the
//   record shown as it stands (from the board, a file) is the save's to
//   refuse: the box refuses only what the user typed.
//
//   Texts are CP932. No Qt.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kiptel {

class EnteredText {
 public:
  // The refusal (CP932) of a text the box holds; nullopt when the text passes.
  using Check = std::function<std::optional<std::string>(std::string_view text)>;
  explicit EnteredText(Check check) : check_(std::move(check)) {}

  // The box shows `value`, the field of the entry `index` (-1: none
  // chosen), or took it as typed.
  void Shown(int index, std::string value);
  // The text the field takes for the box's text `typed`: `typed`, or the
  // value shown when `typed` is refused.
  std::string_view Taken(std::string_view typed) const;
  // The refusal of `typed` when the user typed it and the field did not
  // take it: a text other than the value shown that the check refuses;
  // nullopt otherwise.
  std::optional<std::string> Refusal(std::string_view typed) const;
  // True when a redisplay of the field of `index`, which holds `value`,
  // leaves `typed` in the box: a refused text, its field unchanged since the
  // box showed it.
  bool Keeps(std::string_view typed, int index, std::string_view value) const;

 private:
  Check check_;
  int index_ = -1;
  std::string shown_;
};

}  // namespace kiptel
