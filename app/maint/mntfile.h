// Maintenance files: ".mnt3" written and read, ".mnt2" and ".mnt" read.
//
// Principles of operation
//   A maintenance file is a binary image without signature (little-endian,
//   no gaps): the data date (Int16 tag 7 + IEEE double, or tag 0 alone), the
//   flag arrays (present 15, error log 15, trace 60, operating time 15 in
//   ".mnt3" only, history 15, versions 15 x Int16), then 15 slot records.
//   A slot's record has twelve trace blocks when the slot is an enabled
//   four-channel X.25 board, else four; the layout is taken from the slot
//   configuration in force (`MntLayout`), at saving and again at reading.
//   A file whose size is that of a ".mnt3" file under the layout is read as
//   one, whatever its name says (a save may be given any name); any other
//   file is read in the format its name gives. The sizes of whole files
//   cannot be taken for one another: under the same date form a ".mnt3"
//   file is 90 bytes longer than a ".mnt2" file of the same layout and
//   229,590 bytes longer than a ".mnt" one, and layouts differ by whole
//   multiples of eight trace blocks (16,672 bytes), which neither
//   difference is.
//
//   A file may be longer than its records: a save that wrote over a longer
//   file without cutting it short left that file's end behind them (saves
//   here replace the file whole). The bytes past the records are ignored, up
//   to the size of the largest file of the format (every slot with twelve
//   trace blocks); a larger file is refused as too large. A file saved under
//   a slot configuration with more twelve-block boards is therefore read, as
//   nothing in it tells it apart, with the record forms of the configuration
//   in force.
//
//   Reading decodes into a copy and commits only when the whole file was
//   understood: a file shorter than the layout its format gives (cut short,
//   another format, or a file saved under a configuration with fewer
//   twelve-block boards), or with an unknown date tag, changes nothing.
//   Counts read from a file are bounded to their tables. The file and its
//   side archives are saved as one set (AtomicFileSet, platform/atomicfile.h),
//   the archives first and the file last; the set is every side archive
//   name the file's name can have, so that an archive an earlier save left
//   and this one does not write goes with it, unless it belongs to the
//   records being saved (`kept`). A failed save leaves the old set,
//   and a program ended during the save leaves its journal, from which the
//   next start, save or read in that folder puts the old set back (or
//   finishes the new one), never a mixture of the two.
//
//   The side archives belong to the records of the file they stand beside:
//   a read of the file takes each Zengin board's archives into Temp in
//   place of what Temp held (TakeSideArchives), so that a save under any
//   name writes them from Temp as a save after a device read does, and notes
//   every archive that stood beside the file, which a save over that file
//   keeps whatever it writes (one that could not be taken, or a board's
//   that keeps none under the present configuration, stays where it is).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/maint/record.h"
#include "app/services/filecause.h"

