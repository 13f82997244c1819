#include "app/deviceops/qt/slotproto_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include "app/services/childwin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"

namespace kiptel {
namespace {

const char* const kRowNames[kProLanSlots] = {"MCU", "１", "２", "３", "４", "５", "６", "７",
                                              "８", "９", "Ａ", "Ｂ", "Ｃ", "２", "３"};
// The column headings of each half of a frame, over the list, the four
// address boxes and the port box: the grid lines them up with their
// columns (a heading spaced out with blanks over both halves would set the
// frame's width by itself and squeeze the boxes on a small screen).
struct Heading {
  const char* text;
  int column;
  int span;
};
constexpr Heading kHeadings[] = {{"ﾌﾟﾛﾄｺﾙ", 1, 1}, {"IPｱﾄﾞﾚｽ", 2, 4}, {"ﾎﾟｰﾄ", 6, 1}};

}  // namespace

ProLanSetupDialog::ProLanSetupDialog(const ProLanHooks& hooks, QWidget* parent) : QDialog(parent), hooks_(hooks) {
  setObjectName(QStringLiteral("FrmProLanSetup"));
  setWindowTitle(QStringLiteral("ﾌﾟﾛﾄｺﾙ / LAN設定"));
  auto* layout = new QVBoxLayout(this);
  QGroupBox* frames[2] = {new QGroupBox(this), new QGroupBox(this)};
  QGridLayout* grids[2];
  for (int f = 0; f < 2; ++f) {
    frames[f]->setObjectName(QStringLiteral("Frame%1").arg(f + 1));
    grids[f] = new QGridLayout(frames[f]);
    for (int half = 0; half < 2; ++half) {
      for (int k = 0; k < 3; ++k) {
        const Heading& h = kHeadings[k];
        auto* heading = new QLabel(QString::fromUtf8(h.text), frames[f]);
        heading->setObjectName(QStringLiteral("lblHeading_%1").arg(6 * f + 3 * half + k));
        grids[f]->addWidget(heading, 0, 7 * half + h.column, 1, h.span);
      }
    }
    layout->addWidget(frames[f]);
  }
  for (int s = 0; s < kProLanSlots; ++s) {
    const int f = s <= 12 ? 0 : 1;
    const int index = s <= 12 ? s : s - 13;
    const int gridRow = 1 + index / 2;
    const int col = (index % 2) * 7;
    QWidget* parentFrame = frames[f];
    labels_[s] = new QLabel(QString::fromUtf8(kRowNames[s]), parentFrame);
    labels_[s]->setObjectName(QStringLiteral("Label3_%1").arg(s));
    grids[f]->addWidget(labels_[s], gridRow, col);
    if (s == 0) {
      mcuProtocol_ = new QLabel(QStringLiteral("無手順"), parentFrame);
      mcuProtocol_->setObjectName(QStringLiteral("Label16"));
      grids[f]->addWidget(mcuProtocol_, gridRow, col + 1);
    } else {
      combos_[s] = new QComboBox(parentFrame);
      combos_[s]->setObjectName(QStringLiteral("PCombo_%1").arg(s - 1));
      combos_[s]->setEditable(false);
      grids[f]->addWidget(combos_[s], gridRow, col + 1);
      connect(combos_[s], &QComboBox::activated, this, [this, s](int position) {
        if (showing_) return;
        Collect();
        model_.Select(s, position);
        Show();
      });
    }
    for (int k = 0; k < 5; ++k) {
      const int digits = k < 4 ? 3 : 5;
      QLineEdit* box = ui::NamedEdit(parentFrame, QStringLiteral("Text1_%1").arg(5 * s + k), digits);
      // An octet or a port whole, also on a small screen: the box takes
      // digits only and shows a full-width one narrow ("２５５" shows
      // "255"), so that no value it takes is wider than its digits (boxes
      // as wide as full-width digits would make the dialog wider than a
      // small screen).
      ui::TakesDigits(box);
      ui::FitDigits(box, digits);
      ui::FocusRule(box, ui::OnFocus::SelectAll);  // an address or a port box
      boxes_[static_cast<std::size_t>(5 * s + k)] = box;
      grids[f]->addWidget(box, gridRow, col + 2 + k);
    }
  }
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  ui::CancelButton(cancel);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &ProLanSetupDialog::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  model_.Load();
  Show();
}

void ProLanSetupDialog::Show() {
  showing_ = true;
  for (int s = 0; s < kProLanSlots; ++s) {
    const ProLanRow& row = model_.rows[static_cast<std::size_t>(s)];
    labels_[s]->setEnabled(row.enabled);
    if (s == 0) {
      mcuProtocol_->setEnabled(row.enabled);
    } else {
      QComboBox* c = combos_[s];
      if (c->count() != static_cast<int>(row.entries.size())) {
        c->clear();
        for (int e : row.entries) c->addItem(ui::FromCp932(ProtocolEntryText(e)));
      }
      c->setCurrentIndex(row.selected);
      c->setEnabled(row.enabled);
    }
    for (int k = 0; k < 5; ++k) {
      QLineEdit* box = boxes_[static_cast<std::size_t>(5 * s + k)];
      const QString text = ui::FromCp932(row.boxes[static_cast<std::size_t>(k)]);
      if (box->text() != text) box->setText(text);
      box->setEnabled(row.enabled && (k < 4 || row.portEnabled));
    }
  }
  showing_ = false;
}

void ProLanSetupDialog::Collect() {
  for (int s = 0; s < kProLanSlots; ++s)
    for (int k = 0; k < 5; ++k)
      model_.rows[static_cast<std::size_t>(s)].boxes[static_cast<std::size_t>(k)] =
          ui::ToCp932(boxes_[static_cast<std::size_t>(5 * s + k)]->text());
}

void ProLanSetupDialog::OnOk() {
  Collect();
  const bool close = model_.Ok(hooks_);
  Show();
  if (!close) return;
  accept();
  SaveSettings();  // now, not only at exit: a crash keeps the protocols and addresses
}

ProLanHooks MainWindowProLanHooks(MainWindowBase& w) {
  ProLanHooks hooks;
  hooks.setTcpMenuState = [&w] { w.SetTcpMenuState(); };
  // The active child redraws the data the dialog cleared.
  hooks.dispActiveForm = [&w] {
    if (ChildWindowInterface* child = w.ActiveChild()) child->DispForm();
  };
  return hooks;
}

void ShowProLanSetup(QWidget* parent, const ProLanHooks& hooks) {
  ProLanSetupDialog dlg(hooks, parent);
  dlg.exec();
}

}  // namespace kiptel
