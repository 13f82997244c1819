#include "app/services/qt/windows/nativegone.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <vector>

namespace kiptel::ui {

namespace {

// The X protocol's DestroyNotify event as the xcb platform hands it to a
// native event filter ("xcb_generic_event_t"): code 17 (with the top bit
// set it is one another client sent, no window destroyed).
constexpr std::uint8_t kDestroyNotify = 17;
struct DestroyNotifyEvent {
  std::uint8_t responseType;
  std::uint8_t pad0;
  std::uint16_t sequence;
  std::uint32_t event;
  std::uint32_t window;
};

// The windows watched: each made again once the window system tells that
// its window is destroyed (the one Qt holds for it now, not one Qt itself
// let go of before).
class DestroyWatch : public QAbstractNativeEventFilter {
 public:
  static DestroyWatch& Instance() {
    static DestroyWatch* watch = [] {
      auto* w = new DestroyWatch;
      QCoreApplication::instance()->installNativeEventFilter(w);
      return w;
    }();
    return *watch;
  }

  void Watch(QWidget* window) {
    std::erase_if(windows_, [](const QPointer<QWidget>& w) { return w == nullptr; });
    windows_.emplace_back(window);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* e = static_cast<const DestroyNotifyEvent*>(message);
    if (e->responseType != kDestroyNotify) return false;
    for (const QPointer<QWidget>& w : windows_) {
      if (w == nullptr || !w->testAttribute(Qt::WA_WState_Created) || w->internalWinId() != e->window) continue;
      // (made again once the event is handled, outside the window system's
      // delivery)
      QTimer::singleShot(0, w, [w] { MakeAgain(w); });
    }
    return false;
  }

 private:
  static void MakeAgain(QWidget* w);

  std::vector<QPointer<QWidget>> windows_;
};

// While a window is made again its controls are not left nor arrived at:
// the focus events its hiding and showing send them go nowhere (a box's
// check on leaving says nothing, a box keeps its caret and selection).
class FocusHeld : public QObject {
 public:
  explicit FocusHeld(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~FocusHeld() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::FocusIn && t != QEvent::FocusOut && t != QEvent::FocusAboutToChange) return false;
    if (!o->isWidgetType() || window_ == nullptr) return false;
    auto* w = static_cast<QWidget*>(o);
    return w == window_ || window_->isAncestorOf(w);
  }

 private:
  QPointer<QWidget> window_;
};

void DestroyWatch::MakeAgain(QWidget* w) {
  if (w == nullptr || !w->isVisible()) return;
  const QRect place = w->geometry();
  const Qt::WindowStates state = w->windowState();
  QPointer<QWidget> focus = w->focusWidget();
  {
    const FocusHeld held(w);
    // Qt's window for it is let go of (the window system's is gone) and a
    // new one made for the same widgets as it shows again.
    w->hide();
    if (QWindow* native = w->windowHandle()) native->destroy();
    w->setGeometry(place);
    w->setWindowState(state);
    w->show();
  }
  w->raise();
  w->activateWindow();
  if (focus != nullptr && focus->isVisible()) focus->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace

void ShowAgainWhenDestroyed(QWidget* window) {
  if (window == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  DestroyWatch::Instance().Watch(window);
}

}  // namespace kiptel::ui
