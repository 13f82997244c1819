// Recording fakes of the windows the core talks to (app/common/ui_services.h).
//
// Each fake records every call and answers from a script. A dialog that the
// script did not expect fails the running test (and answers Cancel / No),
// as does a script answer left over when the fake is destroyed.
//
//   FakeUi ui;                       // installs itself into Ui(), removes itself at the end
//   ui.dialogs.ExpectMessage(kAnswerYes);
//   ... code under test ...
//   EXPECT_EQ(ui.dialogs.messages().at(0).text, "...");
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/common/ui_services.h"

namespace kiptel::testing {

class FakeDialogs : public Dialogs {
 public:
  enum class Kind { Message, Input, File };
  struct Call {
    Kind kind;
    MessageRequest message;
    InputRequest input;
    FileDialogRequest file;
  };

  ~FakeDialogs() override;

  // Script: the answer of the next dialog of that kind, in call order.
  void ExpectMessage(std::int16_t answer);
  void ExpectInput(std::optional<std::string> text);
  void ExpectFile(std::optional<std::string> path);
  // Answers every message box with `answer` instead of failing (0: off).
  void AnswerAllMessages(std::int16_t answer) { answerAll_ = answer; }

  std::int16_t Message(const MessageRequest& req) override;
  std::optional<std::string> Input(const InputRequest& req) override;
  std::optional<std::string> File(const FileDialogRequest& req) override;

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<MessageRequest> messages() const;
  // Script answers not used yet.
  std::size_t pending() const { return script_.size(); }
  void Clear();

 private:
  struct Answer {
    Kind kind;
    std::int16_t message = 0;
    std::optional<std::string> text;
  };
  std::optional<Answer> Next(Kind kind, const std::string& what);

  std::deque<Answer> script_;
  std::vector<Call> calls_;
  std::int16_t answerAll_ = 0;
};

class FakeSlotPicker : public SlotPicker {
 public:
  ~FakeSlotPicker() override;
  // Script: OK with these slots ticked (-1), the others 0 ...
  void ExpectOk(std::vector<int> ticked);
  // ... or Cancel.
  void ExpectCancel();

  std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& slotSelected) override;

  const std::vector<std::int16_t>& modes() const { return modes_; }
  std::size_t pending() const { return script_.size(); }

 private:
  std::deque<std::optional<std::vector<int>>> script_;
  std::vector<std::int16_t> modes_;
};

class FakeMainWindow : public MainWindowPort {
 public:
  struct MenuCall {
    std::string item;
    MenuProp prop;
    bool value;
    bool operator==(const MenuCall&) const = default;
  };

  void SetMenu(const std::string& item, MenuProp prop, bool value) override;
  void SetStatusText(int panel, const std::string& text) override;
  void SetEnabled(bool enabled) override;
  void SetActiveChildEnabled(bool enabled) override;
  void BringToFront() override;

  // Last value set for an item's property; nullopt when never set.
  std::optional<bool> Menu(const std::string& item, MenuProp prop) const;
  const std::vector<MenuCall>& menuCalls() const { return menuCalls_; }
  // Current text of a panel (1 to 3).
  std::string Status(int panel) const;
  const std::vector<std::pair<int, std::string>>& statusCalls() const { return statusCalls_; }
  std::optional<bool> enabled;
  std::optional<bool> activeChildEnabled;
  int broughtToFront = 0;

 private:
  std::vector<MenuCall> menuCalls_;
  std::map<std::pair<std::string, MenuProp>, bool> menus_;
  std::vector<std::pair<int, std::string>> statusCalls_;
  std::map<int, std::string> status_;
};

class FakeChildWindows : public ChildWindows {
 public:
  // The answer the window of `kind` gives to QuerySlotChange (default 0).
  std::map<int, std::int32_t> slotChangeAnswer;

  std::int32_t QuerySlotChange(int kind, std::int16_t slot) override;
  void Unload(int kind) override;
  void SetCaption(int kind, const std::string& caption) override;

  std::vector<std::pair<int, std::int16_t>> queried;  // kind, slot
  std::vector<int> unloaded;
  std::map<int, std::string> captions;
};

// All four fakes, installed into Ui() for the lifetime of the object.
class FakeUi {
 public:
  FakeUi();
  ~FakeUi();
  FakeUi(const FakeUi&) = delete;
  FakeUi& operator=(const FakeUi&) = delete;

  FakeDialogs dialogs;
  FakeSlotPicker slotPicker;
  FakeMainWindow mainWindow;
  FakeChildWindows children;

 private:
  UiServices saved_;
};

}  // namespace kiptel::testing
