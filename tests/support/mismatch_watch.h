// Answers the protocol-mismatch window of a setup-file read when it comes,
// and counts it.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>

#include "app/sheets/qt/mismatch_dlg.h"

namespace kiptel::testing {

class MismatchWatch {
 public:
  MismatchWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<ProtocolMismatchDialog*>(QApplication::activeModalWidget())) {
        ++shown;
        d->accept();
      }
    });
    timer_.start(20);
  }
  int shown = 0;

 private:
  QTimer timer_;
};

}  // namespace kiptel::testing
