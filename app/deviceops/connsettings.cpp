#include "app/deviceops/connsettings.h"

#include <cmath>

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/services/errmsg.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "platform/cp932.h"

namespace kiptel {

std::string NextStartConnectionMessage() {
  return Utf8ToCp932Lossy("変更した接続先は、次回起動時から有効になります");
}

void ChooseConnectionKind(int index) {
  if (index != 0 && index != 1) return;
  AppState& app = App();
  const bool lan = index == 0;
  if (MainWindowPort* w = Ui().mainWindow) {
    w->SetMenu(ControlName("menuJointSet", 0), MenuProp::Checked, lan);
    w->SetMenu(ControlName("menuJointSet", 1), MenuProp::Checked, !lan);
  }
  app.ini.bLanCon = lan ? -1 : 0;
  const bool inForce = (app.ConnIsLan != 0) == lan;
  if (!inForce && Ui().dialogs) {
    MessageRequest req;
    req.text = NextStartConnectionMessage();
    req.buttons = MsgButtons::Ok;
    Ui().dialogs->Message(req);  // the default title
  }
}

int ComDialogInitialOption(std::int32_t storedPort) { return storedPort >= 0 && storedPort <= 3 ? storedPort : -1; }

void ApplyComPort(int newPort) {
  if (newPort < 0 || newPort > 3) return;
  AppState& app = App();
  DeviceApi* dev = Device();
  const std::int32_t old = app.ini.iComPort;
  const bool lan = app.ConnIsLan != 0;
  if (dev && old >= 0 && old <= 3) {
    if (lan) {
      dev->CleanupWinsock();
    } else {
      dev->RestoreCom(old);
      dev->CloseCom(old);
    }
  }
  app.ini.iComPort = newPort;
  if (!dev) return;
  if (lan) {
    // As the main window starts the LAN library: version 2.0, waits 20 s and 120 s.
    dev->StartupWinsock(2, 0);
    dev->SetWSTOut(20, 120);
  } else {
    const std::int32_t opened = dev->OpenCom(newPort);
    dev->SaveCom(newPort);
    dev->InitCom(newPort);
    // A port that cannot be opened (missing, taken, no access) is said at
    // once, not found out by the next device operation.
    if (opened != 0) ShowErrMsg(opened);
  }
}

std::int32_t TftpPortOfText(std::string_view text) {
  return HeldValText(text, 1, 65535);
}

std::string TftpPortText(std::string_view text) { return std::to_string(TftpPortOfText(text)); }

}  // namespace kiptel
