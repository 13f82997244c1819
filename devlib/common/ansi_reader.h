// Line reader for text files in code page 932 (fopenANSI, fgetsANSI,
// fcloseANSI). Bytes come back unchanged; one file at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace devlib {

// Removes up to two CR/LF characters from the end of a NUL-terminated text.
void strip_line_end(char* text);

class AnsiReader {
 public:
  ~AnsiReader();
  // 0; -1 when opening fails. A file still open is closed first.
  int32_t open(const char* path);
  // 0 with a line in buffer; -1 without a file, at the end, on a read error
  // or when the buffer cannot hold a line (size < 2).
  int32_t gets(char* buffer, int32_t size);
  // The close result; 0 without a file.
  int32_t close();

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace devlib
