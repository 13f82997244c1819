/*
 * Turns the run state of the fifteen slots into editable rows and writes them back on OK. Load
 * fills the rows, Select and the window's own edits change them, and Ok finds the changed slots,
 * asks where loaded data would be lost, and stores. Three numberings meet here: a list position,
 * which depends on the slot, maps through the row's entries to an index of the protocol table,
 * whose entry holds the stored code and the run-time kind. The run state is shared with the rest
 * of the program, so after No the encryption states that Ok emptied have to be put back.
 */
#include "app/deviceops/slotproto.h"

#include <cmath>

#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/windowopen.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

// These are indexes into ProtocolEntries(), not list positions, so they must follow the table's
// order.
constexpr int kEntryCustom = 10; // "カスタム"
constexpr int kEntryZtls = 11;   // "全銀TLS"
constexpr int kModel3ListLength = 8;  // TQ-5130: up to "SDLC"

bool IsZenginCryptKind(std::int32_t kind) { return kind == 8 || kind == 81 || kind == 83; }

}  // namespace

const std::array<ProtocolEntry, 12>& ProtocolEntries() {
  // The code and the kind differ in two rows: その他 is code 3 but kind 4, X.25 is code 4 but kind 3.
  // PositionOfKind undoes that swap.
  static const std::array<ProtocolEntry, 12> entries{{
      {"BSC系", 0, 0, 0},
      {"無手順", 1, 1, 0},
      {"LAPB", 2, 2, 0},
      {"その他", 3, 4, 0},
      {"X.25", 4, 3, 1},
      {"X.25_4CH", 5, 5, 1},
      {"B改半二重", 6, 6, 0},
      {"SDLC", 7, 7, 0},
      {"全銀TCP", 8, 8, 0},
      {"全銀TCP+EP", 81, 81, 0},
      {"カスタム", kProtoCustom, kProtoCustom, 0},
      {"全銀TLS", kProtoZtls, kProtoZtls, 0},
  }};
  return entries;
}

std::string ProtocolEntryText(int e) {
  if (e < 0 || e >= static_cast<int>(ProtocolEntries().size())) return {};
  return Utf8ToCp932Lossy(ProtocolEntries()[static_cast<std::size_t>(e)].utf8);
}

int LoadPositionOfCode(std::int32_t itejun, int slot, std::int16_t modelKind) {
  if ((itejun >= 0 && itejun <= 2) || (itejun >= 4 && itejun <= 8)) return itejun;
  if (itejun == 81) return 9;
  if (itejun == kProtoCustom) return 10;
  if (itejun == kProtoZtls) return modelKind == kModelTq5180 || slot < 13 ? 10 : 11;
  return 3;
}

int PositionOfKind(std::int32_t kind, int slot) {
  switch (kind) {
    case 0: case 1: case 2: case 5: case 6: case 7: case 8: return kind;
    case 3: return 4;
    case 4: return 3;
    case 81: return 9;
    case kProtoCustom: return 10;
    // Lists below slot 13 lack カスタム, which moves 全銀TLS up from position 11 to 10.
    case kProtoZtls: return slot >= 13 ? 11 : 10;
    default: return -1;
  }
}

std::int32_t BoxValue(const std::string& text, std::int32_t lo, std::int32_t hi) {
  return HeldValText(text, lo, hi);
}

std::string ProLanModel::ClearQuestion() {
  return Utf8ToCp932Lossy(
      "データを読込んだ状態では、\r\n該当スロットのセットアップ情報とメンテナンス情報がクリアされます。\r\n"
      "画面更新(表示スロットの切替又は画面を閉じて開き直す。）の後に、\r\n"
      "該当スロットのみデータ再読込を行って下さい。\r\n\r\n継続しますか？");
}

