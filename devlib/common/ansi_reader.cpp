#include "devlib/common/ansi_reader.h"

#include "platform/readfile.h"

#include <cstring>

namespace devlib {

void strip_line_end(char* text) {
  for (int i = 0; i < 2; ++i) {
    size_t n = std::strlen(text);
    if (n == 0) return;
    if (text[n - 1] == '\r' || text[n - 1] == '\n') text[n - 1] = '\0';
  }
}

AnsiReader::~AnsiReader() {
  if (file_) std::fclose(file_);
}

int32_t AnsiReader::open(const char* path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!path) return -1;
  // Only a regular file: a FIFO would block the open, a device never end.
  file_ = kiptel::OpenRegularFileStream(path);
  return file_ ? 0 : -1;
}

int32_t AnsiReader::gets(char* buffer, int32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_ || !buffer || size < 1) return -1;
  if (size < 2) {
    buffer[0] = '\0';
    return -1;  // no room for a single byte: the reader would never advance
  }
  // Read byte by byte up to a line feed, so that a NUL byte inside a line
  // cannot hide the rest of it and a read error is told from the end.
  int32_t n = 0;
  bool got = false;
  while (n < size - 1) {
    int c = std::getc(file_);
    if (c == EOF) break;
    got = true;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  if (std::ferror(file_)) {
    buffer[0] = '\0';
    return -1;
  }
  if (!got) return -1;
  strip_line_end(buffer);
  return 0;
}

int32_t AnsiReader::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) return 0;
  int rc = std::fclose(file_);
  file_ = nullptr;
  return rc == 0 ? 0 : -1;
}

}  // namespace devlib
