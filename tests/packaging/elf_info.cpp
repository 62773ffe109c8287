/*
 * Extracts a few facts from an ELF image held in memory. The identification bytes choose the
 * 32-bit or 64-bit structures, then both header tables are walked through bounds-checked reads,
 * and an entry outside the image makes the whole result nullopt.
 */
#include "packaging/elf_info.h"

#include <elf.h>

#include <cstring>

namespace quillon::test_support {
namespace {

template <typename T>
std::optional<T> read_at(std::string_view bytes, uint64_t offset) {
  // Testing the offset first keeps the subtraction from wrapping. With 100 bytes and offset 90, 10
  // are left, too few for a 64-byte Elf64_Ehdr.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  // Copied because the offset need not be aligned for T.
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <typename Ehdr, typename Phdr, typename Shdr>
std::optional<ElfInfo> read_headers(std::string_view bytes, bool is_64_bit) {
  const auto header = read_at<Ehdr>(bytes, 0);
  if (!header) return std::nullopt;
  ElfInfo info;
  info.is_64_bit = is_64_bit;
  info.machine = header->e_machine;
  for (uint64_t i = 0; i < header->e_phnum; ++i) {
    const auto program = read_at<Phdr>(bytes, header->e_phoff + i * sizeof(Phdr));
    if (!program) return std::nullopt;
    if (program->p_type == PT_INTERP) info.has_interpreter = true;
  }
  for (uint64_t i = 0; i < header->e_shnum; ++i) {
    const auto section = read_at<Shdr>(bytes, header->e_shoff + i * sizeof(Shdr));
    if (!section) return std::nullopt;
    if (section->sh_type == SHT_SYMTAB) info.has_symbol_table = true;
  }
  return info;
}

}  // namespace

std::optional<ElfInfo> read_elf_info(std::string_view bytes) {
  if (bytes.size() < EI_NIDENT || bytes.substr(0, SELFMAG) != ELFMAG) return std::nullopt;
  // Fields are used without byte swapping, so big-endian files are turned away.
  if (bytes[EI_DATA] != ELFDATA2LSB) return std::nullopt;
  switch (bytes[EI_CLASS]) {
    case ELFCLASS64:
      return read_headers<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(bytes, true);
    case ELFCLASS32:
      return read_headers<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(bytes, false);
    default:
      return std::nullopt;
  }
}

}  // namespace quillon::test_support
