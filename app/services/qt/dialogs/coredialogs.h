// The Qt side of the core's window interfaces: message boxes, input boxes
// and file dialogs asked for in CP932 bytes, shown through ui::Dialogs.
#pragma once

#include "app/services/ui_services.h"

class QString;

namespace kiptel::ui {

// The program's text (CP932, a file's name in it as typed: pathtext.h) as
// a window shows it.
QString FromCp932(const std::string& bytes);
// A text of the unit's or of a record's (CP932 bytes that hold no file's
// name) as a window shows it: only what CP932 decodes, each byte that is no
// CP932 character U+FFFD (ShownUnitText).
QString FromUnit(const std::string& bytes);
std::string ToCp932(const QString& text);

class CoreDialogs : public kiptel::Dialogs {
 public:
  std::int16_t Message(const MessageRequest& req) override;
  std::optional<std::string> Input(const InputRequest& req) override;
  std::optional<std::string> File(const FileDialogRequest& req) override;
};

}  // namespace kiptel::ui
