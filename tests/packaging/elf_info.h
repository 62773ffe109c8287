// The few facts about an ELF executable that decide whether it runs on an
// Android device with nothing but the kernel.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon::test_support {

struct ElfInfo {
  bool is_64_bit = false;
  uint16_t machine = 0;           // EM_AARCH64, EM_ARM, ...
  bool has_interpreter = false;   // PT_INTERP: needs a dynamic loader
  bool has_symbol_table = false;  // SHT_SYMTAB: not stripped
};

// nullopt when the bytes are not a little-endian ELF file with sane headers.
std::optional<ElfInfo> read_elf_info(std::string_view bytes);

}  // namespace quillon::test_support
