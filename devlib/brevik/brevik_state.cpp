// The library-global state of libbrevik.so.
#include "devlib/brevik/brevik_link.h"
#include "devlib/brevik/serial_link.h"

namespace brevik {

SerialLink& port() {
  static SerialLink link;
  return link;
}

devlib::LinkHost& host() {
  static devlib::LinkHost h(port());
  return h;
}

}  // namespace brevik
