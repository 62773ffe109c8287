// Which daemon binary the scenarios run, and how.
#pragma once

#include <string>

namespace quillon::e2e {

struct DaemonBinary {
  std::string path;      // on the host
  std::string emulator;  // on the host; empty to run the binary directly
  // Whether the sleep shim can be preloaded: not for a static binary, nor
  // under an emulator. Scenarios then run at real speed.
  bool accelerable = false;
};

// The binary built with the tests, unless QUILLON_E2E_BINARY names another
// (with QUILLON_E2E_EMULATOR, e.g. /usr/bin/qemu-aarch64-static, put before
// it on the command line). QUILLON_E2E_REAL_SPEED=1 turns the shim off.
DaemonBinary daemon_binary(const std::string& built);

}  // namespace quillon::e2e
