// The text of a box checked where it enters; see enteredtext.h.
#include "app/sheets/enteredtext.h"

#include <utility>

namespace kiptel {

void EnteredText::Shown(int index, std::string value) {
  index_ = index;
  shown_ = std::move(value);
}

std::string_view EnteredText::Taken(std::string_view typed) const {
  return check_(typed) ? std::string_view(shown_) : typed;
}

std::optional<std::string> EnteredText::Refusal(std::string_view typed) const {
  if (typed == shown_) return std::nullopt;
  return check_(typed);
}

bool EnteredText::Keeps(std::string_view typed, int index, std::string_view value) const {
  return index == index_ && value == shown_ && Refusal(typed).has_value();
}

}  // namespace kiptel
