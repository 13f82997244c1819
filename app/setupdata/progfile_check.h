// Checks of a chosen program or boot image: the path names a ".pgm" file and
// the files it stands for are fit for the command, told before the slot is
// confirmed and anything is sent. For a write to the device: the image (the
// file a Zengin board takes by TFTP, or the image of a block write and its
// block list ".nfg") can be read, and the block list is a list of the right
// kind whose blocks the image holds, no more, no less. For a read from the
// device: nothing stands under the pair's names that cannot be written over
// (a folder, a FIFO, a device), and their folder is there. A name under which
// nothing stands is a missing file (20000); anything else that is wrong is
// told with the file and its cause, as every reader of the program tells it.
// The block write checks its pair again with the same rules when it starts
// (CheckImagePair). The file dialog itself belongs to the windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/filecause.h"

namespace kiptel {

inline constexpr std::size_t kProgramBlockSize = 2048;

struct BlockList {
  std::string kind;                    // first item, as written
  std::vector<std::uint16_t> segments; // one per non-empty address item
};

// Parses block-list text: items separated by line ends (CR LF, LF or CR) or
// commas, blanks and quotes around an item removed, empty items skipped.
// nullopt when there is no first item or an address item is not a
// hexadecimal number (its low 16 bits are the segment); `why` (when given)
// then says what is wrong in the list's own words (CP932: the cause
// sentence, then the line and the item found, or that the file is empty or
// no text at all).
std::optional<BlockList> ParseBlockList(std::string_view text, std::string* why = nullptr);
// The box of a block list that is no list of the kind asked for (CP932):
// "ﾌｧｲﾙが無効です。", the list's path and `why`, each on a line of its own.
std::string BlockListMessage(const std::filesystem::path& list, const std::string& why);

// The messages of an image whose size is not its list's blocks and of a file
// that cannot be read (CP932): the image's path, its size and what its list
// of `blocks` blocks asks for; the path of the file that cannot be read and
// why. The message of a file of a pair read from the device that cannot be
// written, and why.
std::string ImageSizeMessage(const std::filesystem::path& image, std::uintmax_t size, std::size_t blocks);
std::string ImageReadMessage(const std::filesystem::path& file, const FileFailure& why);
std::string ImageWriteMessage(const std::filesystem::path& file, const FileFailure& why);

// What a block write's image pair was found to be.
enum class ImagePairFault {
  None,
  Missing,     // nothing stands under the image's or the list's name
  Invalid,     // the list is no list (of the kind asked for), or more than 1 MiB (message)
  Unreadable,  // the image or the list stands but cannot be read (message)
  Size,        // the image's size is not its list's blocks (message)
};

struct ImagePairCheck {
  ImagePairFault fault = ImagePairFault::None;
  std::string message;  // CP932: of Invalid, Unreadable and Size
  BlockList list;       // fault None: the parsed list
  std::string image;    // fault None, when asked for: the image's bytes
};

// The image pair `image` and `list` checked for a block write, in this order:
// both stand and are files to read; the list can be read, holds at most
// 1 MiB and parses, its first item beginning with a letter of `kind` (0
// program: P or Q, 1 boot image: B, in either case; -1: any); the image's size
// is 2,048 bytes per listed block; the image can be read (and is, into
// `image`, when `readImage` says so).
ImagePairCheck CheckImagePair(const std::filesystem::path& image, const std::filesystem::path& list, int kind,
                              bool readImage);

struct ProgramFileCheck {
  // 0 accepted; 20000 image or block list missing, or a file of them that
  // cannot be read or written; 20002 not a valid file (not a ".pgm" name,
  // its list not one of the kind, or its image not the list's size); -1 not
  // a kind of program image (no dialog, no message).
  int code = 0;
  std::string base;  // the chosen path without ".pgm" (accepted only)
  // The box's own text (CP932) when the code's message alone would not tell
  // it: the file that stands but cannot be read or written, and why; the
  // block list that is no list of the kind, and what is wrong in it; the
  // image whose size does not match its list. Empty otherwise.
  std::string message;
};

// kind 0 program image, 1 boot image, 8 program image of a Zengin board;
// mode 1 reads an image from the device, mode 0 writes one to it.
// Another kind gives code -1 and an empty base.
ProgramFileCheck CheckProgramFile(int mode, int kind, const std::string& chosenPath);

}  // namespace kiptel
