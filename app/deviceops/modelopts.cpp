/*
 * Carries out option choices by writing them to the program state and setting the matching menu
 * check marks. The encryption choices work on the current slot's entry, where mode 0 means no
 * encryption, 1 needs an authentication password and 2 an access password as well. Their menu
 * items are not ticked directly but recomputed from the state once the choice has been handled.
 */
#include "app/deviceops/modelopts.h"

#include "app/services/menustate.h"
#include "app/services/ui_services.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

void Mark(const std::string& item, bool on) {
  if (MainWindowPort* w = Ui().mainWindow) w->SetMenu(item, MenuProp::Checked, on);
}

// The encryption items as the current slot's state has them now.
void ShowCryptState() {
  if (MainWindowPort* w = Ui().mainWindow)
    for (const MenuSetting& s : ComputeCryptMenuState(MenuInputsOfApp())) w->SetMenu(s.item, s.prop, s.value);
}

// Any `ticked` other than 0 or 1 would clear both marks, so the caller checks the index first.
void MarkPair(const char* array, int ticked) {
  Mark(ControlName(array, 0), ticked == 0);
  Mark(ControlName(array, 1), ticked == 1);
}

// With no dialog service a question counts as answered No, so nothing is deleted unconfirmed.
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

// Options 0 to 2 are stored as 1 to 3; any other value leaves NextModelKind as it was.
void TqChangeOk(int option) {
  if (option < 0 || option > 2) return;
  App().NextModelKind = static_cast<std::int16_t>(option + 1);
}

void ChooseMcuFormat(bool current) {
  App().NewMcuFormat = current ? -1 : 0;
  Mark("menuNEWMCU", current);
  Mark("menuOLDMCU", !current);
}

// The stored flag runs opposite to the index: item 0 stores -1 and item 1 stores 0.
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
    // Only mode 0 is raised, so a slot already in mode 2 keeps its access control when the
    // password is entered again. An empty password leaves the mode alone.
    if (!z->AuthPw.empty() && z->Mode == 0) z->Mode = 1;
  } else if (index == 0) {
    if (z->Mode != 0 && ZgUnderAccessControl(*z)) {
      Tell(kCannotDelete, MsgButtons::Ok);
    } else if (z->AuthPw.empty() || Tell(kAskDelete, MsgButtons::YesNo) == kAnswerYes) {
      z->Mode = 0;
      z->AuthPw.clear();
      // The access password goes too, since access control is not offered without an
      // authentication password.
      z->AccessPw.clear();
    }
  }
  ShowCryptState();
}

void ChooseAccessControl(int index, const PasswordDialog& conPassDialog) {
  ZgCryptStateEntry* z = CurrentCrypt();
  if (!z) return;
  if (z->Mode == 0 || z->AuthPw.empty()) {
    // Access control protects encrypted information only.
  } else if (index == 1) {
    if (z->Mode == 2 && ZgUnderAccessControl(*z)) {
      Tell(kCannotSet, MsgButtons::Ok);
    } else {
      if (conPassDialog) conPassDialog();
      z = CurrentCrypt();
      if (!z->AccessPw.empty()) z->Mode = 2;
    }
  } else if (index == 0) {
    if (ZgUnderAccessControl(*z)) {
      Tell(kCannotDelete, MsgButtons::Ok);
    } else if (z->AccessPw.empty() || Tell(kAskDelete, MsgButtons::YesNo) == kAnswerYes) {
      // Back to encryption without access control; AuthPw is kept.
      z->Mode = 1;
      z->AccessPw.clear();
    }
  }
  // Reached after refusals and cancelled dialogs too, so the ticks again match the unchanged
  // state.
  ShowCryptState();
}

}  // namespace kiptel
