// Line reader for text files in code page 932: bytes are returned unchanged.
// One file at a time per library.
#pragma once

#include "tonmar_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Opens the file for reading (closing a file still open). 0; -1.
KOB_API int32_t fopenANSI(const char* path);
// Reads the next line (at most size - 1 bytes, up to and including a line
// feed) and removes up to two CR/LF characters from its end. 0 when a line
// was read; -1 without a current file, at the end of the file or on a read
// error (the buffer then holds an empty text).
KOB_API int32_t fgetsANSI(char* buffer, int32_t size);
// Closes the current file. The close result (0 on success); 0 without a file.
KOB_API int32_t fcloseANSI(void);

typedef int32_t (*fopenANSI_t)(const char*);
typedef int32_t (*fgetsANSI_t)(char*, int32_t);
typedef int32_t (*fcloseANSI_t)(void);

#ifdef __cplusplus
}
#endif
