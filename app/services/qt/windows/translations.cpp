// Qt's Japanese texts.
#include "app/services/qt/windows/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kiptel::ui {

QTranslator* InstallQtTranslations(const QString& folder) {
  // The application is both the translator's parent and the object it is installed on, so it must
  // exist first.
  if (QCoreApplication::instance() == nullptr) return nullptr;
  const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                        where) ||
      !QCoreApplication::installTranslator(translator)) {
    // Deleted here, since as the application's child it would otherwise stay until the program
    // ends.
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace kiptel::ui
