/* The floor of a tick: the system calls a tick of the daemon cannot do
 * without, made as plainly as C allows, in the daemon's order: the second of
 * sleep, one non-blocking read of the configuration watch, a fresh inotify
 * instance with its watch (the old one closed), two runs of dumpsys through
 * posix_spawnp with stdin on /dev/null and both outputs piped, drained with
 * poll until both ends close, and waited for, the two publication files
 * rewritten, and finished children collected. Nothing is parsed beyond one
 * search of the whole answer for each marker (the last "Session{" and the
 * last "package=" of visible-apps, "screenState=SCREEN_STATE_ON" in
 * policy), nothing is allocated after start-up.
 *
 * Run it where the daemon runs (the simulated device: same dumpsys, same
 * paths, same sleep shim), and a tick of the daemon should cost little more
 * than a tick of this. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static const char kConfig[] = "/data/media/0/Android/quillon/config.toml";
/* Room for the largest answer the benchmark gives (1 MB) and then some. */
static char g_apps[4 << 20];
static char g_policy[65536];
static volatile int g_found;

/* The last occurrence of marker, by one pass over the whole text. */
static const char* last_of(const char* text, size_t length, const char* marker) {
  const size_t marker_length = strlen(marker);
  const char* last = NULL;
  for (const char* at = text; (at = memmem(at, length - (size_t)(at - text), marker, marker_length)) != NULL;
       ++at)
    last = at;
  return last;
}

static int open_watch(void) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd >= 0 && inotify_add_watch(fd, kConfig, IN_MODIFY | IN_CLOSE_WRITE) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

/* One run of dumpsys; returns the length of its standard output. */
static size_t run_dumpsys(char* const argv[], char* out, size_t room) {
  int pout[2], perr[2];
  if (pipe2(pout, O_CLOEXEC) != 0 || pipe2(perr, O_CLOEXEC) != 0) _exit(2);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pout[1], 1);
  posix_spawn_file_actions_adddup2(&actions, perr[1], 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  if (posix_spawnp(&pid, "dumpsys", &actions, &attributes, argv, environ) != 0) _exit(3);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pout[1]);
  close(perr[1]);

  size_t length = 0;
  char discard[4096];
  struct pollfd fds[2] = {{pout[0], POLLIN, 0}, {perr[0], POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, 30000) <= 0) break;
    if (fds[0].revents != 0) {
      const ssize_t n = read(fds[0].fd, out + length, room - length);
      if (n > 0) {
        length += (size_t)n;
      } else {
        close(fds[0].fd);
        fds[0].fd = -1;
      }
    }
    if (fds[1].revents != 0 && read(fds[1].fd, discard, sizeof discard) <= 0) {
      close(fds[1].fd);
      fds[1].fd = -1;
    }
  }
  waitpid(pid, NULL, 0);
  return length;
}

static void write_file(const char* path, const char* content, size_t length) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) _exit(4);
  if (length > 0 && write(fd, content, length) != (ssize_t)length) _exit(5);
  close(fd);
}

int main(void) {
  signal(SIGPIPE, SIG_IGN);
  char* apps[] = {"dumpsys", "window", "visible-apps", NULL};
  char* policy[] = {"dumpsys", "window", "policy", NULL};
  char events[1024];
  int watch = open_watch();
  if (watch < 0) return 1;
  mkdir("/dev/topapp_rs", 0755);
  for (;;) {
    const struct timespec second = {1, 0};
    nanosleep(&second, NULL);
    if (read(watch, events, sizeof events) > 0) { /* a reload would go here */
    }
    const int renewed = open_watch();
    if (renewed < 0) return 1;
    close(watch);
    watch = renewed;
    const size_t a = run_dumpsys(apps, g_apps, sizeof g_apps);
    const size_t p = run_dumpsys(policy, g_policy, sizeof g_policy);
    g_found = last_of(g_apps, a, "Session{") != NULL && last_of(g_apps, a, "package=") != NULL &&
              memmem(g_policy, p, "screenState=SCREEN_STATE_ON", 27) != NULL;
    write_file("/dev/topapp_rs/pkg", "app.bench", 9);
    write_file("/dev/topapp_rs/pid", "4242", 4);
    while (waitpid(-1, NULL, WNOHANG) > 0) {
    }
  }
}
