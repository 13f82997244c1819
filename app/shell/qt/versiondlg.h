// frmVersion "ﾊﾞｰｼﾞｮﾝ": the program's version dialog.
//
// Controls by object name: lblTqType (the model name), lblVersion
// ("Version　", "N" in the extended-LCGN mode, "6.10"), cmdOk (also Escape).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

namespace kiptel {

// The version text for the extended-LCGN mode flag (-1 on).
QString VersionText(std::int16_t extLcgn);

class VersionDialog : public QDialog {
  Q_OBJECT
 public:
  explicit VersionDialog(QWidget* parent = nullptr);
};

}  // namespace kiptel
