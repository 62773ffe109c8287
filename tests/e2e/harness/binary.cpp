/*
 * Picks the daemon executable and an optional emulator from the environment, and reads the ELF
 * program headers to tell whether a preloaded shim can work.
 */
#include "harness/binary.h"

#include <elf.h>

#include <cstdlib>
#include <fstream>

namespace quillon::e2e {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A binary without a program interpreter is linked statically: nothing can
// be preloaded into it.
bool has_interpreter(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header{};
  // An unreadable or truncated file counts as having no interpreter, which means real speed rather
  // than an error.
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  if (header.e_ident[EI_CLASS] != ELFCLASS64) return false;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr program{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + Elf64_Off{i} * header.e_phentsize));
    if (!in.read(reinterpret_cast<char*>(&program), sizeof program)) return false;
    if (program.p_type == PT_INTERP) return true;
  }
  return false;
}

}  // namespace

DaemonBinary daemon_binary(const std::string& built) {
  DaemonBinary binary;
  binary.path = environment("QUILLON_E2E_BINARY");
  if (binary.path.empty()) binary.path = built;
  binary.emulator = environment("QUILLON_E2E_EMULATOR");
  // The file is read only when neither an emulator nor QUILLON_E2E_REAL_SPEED=1 has already
  // settled the answer.
  binary.accelerable =
      binary.emulator.empty() && environment("QUILLON_E2E_REAL_SPEED") != "1" && has_interpreter(binary.path);
  return binary;
}

}  // namespace quillon::e2e