void ProLanModel::Load() {
  const AppState& app = App();
  const std::int16_t model = app.ModelKind;
  rows = {};
  for (int s = 1; s < kProLanSlots; ++s) {
    ProLanRow& row = rows[static_cast<std::size_t>(s)];
    // Slots 1 to 12 get 11 positions, slots 13 and 14 get 12. Slot 0 keeps an empty list.
    for (int e = 0; e <= 9; ++e) row.entries.push_back(e);
    if (s >= 13) row.entries.push_back(kEntryCustom);
    row.entries.push_back(kEntryZtls);
    const SlotTableEntry& t = app.ini.SlotTable[static_cast<std::size_t>(s)];
    if (t.bEnable != 0) {
      const int pos = LoadPositionOfCode(t.itejun, s, model);
      if (pos >= 0 && pos < static_cast<int>(row.entries.size())) Place(s, pos);
    } else {
      row.enabled = false;
    }
    // Ok empties encryption states before it asks its question; after No, SetProtocolCombos puts
    // them back from this copy.
    savedCrypt_[static_cast<std::size_t>(s)] = app.ZgCryptState[static_cast<std::size_t>(s)];
  }
  if (model == kModelTq5160) rows[0].enabled = false;
  if (model == kModelTq5130) {
    // Replaces the flags set above, so on this model slot 13 is enabled whatever its bEnable says.
    for (int s = 0; s < kProLanSlots; ++s) rows[static_cast<std::size_t>(s)].enabled = s == 13;
    ProLanRow& row = rows[13];
    row.entries.resize(kModel3ListLength);
    // A position cut off by the shorter list, such as 8 for 全銀TCP, becomes no selection. The row
    // is not marked chosen, so its stored code survives OK.
    if (row.selected >= kModel3ListLength) row.selected = -1;
  }
  for (int s = 0; s < kProLanSlots; ++s) {
    const LanAddr& a = app.ini.SlotLanAddr[static_cast<std::size_t>(s)];
    auto& boxes = rows[static_cast<std::size_t>(s)].boxes;
    for (int k = 0; k < 4; ++k) boxes[static_cast<std::size_t>(k)] = std::to_string(a.ip[k]);
    boxes[4] = std::to_string(a.port);
  }
}

void ProLanModel::Select(int slot, int position) {
  if (slot < 1 || slot >= kProLanSlots) return;
  ProLanRow& row = rows[static_cast<std::size_t>(slot)];
  // -1 is accepted and means no selection. A refused position returns before chosen is set, so it
  // cannot count as a change at OK.
  if (position < -1 || position >= static_cast<int>(row.entries.size())) return;
  Place(slot, position);
  row.chosen = true;
}

void ProLanModel::Place(int slot, int position) {
  if (slot < 1 || slot >= kProLanSlots) return;
  ProLanRow& row = rows[static_cast<std::size_t>(slot)];
  if (position < -1 || position >= static_cast<int>(row.entries.size())) return;
  row.selected = position;
  // The TQ-5160's custom protocol always runs on port 999.
  if (App().ModelKind == kModelTq5160 && slot >= 13) {
    const bool custom = position >= 0 && row.entries[static_cast<std::size_t>(position)] == kEntryCustom;
    // Leaving カスタム enables the port box again, but Place does not bring back the port that 999
    // replaced.
    if (custom) row.boxes[4] = "999";
    row.portEnabled = !custom;
  }
}

std::int32_t ProLanModel::ChosenKind(int slot) const {
  if (slot == 0) return 1;
  const ProLanRow& row = rows[static_cast<std::size_t>(slot)];
  // An unchosen row reports the kind in force, so Ok sees no change for it. Slot 0 has no list and
  // counts as kind 1.
  if (!row.chosen || row.selected < 0 || row.selected >= static_cast<int>(row.entries.size()))
    return App().SlotProtocol[static_cast<std::size_t>(slot)];
  return ProtocolEntries()[static_cast<std::size_t>(row.entries[static_cast<std::size_t>(row.selected)])].slotProtocol;
}

void ProLanModel::SetProtocolCombos(const std::array<std::int32_t, kProLanSlots>& kinds) {
  AppState& app = App();
  for (int s = 1; s < kProLanSlots; ++s) {
    const std::int32_t kind = kinds[static_cast<std::size_t>(s)];
    const int pos = PositionOfKind(kind, s);
    if (pos >= 0 && pos < static_cast<int>(rows[static_cast<std::size_t>(s)].entries.size())) Place(s, pos);
    // Place does not touch this flag; without the reset the next OK would take the restored
    // selection as a new choice.
    rows[static_cast<std::size_t>(s)].chosen = false;
    if (IsZenginCryptKind(kind))
      app.ZgCryptState[static_cast<std::size_t>(s)] = savedCrypt_[static_cast<std::size_t>(s)];
  }
}

