// Connection settings of the options menu: the connection kind for the next
// start, the serial port and the UDP port of the PC's TFTP service.
//
// Principles of operation
//   All three values live in the ini image (App().ini), which the program
//   writes back when it ends; nothing here writes the ini file. The running
//   connection kind (App().ConnIsLan) never changes while the program runs:
//   choosing the other kind only changes the next-start kind and says so.
//   The serial port takes effect at once: the COM port dialog gives up the
//   running line (or restarts the LAN library) and opens the new port. A
//   port that does not open is reported at once with the message of its
//   code; the other library results of that switch are not examined.
//
//   The TFTP box takes a port within 1 to 65535: what is typed is brought
//   into that range when the value is taken (OK, leaving the box), not at
//   each keystroke. Ports are carried as unsigned 16-bit values by the
//   transfers, so the whole range is usable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiptel {

// "変更した接続先は、次回起動時から有効になります" (CP932).
std::string NextStartConnectionMessage();

// menuJointSet_Click: index 0 LAN, 1 serial. Sets the next-start kind and
// the item marks (through Ui().mainWindow), and tells the user when the
// chosen kind is not the one in force. Other indexes do nothing.
void ChooseConnectionKind(int index);

// The COM port dialog's option selected at load: the stored port 0..3, or -1
// (none selected) for any other stored value.
int ComDialogInitialOption(std::int32_t storedPort);

// The COM port dialog's OK with option `newPort` (0..3) selected; -1 (no
// option) does nothing. Gives up the running line on the stored port (only
// when that is 0..3), stores the new port, and opens it (a failed OpenCom
// shows its message), or restarts the LAN library when the LAN connection is
// in force. Calls go through Device().
void ApplyComPort(int newPort);

// The TFTP box's value for a typed text: its leading number, rounded to the
// nearest integer (halves to even) and forced into 1..65535.
std::int32_t TftpPortOfText(std::string_view text);
// The same as the text the box shows.
std::string TftpPortText(std::string_view text);

}  // namespace kiptel
