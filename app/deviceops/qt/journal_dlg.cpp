// Journal window; see journal_dlg.h.
#include "app/deviceops/qt/journal_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/deviceops/journal.h"
#include "app/deviceops/qt/security_dlg.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"

namespace kiptel {

namespace {

// The kind given to AddChild and searched for by ChildSubWindow; both must use the same number, or
// a second menu command would not find the open window.
constexpr int kKind = static_cast<int>(ChildKind::JournalOperation);

QPushButton* Button(QWidget* parent, int index, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QStringLiteral("cmdJnlOpe_%1").arg(index));
  return b;
}

}  // namespace

// The number in a button's object name tells its job: 0 and 1 pick the two file names, 2 runs the
// decryption, 3 requests the transfer.
JournalWindow::JournalWindow(MainWindowBase& main) : main_(main) {
  setObjectName(QStringLiteral("frmJournalOperation"));
  setWindowTitle(QStringLiteral("ﾒﾝﾃﾅﾝｽ情報"));
  auto* top = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("stabJournal"));
  auto* page = new QWidget(tabs);
  auto* v = new QVBoxLayout(page);

  auto* transfer = new QGroupBox(QStringLiteral("ｼﾞｬｰﾅﾙ転送手動"), page);
  auto* tv = new QVBoxLayout(transfer);
  auto* request = Button(transfer, 3, QStringLiteral("実行"));
  tv->addWidget(request);
  v->addWidget(transfer);

  auto* decrypt = new QGroupBox(QStringLiteral("ｼﾞｬｰﾅﾙﾌｧｲﾙ復号"), page);
  auto* grid = new QGridLayout(decrypt);
  const QString labels[2] = {QStringLiteral("暗号ｼﾞｬｰﾅﾙﾌｧｲﾙ名"), QStringLiteral("復号済ｼﾞｬｰﾅﾙﾌｧｲﾙ名")};
  // Row 0 is the encrypted input, row 1 the decrypted output; k also indexes names_, which
  // OnDecrypt reads in that order.
  for (int k = 0; k < 2; ++k) {
    auto* l = new QLabel(labels[k], decrypt);
    l->setObjectName(QStringLiteral("Label1_%1").arg(k));
    QLineEdit* e = ui::NamedEdit(decrypt, QStringLiteral("txtJnlOpe_%1").arg(k), 255);
    names_[static_cast<std::size_t>(k)] = e;
    ui::HoldsFileName(e);
    auto* pick = Button(decrypt, k, QStringLiteral("ﾌｧｲﾙ名指定"));
    grid->addWidget(l, k, 0);
    grid->addWidget(e, k, 1);
    grid->addWidget(pick, k, 2);
    // k is captured by value because the loop variable is gone by the time the button is clicked.
    connect(pick, &QPushButton::clicked, this, [this, k] {
      const QString name = k == 0 ? ui::SelectAnyDataFile() : ui::SelectZipFile();
      // Only the output name is remembered. A name typed or edited in the box afterwards differs
      // from it, so OnDecrypt asks before replacing.
      if (k == 1) chosenOutput_ = name;
      names_[static_cast<std::size_t>(k)]->setText(name);
    });
  }
  auto* run = Button(decrypt, 2, QStringLiteral("実行"));
  grid->addWidget(run, 2, 2);
  v->addWidget(decrypt);
  v->addStretch(1);
  tabs->addTab(page, QStringLiteral("ｼﾞｬｰﾅﾙﾌｧｲﾙ操作"));
  top->addWidget(tabs);

  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("cmdClose"));
  top->addWidget(close, 0, Qt::AlignRight);

  connect(request, &QPushButton::clicked, this, [] { RequestJournalTransmit(App()); });
  connect(run, &QPushButton::clicked, this, &JournalWindow::OnDecrypt);
  connect(close, &QPushButton::clicked, this, [this] {
    // Inside the child area the parent is the QMdiSubWindow, and closing that takes the frame away
    // together with the page. Without such a parent the widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else this->close();
  });
}

bool JournalWindow::Activated() {
  if (!opened_) {
    opened_ = true;
    names_[0]->setFocus(Qt::OtherFocusReason);
  }
  return false;  // the main window's menu state of an active child
}

// The hooks object is owned here and ui.frame only borrows it, so it has to live until
// DecryptJournalFile returns.
void JournalWindow::OnDecrypt() {
  // The decryption runs under the busy window with the windows waiting, so
  // that this one cannot be closed under it.
  const std::unique_ptr<DefaultsHooks> frame = main_.MakeDefaultsHooks();
  JournalDecryptUi ui;
  ui.frame = frame.get();
  // Example: the dialog gave a.zip and the box still says a.zip, so the answer is yes without a
  // question; if the user changed it to b.zip, ConfirmReplace asks. An empty chosenOutput_ always
  // leads to the question.
  ui.confirmReplace = [this](const std::string& decrypted) {
    const QString name = QString::fromStdString(decrypted);
    // (the save dialog asked about the name it gave)
    return (!chosenOutput_.isEmpty() && name == chosenOutput_) || ui::ConfirmReplace(this, name);
  };
  DecryptJournalFile(App(), names_[0]->text().toStdString(), names_[1]->text().toStdString(), ui);
}

// The other children are closed before the new window is made, so a refusal leaves nothing half
// opened.
void OpenJournalWindow(MainWindowBase& main) {
  if (QMdiSubWindow* sub = ChildSubWindow(main, kKind)) {
    sub->showMaximized();
    return;
  }
  if (!CloseOtherChildren(main, kKind)) return;
  QMdiSubWindow* sub = main.AddChild(new JournalWindow(main), kKind);
  sub->showMaximized();
  main.Frame().ProgressEnd();
}

}  // namespace kiptel
