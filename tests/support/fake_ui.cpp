/*
 * Answers the core's dialog, slot picker, main window, child window, form and package service
 * calls from data a test sets up, and logs what was asked. Dialogs and the slot picker take their
 * answers from queues that are used up in call order, while package results and texts come from
 * maps that stay in force from call to call. Wrong use is reported through ADD_FAILURE, which
 * marks the test failed but lets the code go on, so the fakes still hand back a usable value
 * afterwards. FakeUi ties them together: its constructor swaps the fakes into Ui() and its
 * destructor puts the earlier services back.
 */
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

namespace kiptel::testing {

namespace {
const char* KindName(FakeDialogs::Kind k) {
  switch (k) {
    case FakeDialogs::Kind::Message: return "a message box";
    case FakeDialogs::Kind::Input: return "an input box";
    case FakeDialogs::Kind::File: return "a file dialog";
  }
  // Reached only for a value outside the enumerators; it gives the function a result on that path
  // too.
  return "?";
}
}  // namespace

// ADD_FAILURE neither throws nor returns from the test, so it can be used in a destructor.
FakeDialogs::~FakeDialogs() {
  if (!script_.empty()) ADD_FAILURE() << script_.size() << " scripted dialog answer(s) were never used";
}

void FakeDialogs::ExpectMessage(std::int16_t answer) { script_.push_back({Kind::Message, answer, std::nullopt}); }
// A nullopt text is a scripted Cancel, which differs from an empty string, an OK with nothing
// typed.
void FakeDialogs::ExpectInput(std::optional<std::string> text) { script_.push_back({Kind::Input, 0, std::move(text)}); }
void FakeDialogs::ExpectFile(std::optional<std::string> path) { script_.push_back({Kind::File, 0, std::move(path)}); }

// Takes the front answer off the queue even when its kind does not match. With Message, Input
// scripted and a file dialog arriving, the test fails, the Message answer is gone and the next
// dialog is checked against Input. The returned nullopt means the script did not fit; a scripted
// Cancel comes back as an Answer whose text is nullopt.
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
  // Logged before the answer is looked up, so an unexpected dialog also shows up in calls().
  calls_.push_back({Kind::Message, req, {}, {}});
  // A scripted message answer at the front wins over the blanket answer. When the front is an
  // Input or File answer, the blanket answer is given and the queue stays untouched, so that entry
  // still waits for its own dialog.
  if (answerAll_ != 0 && (script_.empty() || script_.front().kind != Kind::Message)) return answerAll_;
  auto a = Next(Kind::Message, req.text);
  // After a script failure the answer is the most negative one the buttons offer: OK when there is
  // nothing else, No for Yes/No, otherwise Cancel.
  if (!a) return req.buttons == MsgButtons::Ok ? kAnswerOk : (req.buttons == MsgButtons::YesNo ? kAnswerNo : kAnswerCancel);
  return a->message;
}

std::optional<std::string> FakeDialogs::Input(const InputRequest& req) {
  calls_.push_back({Kind::Input, {}, req, {}});
  auto a = Next(Kind::Input, req.prompt);
  // The caller sees the same nullopt as for a scripted Cancel; only the recorded test failure
  // tells the two apart.
  if (!a) return std::nullopt;
  return a->text;
}

