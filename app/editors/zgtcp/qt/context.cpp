/*
 * Gives the pages access to the slot's record, its access lock and the message boxes. Ext() is for
 * a loaded slot; Shown() also works without one.
 */
#include "app/editors/zgtcp/common.h"
#include "app/editors/zgtcp/qt/pages.h"

namespace kiptel::setup::ztcp {

ZtcpExtRecord& SheetContext::Ext() const { return ZgPkg().ztcp[static_cast<std::size_t>(b_.Slot())]; }

const ZtcpExtRecord& SheetContext::Shown() const {
  // Built once, on first use, and const, so no page can write to it.
  static const ZtcpExtRecord empty = [] {
    ZtcpExtRecord r;
    ClearZtcpRecord(r);
    return r;
  }();
  return Loaded() ? Ext() : empty;
}

bool SheetContext::Locked() const {
  return ZgUnderAccessControl(app_.ZgCryptState[static_cast<std::size_t>(b_.Slot())]);
}

void SheetContext::Message(std::string_view textUtf8, std::string_view titleUtf8, MsgIcon icon) {
  if (dialogs_ == nullptr) return;
  MessageRequest req;
  req.text = Cp(textUtf8);
  req.title = titleUtf8.empty() ? app_.AppTitle : Cp(titleUtf8);
  req.icon = icon;
  dialogs_->Message(req);
}

}  // namespace kiptel::setup::ztcp
