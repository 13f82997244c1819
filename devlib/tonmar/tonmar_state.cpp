// The library-global state of libtonmar.so.
#include "devlib/tonmar/lan_link.h"
#include "devlib/tonmar/tonmar_link.h"

namespace tonmar {

LanLink& lan() {
  static LanLink link;
  return link;
}

devlib::LinkHost& host() {
  static devlib::LinkHost h(lan());
  return h;
}

}  // namespace tonmar
