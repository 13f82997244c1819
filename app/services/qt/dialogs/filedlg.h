// The program's file dialogs: one open/save dialog driven by ShowFileDialog
// and thin wrappers that fix the filter and the first folder per kind of
// file. Every wrapper returns the chosen path, or the empty text on cancel.
// None of them changes the working folder.
#pragma once

#include <QString>

class QWidget;

#include <cstddef>
#include <filesystem>
#include <string>

#include "app/services/filecause.h"

namespace kiptel::ui {

// mode 0 opens, 1 names a file to write (asks before overwriting; a name
// without "." gets "." + defaultSuffix when one is given).
QString ShowFileDialog(int mode, const QString& folder, const QString& filter, const QString& defaultSuffix = {});

QString SelectSetupFile(int mode);
// A maintenance file; saved under a name without extension as ".mnt3".
QString SelectMaintFile(int mode);
QString SelectDumpFileOpen();  // the memory-dump window's file output (save dialog)
QString SelectDumpFileSave();  // the memory-dump window's file input (open dialog)
QString SelectCsvFile(int mode);
QString SelectAnyDataFile();
QString SelectZipFile();
// A name typed, not chosen in a save dialog, of a file to write: when a
// file (or a link that leads nowhere) is already there, asks in the save dialog's words whether to
// replace it (Yes and No, No the default; the program's title). True when
// nothing is there or the answer is Yes.
bool ConfirmReplace(QWidget* parent, const QString& path);
// kind 0 program image, 1 boot image, 8 program image of a Zengin board; the
// chosen image's path without ".pgm" after its checks, else the empty text
// (the reason has been shown).
QString SelectProgramFile(int mode, int kind);

// A CSV file chosen for an import, read whole: Missing when nothing of that
// name exists (no link either); Unreadable when it is no regular file, a link
// that leads nowhere or round in a circle, cannot be read, is larger than
// kMaxCsvFileSize (the largest table, 3,000 entries, stays far below it) or
// holds no byte at all, with the cause in *why; else Read, with its bytes in
// `text`.
enum class CsvFileRead { Missing, Unreadable, Read };
inline constexpr std::size_t kMaxCsvFileSize = 16u << 20;
CsvFileRead ReadCsvFile(const std::filesystem::path& path, std::string& text, FileFailure* why = nullptr);
// The boxes of a CSV file that could not be read at all, and of an export
// that could not be written ("異常終了"), CP932: the headline, the file and
// the cause.
std::string CsvFileUnreadableText(const std::filesystem::path& path, const FileFailure& why);
std::string CsvFileUnwrittenText(const std::filesystem::path& path, const FileFailure& why);
// The box of an export refused before it asks for a file, because the table
// entry `number` would not read back from it as it stands (CP932).
std::string CsvEntryUnwritableText(int number);

// The filters, as the dialogs get them.
extern const char* const kSetupOpenFilter;
extern const char* const kSetupSaveFilter;
extern const char* const kMaintFilter;
extern const char* const kDumpFilter;
extern const char* const kCsvFilter;
extern const char* const kAnyFilter;
extern const char* const kZipFilter;
extern const char* const kProgramFilter;

}  // namespace kiptel::ui
