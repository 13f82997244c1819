/*
 * Turns UTF-8 table texts into Qt strings for the MU sheets and reports when a control loses the
 * focus, through an event filter that is the control's child and so is deleted with it.
 */
#include "app/editors/mu/qt/widgets.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace kiptel::setup {

namespace {

class FocusLeft : public QObject {
 public:
  FocusLeft(QWidget* w, std::function<void()> left) : QObject(w), left_(std::move(left)) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) left_();
    }
    // False passes the event on, so the control still does its own focus handling.
    return false;
  }

 private:
  std::function<void()> left_;
};

}  // namespace

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QStringList Items(std::span<const std::string_view> items) {
  QStringList out;
  for (auto t : items) out << U(t);
  return out;
}

void OnFocusLeft(QWidget* control, std::function<void()> left) { new FocusLeft(control, std::move(left)); }

}  // namespace kiptel::setup
