// Port control exports of libbrevik.so.
#include "devlib/brevik/brevik_link.h"
#include "devlib/brevik/serial_link.h"
#include "devlib/brevik/include/brevik_port.h"

using devlib::Link;
using devlib::base::kPort;

// Controls the library's one serial port: open, save, init, restore and close go to the SerialLink
// itself, while raising and dropping the line use the Link the host passes in. They all run
// through the host under the same base, kPort.
BREVIK_EXPORT int32_t OpenCom(int32_t port_index) {
  return brevik::host().call(kPort, [&](Link&) { return brevik::port().open(port_index); });
}

// The argument is unnamed and ignored, since there is only one port to act on.
BREVIK_EXPORT int32_t SaveCom(int32_t) {
  return brevik::host().call(kPort, [&](Link&) { return brevik::port().save(); });
}

BREVIK_EXPORT int32_t InitCom(int32_t) {
  return brevik::host().call(kPort, [&](Link&) { return brevik::port().init(); });
}

BREVIK_EXPORT int32_t RestoreCom(int32_t) {
  return brevik::host().call(kPort, [&](Link&) { return brevik::port().restore(); });
}

BREVIK_EXPORT int32_t CloseCom(int32_t) {
  return brevik::host().call(kPort, [&](Link&) { return brevik::port().close(); });
}

BREVIK_EXPORT int32_t StartCom(void) {
  return brevik::host().call(kPort, [&](Link& link) { return link.raise_line(); });
}

BREVIK_EXPORT int32_t EndCom(void) {
  return brevik::host().call(kPort, [&](Link& link) { return link.drop_line(); });
}
