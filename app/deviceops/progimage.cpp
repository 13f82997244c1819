// Program and BOOT2 image transfers.
#include "app/deviceops/progimage.h"

#include <array>
#include <system_error>

#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"

namespace kiptel {

namespace fs = std::filesystem;

namespace {

// Folds ASCII A to Z only and ignores the locale; other bytes, such as those of multi-byte
// characters, come back unchanged and must match exactly.
char Lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

// The end of the three transfers: the windows restored, then the code's
// message (`text` when the code has its own) or the result list.
void Finish(DevOpCtx& c, std::int32_t rc, const std::string& text = {}) {
  // The wait state, busy window and progress bar are undone before a message or result list
  // appears, so no box opens on a window still marked as busy.
  c.hooks.SetWaitState(kFlagSet);
  c.hooks.HideBusy();
  c.hooks.BringMainToFront();
  c.hooks.ProgressEnd();
  // A non-empty text wins over the code. The result list appears only when the text is empty and
  // rc is 0.
  if (!text.empty()) {
    if (Ui().dialogs) Ui().dialogs->Message(MessageRequest{text, c.app.AppTitle});
  } else if (rc != 0) {
    ShowErrMsg(rc);
  } else {
    c.hooks.ShowResultAndReset();
  }
}

bool Lan(const DevOpCtx& c) { return c.app.ConnIsLan != 0; }

// Starts the frame: the current slot confirmed, failure marks cleared, the
// busy window shown.
bool StartFrame(DevOpCtx& c, const std::string& busy) {
  // A refusal leaves before anything has been changed, so the caller returns without Finish. Once
  // this function has returned true, each way out of the caller must undo the wait state and busy
  // window.
  if (!ConfirmCurrentSlot(c)) return false;
  SetupState::ClearAll(c.setup.SlotFailed);
  c.hooks.SetWaitState(kFlagClear);
  c.hooks.ShowBusy(busy);
  return true;
}

}  // namespace

// Undoes the layout of BlockListText: a 3-byte head line, then 6 bytes per address. Four segments
// make 27 bytes: (27 - 4) / 6 is 3, remainder 5, so 4 lines and a total of 5. Without the last CR
// LF the 25 bytes leave remainder 3 with an odd quotient, which also rounds up to 4.
std::int16_t BlockWriteProgressTotal(std::uintmax_t listBytes, int kind) {
  std::uintmax_t lines;
  if (listBytes > 4) {
    const std::uintmax_t q = (listBytes - 4) / 6;
    const std::uintmax_t r = (listBytes - 4) % 6;
    lines = q + ((r > 3 || (r == 3 && (q & 1) != 0)) ? 1 : 0);
  } else {
    // The block counts of the full areas: 8000h to B780h in steps of 80h is 112 blocks, BC00h to
    // BF80h is 8.
    lines = kind == kImageBoot2 ? 8 : 112;
  }
  // Capped at 7FFFh because a larger count would not fit the 16-bit result.
  return static_cast<std::int16_t>(lines + 1 > 0x7FFF ? 0x7FFF : lines + 1);
}

// Segments 8000h and 8080h of a program give the lines P, 8000 and 8080. An empty vector gives the
// kind line alone.
std::string BlockListText(int kind, const std::vector<std::uint16_t>& segments) {
  std::string s = kind == kImageBoot2 ? "B\r\n" : "P\r\n";
  for (std::uint16_t seg : segments) {
    AppendHex(s, seg, 4);
    s += "\r\n";
  }
  return s;
}

// The exact name is tried first, so the folder is scanned only on a miss. If several names differ
// only in case, the first one the directory iterator delivers wins. When nothing matches or the
// folder cannot be read, the exact path comes back, and the caller's own file access then fails on
// the name that was asked for.
fs::path FindImageFile(const std::string& base, std::string_view ext) {
  const fs::path exact = base + std::string(ext);
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact;
  const fs::path folder = exact.parent_path().empty() ? fs::path(".") : exact.parent_path();
  const std::string want = exact.filename().string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Equal lengths are required before the byte loop, which indexes both names with the same k.
    if (name.size() != want.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) same = Lower(name[k]) == Lower(want[k]);
    if (same && it->is_regular_file(ec)) return it->path();
  }
  return exact;
}

bool TakesProgramByTftp(std::int32_t code) { return code == 8 || code == 81 || code == 82 || code == 83; }

