// Journal settings of Zengin TCP/IP slots with journal transfer (code 81):
// the two plain-text forms they travel in, and the key padding.
//
// Principles of operation
//   A slot's JournalKeyEntry (record.h) holds the journal cipher key and the
//   FTP logins of journal servers 1 and 2. They travel as
//     the JTS text     five lines ending LF: "key=" + padded key, "id1=",
//                      "passwd1=", "id2=", "passwd2="; sent to the board
//                      AES-Crypt encrypted under the decimal text of the key
//                      agreed for the transfer, and the KEY file of
//                      parameter mode;
//     the cipher-key settings text  "KEYCFGVERSION=500", then per loaded
//                      code-81 slot "[KEY_SETUP_NN]", "jaxkey=" + padded key
//                      and the four logins, lines ending CR LF; stored only
//                      encrypted, as the ".kyx" companion of a setup file.
//   The key is held unpadded; both texts carry it padded with the fill text
//   " QWERTYUIOPASDFGHJKLZXCVBNM" and cut to 32 characters (an empty key is
//   written empty). The readers store what a text holds: a field the text
//   does not name keeps its value, unknown lines are passed over.
//
//   These texts hold passwords: callers keep them in memory and never write
//   them to a plain temporary file. No Qt; GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/zgpkg/record.h"

namespace kiptel {

inline constexpr char kJournalKeyFill[] = " QWERTYUIOPASDFGHJKLZXCVBNM";
inline constexpr std::size_t kJournalKeyPadded = 32;

// keyPadding: the key followed by the fill text, cut to 32 characters (the
// fill text alone for an empty key).
std::string KeyPadding(std::string_view key);
// keyUnPadding: the key a padded value stands for: the text before the last
// occurrence of the fill text's first two characters within the value's
// first 32 characters; empty for an empty value. A value without them is
// taken whole (cut to 32 characters).
std::string KeyUnPadding(std::string_view value);

// WriteJTSFile / ReadJTSFile over text (lines end LF; the reader also takes
// CR LF and lines of at most 1,023 bytes, as the device library's reader).
std::string JtsText(const JournalKeyEntry& e);
void ReadJtsText(JournalKeyEntry& e, std::string_view text);

// Which slots get a section in the cipher-key settings text: in the model's
// slot range, protocol code 81 in the slot table, loaded.
using JournalSlotMask = std::array<bool, kZgSlotCount>;
// WriteCipherKeyFile over text; false (text holds the version line only)
// when no slot got a section.
bool CipherKeyText(const std::array<JournalKeyEntry, kZgSlotCount>& keys, const JournalSlotMask& sections,
                   std::string& out);
// ReadCipherKeyFile over text: lines of a "[KEY_SETUP_NN]" section go to
// slot NN when NN is "00" to "14" and `code81[NN]`; a header with any other
// number makes the lines up to the next header count for no slot. Lines
// before the first header count for slot 0.
void ReadCipherKeyText(std::array<JournalKeyEntry, kZgSlotCount>& keys, const JournalSlotMask& code81,
                       std::string_view text);
// The slots a cipher-key settings text has a "[KEY_SETUP_NN]" section for
// (NN "00" to "14").
JournalSlotMask CipherKeySectionsOf(std::string_view text);

// The password of the coded journal file exchanged with the board: the
// decimal text of the agreed key.
std::string JournalTransferPassword(std::int32_t key);

}  // namespace kiptel
