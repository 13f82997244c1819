// Event filters over the whole program.
#pragma once

#include <QString>
#include <functional>

class QObject;

namespace kiptel::ui {

// Installs on the application the event filter `make` makes for it (as the
// filter's parent), named `name`; once: nothing is done while a child of
// the application of that name is there, or before the application is.
void InstallAppFilterOnce(const QString& name, const std::function<QObject*(QObject* app)>& make);

}  // namespace kiptel::ui