std::optional<std::string> FakeDialogs::File(const FileDialogRequest& req) {
  calls_.push_back({Kind::File, {}, {}, req});
  // The filter stands in for a prompt here, to identify the dialog in a failure text.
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

// Drops unused answers as well, so the destructor has nothing left to report for them, and
// switches the blanket message answer off.
void FakeDialogs::Clear() {
  script_.clear();
  calls_.clear();
  answerAll_ = 0;
}

FakeSlotPicker::~FakeSlotPicker() {
  if (!script_.empty()) ADD_FAILURE() << script_.size() << " scripted slot-picker answer(s) were never used";
}

// An empty list is still OK, with no slot ticked; Cancel is queued as nullopt instead.
void FakeSlotPicker::ExpectOk(std::vector<int> ticked) { script_.push_back(std::move(ticked)); }
void FakeSlotPicker::ExpectCancel() { script_.push_back(std::nullopt); }

// Returns 0 for OK and 1 for Cancel or a missing script entry. In the latter two cases
// slotSelected keeps what the caller passed in.
std::int16_t FakeSlotPicker::Show(std::int16_t mode, std::array<std::int16_t, 15>& slotSelected) {
  modes_.push_back(mode);
  if (script_.empty()) {
    ADD_FAILURE() << "unexpected slot picker, mode " << mode;
    return 1;
  }
  auto answer = script_.front();
  script_.pop_front();
  if (!answer) return 1;
  // Cleared first so that earlier ticks do not survive an OK. Ticked {0, 3, 20} then sets entries
  // 0 and 3 to -1, and 20 is skipped because the array has 15 entries.
  slotSelected.fill(0);
  for (int s : *answer)
    if (s >= 0 && s < 15) slotSelected[static_cast<std::size_t>(s)] = -1;
  return 0;
}

// Kept twice: the list preserves the order and repeats of the calls, the map holds just the latest
// value for Menu().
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

// A panel that was never written reads the same as one set to an empty text; statusCalls() can
// tell them apart.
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

// The pointer refers into the map, so it stays valid while other forms are added, until this entry
// is erased.
FormAccess* FakeChildWindows::ChildForm(int kind) {
  auto it = forms.find(kind);
  return it == forms.end() ? nullptr : &it->second;
}

// ---- FakeForm -------------------------------------------------------------------

FakeForm::Control* FakeForm::Find(const std::string& name) {
  // A missing control gives null without failing the test, unlike Reach.
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : &it->second;
}

// The lookup behind the FormAccess methods. It carries on after recording the failure, so callers
// have to check for null.
FakeForm::Control* FakeForm::Reach(const std::string& name) {
  Control* c = Find(name);
  if (c == nullptr) ADD_FAILURE() << "the window has no control " << name;
  return c;
}

std::optional<std::string> FakeForm::Text(const std::string& control) {
  if (Control* c = Reach(control)) return c->text;
  return std::nullopt;
}

bool FakeForm::SetText(const std::string& control, const std::string& text) {
  Control* c = Reach(control);
  if (c == nullptr) return false;
  c->text = text;
  // Written after the control was found, so an attempt on a missing control leaves no entry in
  // `writes`.
  writes.push_back(control + "=" + text);
  return true;
}

std::optional<bool> FakeForm::Checked(const std::string& control) {
  if (Control* c = Reach(control)) return c->checked;
  return std::nullopt;
}

bool FakeForm::SetChecked(const std::string& control, bool on) {
  Control* c = Reach(control);
  if (c == nullptr) return false;
  c->checked = on;
  writes.push_back(control + "=" + (on ? "checked" : "unchecked"));
  return true;
}

std::optional<bool> FakeForm::Enabled(const std::string& control) {
  if (Control* c = Reach(control)) return c->enabled;
  return std::nullopt;
}

bool FakeForm::SetEnabled(const std::string& control, bool on) {
  Control* c = Reach(control);
  if (c == nullptr) return false;
  c->enabled = on;
  writes.push_back(control + "=" + (on ? "enabled" : "disabled"));
  return true;
}

std::optional<int> FakeForm::ListIndex(const std::string& control) {
  if (Control* c = Reach(control)) return c->listIndex;
  return std::nullopt;
}

bool FakeForm::SetListIndex(const std::string& control, int index) {
  Control* c = Reach(control);
  if (c == nullptr) return false;
  // -1 means no selection. With three items, -1 to 2 are accepted and 3 fails the test. The size
  // is cast to int because an unsigned comparison would turn -1 into a huge number and reject it.
  if (index < -1 || index >= static_cast<int>(c->items.size())) {
    ADD_FAILURE() << control << ": no list item " << index;
    return false;
  }
  c->listIndex = index;
  // Selecting an item also changes the control's text; setting -1 leaves the old text in place.
  if (index >= 0) c->text = c->items[static_cast<std::size_t>(index)];
  writes.push_back(control + "=#" + std::to_string(index));
  return true;
}

std::optional<int> FakeForm::ListCount(const std::string& control) {
  if (Control* c = Reach(control)) return static_cast<int>(c->items.size());
  return std::nullopt;
}

std::optional<std::string> FakeForm::ListText(const std::string& control, int item) {
  Control* c = Reach(control);
  if (c == nullptr) return std::nullopt;
  // An item out of range gives nullopt but does not fail the test, whereas SetListIndex does.
  if (item < 0 || item >= static_cast<int>(c->items.size())) return std::nullopt;
  return c->items[static_cast<std::size_t>(item)];
}

// ---- package editors ---------------------------------------------------------------

namespace {
std::string Call(const char* method, std::int16_t slot) { return std::string(method) + " " + std::to_string(slot); }

// Puts a space before each bracket so the result can be appended to a log entry: {{"a", "b"},
// {"c"}} becomes " [a b] [c]", and an empty item " []".
std::string Items(const std::vector<std::vector<std::string>>& items) {
  std::string out;
  for (const auto& item : items) {
    out += " [";
    for (std::size_t k = 0; k < item.size(); ++k) out += (k ? " " : "") + item[k];
    out += "]";
  }
  return out;
}
}  // namespace

// The result is not used up: once set, it is returned for each later call of that method until the
// test changes it.
std::int32_t FakePackageLog::Result(const std::string& method, std::int32_t fallback) const {
  auto it = results.find(method);
  return it == results.end() ? fallback : it->second;
}
std::string FakePackageLog::Refusal(int slot) const {
  const auto it = refusal.find(slot);
  return it == refusal.end() ? std::string() : it->second;
}

std::int32_t FakeZtcpPackage::DataKobReadExp(std::int16_t slot) {
  calls.push_back(Call("DataKobReadExp", slot));
  return Result("DataKobReadExp");
}
std::int32_t FakeZtcpPackage::DataKobWriteExp(std::int16_t slot) {
  calls.push_back(Call("DataKobWriteExp", slot));
  return Result("DataKobWriteExp");
}
void FakeZtcpPackage::DefaultExpansionZTCP(std::int16_t slot) { calls.push_back(Call("DefaultExpansionZTCP", slot)); }
void FakeZtcpPackage::com34clr_slot(std::int16_t slot) { calls.push_back(Call("com34clr_slot", slot)); }
std::int16_t FakeZtcpPackage::WriteExpParam(std::string& out, std::int16_t slot, bool crlf) {
  calls.push_back(Call("WriteExpParam", slot) + (crlf ? " crlf" : " lf"));
  // Appends to what the caller already has in `out`. Indexing the map creates an empty text for a
  // slot that was not set, so such a slot adds nothing.
  out += text[slot];
  return static_cast<std::int16_t>(Result("WriteExpParam"));
}
std::int32_t FakeZtcpPackage::SetupFilePackage(std::int16_t slot, const std::filesystem::path& setupFile,
                                               std::string& section, std::vector<SetupSideFile>& sideFiles) {
  // Only the file name is logged, which keeps the expected log entry independent of the test's
  // directory.
  calls.push_back(Call("SetupFilePackage", slot) + " " + setupFile.filename().string());
  // Section and side files replace the caller's contents, unlike the appending WriteExpParam, and
  // are filled in even when the scripted result is an error.
  section = text[slot];
  sideFiles = side[slot];
  return Result("SetupFilePackage");
}
std::int32_t FakeZtcpPackage::ReadSetupFilePackage(std::int16_t slot, const std::vector<std::vector<std::string>>& items,
                                                   const std::filesystem::path& setupFile) {
  calls.push_back(Call("ReadSetupFilePackage", slot) + " " + setupFile.filename().string() + Items(items));
  return Result("ReadSetupFilePackage");
}
std::string FakeZtcpPackage::SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>&) {
  return Refusal(slot);
}
std::filesystem::path FakeZtcpPackage::GetFnId_rsa(std::int16_t slot) {
  calls.push_back(Call("GetFnId_rsa", slot));
  char name[32];
  // Pads the slot to two digits: slot 3 gives Temp/id_rsa03.pub. The path is only composed; no
  // file is created.
  std::snprintf(name, sizeof name, "id_rsa%02d.pub", static_cast<int>(slot));
  return std::filesystem::path("Temp") / name;
}
bool FakeZtcpPackage::CipherKeyText(std::string& out) {
  calls.push_back("CipherKeyText");
  out = cipherKeyText;
  return !cipherKeyText.empty();
}
void FakeZtcpPackage::ReadCipherKeyText(std::string_view t) {
  calls.push_back("ReadCipherKeyText");
  cipherKeyText = std::string(t);
}
std::string FakeZtcpPackage::JtsText(std::int16_t slot) {
  calls.push_back(Call("JtsText", slot));
  return text[slot];
}
void FakeZtcpPackage::ReadJtsText(std::int16_t slot, std::string_view t) {
  calls.push_back(Call("ReadJtsText", slot));
  // Shares the one text per slot with ReadExpParamText and WriteExpParam, so whichever reader ran
  // last decides what is written out.
  text[slot] = std::string(t);
}
std::int32_t FakeZtcpPackage::ReadExpParamText(std::int16_t slot, std::string_view t) {
  calls.push_back(Call("ReadExpParamText", slot));
  // Stored whatever result is scripted, so a failing read still changes the slot's text.
  text[slot] = std::string(t);
  return Result("ReadExpParamText");
}
std::int32_t FakeZtcpPackage::TestRecv() {
  calls.push_back("TestRecv");
  return Result("TestRecv");
}
std::int32_t FakeZtcpPackage::TestSend() {
  calls.push_back("TestSend");
  return Result("TestSend");
}

