// Recording fakes of the windows the core talks to (app/services/ui_services.h).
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

#include "app/services/ui_services.h"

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

// A window's controls by name. Controls exist once added; reaching a control
// that was not added fails the running test.
class FakeForm : public FormAccess {
 public:
  struct Control {
    std::string text;
    bool checked = false;
    bool enabled = true;
    int listIndex = -1;
    std::vector<std::string> items;
  };
  // Adds the control (or returns the one of that name).
  Control& Add(const std::string& name) { return controls_[name]; }
  // The control, or null.
  Control* Find(const std::string& name);

  std::optional<std::string> Text(const std::string& control) override;
  bool SetText(const std::string& control, const std::string& text) override;
  std::optional<bool> Checked(const std::string& control) override;
  bool SetChecked(const std::string& control, bool on) override;
  std::optional<bool> Enabled(const std::string& control) override;
  bool SetEnabled(const std::string& control, bool on) override;
  std::optional<int> ListIndex(const std::string& control) override;
  bool SetListIndex(const std::string& control, int index) override;
  std::optional<int> ListCount(const std::string& control) override;
  std::optional<std::string> ListText(const std::string& control, int item) override;

  // Every setter call, as "<control>=<value>".
  std::vector<std::string> writes;

 private:
  Control* Reach(const std::string& name);
  std::map<std::string, Control> controls_;
};

// Fakes of the Zengin package services: each call is logged as "<method>
// <slot>" (and further arguments), results come from `results` by method
// name (0 when not set), package texts from `text` by slot (WriteExpParam,
// WriteExpParamCus, JtsText; the readers store what they were given there),
// side files of a setup-file save from `side` by slot.
struct FakePackageLog {
  std::vector<std::string> calls;
  std::map<std::string, std::int32_t> results;
  std::map<int, std::string> text;
  std::map<int, std::string> refusal;  // SetupFileTextRefusal by slot (empty when not set)
  std::int32_t Result(const std::string& method, std::int32_t fallback = 0) const;
  std::string Refusal(int slot) const;
};

class FakeZtcpPackage : public ZtcpPackageService, public FakePackageLog {
 public:
  std::map<int, std::vector<SetupSideFile>> side;
  std::string cipherKeyText;  // what CipherKeyText gives (false when empty); ReadCipherKeyText stores here

  std::int32_t DataKobReadExp(std::int16_t slot) override;
  std::int32_t DataKobWriteExp(std::int16_t slot) override;
  void DefaultExpansionZTCP(std::int16_t slot) override;
  void com34clr_slot(std::int16_t slot) override;
  std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf) override;
  std::int32_t SetupFilePackage(std::int16_t slot, const std::filesystem::path& setupFile, std::string& section,
                                std::vector<SetupSideFile>& sideFiles) override;
  std::int32_t ReadSetupFilePackage(std::int16_t slot, const std::vector<std::vector<std::string>>& items,
                                    const std::filesystem::path& setupFile) override;
  // refusal[slot] (not logged: the read asks it of every slot it reads).
  std::string SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>& items) override;
  std::filesystem::path GetFnId_rsa(std::int16_t slot) override;
  bool CipherKeyText(std::string& out) override;
  void ReadCipherKeyText(std::string_view text) override;
  std::string JtsText(std::int16_t slot) override;
  void ReadJtsText(std::int16_t slot, std::string_view text) override;
  std::int32_t ReadExpParamText(std::int16_t slot, std::string_view text) override;
  std::int32_t TestRecv() override;
  std::int32_t TestSend() override;
};

class FakeZtlsPackage : public ZtlsPackageService, public FakePackageLog {
 public:
  std::int32_t DataKobReadExp(std::int16_t slot) override;
  std::int32_t DataKobWriteExp(std::int16_t slot) override;
  void DefaultExpansionZtls(std::int16_t slot) override;
  void InitExpParamTlsSlot(std::int16_t slot) override;
  std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf, bool setupFile) override;
  std::int32_t ReadSetupFileTls(std::int16_t slot, const std::vector<std::vector<std::string>>& items) override;
  // refusal[slot] (not logged).
  std::string SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>& items) override;
  std::int32_t ReadPackageArchive(std::int16_t slot, const std::filesystem::path& archive) override;
  std::int32_t MakePackageArchive(std::int16_t slot, std::vector<std::uint8_t>& archive) override;
  // The text of `missing[slot]` (empty: every certificate there).
  std::string MissingCertificatesText(std::int16_t slot) override;
  void MakeCertificateFolder() override;
  // The answer of results["AskDeleteCertificateFolder"]: 0 Keep, 1 Delete, 2 Cancel.
  CertExit AskDeleteCertificateFolder() override;
  void DeleteCertificateFolder() override;
  std::map<int, std::string> missing;
};

class FakeCusPackage : public CusPackageService, public FakePackageLog {
 public:
  std::int16_t WriteExpParamCus(std::string& out, std::int16_t slot, bool crlf) override;
  // The lines of text[slot] but its "filever=2" lines, which the setup
  // file's form of text[slot] holds (not logged).
  std::vector<std::string> CusText(std::int16_t slot) override;
  void ReadCusText(std::int16_t slot, std::string_view text) override;
  void ClearCusText(std::int16_t slot) override;
};

class FakeChildWindows : public ChildWindows {
 public:
  // The answer the window of `kind` gives to QuerySlotChange (default 0).
  std::map<int, std::int32_t> slotChangeAnswer;

  std::int32_t QuerySlotChange(int kind, std::int16_t slot) override;
  void Unload(int kind) override;
  void SetCaption(int kind, const std::string& caption) override;
  // The form of `kind` when the test added one to `forms`, else null.
  FormAccess* ChildForm(int kind) override;

  std::map<int, FakeForm> forms;
  std::vector<std::pair<int, std::int16_t>> queried;  // kind, slot
  std::vector<int> unloaded;
  std::map<int, std::string> captions;
};

// All the fakes, installed into Ui() for the lifetime of the object.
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
  FakeZtcpPackage ztcp;
  FakeZtlsPackage ztls;
  FakeCusPackage cus;

 private:
  UiServices saved_;
};

}  // namespace kiptel::testing
