// The Qt side of the core's window interfaces: message boxes, input boxes
// and file dialogs asked for in CP932 bytes, shown through ui::Dialogs.
#pragma once

#include "app/services/ui_services.h"

class QString;

namespace kiptel::ui {

QString FromCp932(const std::string& bytes);
std::string ToCp932(const QString& text);

class CoreDialogs : public kiptel::Dialogs {
 public:
  std::int16_t Message(const MessageRequest& req) override;
  std::optional<std::string> Input(const InputRequest& req) override;
  std::optional<std::string> File(const FileDialogRequest& req) override;
};

}  // namespace kiptel::ui
