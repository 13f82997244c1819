// Event filters over the whole program.
#include "app/services/qt/keys/appfilter.h"

#include <QCoreApplication>

namespace kiptel::ui {

// Adds event filters to the application, whose named direct children record which are installed.
void InstallAppFilterOnce(const QString& name, const std::function<QObject*(QObject* app)>& make) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  QObject* filter = make(app);
  // The lookup above finds this name only if `make` parented the filter to `app`.
  filter->setObjectName(name);
  app->installEventFilter(filter);
}

}  // namespace kiptel::ui