namespace kiptel {

enum class MntFormat { Mnt3, Mnt2, Mnt };

// "MNT3" / "MNT2" as the last four characters (any case), else the oldest.
MntFormat MntFormatForName(std::string_view name);

struct MntSlotLayout {
  bool twelveBlocks = false;  // enabled four-channel X.25 board
  bool x25 = false;           // X.25 board (SlotProtocol 3)
};
using MntLayout = std::array<MntSlotLayout, kMaintSlots>;

// From the slots' protocol kinds (SlotProtocol) and enabled flags (-1).
MntLayout MntLayoutFor(std::span<const std::int32_t> slotProtocol, std::span<const std::int16_t> slotEnabled);

// Size of one slot record and of the whole file.
std::size_t MntRecordSize(MntFormat format, bool twelveBlocks);
std::size_t MntFileSize(MntFormat format, const MntLayout& layout, bool dateSet);

// Short: the file is shorter than its layout.
enum class MntError { None, Short, BadDate, Io };

// The ".mnt3" image of the state.
std::vector<std::uint8_t> EncodeMaintFile(const MaintState& st, const MaintFlags& present, const MntLayout& layout);
// The format a file image is read in: ".mnt3" when the image has the size
// of a ".mnt3" file under the layout (with the date form its first two
// bytes give), else `byName` (the format its name gives).
MntFormat MntFormatOfImage(std::span<const std::uint8_t> file, MntFormat byName, const MntLayout& layout);
// Decodes a file image into st and present (the bytes past the layout's
// records ignored); on any error nothing changes.
MntError DecodeMaintFile(std::span<const std::uint8_t> file, MntFormat format, const MntLayout& layout,
                         MaintState& st, MaintFlags& present);

// A side archive of a maintenance file: the board's temporary archive
// `source` copied to `target` beside the file.
struct MntSideArchive {
  std::filesystem::path source;
  std::filesystem::path target;
};

// Whole-file wrappers. Save: the file (a new one readable by others) and the
// side archives `sides` (private, also over files that others could read)
// committed as one set, which replaces the file's whole old set: a side
// archive of the file's name (SideArchiveNames) that `sides` does not
// write goes with the commit, unless `kept` names it (the same file by its
// folder and name). A failed save leaves the old set, and *failedFile
// (when given) names the file that could not be written. Load: Io when the
// file cannot be read. On any error other than None, *why (when given) holds
// the cause the user reads: the system's (a save, a file that cannot be
// read), empty, cut short (Short), not its format (BadDate), or too large
// for any slot configuration of its format. The load reads the file
// in the format MntFormatOfImage gives with `byName`.
MntError SaveMaintFile(const std::filesystem::path& path, const MaintState& st, const MaintFlags& present,
                       const MntLayout& layout, FileFailure* why = nullptr,
                       std::span<const MntSideArchive> sides = {}, std::filesystem::path* failedFile = nullptr,
                       std::span<const std::filesystem::path> kept = {});
MntError LoadMaintFile(const std::filesystem::path& path, MntFormat byName, const MntLayout& layout, MaintState& st,
                       MaintFlags& present, FileFailure* why = nullptr);

// Whether a slot holds anything to show: its history, error-log or version
// flag, or the trace flag of a channel up to the model's last.
bool MaintSlotHasData(const MaintState& st, int slot, std::int16_t modelKind);

// Base of the side archives of a ".mnt3" file: the full name up to the
// character before the first "mnt3" (any case) of its file-name part; none
// when the file name holds no "mnt3" or starts with it.
std::optional<std::string> SideArchiveBase(const std::string& fullName);

// One side archive name of a ".mnt3" file: the slot, the board's temporary
// archive it is written from (below the work folder) and its name beside
// the file.
struct MntArchiveName {
  int slot = 0;
  std::filesystem::path temp;
  std::filesystem::path beside;
};

// Every side archive name the naming gives a ".mnt3" file of that name:
// base-ztsNN.zip, base-zcdNN.zip and base-ztmNN.zip for each slot 00 to 14,
// whatever the boards are now (an earlier save under that name may have
// written any of them); none when the name has no base.
std::vector<MntArchiveName> SideArchiveSlots(const std::string& fullName, const std::filesystem::path& workDir);
std::vector<std::filesystem::path> SideArchiveNames(const std::string& fullName);

// The temporary archives of the Zengin-family slots (protocol codes 8, 81,
// 82, 83) that a save copies beside the file: base-ztsNN.zip,
// base-zcdNN.zip, then base-ztmNN.zip, each only when its source exists
// below workDir. Temp holds a slot's archives of the records the window
// shows (a device read of the slot, at whatever scope, replaces all three;
// a file read takes the file's), so every one of them is written, whatever
// the scope chosen now.
std::vector<MntSideArchive> SideArchivesFor(const std::string& fullName, const std::filesystem::path& workDir,
                                            std::span<const std::int32_t> protocolCodes);

// Copies the side archives of SideArchivesFor one by one, each replaced
// whole or left as it was (a private one, also over a file that others
// could read). Returns the side files written.
std::vector<std::filesystem::path> CopySideArchives(const std::string& fullName, const std::filesystem::path& workDir,
                                                    std::span<const std::int32_t> protocolCodes);

// What a read of a maintenance file did with the side archives beside it.
struct MntArchivesTaken {
  // Per slot, every side archive that stood beside the file (a file, a
  // link, or anything else under its name).
  std::array<std::vector<std::filesystem::path>, kMaintSlots> beside;
  // An archive of a Zengin board that could not be taken into Temp: the
  // archive, why, and whether it was Temp (`intoTemp`) that refused it.
  struct Failure {
    std::filesystem::path file;
    FileFailure why;
    bool intoTemp = false;
  };
  std::vector<Failure> failed;
};

// After a read of `fullName` replaced the records: the temporary archives
// of every slot below workDir take their place from the side archives
// beside the file. A Zengin board's archive that stands beside it is
// copied in (private), and one that does not stand there, or that cannot
// be copied, leaves none in Temp; every other slot's temporary archives go
// (they came with records that are gone). `tempRefused`: Temp is not the
// program's own; nothing in it is touched, and each Zengin board's archive
// beside the file fails with that cause.
MntArchivesTaken TakeSideArchives(const std::string& fullName, const std::filesystem::path& workDir,
                                  std::span<const std::int32_t> protocolCodes,
                                  const std::optional<FileFailure>& tempRefused);

}  // namespace kiptel
