// frmSlotSetup: the slot picker window.
#include "app/shell/qt/slotpicker.h"
#include "app/services/qt/keys/keyrules.h"
#include "app/services/qt/focus/taborder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/deviceops/qt/slotproto_dlg.h"
#include "app/services/errmsg.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"

namespace kiptel {
namespace {

// Runs a modal choice of slots and hands the result back as a set of flags and a cancelled mark.
// The model holds the state of the boxes: each click or selection button changes the model first,
// and Refresh then redraws all boxes from it. Opening marks the pick as cancelled in the shared
// application state, and only an accepted OK clears that mark. The mode below is file-wide, so
// other code can ask for it while the dialog is open.
std::int16_t g_pickMode = 0;
std::function<void(QWidget*)> g_protLanDialog;

// Indexed by slot number, 0 to 14. The last two entries repeat the captions of slots 2 and 3, so a
// caption does not identify a slot.
const char* const kBoxCaptions[kAppSlots] = {"MCU",      "ｽﾛｯﾄ 1", "ｽﾛｯﾄ 2", "ｽﾛｯﾄ 3", "ｽﾛｯﾄ 4",
                                             "ｽﾛｯﾄ 5", "ｽﾛｯﾄ 6", "ｽﾛｯﾄ 7", "ｽﾛｯﾄ 8", "ｽﾛｯﾄ 9",
                                             "ｽﾛｯﾄ A", "ｽﾛｯﾄ B", "ｽﾛｯﾄ C", "ｽﾛｯﾄ 2", "ｽﾛｯﾄ 3"};

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press the
  // focused or next one.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

std::int16_t CurrentSlotPickMode() { return g_pickMode; }

// An empty function brings back the built-in dialog in OnProtLan.
void SetProtLanDialog(std::function<void(QWidget*)> show) { g_protLanDialog = std::move(show); }

SlotPickerDialog::SlotPickerDialog(std::int16_t mode, PickFlags& selected, QWidget* parent)
    : QDialog(parent), selected_(selected) {
  setObjectName(QStringLiteral("frmSlotSetup"));
  setWindowTitle(QStringLiteral("ｽﾛｯﾄの設定"));
  setModal(true);
  // The slots in columns of five, in their order down each column; Tab
  // takes them so.
  auto* slotBoxes = new QWidget(this);
  slotBoxes->setObjectName(QStringLiteral("slotBoxes"));
  ui::FlowsInColumns(slotBoxes);
  auto* grid = new QGridLayout(slotBoxes);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int s = 0; s < kAppSlots; ++s) {
    auto* box = new QCheckBox(QString::fromUtf8(kBoxCaptions[s]), slotBoxes);
    box->setObjectName(QStringLiteral("chkSlot_%1").arg(s));
    box->setTristate(true);
    // Qt has already moved the tristate box to its own next state here. Refresh overwrites that
    // with the model's value, so the model alone decides the cycle.
    connect(box, &QCheckBox::clicked, this, [this, s] {
      if (refreshing_) return;
      model_.Toggle(s);
      Refresh();
    });
    boxes_[s] = box;
    // Row is s % 5 and column s / 5: slot 7 lands in row 2 of column 1, both counted from 0.
    grid->addWidget(box, s % 5, s / 5);
  }
  auto* selectRow = new QHBoxLayout;
  QPushButton* all = Button(this, "cmdAll", "全選択");
  QPushButton* reset = Button(this, "cmdReset", "ﾘｾｯﾄ");
  QPushButton* def = Button(this, "cmdDefault", "ﾃﾞﾌｫﾙﾄ");
  protLan_ = Button(this, "cmdProtLanSt", "ﾌﾟﾛﾄｺﾙ / LAN設定");
  for (QPushButton* b : {all, reset, def, protLan_}) selectRow->addWidget(b);
  auto* okRow = new QHBoxLayout;
  okRow->addStretch();
  QPushButton* ok = Button(this, "cmdOk", "OK");
  QPushButton* cancel = Button(this, "cmdCancel", "ｷｬﾝｾﾙ");
  ui::CancelButton(cancel);
  okRow->addWidget(ok);
  okRow->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(slotBoxes);
  layout->addLayout(selectRow);
  layout->addLayout(okRow);

