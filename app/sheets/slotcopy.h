// Slot copy and channel copy of the setup editors' copy dialog.
//
// Principles of operation
//   A slot copy puts the whole setup record of the current slot over another
//   slot of the model; a channel copy puts one channel image of the current
//   slot over another channel of the same slot. Both work on the records in
//   memory only; the copied data reaches the device or a file when the user
//   writes it.
//
//   What the destination keeps:
//     slot copy     its extension-area bytes 0..79 (slot-specific), and its
//                   own IP address (or the default address the main control
//                   unit's slot table gives it, when valid);
//     channel copy  the line settings, bytes 369..371 of CH1, and on Zengin
//                   TCP/IP slots bytes 132..135 of the destination channel;
//                   byte 5 (first destination entry) is set for the
//                   destination channel.
//   The per-slot package records of the Zengin and custom-protocol editors
//   are copied through `CopyPackageHooks` (ui_services.h): the hooks given,
//   or without them the program's (Ui().copyHooks, app/zgpkg).
//
//   Copies between slots of different record layouts (X.25 against standard)
//   are refused as an invalid destination: the record tables of the two
//   layouts are separate, so such a copy would put a stale or empty record
//   over the destination.
//
//   Single GUI thread only.
#pragma once

#include "app/services/appstate.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kiptel {

// Result codes (messages in errmsg): invalid source / invalid destination.
inline constexpr std::int32_t kResultCopyBadSource = 20005;
inline constexpr std::int32_t kResultCopyBadDest = 20006;
// Not an error: the user declined the copy between different protocols.
inline constexpr std::int32_t kResultCopyDeclined = -1;

// One entry of the destination list: its text (CP932) and what it stands
// for (slot number, or channel index).
struct CopyListItem {
  std::string text;
  int value = 0;
  bool operator==(const CopyListItem&) const = default;
};

// The destination list: every slot of `range` with its name (slot copy), or
// "CH1".."CH4" ("CH1", "CH2" on the TQ-5130) for a channel copy.
std::vector<CopyListItem> SlotCopyList(const SlotRangeT& range);
std::vector<CopyListItem> ChannelCopyList(std::int16_t modelKind);

// Heading of the destination list: "ｺﾋﾟｰ先 ｽﾛｯﾄ" / "ｺﾋﾟｰ先 ﾁｬﾈﾙ".
std::string CopyDestHeading(bool slotCopy);

// The question before a copy between different protocols.
std::string CopyOtherProtocolQuestion();

// Status text of a finished copy: "ｽﾛｯﾄ1→A OK" (slot copy, mode 0) or
// "CH1→3 OK" (channel copy, mode 1).
std::string CopyEndText(int src, int dst, int mode, std::int16_t modelKind);

// Runs a slot copy from ctx.app.CurSlot to the slot at `position` of the
// destination list (-1 none chosen). Asks through ctx.dialogs (title
// ctx.app.AppTitle) before a copy between different protocols; without
// dialogs such a copy is declined. Returns 0 when copied (destination loaded
// and modified), kResultCopyDeclined, or kResultCopyBadDest (nothing
// changed). A copied destination is also marked in SlotCopyMark.
std::int32_t RunSlotCopy(const SetupCtx& ctx, int position, CopyPackageHooks* hooks);

// Runs a channel copy in ctx.app.CurSlot from channel `src` (negative: none)
// to channel `dst` (the list position, -1 none). Returns 0 when copied (slot
// modified), kResultCopyBadSource or kResultCopyBadDest.
std::int32_t RunChannelCopy(const SetupCtx& ctx, int src, int dst, CopyPackageHooks* hooks);

}  // namespace kiptel
