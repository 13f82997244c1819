// Child-window kinds and their registry.
#include "app/services/childwin.h"

namespace kiptel {
namespace {

// Kinds outside 0 to 16, such as the -1 the finders return for no match, never index entries_: the
// setters ignore them and the queries answer false.
bool ValidKind(int kind) { return kind >= 0 && kind < kChildKinds; }

}  // namespace

bool IsSetupEditorKind(int kind) {
  switch (kind) {
    case 0: case 6: case 7: case 8: case 9: case 10: case 11: case 13: case 15: case 16:
      return true;
    default:
      return false;
  }
}

void ChildRegistry::SetOpen(int kind, bool open) {
  if (!ValidKind(kind)) return;
  entries_[kind].open = open ? -1 : 0;
  // Closing drops the active flag too, so a kind opened again does not start out active; opening
  // leaves the flag as it was.
  if (!open) entries_[kind].active = 0;
}

// Neither clears the flag of other kinds nor requires the kind to be open, so the caller must
// deactivate the previous window.
void ChildRegistry::SetActive(int kind, bool active) {
  if (ValidKind(kind)) entries_[kind].active = active ? -1 : 0;
}

bool ChildRegistry::IsWindowOpen(int kind) const { return ValidKind(kind) && entries_[kind].open != 0; }

bool ChildRegistry::IsWindowActive(int kind) const { return ValidKind(kind) && entries_[kind].active != 0; }

int ChildRegistry::FindActiveWindow() const {
  for (int k = 0; k < kChildKinds; ++k)
    if (entries_[k].open != 0 && entries_[k].active != 0) return k;
  return -1;
}

bool ChildRegistry::NoChildWindowOpen() const {
  for (const auto& e : entries_)
    if (e.open != 0) return false;
  return true;
}

int ChildRegistry::FirstClosableKind() const {
  // With only Security (12) open this gives -1 although NoChildWindowOpen is still false.
  for (int k = 0; k < kChildKinds; ++k)
    if (k != static_cast<int>(ChildKind::Security) && entries_[k].open != 0) return k;
  return -1;
}

}  // namespace kiptel
