/*
 * Builds a modal dialog with two masked boxes and stores the accepted password in one slot's entry
 * of App().ZgCryptState. PassField picks the string in that entry from kind_, so the constructor
 * reads and OnOk writes the same one. Edits pass through OnChanged, so OnOk checks text already
 * reduced to the allowed characters. ShowZgPassDialog and the ZgPassPrompt methods run the dialog
 * for the current slot.
 */
#include "app/zgpkg/qt/passdlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/ui_services.h"
#include "app/zgpkg/record.h"

namespace kiptel {

ZgPassDialog::ZgPassDialog(ZgPassKind kind, int slot, QWidget* parent) : QDialog(parent), kind_(kind), slot_(slot) {
  const ZgPassTexts texts = PassDialogTexts(kind);
  setObjectName(kind == ZgPassKind::Auth ? "frmZGAuthPass" : "frmZGConPass");
  setWindowTitle(ui::FromCp932(texts.caption));
  setModal(true);

  auto* frame = new QGroupBox(ui::FromCp932(texts.frame), this);
  frame->setObjectName("PassFrame");
  auto* grid = new QGridLayout(frame);
  const std::string* labels[2] = {&kZgPassLabel0, &kZgPassLabel1};
  std::string current;
  // A slot out of range leaves `current` empty. OnOk makes the same test, so the dialog still
  // opens but stores nothing.
  if (slot_ >= 0 && slot_ < kZgSlotCount) current = PassField(App().ZgCryptState[static_cast<std::size_t>(slot_)], kind_);
  for (int i = 0; i < 2; ++i) {
    auto* label = new QLabel(ui::FromCp932(*labels[i]), frame);
    label->setObjectName(QString::fromStdString(ControlName("PassLabel", i)));
    QLineEdit* box = ui::NamedEdit(frame, QString::fromStdString(ControlName("PassText", i)), kZgPassMax);
    ui::MaskBox(box);
    // The password characters alone: the keys, a paste and a drop keep to
    // them before the length cuts.
    ui::FilterKeys(box, [](int key) { return key >= 0x21 && key <= 0x7E && key != '"'; });
    // This runs before textChanged is connected, so OnChanged does not see the stored password and
    // FilterPassText has to reduce it here. Both boxes start with the same text.
    box->setText(QString::fromLatin1(FilterPassText(current).c_str()));
    boxes_[i] = box;
    grid->addWidget(label, i, 0);
    grid->addWidget(box, i, 1);
    connect(box, &QLineEdit::textChanged, this, [this, box] { OnChanged(box); });
  }

  auto* ok = new QPushButton(ui::FromCp932(kZgPassOk), this);
  ok->setObjectName("cmdOK");
  ui::DefaultButton(ok);
  auto* cancel = new QPushButton(ui::FromCp932(kZgPassCancel), this);
  cancel->setObjectName("cmdCAN");
  ui::CancelButton(cancel);
  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
}

void ZgPassDialog::OnChanged(QLineEdit* box) {
  // Only printable single-byte characters other than the double quote stay.
  const QString text = box->text();
  QString kept;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x21 && u <= 0x7E && u != u'"') kept.append(c);
  }
  // For "p q" the first pass keeps "pq" and sets it; the nested call finds "pq" equal to its own
  // text and changes nothing. The cursor then stands at 2, the end.
  if (kept != text) {
    box->setText(kept);  // re-enters once with the filtered text
    box->setCursorPosition(static_cast<int>(kept.size()));
  }
}

void ZgPassDialog::OnOk() {
  // The filter leaves only ASCII, so one byte is one character and the size compared with
  // kZgPassMin below is a character count.
  const std::string a = boxes_[0]->text().toStdString();
  const std::string b = boxes_[1]->text().toStdString();
  const QString title = ui::FromCp932(App().AppTitle);
  // A refusal leaves the focus in the box refused (the first one too short,
  // the repeat that differs), its text selected for typing over.
  const auto refused = [this](QLineEdit* box) {
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
  };
  switch (CheckPassPair(a, b)) {
    case ZgPassCheck::Length:
      ui::Dialogs::Message(this, ui::FromCp932(kZgPassLengthMsg), title);
      // The Length result does not tell which box failed, so the first is measured again; if it is
      // long enough, the second gets the focus.
      refused(a.size() < static_cast<std::size_t>(kZgPassMin) ? boxes_[0] : boxes_[1]);
      return;
    case ZgPassCheck::Mismatch:
      ui::Dialogs::Message(this, ui::FromCp932(kZgPassMismatchMsg), title);
      refused(boxes_[1]);
      return;
    case ZgPassCheck::Ok:
      break;
  }
  if (slot_ >= 0 && slot_ < kZgSlotCount) PassField(App().ZgCryptState[static_cast<std::size_t>(slot_)], kind_) = a;
  accept();
}

void ShowZgPassDialog(ZgPassKind kind, QWidget* parent) {
  // The slot number is copied into the dialog, so reading and storing use the same entry even if
  // CurSlot changes while exec() runs.
  ZgPassDialog dlg(kind, App().CurSlot, parent);
  dlg.exec();
}

void ZgPassPrompt::AskAuthPassword() { ShowZgPassDialog(ZgPassKind::Auth, parent_); }
void ZgPassPrompt::AskAccessPassword() { ShowZgPassDialog(ZgPassKind::Access, parent_); }

}  // namespace kiptel
