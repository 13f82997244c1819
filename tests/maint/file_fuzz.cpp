// Fuzzes the maintenance-file reader (and the data date's texts), the trace
// interpreters and grids and the zip member reader.
// Byte 0 chooses the target, byte 1 the format / code / slot; the rest is
// the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/maint/mntfile.h"
#include "app/maint/trace_interp.h"
#include "app/maint/view.h"
#include "platform/zipfile.h"

using namespace kiptel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t target = data[0];
  const std::uint8_t knob = data[1];
  const std::span<const std::uint8_t> in(data + 2, size - 2);
  // The state a file is read into is made once and is empty when an input
  // starts: a read that took a file is undone (the records keep their
  // storage); one that failed changed nothing.
  static const MaintState empty;
  static MaintState st;
  MaintFlags present{};
  auto read = [&present](std::span<const std::uint8_t> file, MntFormat format, const MntLayout& layout) {
    if (DecodeMaintFile(file, format, layout, st, present) == MntError::None) {
      // The data date as the views show it, whatever double the file held.
      for (DateForm form : {DateForm::Default, DateForm::TraceDate, DateForm::TraceTime}) DataDateText(st.DataDate, form);
      st = empty;
    }
  };
  switch (target % 6) {
    case 0: {  // raw file bytes
      std::array<std::int32_t, 15> proto{};
      std::array<std::int16_t, 15> enabled{};
      proto[knob % 15] = (knob & 0x10) ? 5 : 3;
      enabled.fill(-1);
      read(in, static_cast<MntFormat>(knob % 3), MntLayoutFor(proto, enabled));
      break;
    }
    case 1: {  // a full-length file with the input laid over one place
      const MntLayout layout{};
      const MntFormat format = static_cast<MntFormat>(knob % 3);
      static std::vector<std::uint8_t> file;
      file.assign(MntFileSize(format, layout, true), 0);
      file[0] = 7;
      const std::size_t at = (static_cast<std::size_t>(knob) * 2731) % file.size();
      for (std::size_t i = 0; i < in.size() && at + i < file.size(); ++i) file[at + i] = in[i];
      read(file, format, layout);
      break;
    }
    case 2: {  // one record through every interpreter
      BscHonyaku(in);
      MuHonyaku(in);
      McuHonyaku(in);
      LapbHonyaku(in);
      SDLCHonyaku(in);
      X25Honyaku(in, knob & 1);
      break;
    }
    case 3: {  // a line-trace block
      BuildLineTraceView(knob & 1 ? 0 : 3, (knob >> 1) & 3, static_cast<std::int16_t>(knob >> 3), in);
      break;
    }
    case 5: {  // a zip archive: one expected member
      std::vector<std::uint8_t> out;
      ZipReadMemberFromBuffer(in, knob & 1 ? "LogTrace.txt" : "a/b.bin", 1 << 16, out);
      break;
    }
    default: {  // packet, state and TRM blocks
      BuildPacketRows(in, knob & 1);
      BuildStateRows(in);
      BuildTrmRows(in);
      static MaintSlotRecord rec;  // a parse replaces all of its error log or nothing
      ParseErrorLogImage(in, rec);
      break;
    }
  }
  return 0;
}
