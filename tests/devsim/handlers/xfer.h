// Names of the simulator's per-slot values (SlotMemory::values) that the ED
// and TFTP handlers read and write, and the misbehaviours they can be told.
#pragma once

#include <cstdint>
#include <string>

namespace devsim::xfer {

// ED block transfer.
inline constexpr const char* kPackageIn = "ed:in:4";    // package blocks received, joined
inline constexpr const char* kPackageOut = "ed:out:5";  // package served for block requests (a whole write replaces it)
                                                        // (empty: the package last received)
inline constexpr const char* kMainteOut = "ed:out:11";  // maintenance data served
inline constexpr const char* kKeyAnswer = "ed:key:b";   // 4 bytes B answered to the key request
inline constexpr const char* kKeySent = "ed:key:a";     // 4 bytes A the PC sent
inline constexpr const char* kKeyAgreed = "ed:key";     // 4 bytes: the key as the device has it
inline constexpr const char* kJournalIn = "ed:in:8";    // journal file received
inline constexpr const char* kJournalRequests = "ed:requests:9";  // one byte per request
inline constexpr const char* kJournalOut = "ed:out:10";  // journal file answered
// The journal text as the device keeps it: the coded journal received (sub 8)
// decrypted under the decimal text of the key agreed last. A journal request
// (sub 10) without kJournalOut answers it encrypted under the key of that
// transfer, as a board does.
inline constexpr const char* kJournalText = "ed:journal:text";
inline constexpr const char* kEdFault = "ed:fault";      // one byte: EdFault

// TFTP exchange.
inline constexpr const char* kAnnouncement = "tftp:announcement";  // the 168 bytes received
inline constexpr const char* kTftpReceived = "tftp:received";      // what the device read (type 1)
inline constexpr const char* kTftpServe = "tftp:serve";            // what the device writes (types 2, 3, 6)
// What the device writes for one transfer type, when set: kTftpServe + ":" +
// the type ("tftp:serve:2" the log and trace archive, ":3" the internal
// information, ":6" the core dump).
std::string tftp_serve_key(int type);
inline constexpr const char* kTftpFault = "tftp:fault";            // one byte: TftpFault
inline constexpr const char* kTftpResult = "tftp:result";          // one byte: 0 done, 1 the client gave up

enum class EdFault : uint8_t {
  kNone = 0,
  kWrongBlock = 1,  // every reply carries the next block number instead of the asked one
  kTotalZero = 2,   // block replies carry total 0
};

enum class TftpFault : uint8_t {
  kNone = 0,
  kWrongBlock = 1,      // device writes: DATA 3 follows ACK 1
  kWrongDigest = 2,     // closing reply: another digest (receive) / status 1 (send)
  kNoFirstPacket = 3,   // no reply, no TFTP request
  kErrorPacket = 4,     // an ERROR packet instead of the first ACK (reads) or DATA (writes)
  kDuplicateData = 5,   // device writes: every DATA block is sent twice
  kWrongDirection = 6,  // the other request (WRQ for a read, RRQ for a write)
  kLateAnswer = 7,      // an answer to the announcement (status 0, a zero digest) after the library's short
                        // wait, before the TFTP request
  kAnswerMidTransfer = 8,  // that answer only once the first block has been acknowledged
  kOtherName = 9,       // the request names another file than the announced one
};

}  // namespace devsim::xfer
