// Device simulator for tests: a Kob unit with 15 slots of device memory,
// reached over a pty (serial frames) and over one TCP listener per slot on
// 127.0.0.1. It logs every request it decodes and can be told to misbehave
// on the next requests (fault injection).
//
// Use in a test:
//   devsim::Simulator sim;                  // pty + 15 listeners, own thread
//   sim.use_as_com(1);                      // KOB_COM1 -> pty, modem-line shim state
//   ... OpenCom(0) ... GetStatus(...) ...   // libbrevik.so under the shim (LD_PRELOAD)
//   auto addr = sim.lan_address(3);         // {127, 0, 0, 1, port} for StartLan
//   sim.inject({devsim::Fault::kNoReply});  // the next request gets no answer
//   auto log = sim.log();                   // what arrived, byte for byte
//
// Request handlers are small functions registered per request code from
// files in handlers/ (see DEVSIM_HANDLER below).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace devsim {

inline constexpr int kSlots = 15;

enum class Transport { kSerial, kLan };

// One slot's memory: every segment of 64 KiB, created on first touch and
// zero-filled. Module numbers are not kept apart (module 0 reads see
// module 2 writes), as the setup blocks are one store on the device. Program
// writes (F9 flag 0xFF) land in a separate store.
class SlotMemory {
 public:
  uint8_t get(uint16_t segment, uint16_t offset) const;
  void set(uint16_t segment, uint16_t offset, uint8_t v);
  std::vector<uint8_t> read(uint16_t segment, uint16_t first, size_t count) const;
  void write(uint16_t segment, uint16_t first, std::span<const uint8_t> data);
  std::vector<uint8_t> read_program(uint16_t segment, uint16_t first, size_t count) const;
  void write_program(uint16_t segment, uint16_t first, std::span<const uint8_t> data);

  // Free per-slot values for handlers (status fields, answer bytes, ...).
  std::map<std::string, std::vector<uint8_t>> values;

 private:
  static std::vector<uint8_t> read_from(const std::map<uint16_t, std::vector<uint8_t>>& store, uint16_t segment,
                                        uint16_t first, size_t count);
  static void write_to(std::map<uint16_t, std::vector<uint8_t>>& store, uint16_t segment, uint16_t first,
                       std::span<const uint8_t> data);
  std::map<uint16_t, std::vector<uint8_t>> segments_;
  std::map<uint16_t, std::vector<uint8_t>> program_;
};

// One decoded request.
struct Request {
  Transport transport;
  int slot;                          // serial: the frame's slot byte (0xFF = 255); LAN: the listener's slot
  std::span<const uint8_t> message;  // without pad byte
  uint8_t code() const { return message.size() > 4 ? message[4] : 0; }
  uint8_t at(size_t i) const { return i < message.size() ? message[i] : 0; }
};

// The reply a handler builds. Starts empty (no reply). ack() makes the
// standard reply header: class bytes (swapped on the LAN), the code, status
// 0, and the request's [16..23] echoed; data() appends from [24]. The frame
// (serial prefix and check byte, LAN pad and sum) is added by the transport.
class ReplyBuilder {
 public:
  explicit ReplyBuilder(const Request& req) : req_(req) {}
  // Header with [16..] echoing the request's bytes up to [16 + echo) (at most
  // what the request has).
  ReplyBuilder& ack(size_t echo = 8);
  ReplyBuilder& data(std::span<const uint8_t> bytes);
  ReplyBuilder& byte(uint8_t b);
  ReplyBuilder& status(uint8_t s);
  // Raw access: the message without frame; finish() fixes the length field.
  std::vector<uint8_t>& message() { return msg_; }
  bool has_reply() const { return !msg_.empty(); }
  void finish();

 private:
  const Request& req_;
  std::vector<uint8_t> msg_;
};

class Simulator;

// Context a handler gets: the simulator (for configuration values), the
// slot's memory, the request and the reply under construction.
struct HandlerContext {
  Simulator& sim;
  SlotMemory& memory;
  const Request& request;
  ReplyBuilder& reply;
  // Sends a message (without frame) on the request's connection at once,
  // before the reply: what a device sends while it works on a request (its
  // answer to a TFTP announcement). Does nothing where there is no
  // connection (Simulator::answer).
  std::function<void(const std::vector<uint8_t>&)> send_now = [](const std::vector<uint8_t>&) {};
};

using Handler = void (*)(HandlerContext& ctx);

