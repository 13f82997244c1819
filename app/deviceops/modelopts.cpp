#include "app/deviceops/modelopts.h"

#include "app/services/ui_services.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

void Mark(const std::string& item, bool on) {
  if (MainWindowPort* w = Ui().mainWindow) w->SetMenu(item, MenuProp::Checked, on);
}

void Enable(const std::string& item, bool on) {
  if (MainWindowPort* w = Ui().mainWindow) w->SetMenu(item, MenuProp::Enabled, on);
}

void MarkPair(const char* array, int ticked) {
  Mark(ControlName(array, 0), ticked == 0);
  Mark(ControlName(array, 1), ticked == 1);
}

std::int16_t Tell(const char* utf8, MsgButtons buttons) {
  if (!Ui().dialogs) return buttons == MsgButtons::YesNo ? kAnswerNo : kAnswerOk;
  MessageRequest req;
  req.text = Utf8ToCp932Lossy(utf8);
  req.title = App().AppTitle;
  req.buttons = buttons;
  return Ui().dialogs->Message(req);
}

ZgCryptStateEntry* CurrentCrypt() {
  AppState& app = App();
  if (app.CurSlot < 0 || app.CurSlot >= static_cast<int>(app.ZgCryptState.size())) return nullptr;
  return &app.ZgCryptState[static_cast<std::size_t>(app.CurSlot)];
}

constexpr const char kCannotDelete[] = "ｱｸｾｽ制御状態のため、ﾊﾟｽﾜｰﾄﾞは削除できません。";
constexpr const char kCannotSet[] = "ｱｸｾｽ制御状態のため、ﾊﾟｽﾜｰﾄﾞは設定できません。";
constexpr const char kAskDelete[] = "ﾊﾟｽﾜｰﾄﾞを削除してよろしいですか？";

}  // namespace

int TqChangeInitialOption(std::int16_t modelKind) {
  if (modelKind == kModelTq5180) return 0;
  if (modelKind == kModelTq5130) return 2;
  return 1;
}

void TqChangeOk(int option) {
  if (option < 0 || option > 2) return;
  App().NextModelKind = static_cast<std::int16_t>(option + 1);
}

void ChooseMcuFormat(bool current) {
  App().NewMcuFormat = current ? -1 : 0;
  Mark("menuNEWMCU", current);
  Mark("menuOLDMCU", !current);
}

void ChooseMaintInfoKind(int index) {
  if (index != 0 && index != 1) return;
  MarkPair("menuZtismenttSet", index);
  App().MaintInfoKind = index == 0 ? -1 : 0;
}

void ChooseAuthEncryption(int index, const PasswordDialog& authPassDialog) {
  ZgCryptStateEntry* z = CurrentCrypt();
  if (!z) return;
  if (index == 1) {
    if (authPassDialog) authPassDialog();
    z = CurrentCrypt();
    if (z->AuthPw.empty()) return;
    MarkPair("menuOptionAuSel", 1);
    if (z->Mode == 0) z->Mode = 1;
    Enable("menuOptionCon", true);
  } else if (index == 0) {
    if (z->Mode != 0 && ZgUnderAccessControl(*z)) {
      Tell(kCannotDelete, MsgButtons::Ok);
      return;
    }
    if (!z->AuthPw.empty() && Tell(kAskDelete, MsgButtons::YesNo) != kAnswerYes) return;
    MarkPair("menuOptionAuSel", 0);
    z->Mode = 0;
    z->AuthPw.clear();
    Enable("menuOptionCon", false);
    MarkPair("menuOptionConSel", 0);
    z->AccessPw.clear();
  }
}

void ChooseAccessControl(int index, const PasswordDialog& conPassDialog) {
  ZgCryptStateEntry* z = CurrentCrypt();
  if (!z) return;
  if (index == 1) {
    if (z->Mode == 2 && ZgUnderAccessControl(*z)) {
      Tell(kCannotSet, MsgButtons::Ok);
      return;
    }
    if (conPassDialog) conPassDialog();
    z = CurrentCrypt();
    if (z->AccessPw.empty()) return;
    MarkPair("menuOptionConSel", 1);
    z->Mode = 2;
  } else if (index == 0) {
    if (z->Mode != 0 && ZgUnderAccessControl(*z)) {
      Tell(kCannotDelete, MsgButtons::Ok);
      return;
    }
    if (!z->AccessPw.empty() && Tell(kAskDelete, MsgButtons::YesNo) != kAnswerYes) return;
    MarkPair("menuOptionConSel", 0);
    z->Mode = 1;
    z->AccessPw.clear();
  }
}

}  // namespace kiptel
