// Per-slot records of the Zengin extended-parameter package.
//
// Principles of operation
//   A Zengin board keeps settings beyond the four channel images of its setup
//   record: for TCP/IP slots (codes 8, 81) the incoming-call options of each
//   channel, an authentication table and an outgoing remote table; for TLS
//   slots (code 83) the TLS settings, revocation lists, cipher suites and a
//   remote table. They live here per slot, beside the setup records, for the
//   whole run, together with the per-slot encryption state of the package.
//   Option fields hold the index of their text in a fixed option list; the
//   lookups below translate both ways (exact comparison).
//
//   Everything runs on the GUI thread; no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/setupdata/record.h"

namespace kiptel {

inline constexpr int kZgSlotCount = 15;
inline constexpr int kZgChannelCount = 4;
inline constexpr int kInAuthTableSize = 3001;  // the reader also accepts entry 3,001
inline constexpr int kInAuthEntries = 3000;    // entries listed, written and cleared
inline constexpr int kOutRemoteEntries = 500;
inline constexpr int kTlsCrlEntries = 8;
inline constexpr int kTlsSuiteEntries = 100;
inline constexpr int kTlsRemoteEntries = 500;
inline constexpr std::uint8_t kInAuthUsed = 255;

using Octets = std::array<std::uint8_t, 4>;

struct InOptEntry {
  std::uint8_t AuthMethod = 0;   // list in 0
  std::uint8_t AddrComp = 0;     // list in 1
  std::uint8_t HdrComp = 0;      // list in 2
  std::uint8_t MagicNumber = 0;  // list in 3
  std::uint8_t RemoteIpUse = 0;  // list in 4
  Octets RemoteIp{};
  bool operator==(const InOptEntry&) const = default;
};

struct InAuthEntry {
  std::uint8_t Used = 0;  // 255 in use, 0 free
  std::string Id;
  std::string Password;
  bool operator==(const InAuthEntry&) const = default;
};

struct OutRemoteEntry {
  std::string Number;
  std::string Phone;
  std::string Port;
  std::string AuthId;
  std::string AuthPassword;
  Octets Address{};  // all 0: the entry is empty
  std::uint8_t AuthMethod = 0;   // list out 0
  std::uint8_t AddrComp = 0;     // list out 1
  std::uint8_t HdrComp = 0;      // list out 2
  std::uint8_t MagicNumber = 0;  // list out 3
  std::uint8_t OutIpMode = 0;    // list out 4
  std::string KobId;             // with file version 3
  std::string KobPassword;       // with file version 3
  bool operator==(const OutRemoteEntry&) const = default;
};

struct ZtcpExtRecord {
  std::int16_t InOptFlag = 0;
  std::array<InOptEntry, kZgChannelCount> InOpt{};
  std::vector<InAuthEntry> InAuth = std::vector<InAuthEntry>(kInAuthTableSize);
  std::int16_t InAuthCount = 0;
  std::int16_t OutRemoteFlag = 0;
  std::vector<OutRemoteEntry> OutRemote = std::vector<OutRemoteEntry>(kOutRemoteEntries);
  std::int16_t OutRemoteCount = 0;
  std::int16_t FileVersion = 0;  // 1 per slot, 3 per destination, 0 after a whole-table clear
};

struct CrlEntry {
  std::string Url;
  std::int32_t Interval = 0;
  std::int16_t Target = 0;  // bit 0 server, bit 1 client
};

struct CipherSuite {
  std::string SuiteName;
  std::int16_t Selected = 0;  // -1 allowed
};

struct ServerCertBlock {
  std::int16_t Erase = 0;
  std::string Passphrase;
  std::vector<CipherSuite> Suites = std::vector<CipherSuite>(kTlsSuiteEntries);
};

struct TlsRemoteEntry {
  std::int16_t Number = 0;
  std::string Phone;
  Octets Address{};
  std::string Port;  // decimal digits; empty stands for kTlsDefaultRemotePort
  std::int16_t ClientCert = 0;
};

// The port of a remote entry that names none: what the TLS sheet gives an
// entry confirmed with an empty port box, what the package and setup-file
// writers write for an empty port and what their readers take for one.
inline constexpr char kTlsDefaultRemotePort[] = "5020";

struct ZtlsExtRecord {
  std::int16_t ClientAuth = 0;
  std::uint8_t TlsVersion = 0;
  std::int16_t ServerCert = 0;
  std::array<CrlEntry, kTlsCrlEntries> Crl{};
  std::array<ServerCertBlock, 2> ServerCertBlocks{};
  std::vector<TlsRemoteEntry> Remote = std::vector<TlsRemoteEntry>(kTlsRemoteEntries);
  std::int16_t TlsFileVersion = 0;
};

// Journal settings of a code-81 slot (JournalKeyRecord): the journal cipher
// key and the FTP login IDs and passwords of journal servers 1 and 2, as
// typed (the key unpadded). All empty at start and after ClearJournalKeys.
struct JournalKeyEntry {
  std::string key;
  std::string id1;
  std::string id2;
  std::string passwd1;
  std::string passwd2;
  bool operator==(const JournalKeyEntry&) const = default;
};

// The records of the slots, each made on its first use: a record of the
// TCP/IP package holds thousands of entries, and most slots never need one.
// Indexed like an array (the caller keeps the index in range); a copy copies
// the records made so far, and an assignment keeps every record made where
// it is (a reference to one stays valid), as an array's did. `init`, when
// set, is applied to each record as it is made.
template <class T, std::size_t N>
class SlotRecords {
 public:
  using Init = void (*)(T&);