// Registers the handler of a request code (the last registration wins).
bool register_handler(uint8_t code, Handler h);
#define DEVSIM_CONCAT2(a, b) a##b
#define DEVSIM_CONCAT(a, b) DEVSIM_CONCAT2(a, b)
// In a handlers/*.cpp file:  DEVSIM_HANDLER(0xF2, handle_mem_read);
#define DEVSIM_HANDLER(code, fn) \
  [[maybe_unused]] static const bool DEVSIM_CONCAT(devsim_registered_, __LINE__) = ::devsim::register_handler(code, fn)

// Misbehaviour for one request.
enum class Fault {
  kNone,
  kStatus,            // reply with status byte `status`
  kStatusBadCheck,    // status byte `status` and a wrong check byte / sum
  kBadCheck,          // wrong check byte (serial) or sum (LAN)
  kStaleFirst,        // first a reply of another request (serial: another slot in the prefix; LAN: 80 B1 not
                      // swapped), its data bytes 0xEE, then the real one
  kNoise,             // serial: noise bytes and a DLE + other byte before the frame
  kShortThenSilence,  // the first half of the reply, then nothing
  kNoReply,           // no reply at all
  kDrop,              // LAN: half the reply (none for a request without reply), then the connection is
                      // closed; serial: like kShortThenSilence
  kOversize,          // a reply larger than the receive buffer (serial frame / LAN length 0xFFF0)
  kWrongCount,        // a memory read answers one data byte fewer than asked
  kLate,              // the reply is held back and sent just before the reply to the next request (a reply
                      // that came after its request timed out)
};

struct FaultSpec {
  Fault kind = Fault::kNone;
  uint8_t status = 0x21;
  // Only requests of this code take the fault (0 = any).
  uint8_t code = 0;
  // This many matching requests are answered normally first.
  uint32_t skip = 0;
  // The fault stays: every later matching request takes it too.
  bool sticky = false;
};

// The fault kinds by name, as the command-line program takes them:
//   status=XX (hex), status-badcheck=XX, badcheck, stale, noise, half,
//   silence, drop, oversize, short, late (the Fault values in this order).
// parse_fault() reads "CODE:KIND" (CODE two hex digits, or "any") into a
// sticky spec; false for anything else, with a reason in *error.
bool parse_fault(const std::string& text, FaultSpec& out, std::string* error = nullptr);
// The name of a kind (as parse_fault() takes it, without a value).
const char* fault_name(Fault kind);

// What a DSR poll of the library sees.
enum class DsrMode : uint8_t {
  kFollowDtr = 0,    // DSR is on while DTR is on
  kNever = 1,        // DSR never comes
  kStatusFails = 2,  // reading the modem status fails
};

struct LogEntry {
  Transport transport;
  int slot;
  uint8_t code;
  std::vector<uint8_t> wire;     // bytes as they arrived (whole serial frame / LAN frame with pad and sum)
  std::vector<uint8_t> message;  // the decoded message (serial: without prefix; no pad)
  bool check_ok;                 // check byte or sum right
  bool dtr;                      // serial: DTR was on when the frame arrived
  Fault fault;                   // the fault applied to it
};

struct Options {
  bool serial = true;
  bool lan = true;
  // Slot s listens on first_port + s (all fifteen must be free); 0: ports
  // the system chooses.
  uint16_t first_port = 0;
};

class Simulator {
 public:
  explicit Simulator(Options options = {});
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // The pty's slave side (the library opens it as a COM port).
  const std::string& pty_path() const { return pty_path_; }
  // The file that holds the modem lines shared with the LD_PRELOAD shim.
  const std::string& modem_file() const { return modem_file_; }
  // Points COMn (1..4) at the pty and the shim at its state: sets KOB_COMn,
  // KOB_MODEM_TTY and KOB_MODEM_FILE in this process's environment.
  void use_as_com(int n) const;

  // TCP port of a slot's listener, and its StartLan address.
  uint16_t port(int slot) const { return ports_.at(static_cast<size_t>(slot)); }
  std::array<int32_t, 5> lan_address(int slot) const;

  // Device state. Touch it only between library calls (the simulator's
  // thread works on it while a request is in flight).
  SlotMemory& memory(int slot) { return memory_.at(static_cast<size_t>(slot)); }

