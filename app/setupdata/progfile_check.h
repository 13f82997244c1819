// Checks of a chosen program or boot image: the path names a ".pgm" file and,
// when an image is to be written to the device, the image and its block list
// (".nfg") are files and the list is of the right kind. A name under which
// nothing stands is a missing file (20000); a name under which something
// stands that is no file to read (a folder, a FIFO, a device, links that lead
// round in a circle or nowhere) or that cannot be read is told with the file
// and its cause, as every reader of the program tells it. The file dialog
// itself belongs to the windows.
#pragma once

#include <string>

namespace kiptel {

struct ProgramFileCheck {
  // 0 accepted; 20000 image or block list missing; 20002 not a valid file (show
  // its message); -1 not a kind of program image (no dialog, no message).
  int code = 0;
  std::string base;  // the chosen path without ".pgm" (accepted only)
  // The box's own text (CP932) when the code's message alone would not tell
  // it: the file that stands but cannot be read, and why. Empty otherwise.
  std::string message;
};

// kind 0 program image, 1 boot image, 8 program image of a Zengin board;
// mode 1 reads an image from the device, mode 0 writes one to it.
// Another kind gives code -1 and an empty base.
ProgramFileCheck CheckProgramFile(int mode, int kind, const std::string& chosenPath);

}  // namespace kiptel
