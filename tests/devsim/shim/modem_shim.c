/* Modem-line shim for tests, loaded with LD_PRELOAD.
 *
 * A pty has no modem lines: TIOCMGET/TIOCMBIS/TIOCMBIC fail on it. This shim
 * answers those requests for the one terminal named by $KOB_MODEM_TTY, and
 * keeps the lines in the small file $KOB_MODEM_FILE that the device
 * simulator reads and writes:
 *   byte 0  DTR as the library set it (0/1)
 *   byte 1  what a DSR poll sees: 0 DSR follows DTR, 1 never, 2 the status read fails
 *   byte 2  number of times DTR was raised (wraps)
 * Every other ioctl goes to the C library unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*ioctl_fn)(int, unsigned long, ...);

static int real_ioctl(int fd, unsigned long request, void* arg) {
  static ioctl_fn next;
  if (!next) next = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");
  if (!next) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd, request, arg);
}

/* 1 when fd is the terminal named by $KOB_MODEM_TTY. */
static int is_modem_tty(int fd) {
  const char* tty = getenv("KOB_MODEM_TTY");
  if (!tty || !*tty) return 0;
  struct stat a, b;
  if (fstat(fd, &a) != 0 || stat(tty, &b) != 0) return 0;
  return S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev;
}

static int state_rw(int write_it, unsigned char st[3]) {
  const char* path = getenv("KOB_MODEM_FILE");
  if (!path || !*path) return -1;
  int fd = open(path, (write_it ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t n = write_it ? pwrite(fd, st, 3, 0) : pread(fd, st, 3, 0);
  close(fd);
  return n == 3 ? 0 : -1;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if ((request != TIOCMGET && request != TIOCMBIS && request != TIOCMBIC && request != TIOCMSET) ||
      !is_modem_tty(fd))
    return real_ioctl(fd, request, arg);

  unsigned char st[3] = {0, 0, 0};
  if (state_rw(0, st) != 0) {
    errno = ENOTTY;
    return -1;
  }
  int* bits = (int*)arg;
  if (!bits) {
    errno = EFAULT;
    return -1;
  }
  if (request == TIOCMGET) {
    if (st[1] == 2) {
      errno = EIO;
      return -1;
    }
    int v = st[0] ? TIOCM_DTR : 0;
    if (st[1] == 0 && st[0]) v |= TIOCM_DSR;
    *bits = v;
    return 0;
  }
  int dtr = st[0];
  if (request == TIOCMBIS && (*bits & TIOCM_DTR)) dtr = 1;
  if (request == TIOCMBIC && (*bits & TIOCM_DTR)) dtr = 0;
  if (request == TIOCMSET) dtr = (*bits & TIOCM_DTR) ? 1 : 0;
  if (dtr && !st[0]) st[2] = (unsigned char)(st[2] + 1);
  st[0] = (unsigned char)dtr;
  return state_rw(1, st) == 0 ? 0 : -1;
}
