#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

namespace kiptel::testing {

namespace {
const char* KindName(FakeDialogs::Kind k) {
  switch (k) {
    case FakeDialogs::Kind::Message: return "a message box";
    case FakeDialogs::Kind::Input: return "an input box";
    case FakeDialogs::Kind::File: return "a file dialog";
  }
  return "?";
}
}  // namespace

FakeDialogs::~FakeDialogs() {
  if (!script_.empty()) ADD_FAILURE() << script_.size() << " scripted dialog answer(s) were never used";
}

void FakeDialogs::ExpectMessage(std::int16_t answer) { script_.push_back({Kind::Message, answer, std::nullopt}); }
void FakeDialogs::ExpectInput(std::optional<std::string> text) { script_.push_back({Kind::Input, 0, std::move(text)}); }
void FakeDialogs::ExpectFile(std::optional<std::string> path) { script_.push_back({Kind::File, 0, std::move(path)}); }

std::optional<FakeDialogs::Answer> FakeDialogs::Next(Kind kind, const std::string& what) {
  if (script_.empty()) {
    ADD_FAILURE() << "unexpected dialog, " << KindName(kind) << ": " << what;
    return std::nullopt;
  }
  Answer a = script_.front();
  script_.pop_front();
  if (a.kind != kind) {
    ADD_FAILURE() << "expected " << KindName(a.kind) << ", got " << KindName(kind) << ": " << what;
    return std::nullopt;
  }
  return a;
}

std::int16_t FakeDialogs::Message(const MessageRequest& req) {
  calls_.push_back({Kind::Message, req, {}, {}});
  if (answerAll_ != 0 && (script_.empty() || script_.front().kind != Kind::Message)) return answerAll_;
  auto a = Next(Kind::Message, req.text);
  if (!a) return req.buttons == MsgButtons::Ok ? kAnswerOk : (req.buttons == MsgButtons::YesNo ? kAnswerNo : kAnswerCancel);
  return a->message;
}

std::optional<std::string> FakeDialogs::Input(const InputRequest& req) {
  calls_.push_back({Kind::Input, {}, req, {}});
  auto a = Next(Kind::Input, req.prompt);
  if (!a) return std::nullopt;
  return a->text;
}

std::optional<std::string> FakeDialogs::File(const FileDialogRequest& req) {
  calls_.push_back({Kind::File, {}, {}, req});
  auto a = Next(Kind::File, req.filter);
  if (!a) return std::nullopt;
  return a->text;
}

std::vector<MessageRequest> FakeDialogs::messages() const {
  std::vector<MessageRequest> out;
  for (const auto& c : calls_)
    if (c.kind == Kind::Message) out.push_back(c.message);
  return out;
}

void FakeDialogs::Clear() {
  script_.clear();
  calls_.clear();
  answerAll_ = 0;
}

FakeSlotPicker::~FakeSlotPicker() {
  if (!script_.empty()) ADD_FAILURE() << script_.size() << " scripted slot-picker answer(s) were never used";
}

void FakeSlotPicker::ExpectOk(std::vector<int> ticked) { script_.push_back(std::move(ticked)); }
void FakeSlotPicker::ExpectCancel() { script_.push_back(std::nullopt); }

std::int16_t FakeSlotPicker::Show(std::int16_t mode, std::array<std::int16_t, 15>& slotSelected) {
  modes_.push_back(mode);
  if (script_.empty()) {
    ADD_FAILURE() << "unexpected slot picker, mode " << mode;
    return 1;
  }
  auto answer = script_.front();
  script_.pop_front();
  if (!answer) return 1;
  slotSelected.fill(0);
  for (int s : *answer)
    if (s >= 0 && s < 15) slotSelected[static_cast<std::size_t>(s)] = -1;
  return 0;
}

void FakeMainWindow::SetMenu(const std::string& item, MenuProp prop, bool value) {
  menuCalls_.push_back({item, prop, value});
  menus_[{item, prop}] = value;
}

void FakeMainWindow::SetStatusText(int panel, const std::string& text) {
  statusCalls_.emplace_back(panel, text);
  status_[panel] = text;
}

void FakeMainWindow::SetEnabled(bool e) { enabled = e; }
void FakeMainWindow::SetActiveChildEnabled(bool e) { activeChildEnabled = e; }
void FakeMainWindow::BringToFront() { ++broughtToFront; }

std::optional<bool> FakeMainWindow::Menu(const std::string& item, MenuProp prop) const {
  auto it = menus_.find({item, prop});
  if (it == menus_.end()) return std::nullopt;
  return it->second;
}

std::string FakeMainWindow::Status(int panel) const {
  auto it = status_.find(panel);
  return it == status_.end() ? std::string() : it->second;
}

std::int32_t FakeChildWindows::QuerySlotChange(int kind, std::int16_t slot) {
  queried.emplace_back(kind, slot);
  auto it = slotChangeAnswer.find(kind);
  return it == slotChangeAnswer.end() ? 0 : it->second;
}

void FakeChildWindows::Unload(int kind) { unloaded.push_back(kind); }
void FakeChildWindows::SetCaption(int kind, const std::string& caption) { captions[kind] = caption; }

FakeUi::FakeUi() : saved_(Ui()) {
  Ui() = UiServices{&dialogs, &slotPicker, &mainWindow, &children};
}

FakeUi::~FakeUi() { Ui() = saved_; }

}  // namespace kiptel::testing