  SlotRecords() = default;
  SlotRecords(const SlotRecords& other) : init_(other.init_) {
    for (std::size_t i = 0; i < N; ++i)
      if (other.records_[i]) records_[i] = std::make_unique<T>(*other.records_[i]);
  }
  SlotRecords& operator=(const SlotRecords& other) {
    if (this == &other) return *this;
    for (std::size_t i = 0; i < N; ++i) {
      if (other.records_[i]) {
        if (records_[i]) {
          *records_[i] = *other.records_[i];
        } else {
          records_[i] = std::make_unique<T>(*other.records_[i]);
        }
      } else if (records_[i]) {
        // What the other would make on first use.
        *records_[i] = T{};
        if (other.init_) other.init_(*records_[i]);
      }
    }
    init_ = other.init_;
    return *this;
  }
  SlotRecords(SlotRecords&&) noexcept = default;
  SlotRecords& operator=(SlotRecords&& other) { return *this = static_cast<const SlotRecords&>(other); }
  ~SlotRecords() = default;

  T& operator[](std::size_t i) { return Get(i); }
  const T& operator[](std::size_t i) const { return Get(i); }
  static constexpr std::size_t size() { return N; }

  // Records made from now on get `init`; those made already get it now.
  void SetInit(Init init) {
    init_ = init;
    for (auto& r : records_)
      if (r && init_) init_(*r);
  }

