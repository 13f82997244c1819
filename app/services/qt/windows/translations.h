// Qt's own texts in Japanese: the standard buttons of message boxes, the
// file and print dialogs and the other texts Qt writes itself, from Qt's
// translations as the system installs them (Debian: qt6-translations-l10n),
// so that they read as on a Japanese desktop whatever the user's locale.
#pragma once

#include <QString>

class QTranslator;

namespace kiptel::ui {

// Loads Qt's Japanese catalogue ("qtbase_ja") from `folder` (empty: the
// folder of Qt's translations) and installs it on the running application;
// the translator (owned by the application), or nullptr, Qt's own English
// texts staying, when it cannot be loaded.
QTranslator* InstallQtTranslations(const QString& folder = {});

}  // namespace kiptel::ui
