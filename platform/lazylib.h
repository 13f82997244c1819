// Shared libraries opened at their first use instead of at program start.
//
// Principles of operation
//   libcrypto, libzip and libsqlite3 serve a few commands only; linked, they
//   would be mapped and relocated at every start. A LazyLib names such a
//   library by its soname (a compile definition the build reads from the
//   library file, cmake/LazyLibs.cmake) and holds a table of its functions,
//   typed from the library's own header (decltype(&::fn)).
//
//   The first Get() or Reason() opens the library with
//   dlopen(RTLD_NOW | RTLD_LOCAL) and looks up every name of the table; a
//   call from another thread meanwhile waits for that one. The table is
//   loaded whole: when the library or any one of its names is missing,
//   nothing of it is used, the library is closed again, Get() returns null
//   for the rest of the process, and Reason() says why:
//   "<soname> could not be loaded: <dlerror text>". A library loaded stays
//   loaded. Only names the library exports as functions belong in a table
//   (check with nm -D --defined-only): a name that is a macro in the header
//   does not compile as decltype(&::name).
//
// Use: a table is a struct of function pointers listed once, in an X-macro:
//
//   #define KIPTEL_ZIP_FUNCTIONS(X) X(zip_fdopen) X(zip_discard)
//   struct ZipFns { KIPTEL_ZIP_FUNCTIONS(KIPTEL_LAZY_FIELD) };
//   LazyLib<ZipFns>& ZipLib() {
//     static LazyLib<ZipFns> lib(KIPTEL_LIBZIP_SONAME, [](LazyBinder& binder, ZipFns& table) {
//       KIPTEL_ZIP_FUNCTIONS(KIPTEL_LAZY_BIND)
//     });
//     return lib;
//   }
//   if (const ZipFns* z = ZipLib().Get()) z->zip_discard(archive);
//
// Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace kiptel {

// One field of a table: a pointer of the function's own type, named as it.
#define KIPTEL_LAZY_FIELD(fn) decltype(&::fn) fn = nullptr;
// One look-up of a binder whose parameters are named `binder` and `table`.
#define KIPTEL_LAZY_BIND(fn) binder.Bind(table.fn, #fn);

// Looks up the names of one table in an opened library.
class LazyBinder {
 public:
  // Sets `slot` to the function `name` (null when the library lacks it, which
  // leaves the whole table unavailable).
  template <typename Fn>
  void Bind(Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(Lookup(name));
  }

 private:
  friend class LazyLibBase;
  explicit LazyBinder(void* handle) : handle_(handle) {}
  void* Lookup(const char* name);

  void* handle_;
  std::string missing_;  // dlerror text of the first name not found
};

// What every table shares: the library, the one load, its outcome.
class LazyLibBase {
 public:
  LazyLibBase(const LazyLibBase&) = delete;
  LazyLibBase& operator=(const LazyLibBase&) = delete;

  const std::string& Soname() const { return soname_; }
  // Why the table is unavailable (loads it first); empty when it is available.
  const std::string& Reason() {
    Load();
    return reason_;
  }

 protected:
  explicit LazyLibBase(std::string soname) : soname_(std::move(soname)) {}
  ~LazyLibBase() = default;
  // Opens the library and fills the table at the first call; true when
  // every name was found.
  bool Load();

 private:
  virtual void Bind(LazyBinder& binder) = 0;

  std::string soname_;
  std::once_flag once_;
  bool loaded_ = false;
  std::string reason_;
};

template <typename Table>
class LazyLib final : public LazyLibBase {
 public:
  using Binder = void (*)(LazyBinder& binder, Table& table);
  LazyLib(std::string soname, Binder binder) : LazyLibBase(std::move(soname)), binder_(binder) {}

  // The table, loaded at the first call; null when it is unavailable.
  const Table* Get() { return Load() ? &table_ : nullptr; }

 private:
  void Bind(LazyBinder& binder) override { binder_(binder, table_); }

  Binder binder_;
  Table table_{};
};

}  // namespace kiptel
