/* Failing-disk shim for tests, loaded with LD_PRELOAD into a program a test
 * starts.
 *
 * The reads of the one file named by $KOB_FAILING_FILE (the file itself, by
 * its device and inode, whatever name or link it is opened by) give its
 * first $KOB_FAILING_AFTER bytes as they are and then fail with EIO, as a
 * disk whose next sector cannot be read: the read that reaches that point
 * returns the bytes before it, every read from it on fails. Every other
 * read goes to the C library unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*read_fn)(int, void*, size_t);

static ssize_t real_read(int fd, void* buf, size_t size) {
  static read_fn next;
  if (!next) next = (read_fn)dlsym(RTLD_NEXT, "read");
  if (!next) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd, buf, size);
}

/* The bytes of fd that can still be read before the failing point, or -1
 * when fd is not the failing file (or its position is not known). */
static long long left_before_failure(int fd) {
  const char* path = getenv("KOB_FAILING_FILE");
  const char* after = getenv("KOB_FAILING_AFTER");
  if (!path || !*path || !after || !*after) return -1;
  struct stat a, b;
  const int saved = errno;
  if (fstat(fd, &a) != 0 || stat(path, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
    errno = saved;
    return -1;
  }
  const off_t at = lseek(fd, 0, SEEK_CUR);
  errno = saved;
  if (at < 0) return -1;
  const long long left = atoll(after) - (long long)at;
  return left > 0 ? left : 0;
}

ssize_t read(int fd, void* buf, size_t size) {
  const long long left = left_before_failure(fd);
  if (left < 0) return real_read(fd, buf, size);
  if (left == 0 && size > 0) {
    errno = EIO;
    return -1;
  }
  return real_read(fd, buf, size < (unsigned long long)left ? size : (size_t)left);
}

/* The checked form a fortified build calls. */
ssize_t __read_chk(int fd, void* buf, size_t size, size_t buflen) {
  (void)buflen;
  return read(fd, buf, size);
}