bool ProLanModel::Ok(const ProLanHooks& hooks) {
  AppState& app = App();
  SetupState& setup = Setup();
  ShellState& pc = Shell();

  // The slots whose protocol changes while data of theirs is loaded.
  std::vector<int> changed;
  for (int s = 0; s < kProLanSlots; ++s)
    pc.KindBeforeChange[static_cast<std::size_t>(s)] = app.SlotProtocol[static_cast<std::size_t>(s)];
  for (int s = 0; s < kProLanSlots; ++s) {
    const std::size_t i = static_cast<std::size_t>(s);
    const std::int32_t inForce = app.SlotProtocol[i];
    if (ChosenKind(s) == inForce) continue;
    // A slot with neither setup nor maintenance data loaded changes without a question and needs
    // no clearing.
    if (setup.SlotLoaded[i] != 0 || app.MaintInfoPresent[i] != 0) changed.push_back(s);
    if (IsZenginCryptKind(inForce)) app.ZgCryptState[i] = ZgCryptStateEntry{};
  }
  pc.KindChangePending = kFlagSet;

  if (!changed.empty()) {
    // Without a dialog service the answer stays No, so the slots keep their loaded data.
    std::int16_t answer = kAnswerNo;
    if (Ui().dialogs) {
      MessageRequest req;
      req.text = ClearQuestion();
      req.title = app.AppTitle;
      req.buttons = MsgButtons::YesNo;
      req.icon = MsgIcon::Exclamation;
      req.defaultButton = 1;
      answer = Ui().dialogs->Message(req);
    }
    if (answer != kAnswerYes) {
      SetProtocolCombos(pc.KindBeforeChange);
      return false;
    }
    for (int s : changed) {
      const std::size_t i = static_cast<std::size_t>(s);
      setup.SlotLoaded[i] = 0;
      if (Ui().ztcp) Ui().ztcp->com34clr_slot(static_cast<std::int16_t>(s));
      if (Ui().cus) Ui().cus->ClearCusText(static_cast<std::int16_t>(s));
      if (Ui().ztls) Ui().ztls->InitExpParamTlsSlot(static_cast<std::int16_t>(s));
      app.MaintInfoPresent[i] = 0;
    }
    // This redraw runs before the new protocols are stored below, so the hook still sees the old
    // SlotProtocol with the data already cleared.
    if (!NoChildWindowOpen() && hooks.dispActiveForm) hooks.dispActiveForm();
  }

  // Protocols of the slots of the model.
  for (int s = 1; s < kProLanSlots; ++s) {
    const std::size_t i = static_cast<std::size_t>(s);
    const ProLanRow& row = rows[i];
    if (app.ini.SlotTable[i].bEnable == 0 || !row.chosen) continue;
    if (row.selected < 0 || row.selected >= static_cast<int>(row.entries.size())) continue;
    // Position 10 of slot 5 holds index 11, so code 83 is stored; the same position of slot 13
    // holds index 10 and stores 82.
    const ProtocolEntry& e = ProtocolEntries()[static_cast<std::size_t>(row.entries[static_cast<std::size_t>(row.selected)])];
    app.ini.SlotTable[i].itejun = static_cast<std::int16_t>(e.itejun);
    app.SlotProtocol[i] = e.slotProtocol;
    app.SlotLayoutX25[i] = e.layoutX25;
  }

  // Addresses and ports, corrected in the boxes first.
  for (int s = 0; s < kProLanSlots; ++s) {
    const std::size_t i = static_cast<std::size_t>(s);
    auto& boxes = rows[i].boxes;
    LanAddr& a = app.ini.SlotLanAddr[i];
    for (int k = 0; k < 4; ++k) {
      // For example 300 becomes 255 and an empty octet 0. Disabled rows pass through here too.
      a.ip[k] = BoxValue(boxes[static_cast<std::size_t>(k)], 0, 255);
      boxes[static_cast<std::size_t>(k)] = std::to_string(a.ip[k]);
    }
    // An empty box counts as 0, which the lower bound turns into port 1.
    a.port = BoxValue(boxes[4], 1, 32767);
    boxes[4] = std::to_string(a.port);
  }

  // Called after the stores above, so the hook sees the new kinds and addresses.
  if (hooks.setTcpMenuState) hooks.setTcpMenuState();
  // The slots now running code 83 get their certificate folders.
  if (Ui().ztls) Ui().ztls->MakeCertificateFolder();
  return true;
}

}  // namespace kiptel