std::int32_t FakeZtlsPackage::DataKobReadExp(std::int16_t slot) {
  calls.push_back(Call("DataKobReadExp", slot));
  return Result("DataKobReadExp");
}
std::int32_t FakeZtlsPackage::DataKobWriteExp(std::int16_t slot) {
  calls.push_back(Call("DataKobWriteExp", slot));
  return Result("DataKobWriteExp");
}
void FakeZtlsPackage::DefaultExpansionZtls(std::int16_t slot) { calls.push_back(Call("DefaultExpansionZtls", slot)); }
void FakeZtlsPackage::InitExpParamTlsSlot(std::int16_t slot) { calls.push_back(Call("InitExpParamTlsSlot", slot)); }
std::int16_t FakeZtlsPackage::WriteExpParam(std::string& out, std::int16_t slot, bool crlf, bool setupFile) {
  calls.push_back(Call("WriteExpParam", slot) + (crlf ? " crlf" : " lf") + (setupFile ? " setup" : " package"));
  out += text[slot];
  return static_cast<std::int16_t>(Result("WriteExpParam"));
}
std::int32_t FakeZtlsPackage::ReadSetupFileTls(std::int16_t slot, const std::vector<std::vector<std::string>>& items) {
  calls.push_back(Call("ReadSetupFileTls", slot) + Items(items));
  return Result("ReadSetupFileTls");
}
std::string FakeZtlsPackage::SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>&) {
  return Refusal(slot);
}
std::int32_t FakeZtlsPackage::ReadPackageArchive(std::int16_t slot, const std::filesystem::path& archive) {
  calls.push_back(Call("ReadPackageArchive", slot) + " " + archive.filename().string());
  return Result("ReadPackageArchive");
}
std::int32_t FakeZtlsPackage::MakePackageArchive(std::int16_t slot, std::vector<std::uint8_t>& archive) {
  calls.push_back(Call("MakePackageArchive", slot));
  // The "archive" is simply the bytes of the slot's text, which lets a test compare it directly;
  // an empty text gives an empty vector.
  archive.assign(text[slot].begin(), text[slot].end());
  return Result("MakePackageArchive");
}
std::string FakeZtlsPackage::MissingCertificatesText(std::int16_t slot) {
  calls.push_back(Call("MissingCertificatesText", slot));
  const auto it = missing.find(slot);
  return it != missing.end() ? it->second : std::string();
}
void FakeZtlsPackage::MakeCertificateFolder() { calls.push_back("MakeCertificateFolder"); }
ZtlsPackageService::CertExit FakeZtlsPackage::AskDeleteCertificateFolder() {
  calls.push_back("AskDeleteCertificateFolder");
  // The scripted number is cast unchecked, so it has to be one of the CertExit values.
  return static_cast<CertExit>(Result("AskDeleteCertificateFolder", 0));
}
void FakeZtlsPackage::DeleteCertificateFolder() { calls.push_back("DeleteCertificateFolder"); }