  connect(all, &QPushButton::clicked, this, [this] {
    model_.CheckAll();
    Refresh();
  });
  connect(reset, &QPushButton::clicked, this, [this] {
    model_.CheckReset();
    Refresh();
  });
  connect(def, &QPushButton::clicked, this, [this] {
    model_.CheckDefault();
    Refresh();
  });
  connect(protLan_, &QPushButton::clicked, this, &SlotPickerDialog::OnProtLan);
  connect(ok, &QPushButton::clicked, this, &SlotPickerDialog::OnOk);
  connect(cancel, &QPushButton::clicked, this, &SlotPickerDialog::reject);

  // Load.
  g_pickMode = mode;
  Setup().SlotFailed.fill(0);
  // Confirm and all modes start from the flags passed in; other modes start empty. This must come
  // before the model loads, which takes these flags as input.
  if (mode != kPickModeConfirm && mode != kPickModeAll) selected_.fill(0);
  model_.Load(mode, ProgramPickInputs(selected_));
  for (QPushButton* b : {all, reset, def}) b->setEnabled(model_.SelectButtonsEnabled());
  protLan_->setEnabled(model_.ProtLanEnabled());
  Refresh();
  // Cancel until proven otherwise: whatever way the dialog closes without passing OnOk's end, Show
  // returns 1.
  App().PickCancelled = 1;
}

SlotPickerDialog::~SlotPickerDialog() { g_pickMode = 0; }

void SlotPickerDialog::Refresh() {
  refreshing_ = true;
  for (int s = 0; s < kAppSlots; ++s) {
    const std::int16_t v = model_.Box(s);
    // 0 is unchecked, 2 is the partial mark, and any other value shows as checked.
    boxes_[s]->setCheckState(v == 0 ? Qt::Unchecked : v == 2 ? Qt::PartiallyChecked : Qt::Checked);
    boxes_[s]->setEnabled(model_.BoxEnabled(s));
  }
  refreshing_ = false;
}

void SlotPickerDialog::OnOk() {
  switch (model_.Ok(selected_, App().ini.SlotTable)) {
    case SlotPickModel::OkOutcome::NoSlot:
      ShowErrMsg(kErrNoSlotChosen);
      return;
    case SlotPickModel::OkOutcome::AskNoSlot13:
      // Any answer but Yes keeps the dialog open with the pick still marked as cancelled.
      if (ui::Dialogs::Message(this, ui::FromCp932(kMsgNoSlotChosenAsk), ui::FromCp932(kAppTitleMain),
                               ui::DlgButtons::YesNo) != ui::DlgAnswer::Yes)
        return;
      break;
    case SlotPickModel::OkOutcome::Done:
      break;
  }
  App().PickCancelled = 0;
  g_pickMode = 0;
  accept();
}

// Reached from the cancel button, Esc and the window's close button alike.
void SlotPickerDialog::reject() {
  g_pickMode = 0;
  QDialog::reject();
}

void SlotPickerDialog::OnProtLan() {
  // An installed hook takes precedence; without one the built-in dialog needs the real main
  // window, and nothing opens if there is none.
  if (g_protLanDialog) {
    g_protLanDialog(this);
  } else if (auto* main = dynamic_cast<MainWindow*>(Ui().mainWindow)) {
    ShowProLanSetup(this, MainWindowProLanHooks(*main));
  }
  raise();
  activateWindow();
}

std::int16_t QtSlotPicker::Show(std::int16_t mode, std::array<std::int16_t, 15>& slotSelected) {
  QWidget* parent = nullptr;
  if (auto* main = dynamic_cast<QWidget*>(Ui().mainWindow)) parent = main;
  {
    // The inner block destroys the dialog, which also resets the mode, before the main window is
    // brought forward.
    SlotPickerDialog dlg(mode, slotSelected, parent);
    dlg.exec();
  }
  if (Ui().mainWindow) Ui().mainWindow->BringToFront();
  return App().PickCancelled;
}

}  // namespace kiptel
