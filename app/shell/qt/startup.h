// Start of Kiptel2: the single-instance refusal, the program folders, the
// command line (interactive or parameter mode) and the main window.
#pragma once

#include <QStringList>

namespace kiptel {

// Runs the program with the arguments after the program name; returns the
// exit code (1 when the start was refused). `runEventLoop` false returns
// right after the main window has been shown (tests, benchmarks).
int RunKiptel(const QStringList& args, bool runEventLoop = true);

// Installs the Zengin package services (app/zgpkg/service.h) with what the
// windows offer them: the password dialogs for the core's questions and the
// journal cipher key for the journal window.
void InstallPackageServices();

}  // namespace kiptel
