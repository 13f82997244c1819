#include "app/sheets/qt/userinfo_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/keys/keyrules.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/focus/taborder.h"
#include "app/services/ui_services.h"

namespace kiptel {

namespace {

QLineEdit* Box(QWidget* parent, const UserInfoField& f) {
  QLineEdit* box = ui::NamedEdit(
      parent, QString::fromStdString(f.index < 0 ? std::string(f.control) : ControlName(f.control, f.index)),
      f.maxLength);
  // A box of a few characters (the date's) is as wide as its longest value:
  // that many of the widest character it takes ("２０２６").
  if (f.maxLength > 0) ui::FitWidestChars(box, f.maxLength);
  return box;
}

QLabel* Label(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

}  // namespace

UserInfoDialog::UserInfoDialog(QWidget* parent, UserInfoRecord* record)
    : QDialog(parent), record_(record ? record : &ProgramUserInfo()) {
  setObjectName(QStringLiteral("frmUserInfo"));
  setWindowTitle(QStringLiteral("ﾕｰｻﾞｰ情報"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  const auto& fields = UserInfoFields();
  for (const UserInfoField& f : fields) boxes_.push_back(Box(this, f));

  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  // Neither button is the dialog's default or cancel button: Enter presses
  // the button that has the focus, and does nothing in a box; Esc does
  // nothing.
  ui::NoEscape(this);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // Request: number and date; system name.
  auto* request = new QGroupBox(this);
  auto* rq = new QGridLayout(request);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(boxes_[1]);
  dateRow->addWidget(Label(request, QStringLiteral("年")));
  dateRow->addWidget(boxes_[2]);
  dateRow->addWidget(Label(request, QStringLiteral("月")));
  dateRow->addWidget(boxes_[3]);
  dateRow->addWidget(Label(request, QStringLiteral("日")));
  dateRow->addStretch();
  rq->addWidget(Label(request, QStringLiteral("ご依頼番号：")), 0, 0);
  rq->addWidget(boxes_[0], 0, 1);
  rq->addWidget(Label(request, QStringLiteral("年月日：")), 0, 2);
  rq->addLayout(dateRow, 0, 3);
  rq->addWidget(Label(request, QStringLiteral("ｼｽﾃﾑ名：")), 1, 0);
  rq->addWidget(boxes_[4], 1, 1, 1, 3);
  layout->addWidget(request);

  const QString partyHead[2] = {QStringLiteral("お客様："), QStringLiteral("ｴﾝﾄﾞﾕｰｻﾞｰ様：")};
  for (int c = 0; c < 2; ++c) {
    QLineEdit** b = &boxes_[5 + 7 * static_cast<std::size_t>(c)];
    auto* group = new QGroupBox(this);
    auto* g = new QGridLayout(group);
    g->addWidget(Label(group, partyHead[c]), 0, 0);
    g->addWidget(b[0], 0, 1);
    g->addWidget(Label(group, QStringLiteral("ﾕｰｻﾞｰｺｰﾄﾞ：")), 0, 2);
    g->addWidget(b[1], 0, 3, 1, 3);
    g->addWidget(Label(group, QStringLiteral("所属：")), 1, 0);
    g->addWidget(b[2], 1, 1, 1, 5);
    g->addWidget(Label(group, QStringLiteral("ご芳名：")), 2, 0);
    g->addWidget(b[3], 2, 1, 1, 5);
    g->addWidget(Label(group, QStringLiteral("ＴＥＬ：")), 3, 0);
    g->addWidget(b[4], 3, 1);
    g->addWidget(Label(group, QStringLiteral("内線：")), 3, 2);
    g->addWidget(b[5], 3, 3);
    g->addWidget(Label(group, QStringLiteral("ＦＡＸ：")), 3, 4);
    g->addWidget(b[6], 3, 5);
    layout->addWidget(group);
  }

  // Keyboard order: OK, Cancel, then the boxes in the record's order (the
  // dialog's own, not the screen's).
  ui::KeepOwnTabOrder(this);
  setTabOrder(ok, cancel);
  QWidget* prev = cancel;
  for (QLineEdit* box : boxes_) {
    setTabOrder(prev, box);
    prev = box;
  }
  connect(ok, &QPushButton::clicked, this, &UserInfoDialog::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  ok->setFocus();
  // Fixed at the size its boxes need, also after a change of the font.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void UserInfoDialog::DispForm() {
  const auto texts = UserInfoTexts(*record_);
  for (std::size_t i = 0; i < boxes_.size() && i < texts.size(); ++i) boxes_[i]->setText(ui::FromUnit(texts[i]));
}

void UserInfoDialog::showEvent(QShowEvent* event) {
  DispForm();
  QDialog::showEvent(event);
}

void UserInfoDialog::OnOk() {
  std::vector<std::string> texts;
  for (QLineEdit* box : boxes_) texts.push_back(CleanUserInfoText(ui::ToCp932(box->text())));
  // A text the setup file would take for a section of its own is refused
  // here, by its field, and the dialog stays open on that box.
  if (const int field = FirstUserInfoFault(texts); field >= 0) {
    if (Ui().dialogs) {
      MessageRequest req;
      req.text = UserInfoFaultMessage(texts, field);
      req.title = App().AppTitle;
      req.icon = MsgIcon::Exclamation;
      Ui().dialogs->Message(req);
    }
    QLineEdit* box = boxes_[static_cast<std::size_t>(field)];
    box->setFocus();
    box->selectAll();
    return;
  }
  SetUserInfoTexts(*record_, texts);
  accept();
}

void ShowUserInfoForm(QWidget* parent) {
  UserInfoDialog dlg(parent);
  dlg.exec();
  if (Ui().mainWindow) Ui().mainWindow->BringToFront();
}

}  // namespace kiptel
