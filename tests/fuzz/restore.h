// Starting states of the fuzz targets that read into large tables: each
// input starts from the same state, put back entry by entry where the last
// input changed it (a comparison per entry instead of a copy of the table).
#pragma once

#include <cstddef>
#include <vector>

#include "app/zgpkg/record.h"

namespace kiptel::fuzz {

// Puts the elements of `table` that differ from `base`'s back.
template <typename T>
void RestoreTable(std::vector<T>& table, const std::vector<T>& base) {
  if (table.size() != base.size()) {
    table = base;
    return;
  }
  for (std::size_t i = 0; i < table.size(); ++i)
    if (!(table[i] == base[i])) table[i] = base[i];
}

// A Zengin TCP/IP record to start each input from.
class ZtcpStart {
 public:
  explicit ZtcpStart(const ZtcpExtRecord& base) : base_(base), shell_(base) {
    shell_.InAuth.clear();
    shell_.OutRemote.clear();
  }
  const ZtcpExtRecord& Base() const { return base_; }
  // Makes `r` equal to the base: the fields by assignment, the two tables
  // entry by entry.
  void Restore(ZtcpExtRecord& r) const {
    std::vector<InAuthEntry> auth = std::move(r.InAuth);
    std::vector<OutRemoteEntry> remote = std::move(r.OutRemote);
    r = shell_;
    RestoreTable(auth, base_.InAuth);
    RestoreTable(remote, base_.OutRemote);
    r.InAuth = std::move(auth);
    r.OutRemote = std::move(remote);
  }

 private:
  ZtcpExtRecord base_;
  ZtcpExtRecord shell_;  // the base without its two tables
};

}  // namespace kiptel::fuzz
