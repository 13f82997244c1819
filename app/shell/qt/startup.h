// Start of Kiptel2: the single-instance refusal, the program folders, the
// command line (interactive or parameter mode) and the main window.
#pragma once

#include <QStringList>

namespace kiptel {

// Runs the program with the arguments after the program name; returns the
// exit code (1 when the start was refused). `runEventLoop` false returns
// right after the main window has been shown (tests, benchmarks).
int RunKiptel(const QStringList& args, bool runEventLoop = true);

}  // namespace kiptel
