// Preloaded (LD_PRELOAD) into a game process by the save crash test. Counts the calls that make
// written data durable (fsync, fdatasync) and kills the process with SIGKILL at the start of
// call number $BURGLAR_KILL_AT_SYNC. Written data is then in the page cache but the call has
// not returned, so the process dies just after its n-th commit was written, before it could
// learn that the commit is safe.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using SyncFn = int (*)(int);

// The process is single-threaded where it syncs (the settings store runs on the game thread).
long syncCalls = 0;

void CountSync() {
  static const long killAt = [] {
    const char* value = std::getenv("BURGLAR_KILL_AT_SYNC");
    return value ? std::atol(value) : 0L;
  }();
  if (++syncCalls == killAt) kill(getpid(), SIGKILL);
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
  CountSync();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fdatasync"));
  CountSync();
  return real(fd);
}
