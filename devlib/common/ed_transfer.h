// ED block transfer exports, written once over the link: the Zengin package
// file in numbered blocks (send and receive), the journal cipher-key
// agreement, the journal file (send, transmission request, receive) and the
// board's maintenance data.
//
// Every serial export except get_zg_mainte_data raises the line itself and
// drops it on every path; every path closes its file. A received file is
// written beside its final name (platform/atomicfile.h) and takes its place,
// flushed to the disk, only when the transfer succeeded: a failed transfer
// leaves an existing file as it was. It keeps the permission bits of the
// file it replaces; a new file is private (0600).
#pragma once

#include <cstdint>

#include "devlib/common/link.h"

namespace devlib {

// Sub-command 4. 0; 4360 slot; 1390 open; 6500 + code line set-up;
// 1000 + code (391 read, 411 block number, exchange codes); on the serial line
// a failed drop of DTR gives 1000 + its code before any other result.
int32_t set_zg_setup_data(Link& link, const char* path, int32_t slot, int32_t p1, int32_t p2);
// Sub-command 5. 0; 4360 slot; 1890 create; 6500 + code line set-up;
// 1500 + code (410 no data, 411 block number, 392 write, exchange codes);
// serial: 1000 + the code of a failed drop of DTR first.
int32_t get_zg_setup_data(Link& link, const char* path, int32_t slot, int32_t p1, int32_t p2);
// Sub-command 11 (serial). The caller holds the line. The first block may take
// the wait of "tm_mans.txt". 0; 3360 slot; 3390 create; 3000 + code.
int32_t get_zg_mainte_data(Link& link, const char* path, int32_t slot, int32_t p1, int32_t p2);
// Sub-command 7. Stores the agreed key. The exchange's low code or status
// without a base; 4360 slot; 6500 + code line set-up; serial: 1000 + the code
// of a failed drop of DTR (the key is then not stored).
int32_t get_cipher_key(Link& link, uint32_t* key, int32_t slot);
// Sub-command 8: the file's first 2,048 bytes. Low code without a base; 1390
// open; 4360 slot; 6500 + code line set-up; serial: 1000 + failed DTR drop.
int32_t send_jts_file(Link& link, const char* path, int32_t slot);
// Sub-command 9. Low code without a base; 4360; 6500 + code; 1000 + DTR drop.
int32_t req_journal_transmit(Link& link, int32_t slot);
// Sub-command 10. Low code without a base; 1890 create; 1892 write; 4360;
// 6500 + code; serial: 1500 + the code of a failed drop of DTR. After a failed
// exchange no file is written.
int32_t recv_jts_file(Link& link, const char* path, int32_t slot);

// The number of seconds in "tm_mans.txt" of the working folder (its first
// three characters, decimal), or 0 when the file is missing or holds no
// positive number.
int manual_wait_seconds();


}  // namespace devlib
