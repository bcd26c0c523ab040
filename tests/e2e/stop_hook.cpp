// Preloaded into a program under test (LD_PRELOAD): stops the process
// (SIGSTOP) just after it created the file named in ZEMBENCH_STOP_FILE, or
// just after it closed that file when ZEMBENCH_STOP_AT is "close".  The
// test then finds the program stopped at a known point of the file
// benchmark, changes the directory or sends a signal, and continues it.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

int g_watched_fd = -1;

bool is_watched_name(const char* path) {
  const char* wanted = std::getenv("ZEMBENCH_STOP_FILE");
  if (wanted == nullptr || path == nullptr) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, wanted) == 0;
}

bool stop_at(const char* moment) {
  const char* at = std::getenv("ZEMBENCH_STOP_AT");
  return std::strcmp(at != nullptr ? at : "create", moment) == 0;
}

using OpenAt = int (*)(int, const char*, int, ...);
using Close = int (*)(int);

int watched_openat(const char* symbol, int dir_fd, const char* path, int flags, mode_t mode) {
  static OpenAt real_openat = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, symbol));
  const int fd = real_openat(dir_fd, path, flags, mode);
  if (fd >= 0 && (flags & O_CREAT) != 0 && is_watched_name(path)) {
    g_watched_fd = fd;
    if (stop_at("create")) ::raise(SIGSTOP);
  }
  return fd;
}

}  // namespace

extern "C" {

int openat(int dir_fd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return watched_openat("openat", dir_fd, path, flags, mode);
}

int openat64(int dir_fd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return watched_openat("openat64", dir_fd, path, flags, mode);
}

// A created file moves off the standard descriptors with a dup, so the
// watched descriptor follows it.
int fcntl(int fd, int command, ...) {
  using Fcntl = int (*)(int, int, ...);
  static Fcntl real_fcntl = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, "fcntl"));
  va_list args;
  va_start(args, command);
  const long argument = va_arg(args, long);
  va_end(args);
  const int answer = real_fcntl(fd, command, argument);
  if (fd == g_watched_fd && answer >= 0 && (command == F_DUPFD || command == F_DUPFD_CLOEXEC)) {
    g_watched_fd = answer;
  }
  return answer;
}

int close(int fd) {
  static Close real_close = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
  const int answer = real_close(fd);
  if (fd == g_watched_fd) {
    g_watched_fd = -1;
    if (stop_at("close")) ::raise(SIGSTOP);
  }
  return answer;
}

}  // extern "C"