std::int16_t FakeCusPackage::WriteExpParamCus(std::string& out, std::int16_t slot, bool crlf) {
  calls.push_back(Call("WriteExpParamCus", slot) + (crlf ? " crlf" : " lf"));
  out += text[slot];
  return static_cast<std::int16_t>(Result("WriteExpParamCus"));
}
// Splits at LF and drops one CR before it. "filever=2\r\na=1\r\n\r\nb" gives "a=1", "" and "b":
// blank lines inside are kept, a last line needs no LF, and a closing LF adds no extra line. The
// views point into text[slot], which must not change during the loop.
std::vector<std::string> FakeCusPackage::CusText(std::int16_t slot) {
  std::vector<std::string> lines;
  std::string_view rest = text[slot];
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line != "filever=2") lines.emplace_back(line);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
  }
  return lines;
}
void FakeCusPackage::ReadCusText(std::int16_t slot, std::string_view t) {
  calls.push_back(Call("ReadCusText", slot));
  // Keeps any "filever=2" line; CusText filters it out on the way back, while WriteExpParamCus
  // returns it.
  text[slot] = std::string(t);
}
void FakeCusPackage::ClearCusText(std::int16_t slot) {
  calls.push_back(Call("ClearCusText", slot));
  text[slot].clear();
}

// ---- FakeUi ---------------------------------------------------------------------------

FakeUi::FakeUi() : saved_(Ui()) {
  // saved_ has copied the earlier services by now, as initializers run before the body. The last
  // two services are null while this object is installed, so code that uses them needs them set in
  // Ui() afterwards.
  Ui() = UiServices{&dialogs, &slotPicker, &mainWindow, &children, &ztcp, &ztls, &cus, nullptr, nullptr};
}

// Runs before the member fakes are destroyed, so Ui() is switched back while they still exist;
// their leftover-script checks follow. Nested FakeUi objects have to end in reverse order, or an
// outer set of services is restored too early.
FakeUi::~FakeUi() { Ui() = saved_; }

}  // namespace kiptel::testing
