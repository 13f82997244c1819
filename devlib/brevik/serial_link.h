// The serial link of libbrevik.so on termios: port control, the DTR/DSR
// exchange, the framed send step and the receive state machine.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "devlib/common/link.h"

namespace brevik {

// Device path of COM1..COM4: $KOB_COMn, default /dev/ttyS(n-1). Any index
// other than 1..3 means COM1 (index 1 is COM2).
std::string com_path(int32_t port_index);

// Read time-out of GetZgMainteData's first block from "tm_mans.txt" in the
// working folder: N x 500 ms for its first three characters N (seconds);
// 150,000 ms when the file is missing or N is not a positive number.
int32_t first_block_timeout_ms();

class SerialLink final : public devlib::Link {
 public:
  const devlib::LinkProfile& profile() const override { return devlib::kSerialProfile; }

  // Port control (low codes, base 0). While the port is not open (OpenCom
  // failed or was never called) every step that needs it, and every export
  // through set_reply_wait() and raise_line(), answers 330: the caller sees
  // the port-open failure, not a failure of the step that came after it.
  int32_t open(int32_t port_index);
  int32_t save();
  int32_t init();
  int32_t restore();
  int32_t close();
  bool is_open() const { return fd_ >= 0; }

  int32_t set_reply_wait(devlib::ReplyWait wait, std::chrono::milliseconds custom = {}) override;
  int32_t raise_line() override;  // StartCom
  int32_t drop_line() override;   // EndCom
  int32_t send(std::span<const uint8_t> message, int32_t slot, devlib::SendWait wait, bool pad = true) override;
  int32_t receive(std::span<const uint8_t> request, int32_t slot, devlib::Reply& reply,
                  devlib::Match match = devlib::Match::kStandard) override;

  // The read time-out T in milliseconds (a byte may take up to 2T).
  int32_t read_timeout_ms() const { return timeout_ms_; }
  // Set during MemSDump; cleared by InitCom.
  bool storage_dump() const { return storage_dump_; }
  void set_storage_dump(bool on) { storage_dump_ = on; }

 private:
  int32_t set_dtr(bool on);
  // 0 byte read; 300 failed; 301 nothing within 2T.
  int32_t read_byte(uint8_t& b);
  // `d` of the reply time-out under its scale (the time scale for a glance).
  std::chrono::microseconds reply_wait(std::chrono::milliseconds d) const;

  int fd_ = -1;
  termios working_{};
  termios saved_{};
  bool saved_valid_ = false;
  bool storage_dump_ = false;
  int32_t timeout_ms_ = 20000;
  bool glance_ = false;  // timeout_ms_ is a glance's (ReplyWait::kGlance)
};

}  // namespace brevik
