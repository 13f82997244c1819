// The option-parameter report: work table, parameter database, print procedure.
#include "app/sheets/optreport.h"

#include "app/services/appstate.h"
#include "app/setupdata/defs.h"
#include "app/setupdata/defaults.h"
#include "app/services/errmsg.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/slot_state.h"
#include "app/services/slotstate_ui.h"
#include "app/services/ui_services.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/lazylib.h"
#include "platform/readfile.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace kiptel {

namespace {

const std::string kTitleHead = Cp("オプションパラメータ設定（プロトコル：");
const std::string kTitleSlot = Cp("　スロット：");
const std::string kTitleEnd = Cp("）");

// The digit count is a minimum width, so 5 with two digits gives "05" and 18 with four gives
// "0012". Letters are upper case, as the Offset keys of the database need.
std::string Hex(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

// Fills entry o from the default byte and one channel's byte.
void Compare(OptionWorkEntry& e, std::size_t o, std::uint8_t def, int ch, std::uint8_t value) {
  // Offset and default are written again for each channel with the same values. A filled mcua is
  // what later tells WriteOptionTable that this offset was compared.
  e.offset = Hex(static_cast<unsigned>(o), 4);
  e.mcua = Hex(def, 2);
  // With default 05, a channel byte of 05 becomes two blanks and 07 becomes "07", so only
  // differences show in the report.
  e.ch[static_cast<std::size_t>(ch)] = value == def ? "  " : Hex(value, 2);
}

std::span<const std::uint8_t> MuFamilyDefaults(const DefTables& t, std::int32_t code, std::span<const std::uint8_t> ch1) {
  switch (code) {
    case 6: return t.BkaihanDefTable;
    case 7: return t.SdlcDefTable;
    case 8: case 81: return t.ZtcpHtuDefTable;
    case 83: return t.ZtlsDefTable;
    default: break;
  }
  // Code 1 ends up here: the line mode in the first channel's image picks the defaults for every
  // channel. Modes 3 to 6 select columns 0 to 3, and any other mode also takes column 3.
  const std::int16_t mode = GetLineMode(ch1);
  return t.MuDefTable.Column(mode >= 3 && mode <= 6 ? mode - 3 : 3);
}

// ---- SQLite, opened at the first use (platform/lazylib.h) ----

#define KIPTEL_SQLITE_FUNCTIONS(X)                                                                    \
  X(sqlite3_open_v2) X(sqlite3_close) X(sqlite3_busy_timeout) X(sqlite3_errmsg) X(sqlite3_exec)      \
  X(sqlite3_free) X(sqlite3_prepare_v2) X(sqlite3_finalize) X(sqlite3_reset) X(sqlite3_bind_text)    \
  X(sqlite3_step) X(sqlite3_column_text) X(sqlite3_column_bytes)

// The fields and the binding code below expand from the same function list, so a newly used SQLite
// function has to be added to that list once.
struct SqliteFns {
  KIPTEL_SQLITE_FUNCTIONS(KIPTEL_LAZY_FIELD)
};

LazyLib<SqliteFns>& SqliteLib() {
  // The local static is created at the first call and shared by all later connections.
  static LazyLib<SqliteFns> lib(KIPTEL_SQLITE_SONAME, [](LazyBinder& binder, SqliteFns& table) {
    KIPTEL_SQLITE_FUNCTIONS(KIPTEL_LAZY_BIND)
  });
  return lib;
}

struct StmtFinalize {
  // SQLite is reached through function pointers, so the deleter has to carry the table; a plain
  // call to sqlite3_finalize would need the library at link time.
  const SqliteFns* api = nullptr;
  void operator()(sqlite3_stmt* s) const { api->sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// One connection to the parameter database. Every failure throws ParamDbError.
class Db {
 public:
  // Opens `path`; without libsqlite3 the failure names why it is missing.
  Db(const std::filesystem::path& path, int flags) {
    const SqliteFns* lib = SqliteLib().Get();
    const std::string what = "cannot open the parameter database " + path.string();
    if (lib == nullptr) throw ParamDbError(what + ": " + SqliteLib().Reason());
    api_ = lib;
    if (api_->sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // The error text belongs to the handle, so it is copied before the close. The close is done
      // by hand because a constructor that throws does not run its destructor.
      const std::string why = what + ": " + Error();
      api_->sqlite3_close(db_);  // a failed open may still hold a handle
      throw ParamDbError(why);
    }
    // A lock held by another connection is waited for up to 2000 milliseconds before the call
    // fails as busy.
    api_->sqlite3_busy_timeout(db_, 2000);
  }
  // SQLite refuses to close a connection that still has open statements. Declare each Stmt after
  // its Db, so that it is finalized first.
  ~Db() { api_->sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  const SqliteFns& api() const { return *api_; }

  // The handle is null when SQLite could not allocate it, and then there is no connection to ask
  // for a message.
  std::string Error() const { return db_ != nullptr ? api_->sqlite3_errmsg(db_) : "out of memory"; }
  [[noreturn]] void Fail(const std::string& what) const { throw ParamDbError(what + ": " + Error()); }

  void Exec(const std::string& sql) const {
    char* err = nullptr;
    if (api_->sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      // The message is copied first, since SQLite allocated the buffer and it is freed on the next
      // line.
      const std::string msg = err != nullptr ? err : "error";
      api_->sqlite3_free(err);
      throw ParamDbError("parameter database: " + msg);
    }
  }
  // Runs `sql` and forgets any failure (the rollback of a failed transaction).
  void ExecQuietly(const char* sql) const { api_->sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  Stmt Prepare(const std::string& sql) const {
    sqlite3_stmt* raw = nullptr;
    if (api_->sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) Fail("parameter database");
    return Stmt(raw, {api_});
  }

  std::string ColumnText(sqlite3_stmt* s, int col) const {
    // The returned pointer lasts only until the next step or finalize, so the text is copied out
    // at once. SQL NULL becomes an empty string.
    const unsigned char* t = api_->sqlite3_column_text(s, col);
    if (t == nullptr) return {};
    return Utf8ToCp932Lossy(std::string_view(reinterpret_cast<const char*>(t),
                                             static_cast<std::size_t>(api_->sqlite3_column_bytes(s, col))));
  }

 private:
  const SqliteFns* api_ = nullptr;
  sqlite3* db_ = nullptr;
};

// The last `n` characters of `prefix` + text (text + "00" cut to two, etc.).
std::string LastOf(const std::string& prefix, const std::string& text, std::size_t n) {
  // "00" before "07" gives "07", two blanks stay blanks, and an empty text gives "00". The prefix
  // must have at least n characters, or the subtraction below would wrap for a short text.
  const std::string s = prefix + text;
  return s.substr(s.size() - n);
}

// Ends the wait state on every way out.
struct WaitEnd {
  OptionReportView& view;
  bool done = false;
  // The flag lets PrintOptionParam end the wait early without the destructor ending it a second
  // time.
  void End() {
    if (!done) view.SetWaitState(true);
    done = true;
  }
  ~WaitEnd() { End(); }
};

}  // namespace

// The order matches the fields of OptionReportRow and the SELECT in ReadOptionTable. The widths
// add up to 10070 twips, just under seven inches, so widening one column affects the fit on the
// page.
const std::array<OptionReportColumn, 9> kOptionReportColumns = {{
    {Cp("項番"), "", 585},
    {Cp("パラメータ名称"), "", 3995},
    {Cp("名称2"), "", 680},
    {"OFFSET", Cp("（HEX）"), 1025},
    {Cp("PTeL設定"), Cp("（HEX）"), 1025},
    {"CH1", "", 690},
    {"CH2", "", 690},
    {"CH3", "", 690},
    {"CH4", "", 690},
}};

OptionFamily OptionFamilyOf(std::int32_t protocolCode) {
  switch (protocolCode) {
    case 0: case 3: return OptionFamily::Bsc;
    // A code added here also needs a look at MuFamilyDefaults, where one without its own case gets
    // the defaults chosen by line mode.
    case 1: case 6: case 7: case 8: case 81: case 83: return OptionFamily::Mu;
    case 2: return OptionFamily::Lapb;
    case 4: return OptionFamily::X25;
    case 5: return OptionFamily::X25Four;
    default: return OptionFamily::None;
  }
}

const char* OptionTableName(OptionFamily family) {
  switch (family) {
    // Three families share one table, so it may still hold values of another protocol;
    // WriteOptionTable therefore blanks every row before filling it.
    case OptionFamily::Bsc: case OptionFamily::Mu: case OptionFamily::Lapb: return "OTHER_F";
    case OptionFamily::X25: return "DDX_F";
    case OptionFamily::X25Four: return "X25A_F";
    case OptionFamily::None: break;
  }
  return nullptr;
}

std::vector<OptionWorkEntry> BuildOptionWorkTable(const SetupCtx& c, int slot, std::int32_t protocolCode) {
  // Entries start out empty, and those past the compared range stay so, which makes
  // WriteOptionTable skip them.
  std::vector<OptionWorkEntry> work(kOptionWorkEntries);
  const OptionFamily family = OptionFamilyOf(protocolCode);
  if (family == OptionFamily::None) return work;
  const DefTables& t = c.setup.defs;
  const bool x25 = family == OptionFamily::X25 || family == OptionFamily::X25Four;
  // X.25 families keep their images in a separate record array. A slot outside the array throws
  // std::out_of_range from at().
  const SetupSlotRecord& rec = x25 ? c.setup.x25Records.at(static_cast<std::size_t>(slot))
                                   : c.setup.stdRecords.at(static_cast<std::size_t>(slot));

  if (family == OptionFamily::X25Four) {
    for (std::size_t o = 0; o < kDefX25ImageSize; ++o) {
      OptionWorkEntry& e = work[o];
      const std::uint8_t def = t.X25DefTable[o];
      e.offset = Hex(static_cast<unsigned>(o), 4);
      e.mcua = Hex(def, 2);
      // The first channel decides for all four. With default 05, bytes 05 and 07 in channels 1 and
      // 2 give blanks in both, while 07 and 05 give "07" and "05".
      const bool same = rec.ChImage(0)[o] == def;
      for (int ch = 0; ch < 4; ++ch)
        e.ch[static_cast<std::size_t>(ch)] = same ? "  " : Hex(rec.ChImage(ch)[o], 2);
    }
    return work;
  }

  std::span<const std::uint8_t> defaults;
  switch (family) {
    case OptionFamily::Bsc: defaults = t.BscDefTable.Column(0); break;
    case OptionFamily::Mu: defaults = MuFamilyDefaults(t, protocolCode, rec.ChImage(0)); break;
    case OptionFamily::Lapb: defaults = t.LapbDefTable; break;
    default: defaults = t.X25DefTable; break;
  }
  // On the two-channel model the texts of channels 3 and 4 stay empty, and WriteOptionTable stores
  // them as "00" at the compared offsets.
  const int channels = c.app.ModelKind == kModelTq5130 ? 2 : 4;
  // The shorter of the default table and the channel image sets the range, so neither is read past
  // its end.
  const std::size_t range = std::min(defaults.size(), rec.ChImageSize());
  for (int ch = 0; ch < channels; ++ch) {
    const std::span<const std::uint8_t> image = rec.ChImage(ch);
    for (std::size_t o = 0; o < range; ++o) Compare(work[o], o, defaults[o], ch, image[o]);
  }
  return work;
}

std::string OptionReportTitle(std::int32_t protocolCode, int displaySlot) {
  return std::string(kTitleHead) + GetProtocolName(protocolCode) + kTitleSlot + std::to_string(displaySlot) +
         kTitleEnd;
}

// The schema and rows of the parameter database: a few kilobytes.
constexpr std::size_t kMaxSchemaSize = 1u << 20;

void EnsureParamDb(const std::filesystem::path& db) {
  std::error_code ec;
  // An existing file is taken as it is, without a look at its tables. If the test itself fails,
  // the code goes on as if the file were missing.
  if (std::filesystem::exists(db, ec)) return;
  std::filesystem::path schema = db;
  schema.replace_extension(".sql");
  std::string sqlText;
  if (ReadRegularFile(schema, kMaxSchemaSize, sqlText) != FileReadStatus::Ok)
    throw ParamDbError("the parameter database " + db.string() + " and its SQL text are missing");
  std::stringstream sql(sqlText);

  // Built beside the target under a private name, then renamed over it, so a
  // half-built file never takes its place.
  std::filesystem::path tmp = db;
  // The process id keeps two processes that build at the same time off each other's file. Staying
  // in the same folder keeps the rename within one file system.
  tmp += ".tmp" + std::to_string(::getpid());
  // A leftover from an earlier run with the same process id would already hold tables and could
  // make the SQL text fail.
  std::filesystem::remove(tmp, ec);
  try {
    const Db conn(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The whole text runs in one transaction, so it must not contain a BEGIN of its own: SQLite
    // does not nest them.
    conn.Exec("BEGIN");
    conn.Exec(sql.str());
    conn.Exec("COMMIT");
  } catch (...) {
    // The connection lives inside the try block, so it is already closed when the file is removed
    // here, and likewise before the rename below.
    std::filesystem::remove(tmp, ec);
    throw;
  }
  std::filesystem::rename(tmp, db, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw ParamDbError("cannot create the parameter database " + db.string());
  }
  SyncParentFolder(db);  // the file itself was flushed by its COMMIT
}

void WriteOptionTable(const std::filesystem::path& db, OptionFamily family,
                      const std::vector<OptionWorkEntry>& work) {
  const char* table = OptionTableName(family);
  if (table == nullptr) throw ParamDbError("no option table for this protocol");
  const Db conn(db, SQLITE_OPEN_READWRITE);
  const SqliteFns& api = conn.api();
  const std::string t = table;
  // Takes the write lock at once, so a busy database shows up here and not halfway through the
  // updates. It stands before the try block because a failed BEGIN leaves nothing to roll back.
  conn.Exec("BEGIN IMMEDIATE");
  try {
    conn.Exec("UPDATE " + t + " SET Ch1='  ',Ch2='  ',Ch3='  ',Ch4='  ',MCUA='  ' ");
    // An offset without a row in the table matches nothing and still ends in SQLITE_DONE, so
    // offsets that have no named parameter pass without an error.
    Stmt up = conn.Prepare("UPDATE " + t + " SET Ch1=?1,Ch2=?2,Ch3=?3,Ch4=?4,MCUA=?5 WHERE Offset=?6");
    for (const OptionWorkEntry& e : work) {
      if (e.mcua.empty()) continue;
      std::array<std::string, 6> v;
      for (std::size_t i = 0; i < 4; ++i) v[i] = LastOf("00", e.ch[i], 2);
      v[4] = LastOf("00", e.mcua, 2);
      v[5] = LastOf("0000", e.offset, 4);
      // A statement that has been stepped must be reset before new values can be bound; on the
      // first pass this does nothing.
      api.sqlite3_reset(up.get());
      for (int i = 0; i < 6; ++i)
        api.sqlite3_bind_text(up.get(), i + 1, v[static_cast<std::size_t>(i)].c_str(), -1, SQLITE_TRANSIENT);
      if (api.sqlite3_step(up.get()) != SQLITE_DONE) conn.Fail("parameter database");
    }
    // Finalizes the update before the commit. On an exception, unwinding does the same before the
    // rollback.
    up.reset();
    conn.Exec("COMMIT");
  } catch (...) {
    // A failing rollback is ignored so that the caller gets the first error, which is thrown on
    // below.
    conn.ExecQuietly("ROLLBACK");
    throw;
  }
}

std::vector<OptionReportRow> ReadOptionTable(const std::filesystem::path& db, OptionFamily family) {
  const char* table = OptionTableName(family);
  if (table == nullptr) throw ParamDbError("no option table for this protocol");
  const Db conn(db, SQLITE_OPEN_READONLY);
  // The column order here is fixed by the indexes used below: 0 to 4 for the texts, 5 to 8 for the
  // channels.
  Stmt q = conn.Prepare(std::string("SELECT Kouban,ParamName,ParamName2,Offset,MCUA,Ch1,Ch2,Ch3,Ch4 FROM ") + table);
  std::vector<OptionReportRow> rows;
  int rc;
  while ((rc = conn.api().sqlite3_step(q.get())) == SQLITE_ROW) {
    OptionReportRow r;
    r.kouban = conn.ColumnText(q.get(), 0);
    r.paramName = conn.ColumnText(q.get(), 1);
    r.paramName2 = conn.ColumnText(q.get(), 2);
    r.offset = conn.ColumnText(q.get(), 3);
    r.mcua = conn.ColumnText(q.get(), 4);
    for (int i = 0; i < 4; ++i) r.ch[static_cast<std::size_t>(i)] = conn.ColumnText(q.get(), 5 + i);
    rows.push_back(std::move(r));
  }
  // The loop also stops on errors; without this test a read that broke off would pass for a
  // complete, shorter table.
  if (rc != SQLITE_DONE) conn.Fail("parameter database");
  return rows;
}

void PrintOptionParam(const SetupCtx& c, OptionReportView& view) {
  view.SetWaitState(false);
  // From here on each return and each exception ends the wait state, including the early returns
  // below.
  WaitEnd wait{view};
  const int slot = c.app.CurSlot;

  if (slot == 0) {
    if (Ui().dialogs != nullptr) {
      MessageRequest req;
      req.text = kMsgOptionNotPrintable;
      req.title = kAppTitleStart;
      req.icon = MsgIcon::Critical;
      req.systemModal = true;
      Ui().dialogs->Message(req);
    }
    return;
  }

  const std::int32_t p = c.setup.Record(slot).ProtocolCode();
  // On these two models the title counts slots from 12, so slot 12 is shown as 1; other models
  // show the number unchanged.
  const int displaySlot = c.app.ModelKind == kModelTq5160 || c.app.ModelKind == kModelTq5130 ? slot - 11 : slot;

  // Has to succeed before BuildOptionWorkTable compares against the default tables, and it runs
  // before the family test, so a failure is reported even for a protocol that has no report.
  if (ReadDefFile(c, slot, p) != kFlagSet) {
    ShowDefFileFailure(c);
    return;
  }
  const OptionFamily family = OptionFamilyOf(p);
  if (family == OptionFamily::None) return;

  const std::vector<OptionWorkEntry> work = BuildOptionWorkTable(c, slot, p);
  const std::filesystem::path& db = c.app.paths.ParamDbPath;
  EnsureParamDb(db);
  // The values go through the database because the parameter names live there: the write fills the
  // rows, and ReadOptionTable returns them joined with their names.
  WriteOptionTable(db, family, work);

  OptionReport report;
  report.title = OptionReportTitle(p, displaySlot);
  report.rows = ReadOptionTable(db, family);
  // Show returns only when the user closes the window, so the wait state must end first or it
  // would last as long as the report is open.
  wait.End();
  view.Show(report);
}

}  // namespace kiptel
