// The program's widget style: the desktop's own style, except that the
// chevron of the menu bar's overflow button is drawn here. The style's own
// chevron is a picture file, and reading it made Qt load every image-format
// plugin (and libjpeg) while the main window was being built, a cost paid at
// each start for a button that shows only on a very narrow window.
#pragma once

#include <QProxyStyle>

namespace kiptel::ui {

class ProgramStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Installs ProgramStyle on the running application.
void InstallProgramStyle();

}  // namespace kiptel::ui
