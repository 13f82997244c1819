// frmVersion: model and version of the program.
#include "app/shell/qt/versiondlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"

namespace kiptel {
namespace {

// Fills a small modal window once, in its constructor, from the application state, so a change of
// model or mode shows only in a dialog built afterwards. The labels and the button carry object
// names by which outside code can find them.
QLabel* Label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

}  // namespace

QString VersionText(std::int16_t extLcgn) {
  return QStringLiteral("Version　") + (extLcgn != 0 ? QStringLiteral("N") : QString()) + QStringLiteral("6.10");
}

VersionDialog::VersionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmVersion"));
  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label(this, "lblTitle", QStringLiteral("メンテナンス ユーティリティ")));
  layout->addWidget(Label(this, "lblPlatform", QStringLiteral("for Windows")));
  layout->addWidget(Label(this, "lblVersion", VersionText(App().ExtLcgn)));
  layout->addWidget(Label(this, "lblTqType", ui::FromCp932(App().ModelName)));
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  ui::CancelButton(ok);  // Esc presses OK
  row->addWidget(ok);
  layout->addLayout(row);
  // Escape presses this button, so it ends the dialog through accept() too, not through reject().
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kiptel
