/* The benchmark's dumpsys: static, tiny, the same answer every time (one
 * application in front, the screen on), so that a tick of the daemon costs
 * the same every time; or, with a third field of 1 in the parameters, two
 * applications taking turns, so that every tick calls the profile script.
 * When /e2e/bench/answer exists, it is the visible-apps answer instead (a
 * busy phone's), written whole in one go, as a tool that has composed its
 * answer does.
 * It also keeps the harness's tick counter and, at the two ticks given in
 * /e2e/bench/params ("<first> <last> [<alternate>]"), copies the parent's
 * /proc stat, schedstat, status and smaps to /e2e/bench/sample.<tick>;
 * after the last it ends the parent, as the harness's own dumpsys does. Its
 * own work is not the parent's: a child's time is never counted in the
 * parent's utime and stime. */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kApps[] =
    "WINDOW MANAGER WINDOWS (dumpsys window windows)\n"
    "  Window #1 Window{1c4f2a9 u0 StatusBar}:\n"
    "    mDisplayId=0 rootTaskId=1 mSession=Session{8e21b07 1873:u0a10049} "
    "mClient=android.os.BinderProxy@3d6\n"
    "    mOwnerUid=10049 showForAllUsers=true package=com.android.systemui appop=NONE\n"
    "  Window #2 Window{7d1c2e8 u0 app.bench/.MainActivity}:\n"
    "    mDisplayId=0 rootTaskId=12 mSession=Session{3f0a9b1 4242:u0a10187} "
    "mClient=android.os.BinderProxy@5e6f7a8\n"
    "    mOwnerUid=10187 showForAllUsers=false package=app.bench appop=NONE\n";

static const char kOtherApp[] =
    "WINDOW MANAGER WINDOWS (dumpsys window windows)\n"
    "    mDisplayId=0 rootTaskId=13 mSession=Session{4a1b2c3 4343:u0a10188} "
    "mClient=android.os.BinderProxy@6f7a8b9\n"
    "    mOwnerUid=10188 showForAllUsers=false package=app.other appop=NONE\n";

static const char kPolicy[] =
    "WINDOW MANAGER POLICY STATE (dumpsys window policy)\n"
    "    screenState=SCREEN_STATE_ON\n";

static long read_number(const char* path) {
  char text[64] = {0};
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  return n > 0 ? strtol(text, NULL, 10) : 0;
}

static void write_text(const char* path, const char* text, size_t length) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, text, length) < 0) { /* nothing to be done */
  }
  close(fd);
}

/* The whole file to standard output; 0 when there is no such file. */
static int write_answer(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info;
  char* text = NULL;
  size_t length = 0;
  if (fstat(fd, &info) == 0 && (text = malloc((size_t)info.st_size)) != NULL) {
    for (ssize_t n;
         length < (size_t)info.st_size && (n = read(fd, text + length, (size_t)info.st_size - length)) > 0;)
      length += (size_t)n;
  }
  close(fd);
  for (size_t done = 0; done < length;) {
    const ssize_t n = write(1, text + done, length - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  free(text);
  return 1;
}

static void copy_file(const char* from, int to) {
  char buffer[8192];
  const int fd = open(from, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    if (write(to, buffer, (size_t)n) < 0) break;
  close(fd);
}

static void sample_parent(long tick) {
  char path[128], from[128];
  snprintf(path, sizeof path, "/e2e/bench/sample.%ld", tick);
  const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return;
  static const char* const kFiles[] = {"stat", "schedstat", "status", "smaps"};
  for (size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
    snprintf(from, sizeof from, "/proc/%d/%s", (int)getppid(), kFiles[i]);
    dprintf(out, "== %s\n", kFiles[i]);
    copy_file(from, out);
  }
  close(out);
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[2], "policy") == 0) {
    return write(1, kPolicy, sizeof kPolicy - 1) < 0;
  }
  if (argc != 3 || strcmp(argv[2], "visible-apps") != 0) return 1;
  long first = 0, last = 0, alternate = 0;
  {
    char text[64] = {0};
    const int fd = open("/e2e/bench/params", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      if (read(fd, text, sizeof text - 1) < 0) text[0] = 0;
      close(fd);
    }
    if (sscanf(text, "%ld %ld %ld", &first, &last, &alternate) < 2) return 1;
  }
  const long tick = read_number("/e2e/state/tick") + 1;
  char text[32];
  write_text("/e2e/state/tick", text, (size_t)snprintf(text, sizeof text, "%ld\n", tick));
  if (tick == first || tick == last) sample_parent(tick);
  if (tick > last) {
    write_text("/e2e/state/stopped", "", 0);
    kill(getppid(), SIGKILL);
    return 0;
  }
  if (alternate != 0 && tick % 2 == 0) return write(1, kOtherApp, sizeof kOtherApp - 1) < 0;
  if (write_answer("/e2e/bench/answer")) return 0;
  return write(1, kApps, sizeof kApps - 1) < 0;
}
