// Another program's text on the X clipboard, for the road tests that
// scripts/screenshots.sh runs under Xvfb: xclip takes the clipboard (or the
// X selection) with the text, as a user copies it in another program,
// answers a number of requests for the text (a question for the kinds of
// text it offers counts as none) and quits, its clipboard going with it.
// Whatever is still running of it when the object goes is ended.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/user_hands.h"

namespace kiptel::testing {

class OtherProgramsClipboard {
 public:
  // `answers`: the requests for the text xclip answers before it quits (0:
  // every one, until the object goes).
  explicit OtherProgramsClipboard(const QByteArray& text, QClipboard::Mode mode = QClipboard::Clipboard,
                                  int answers = 0)
      : mode_(mode) {
    bool changed = false;
    const auto watch = QObject::connect(QApplication::clipboard(), &QClipboard::changed,
                                        [&changed, mode](QClipboard::Mode m) { changed = changed || m == mode; });
    // (in the foreground, so that its end is seen)
    QStringList args{QStringLiteral("-quiet"), QStringLiteral("-selection"), Name(), QStringLiteral("-i")};
    if (answers > 0) args << QStringLiteral("-loops") << QString::number(answers);
    xclip_.start(QStringLiteral("xclip"), args);
    if (xclip_.waitForStarted(20000)) {
      xclip_.write(text);
      xclip_.closeWriteChannel();
      took_ = hands_detail::WaitFor([&changed] { return changed; });
      if (!took_) ADD_FAILURE() << "xclip did not take the " << Name().toStdString();
    } else {
      ADD_FAILURE() << "xclip does not start (scripts/install-deps.sh installs it)";
    }
    QObject::disconnect(watch);
  }
  ~OtherProgramsClipboard() {
    if (xclip_.state() == QProcess::NotRunning) return;
    xclip_.kill();
    xclip_.waitForFinished(20000);
  }
  OtherProgramsClipboard(const OtherProgramsClipboard&) = delete;
  OtherProgramsClipboard& operator=(const OtherProgramsClipboard&) = delete;

  // Whether xclip holds the clipboard (the test failed otherwise).
  bool Took() const { return took_; }
  // The text as yet another program pastes it (xclip -o): one request
  // answered.
  QByteArray PastedElsewhere() {
    QProcess reader;
    reader.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), Name()});
    if (!reader.waitForFinished(20000)) {
      ADD_FAILURE() << "xclip -o does not end";
      reader.kill();
      reader.waitForFinished(20000);
    }
    return reader.readAllStandardOutput();
  }
  // Whether xclip has quit (waiting for it): its answers given, the
  // clipboard holds nothing.
  bool Quit() { return xclip_.state() == QProcess::NotRunning || xclip_.waitForFinished(20000); }

 private:
  QString Name() const {
    return mode_ == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
  }

  QClipboard::Mode mode_;
  QProcess xclip_;
  bool took_ = false;
};

}  // namespace kiptel::testing
