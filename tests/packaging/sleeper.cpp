// Waits for a signal, like the daemon, which has no normal exit.
#include <unistd.h>

int main() {
  for (;;) pause();
}