  // Iteration visits every slot (making its record).
  template <class Owner, class Value>
  class Iterator {
   public:
    Iterator(Owner* owner, std::size_t i) : owner_(owner), i_(i) {}
    Value& operator*() const { return (*owner_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    Owner* owner_;
    std::size_t i_;
  };
  Iterator<SlotRecords, T> begin() { return {this, 0}; }
  Iterator<SlotRecords, T> end() { return {this, N}; }
  Iterator<const SlotRecords, const T> begin() const { return {this, 0}; }
  Iterator<const SlotRecords, const T> end() const { return {this, N}; }

 private:
  T& Get(std::size_t i) const {
    std::unique_ptr<T>& r = records_[i];
    if (!r) {
      r = std::make_unique<T>();
      if (init_) init_(*r);
    }
    return *r;
  }

  mutable std::array<std::unique_ptr<T>, N> records_{};
  Init init_ = nullptr;
};

// The program-wide package records, zeroed at start.
// The encryption state of each slot's package is not here: it is
// App().ZgCryptState (app/services/appstate.h), the one copy the options
// menu, the password dialogs and the package code share.
struct ZgPackageData {
  SlotRecords<ZtcpExtRecord, kZgSlotCount> ztcp{};
  SlotRecords<ZtlsExtRecord, kZgSlotCount> ztls{};
  std::array<JournalKeyEntry, kZgSlotCount> journal{};
  std::array<std::int16_t, kZgSlotCount> ZtcpTabFlag{};
  // Free text of custom-protocol slots (code 82), one entry per line.
  std::array<std::vector<std::string>, kZgSlotCount> cusText{};
  bool initDone = false;
};

// The records of the running program (Init applied on first use).
ZgPackageData& ZgPkg();
// Puts the whole data back to the state at program start (tests).
void ZgPkgReset();

// ---- option lists ----------------------------------------------------------------
// Lists in 0 to 4 (GetCom3Data*) and out 0 to 4 (GetCom5Data*).
inline constexpr int kOptionLists = 5;
// The text of `index` in the list; empty when out of range.
std::string_view GetCom3DataString(int list, int index);
std::string_view GetCom5DataString(int list, int index);
// The index of `text` in the list: in lists give 0 for an unknown text; out
// lists give -1 (the caller rejects the line).
int GetCom3DataIndex(int list, std::string_view text);
int GetCom5DataIndex(int list, std::string_view text);

// ---- defaults and clears -------------------------------------------------------
InOptEntry DefaultInOptRecord();
OutRemoteEntry DefaultOutRemoteRecord(int position);  // position 0-based
TlsRemoteEntry DefaultTlsRemoteRecord(int position);

// Once-per-record set-up: counts, flags and default in_opt entries.
void InitZtcpRecord(ZtcpExtRecord& r);
// Clears the option, authentication and remote tables (entries 1 to 3,000 and
// 1 to 500), sets both flags -1 and FileVersion 1.
void ClearZtcpRecord(ZtcpExtRecord& r);
// com34clr_slot: the slot's record cleared (ClearZtcpRecord) and its journal
// settings emptied.
void ClearZtcpSlot(ZgPackageData& d, int slot);
// jnlclr_slot: the slot's journal key and logins emptied.
void ClearJournalKeys(ZgPackageData& d, int slot);
// DefaultExpansionZTCP without the encryption state: record, journal
// settings and tab flag (the service also resets App().ZgCryptState[slot]).
void DefaultExpansionZtcpData(ZgPackageData& d, int slot);
void InitExpParamTlsRecord(ZtlsExtRecord& r);
void DefaultExpansionZtlsData(ZgPackageData& d, int slot);

bool IsInAuthEntryFree(const InAuthEntry& e);
bool IsOutRemoteEntryEmpty(const OutRemoteEntry& e);
// -1 when index is 500 or more or the entry's address is 0.0.0.0; else 0.
std::int16_t IsTlsRemoteEntryEmpty(const ZtlsExtRecord& r, int index);
// Channels and non-empty remote entries that use authentication (0 to 504).
std::int16_t ZG_nin_chk(const ZtcpExtRecord& r);

// ---- channel-image accessors (four 1,024-byte images of a slot) ---------------
// Writers change all four images, readers look at image 1. Offsets outside
// the image are ignored (writers) or read as 0; words are little-endian and
// a value outside 0 to 65,535 is not written.
void SetByteComData(SetupSlotRecord& rec, int offset, std::uint8_t value);
std::uint8_t GetByteComData(const SetupSlotRecord& rec, int offset);
void SetWordComData(SetupSlotRecord& rec, int offset, std::int32_t value);
std::int32_t GetWordComData(const SetupSlotRecord& rec, int offset);

}  // namespace kiptel
