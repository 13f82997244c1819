// The setup files and the program's slot state: what a save writes and what a
// read or a save leaves in the slot state arrays. The windows call these
// around the file functions of writer.h and reader.h; the
// package lines, custom texts and key file go to the editors that own them.
#pragma once

#include "app/services/appstate.h"
#include "app/setupdata/cfgfile/check.h"
#include "app/setupdata/cfgfile/reader.h"
#include "app/setupdata/cfgfile/writer.h"
#include "app/setupdata/paramfile.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::cfgfile {

// Texts of the file operations (CP932).
// "ｾｯﾄｱｯﾌﾟ情報書込中": busy text of a save from a setup editor.
inline const std::string kBusySetupFileWrite = Cp("ｾｯﾄｱｯﾌﾟ情報書込中");
// "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ書込中": busy text of a save from the option-parameter window.
inline const std::string kBusyOptionFileWrite = Cp("ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ書込中");
// "ｾｯﾄｱｯﾌﾟ情報読込中": busy text of a read from a setup editor.
inline const std::string kBusySetupFileRead = Cp("ｾｯﾄｱｯﾌﾟ情報読込中");
// "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ読込中": busy text of a read from the option-parameter window.
inline const std::string kBusyOptionFileRead = Cp("ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ読込中");
// "書込中です": progress text of a save.
inline const std::string kProgressFileWrite = Cp("書込中です");
// "読込中です": progress text of a read.
inline const std::string kProgressFileRead = Cp("読込中です");
// "\r該当ファイルが存在しません。\r": the chosen setup file does not exist (OK button, program title).
inline const std::string kSetupFileMissing = Cp("\r該当ファイルが存在しません。\r");
// "警告": title of kOptionParamWarning after a read (Yes/No, exclamation icon).
inline const std::string kOptionParamWarningTitle = Cp("警告");
// "Palwynﾌｧｲﾙの読込に失敗しました。": a parameter file could not be read at start.
inline const std::string kParamFileReadFailed = Cp("Palwynﾌｧｲﾙの読込に失敗しました。");

// The record of a slot as the file code sees it.
inline RecordView ViewOf(SetupSlotRecord& rec) { return RecordView{rec.Bytes(), rec.IsX25()}; }

// What a save writes: a section for every slot in the model's range that is
// loaded, and slot 0 always on models 2 and 3.
SetupFileContent ContentFromState(SetupState& st, const AppState& app, const UserInfo& user);

// A save writes the slots the user confirmed in the slot picker
// (`selected`): every other slot loses its section, except slot 0 on models
// 2 and 3, which is always written.
void KeepChosenSlots(SetupFileContent& content, const SlotFlags& selected);

// The slot state after the file was written: SlotSelected names the slots
// that got a section (the result list), SlotFailed is cleared; the slots
// written lose their SlotModified and McuSlotTableChanged marks and take the
// file as their SlotSource. A slot left out keeps its marks (its edits are
// in no file yet) and its source; a slot not loaded has no source.
void MarkSaved(SetupState& st, const SetupFileContent& content, const std::string& fileName);

// The reader's view of the records, layouts and configured protocols.
SetupFileReadContext ReadContextFromState(SetupState& st, const AppState& app);

// A read of a setup file into a copy of the setup state, cleared first as
// ClearForRead clears it: what the program's records would hold after the
// read, while they stay untouched until the read is known to be good.
struct ScratchRead {
  std::unique_ptr<SetupState> state;
  SetupFileReadResult result;
};
ScratchRead ReadSetupFileScratch(std::string_view data, const SetupCtx& c);
// Replaces the program's read: every slot the scratch read loaded takes its
// record from it; the slot state is cleared as ClearForRead(st) clears it,
// except that a failed slot (a damaged section or package) keeps its state
// as it was: loaded, source, modified, copy and slot-table marks. No record
// of a slot the read does not replace is cleared, in either layout. Returns
// the read's result.
SetupFileReadResult TakeScratchRead(const SetupCtx& c, ScratchRead& read);

// Clears the slot state of a read (before the sections are read).
void ClearForRead(SetupState& st);
// The same, and every record of the X.25 table is cleared first
// (GetChKindText(0)): X.25 slots without a section hold nothing afterwards.
void ClearForRead(const SetupCtx& c);

// The slot state after a read: loaded slots are selected, loaded and named
// after the file; failed slots are selected and failed (listed as failed)
// and otherwise keep their state (their records were not replaced);
// slots whose protocol differs from the configured one are failed and not
// loaded. Slot 0's first channel image becomes the main control unit's image
// when the read loaded slot 0 in the standard layout.
void ApplyRead(SetupState& st, const SetupFileReadResult& res, const ProtocolScanResult& scan,
               const std::string& fileName);

// The X.25 checks after a file with numbered sections was read (call after
// ApplyRead): every loaded X.25-layout slot gets its destination modes
// recomputed (UpdateChAddrFlags), and the slots 1 to 14 among them whose
// option-parameter LCNs lack a destination (CountPvcChannels) are returned in
// ascending order. When the list is not empty the window asks with
// kOptionParamWarning; on No, ClearX25Slots(list). Positional files get no
// checks (empty list).
std::vector<int> CheckX25AfterRead(const SetupCtx& c, const SetupFileReadResult& res);
// Clears the X.25 record of every listed slot (1 to 14), in the list's order.
void ClearX25Slots(const SetupCtx& c, const std::vector<int>& slotList);

// Parameter mode: the slot being edited, for BuildTableImage and
// WriteParamOutputFiles. Recomputes the slot's destination modes first
// (UpdateChAddrFlags) and takes the per-channel sharing from them.
paramfile::ParamSlot ParamSlotFromState(const SetupCtx& c, int slot, int paramProtocol);
// The slot state after the parameter files were written: SlotFailed,
// SlotModified and McuSlotTableChanged are cleared.
void MarkParamSaved(SetupState& st);

}  // namespace kiptel::cfgfile
