// The setup files and the program's slot state: what a save writes and what a
// read or a save leaves in the slot state arrays. The windows call these
// around the file functions of cfgfile_writer.h and cfgfile_reader.h; the
// package lines, custom texts and key file go to the editors that own them.
#pragma once

#include "app/common/appstate.h"
#include "app/common/cfgfile_check.h"
#include "app/common/cfgfile_reader.h"
#include "app/common/cfgfile_writer.h"
#include "app/common/slot_state.h"

#include <string>

namespace kiptel::cfgfile {

// The record of a slot as the file code sees it.
inline RecordView ViewOf(SetupSlotRecord& rec) { return RecordView{rec.Bytes(), rec.IsX25()}; }

// What a save writes: a section for every slot in the model's range that is
// loaded, and slot 0 always on models 2 and 3.
SetupFileContent ContentFromState(SetupState& st, const AppState& app, const UserInfo& user);

// The slot state after the file was written: SlotSelected stays only for the
// slots that got a section, SlotFailed, SlotModified and McuSlotTableChanged
// are cleared, SlotSource names the file for every loaded slot.
void MarkSaved(SetupState& st, const SetupFileContent& content, const std::string& fileName);

// The reader's view of the records, layouts and configured protocols.
SetupFileReadContext ReadContextFromState(SetupState& st, const AppState& app);

// Clears the slot state of a read (before the sections are read).
void ClearForRead(SetupState& st);

// The slot state after a read: loaded slots are selected, loaded and named
// after the file; failed slots are selected and failed (listed as failed);
// slots whose protocol differs from the configured one are failed and not
// loaded. Slot 0's first channel image becomes the main control unit's image
// when slot 0 was loaded in the standard layout.
void ApplyRead(SetupState& st, const SetupFileReadResult& res, const ProtocolScanResult& scan,
               const std::string& fileName);

}  // namespace kiptel::cfgfile