// Runs from harmless to destructive: confirm the slot, check the pair, open the link, query the
// extension area, clear the flash, send the blocks, then the end mark. Keep a new check ahead of
// the flash clear, or a refusal would come after the old image is gone.
std::int32_t ProgKobWrite(DevOpCtx& c, int kind, const std::string& base) {
  if (!StartFrame(c, kBusyProgramWrite)) return kDevOpCancelled;
  const std::int16_t slot = c.app.CurSlot;
  DeviceApi* d = c.device;
  const bool lan = Lan(c);

  // Both files read and checked before the link is opened; each failure
  // names its own cause.
  const fs::path listPath = FindImageFile(base, ".nfg");
  const fs::path imagePath = FindImageFile(base, ".pgm");
  std::error_code ec;
  const std::uintmax_t listBytes = fs::file_size(listPath, ec);
  // A failed file_size returns the largest uintmax_t, so on an error the total is taken from 0
  // bytes instead: 113 for a program, 9 for BOOT2.
  c.hooks.ProgressStart(ec ? BlockWriteProgressTotal(0, kind) : BlockWriteProgressTotal(listBytes, kind), 0,
                        kProgressWriting);
  // The same check as the file choice's (the pair may have changed while
  // the slot was confirmed): each failure names its own cause.
  ImagePairCheck pair = CheckImagePair(imagePath, listPath, -1, true);
  std::int32_t refused = 0;
  switch (pair.fault) {
    case ImagePairFault::None: break;
    case ImagePairFault::Missing: refused = kErrNoImageFile; break;
    case ImagePairFault::Invalid: refused = kErrInvalidFile; break;
    case ImagePairFault::Unreadable: refused = kErrImageRead; break;
    case ImagePairFault::Size: refused = kErrImageSize; break;
  }
  if (refused != 0) {
    Finish(c, refused, pair.message);
    return refused;
  }
  const BlockList& list = pair.list;
  const std::string& image = pair.image;
  // Tested after the pair, so a bad file is reported even when there is no device interface.
  if (!d) {
    Finish(c, kDeviceApiUnavailable);
    return kDeviceApiUnavailable;
  }

  std::int32_t rc = OpenLink(c, slot);
  if (rc != 0) {
    Finish(c, rc);
    return rc;
  }
  if (kind == kImageProgram) {
    std::int32_t answer = 0;
    const std::int32_t check = lan ? d->LExtAreaCheck(slot, answer) : d->ExtAreaCheck(slot, answer);
    const bool needsExt = list.kind == "Q" || list.kind == "q";
    // A failed query counts the same as a nonzero answer, but both matter only for a Q list; a P
    // list goes on regardless. The link is closed here because this path leaves before the common
    // end.
    if ((check != 0 || answer != 0) && needsExt) {
      CloseLink(c, slot);
      c.hooks.SetWaitState(kFlagSet);
      c.hooks.HideBusy();
      c.hooks.BringMainToFront();
      c.hooks.ProgressEnd();
      if (Ui().dialogs) {
        MessageRequest req;
        req.text = kExtAreaRefused;
        req.title = c.app.AppTitle;
        Ui().dialogs->Message(req);
      }
      return kDevOpRefused;
    }
  }
  rc = lan ? d->LFRomClear(slot, kind) : d->FRomClear(slot, kind);
  // This step is the extra one that BlockWriteProgressTotal adds to the line count.
  c.hooks.ProgressStep();
  std::array<std::uint8_t, kProgramBlockSize> buf{};
  if (rc == 0) {
    for (std::size_t n = 0; n < list.segments.size(); ++n) {
      // Block n starts at byte n * 2048, so block 3 is bytes 6144 to 8191. The copy has no bounds
      // check of its own and relies on CheckImagePair having matched the image size to the list.
      std::copy_n(image.data() + n * kProgramBlockSize, kProgramBlockSize, reinterpret_cast<char*>(buf.data()));
      const std::int32_t seg = list.segments[n];
      rc = lan ? d->LSetProgram(slot, seg, 0, buf) : d->SetProgram(slot, seg, 0, buf);
      c.hooks.ProgressStep();
      if (rc != 0) break;
    }
  }
  // Sent only after all blocks went through, so a program write that broke off leaves no end mark.
  // BOOT2 gets none.
  if (rc == 0 && kind == kImageProgram) {
    buf.fill(0);
    for (std::size_t k = 0; k < 256; ++k) buf[k] = static_cast<std::uint8_t>(k);
    // Only the first 256 bytes of the block buffer are sent, holding 00h to FFh in order.
    const std::span<const std::uint8_t> mark(buf.data(), 256);
    rc = lan ? d->LSetProgram(slot, kProgramEndMarkSegment, 0, mark) : d->SetProgram(slot, kProgramEndMarkSegment, 0, mark);
  }
  CloseLink(c, slot);
  Finish(c, rc);
  return rc;
}