  // Requests logged so far (a copy), and a wait until at least n are logged
  // (false when they did not come within `limit`).
  std::vector<LogEntry> log() const;
  void clear_log();
  bool wait_for_log(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  // Queues a fault for the next request (of spec.code when given; after
  // spec.skip such requests; for all of them when spec.sticky). Faults are
  // looked at in the order they were queued. clear_faults() drops them all.
  void inject(FaultSpec spec);
  void clear_faults();
  void set_dsr(DsrMode mode);
  bool dtr() const;
  // Closes every accepted LAN connection.
  void drop_connections();
  // Waits until the simulator has accepted at least `accepted` connections
  // in all and holds none open any more (the library closed its side and
  // the simulator saw it). False when `limit` passed first. Pass the number
  // of connections the test made, so that one still in a listener's backlog
  // is waited for.
  bool wait_connections_closed(size_t accepted = 0,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Connections accepted since the start.
  size_t accepted_connections() const;

  // Answers one message (without frame) as the slot's LAN listener would,
  // and returns the reply message (empty: no reply). Nothing is logged and
  // no fault applies: this builds device state through the libraries' own
  // request code (see load_demo).
  std::vector<uint8_t> answer(int slot, std::span<const uint8_t> message);

 private:
  struct Impl;
  void run();
  void start();
  void release();  // closes every descriptor and removes the temp folder
  friend struct Impl;

  Options options_;
  std::string pty_path_;
  std::string modem_file_;
  std::string temp_dir_;
  std::array<uint16_t, kSlots> ports_{};
  std::array<SlotMemory, kSlots> memory_{};
  std::unique_ptr<Impl> impl_;
};

// ---- The demo device ---------------------------------------------------------
//
// A TQ-5180 (slots 0 to 12) with a setup in every slot and the maintenance
// information of a unit in service, for trying the program without a device
// (scripts/demo.sh, devsim_cli --demo) and for tests:
//   devsim::Simulator sim;
//   auto setups = devsim::load_demo(sim);   // what each slot was given

inline constexpr size_t kDemoSlotCount = 13;

struct DemoSlot {
  int slot;
  int protocol;          // the slot's protocol code (the ini file's itejun)
  const char* def_file;  // definition file of its channel images (nullptr: none)
  int def_columns;       // columns of that file (column 0 is used)
  const char* board;     // board name in the history and version texts
  int channels;          // channel images written
};
extern const std::array<DemoSlot, kDemoSlotCount> kDemoSlots;

// The slots of kDemoSlots in order, and each one's protocol code by slot.
inline std::vector<int> demo_slots() {
  std::vector<int> v;
  for (const DemoSlot& s : kDemoSlots) v.push_back(s.slot);
  return v;
}
inline std::map<int, int> demo_codes() {
  std::map<int, int> codes;
  for (const DemoSlot& s : kDemoSlots) codes[s.slot] = s.protocol;
  return codes;
}

// The setup of one slot as it was written: the CommonBlock (6,712 bytes) and
// the channel images (1,024 bytes; 4,096 for protocol 4), after the write
// filled in what the libraries fill in (MAC address, destination records);
// for the Zengin boards the extended-parameter package the board serves, and
// for the journal-transfer board (code 81) its journal text; for every
// Zengin board the three maintenance archives it serves (zip files): log and
// trace ("errlog.txt", "trace.trc" in the trace translators' first format),
// internal information ("internal.txt") and core dump ("st_dump.bin").
struct DemoSetup {
  DemoSlot slot;
  std::vector<uint8_t> common_block;
  std::vector<std::vector<uint8_t>> images;
  std::vector<uint8_t> package;
  std::string journal;
  std::vector<uint8_t> log_trace;
  std::vector<uint8_t> internal_info;
  std::vector<uint8_t> core_dump;
};

// The folder of the shipped definition files (the staged program folder).
std::string demo_definition_folder();

// Writes the demo device into sim before anyone connects: for each slot of
// kDemoSlots its setup (network data and channel blocks from column 0 of its
// definition file, written through the libraries' own write code; slot 0's
// slot table names every board), clock, history, operating time and versions;
// for the Zengin boards their package (code 83: made by the program's own
// package writer, with its certificate archive) and for code 81 the journal
// text; for the slots that are not Zengin boards also an error log (F6 and the
// LAN's error-log memory) and the line traces the maintenance read asks for
// (line, and for X.25 packet and TRM), for the Zengin boards their
// maintenance archives (block transfer and TFTP).
// Throws std::runtime_error when a definition file is missing or a write
// is refused.
std::vector<DemoSetup> load_demo(Simulator& sim, const std::string& def_dir = demo_definition_folder());

// Gives demo slot `slot` a history of `entries` entries (up to the ring's
// 100) in place of its own twelve, written as load_demo writes them.
void put_demo_history(Simulator& sim, int slot, int entries);

}  // namespace devsim
