// A private run state, setup state and recording dialogs for one test.
#pragma once

#include "app/services/appstate.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiptel::setup_test {

// Records every message box and answers OK.
class RecordingDialogs : public Dialogs {
 public:
  std::int16_t Message(const MessageRequest& req) override {
    messages.push_back(req);
    return kAnswerOk;
  }
  std::optional<std::string> Input(const InputRequest&) override {
    ADD_FAILURE() << "unexpected input box";
    return std::nullopt;
  }
  std::optional<std::string> File(const FileDialogRequest&) override {
    ADD_FAILURE() << "unexpected file dialog";
    return std::nullopt;
  }
  std::vector<MessageRequest> messages;
};

struct SetupEnv {
  AppState app;
  SetupState setup{&app.SlotLayoutX25};
  RecordingDialogs dialogs;
  SetupCtx ctx{app, setup, &dialogs};

  // Gives a slot a protocol code the way the ini reader does.
  void SetProtocol(int slot, int code) {
    app.ini.SlotTable[slot].itejun = static_cast<std::int16_t>(code);
    app.SlotProtocol[slot] = SlotProtocolForCode(code);
    app.SlotLayoutX25[slot] = LayoutX25ForCode(code);
  }
};

// CP932 bytes of UTF-8 text (cross-checks the byte literals of the code).
inline std::string Sj(const char* utf8) {
  auto s = Utf8ToCp932(utf8);
  EXPECT_TRUE(s.has_value()) << utf8;
  return s.value_or(std::string());
}

inline void Put32(std::span<std::uint8_t> cb, std::size_t off, std::int32_t v) {
  PutLE32(cb, off, static_cast<std::uint32_t>(v));
}
inline void PutOctets(std::span<std::uint8_t> cb, std::size_t off, std::int32_t a, std::int32_t b, std::int32_t c,
                      std::int32_t d) {
  Put32(cb, off, a);
  Put32(cb, off + 4, b);
  Put32(cb, off + 8, c);
  Put32(cb, off + 12, d);
}

}  // namespace kiptel::setup_test