std::int32_t ProgKobWriteZTCP(DevOpCtx& c, int /*kind*/, const std::string& base) {
  if (!StartFrame(c, kBusyProgramWrite)) return kDevOpCancelled;
  const std::int16_t slot = c.app.CurSlot;
  const fs::path file = FindImageFile(base, ".PGM");
  c.hooks.ProgressStart(1, 0, kProgressWriting);
  // Preset so that a null device reaches Finish with a code of its own. EndLan runs only if
  // StartLan succeeded.
  std::int32_t rc = kDeviceApiUnavailable;
  if (c.device) {
    rc = c.device->StartLan(c.app.ini.SlotLanAddr[static_cast<std::size_t>(slot)]);
    if (rc == 0) {
      std::array<std::uint8_t, 4> me{};
      c.device->LGetMyAddr(me);
      // The port travels unsigned: 1 to 65535 as set in the connection settings.
      const std::int32_t port = c.app.ini.iTftpPortNo & 0xFFFF;
      rc = c.device->LTftpProc(file.string(), 1, 0, 0, port, me);
      c.device->EndLan(slot);
    }
  }
  // The caller gets the replaced code too: 5001 is both shown and returned as 200501.
  if (rc == kErrTftpDigest) rc = kErrTftpDigestShown;
  Finish(c, rc);
  return rc;
}

std::int32_t ProgKobRead(DevOpCtx& c, int kind, const std::string& base) {
  if (!StartFrame(c, kBusyProgramRead)) return kDevOpCancelled;
  const std::int16_t slot = c.app.CurSlot;
  const bool boot = kind == kImageBoot2;
  const std::int32_t first = boot ? kBoot2FirstSegment : kProgramFirstSegment;
  const std::int32_t last = boot ? kBoot2LastSegment : kProgramLastSegment;
  // One step per segment, 112 or 8, with no extra step since nothing is cleared.
  c.hooks.ProgressStart(static_cast<std::int16_t>((last - first) / kSegmentStep + 1), 0, kProgressReading);

  AtomicFile listFile(base + ".nfg", kSharedFileMode);
  AtomicFile imageFile(base + ".pgm", kSharedFileMode);
  // The file that could not be written, named with its cause (its folder's,
  // when that folder is not there or is a file); a pair that cannot be
  // written at all is told before the device is asked for a block.
  const AtomicFile* unwritten = !listFile.Open() ? &listFile : !imageFile.Open() ? &imageFile : nullptr;
  std::int32_t rc = unwritten != nullptr ? kErrNoImageFile : 0;
  std::vector<std::uint16_t> segments;
  if (rc == 0) rc = c.device ? OpenLink(c, slot) : kDeviceApiUnavailable;
  if (rc == 0) {
    std::array<std::uint8_t, kProgramBlockSize> buf{};
    for (std::int32_t seg = first; seg <= last; seg += kSegmentStep) {
      buf.fill(0);
      rc = Lan(c) ? c.device->LGetProgram(slot, seg, 0, buf) : c.device->GetProgram(slot, seg, 0, buf);
      if (rc != 0) break;
      // A block is skipped only if all 2,048 bytes are FFh. With data at 8000h and 8100h and 8080h
      // erased, the list names 8000 and 8100 and the image holds 4,096 bytes, so list and image
      // must grow together.
      bool erased = true;
      for (std::uint8_t b : buf) erased = erased && b == 0xFF;
      c.hooks.ProgressStep();
      if (!erased) {
        segments.push_back(static_cast<std::uint16_t>(seg));
        if (!imageFile.Write(buf.data(), buf.size())) {
          rc = kErrNoImageFile;
          unwritten = &imageFile;
          break;
        }
      }
    }
    CloseLink(c, slot);
  }
  if (rc == 0) {
    const std::string text = BlockListText(kind, segments);
    // The chain stops at the first failure and remembers which file it was. Neither file is
    // committed unless the list text was written in full.
    unwritten = !listFile.Write(text.data(), text.size()) ? &listFile
                : !imageFile.Commit()                      ? &imageFile
                : !listFile.Commit()                       ? &listFile
                                                           : nullptr;
    if (unwritten != nullptr) rc = kErrNoImageFile;
  }
  // A file failure is told with its path and cause; a link or device failure leaves unwritten
  // null, so its code is shown instead.
  Finish(c, rc,
         unwritten == nullptr
             ? std::string()
             : ImageWriteMessage(unwritten->Target(), FailureOfWrite(unwritten->Error(), unwritten->Target())));
  return rc;
}

}  // namespace kiptel
