#include "app/editors/zgtls/qt/widgets.h"

#include "app/services/qt/coredialogs.h"
#include "app/services/qt/gridfit.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

namespace kiptel::setup::zgtls_ui {

namespace {

class SelectAll : public QObject {
 public:
  explicit SelectAll(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // After the click that gave the focus has placed the cursor.
    if (e->type() == QEvent::FocusIn) QTimer::singleShot(0, box_, [b = box_] { b->selectAll(); });
    return false;
  }

 private:
  QLineEdit* box_;
};

class KeyFilter : public QObject {
 public:
  KeyFilter(QWidget* w, std::function<bool(char32_t)> accept, std::function<void()> enter)
      : QObject(w), accept_(std::move(accept)), enter_(std::move(enter)) {
    w->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && enter_) {
        enter_();
        return true;
      }
      if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Paste) ||
          k->matches(QKeySequence::Undo) || k->matches(QKeySequence::SelectAll))
        return false;
      // Tab and Shift+Tab move the focus: no typing.
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
      const QString text = k->text();
      if (text.isEmpty()) return false;
      for (char32_t c : text.toUcs4())
        if (!accept_(c)) return true;
      return false;
    }
    if (e->type() == QEvent::InputMethod) {
      auto* im = static_cast<QInputMethodEvent*>(e);
      for (char32_t c : im->commitString().toUcs4())
        if (!accept_(c)) return true;
    }
    return false;
  }

 private:
  std::function<bool(char32_t)> accept_;
  std::function<void()> enter_;
};

}  // namespace

void SelectOnFocus(QLineEdit* box) { new SelectAll(box); }

void FilterKeys(QWidget* box, std::function<bool(char32_t key)> accept, std::function<void()> enter) {
  new KeyFilter(box, std::move(accept), std::move(enter));
}

QTableWidget* HeadedGrid(QWidget* parent, const QString& name, const QStringList& headings) {
  auto* g = new QTableWidget(1, static_cast<int>(headings.size()), parent);
  g->setObjectName(name);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int c = 0; c < headings.size(); ++c) {
    auto* it = new QTableWidgetItem(headings[c]);
    it->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    it->setFlags(Qt::ItemIsEnabled);
    g->setItem(0, c, it);
  }
  ui::KeepHeadingRow(g);
  g->resizeColumnsToContents();
  return g;
}

void SetGridRows(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows) {
  grid->setRowCount(1 + static_cast<int>(rows.size()));
  ui::CellBatch batch(grid);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < grid->columnCount(); ++c) {
      auto* it = new QTableWidgetItem(c < static_cast<int>(row.size()) ? ui::FromCp932(row[static_cast<std::size_t>(c)]) : QString());
      it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      grid->setItem(r + 1, c, it);
    }
  }
}

PrintGrid GridTexts(const QTableWidget* grid) {
  PrintGrid out;
  for (int r = 0; r < grid->rowCount(); ++r) {
    auto& row = out.emplace_back();
    for (int c = 0; c < grid->columnCount(); ++c) {
      const QTableWidgetItem* it = grid->item(r, c);
      row.push_back(it ? ui::ToCp932(it->text()) : std::string());
    }
  }
  return out;
}

}  // namespace kiptel::setup::zgtls_ui
