// Program and BOOT2 images of a slot: the image pair on the PC and its
// transfer to and from the device.
//
// Principles of operation
//   An image pair shares one base name (a full path without extension): the
//   image file ".pgm" holds the stored blocks of 2,048 bytes back to back,
//   the block list ".nfg" is CR LF text whose first line is the kind letter
//   ("P" program, "Q" program that needs the extension area, "B" BOOT2) and
//   whose further lines are the segments of the blocks in hexadecimal. Block
//   n of the image belongs to the n-th non-empty address line.
//
//   The write clears the slot's flash, sends one request per listed block and,
//   for a program, the end mark (00h..FFh) at segment B800h. The list and the
//   image are checked before anything is sent, each failure with its own
//   message: a file that does not exist; a name that stands but is no file
//   to read (a folder, a FIFO, a device, links that lead round in a circle
//   or nowhere) or a file that cannot be read, each with its cause; a list
//   that is not one (an address that is not hexadecimal, or more than 1 MiB);
//   an image whose size is not 2,048 bytes for each listed block (shorter:
//   blocks missing; longer: not the image of that list; a pair that does not
//   match never erases the flash). The file choice checks the pair with the
//   same rules before the slot is confirmed (app/setupdata/progfile_check.h);
//   the write checks it again when it starts. Zengin and custom-protocol
//   boards take their program by TFTP instead, the file choice checking that
//   the image can be read. The read (not offered in the menus) stores every block that is
//   not all FFh; the pair appears under its names only when the whole read
//   succeeded.
//
//   No Qt; single GUI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/deviceops/devicectl.h"
#include "app/services/filecause.h"
#include "app/setupdata/progfile_check.h"
#include "platform/cp932.h"

namespace kiptel {

inline constexpr std::int32_t kProgramFirstSegment = 0x8000;
inline constexpr std::int32_t kProgramLastSegment = 0xB780;
inline constexpr std::int32_t kProgramEndMarkSegment = 0xB800;
inline constexpr std::int32_t kBoot2FirstSegment = 0xBC00;
inline constexpr std::int32_t kBoot2LastSegment = 0xBF80;
inline constexpr std::int32_t kSegmentStep = 0x80;

inline constexpr int kImageProgram = 0;
inline constexpr int kImageBoot2 = 1;

// Result codes of the image commands.
inline constexpr std::int32_t kErrNoImageFile = 20000;
inline constexpr std::int32_t kErrInvalidFile = 20002;
// The image's size is not its list's blocks; the file cannot be read (their
// own messages are shown, ImageSizeMessage and ImageReadMessage of
// app/setupdata/progfile_check.h, which checks the pair).
inline constexpr std::int32_t kErrImageSize = -3;
inline constexpr std::int32_t kErrImageRead = -4;
inline constexpr std::int32_t kErrTftpDigest = 5001;
inline constexpr std::int32_t kErrTftpDigestShown = 200501;

// Progress total of a block write: the line count estimated from the size
// of the block list (its halves rounded to even) plus one for the flash
// clear; 113 (program) or 9 (BOOT2) for a list of 4 bytes or less.
std::int16_t BlockWriteProgressTotal(std::uintmax_t listBytes, int kind);

// The block list text the read writes for `kind` and `segments`.
std::string BlockListText(int kind, const std::vector<std::uint16_t>& segments);

// `base` + `ext` when that file exists, else the file of the same folder
// whose name matches it in any letter case, else `base` + `ext`.
std::filesystem::path FindImageFile(const std::string& base, std::string_view ext);

// Writes the pair `base` to CurSlot block by block (kind 0 program, 1 BOOT2):
// confirmation, busy window, transfer, result. Returns 0, the code shown,
// kDevOpCancelled or kDevOpRefused (the extension-area box was shown).
std::int32_t ProgKobWrite(DevOpCtx& c, int kind, const std::string& base);
// Sends base + ".PGM" to CurSlot by TFTP over the slot's LAN connection.
std::int32_t ProgKobWriteZTCP(DevOpCtx& c, int kind, const std::string& base);
// Reads the program or BOOT2 area of CurSlot into a new pair `base`. A file
// of the pair that cannot be written is named with its cause (its folder's
// when that folder is not there or is a file), a pair that cannot be made
// at all before the device is asked; kErrNoImageFile is returned.
std::int32_t ProgKobRead(DevOpCtx& c, int kind, const std::string& base);

// True for the protocol codes whose boards take the program by TFTP.
bool TakesProgramByTftp(std::int32_t protocolCode);

// Texts (CP932).
inline const std::string kBusyProgramWrite = Cp("ﾌﾟﾛｸﾞﾗﾑ書込中");
inline const std::string kProgressWriting = Cp("書込中です");
inline const std::string kBusyProgramRead = Cp("ﾌﾟﾛｸﾞﾗﾑ読込中");
// "拡張ｴﾘｱ対応版では    \r\n      ありません。"
inline const std::string kExtAreaRefused = Cp("拡張ｴﾘｱ対応版では    \r\n      ありません。");

}  // namespace kiptel
