// UTF-8 checks and decoding, locale-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr std::string_view kInvalidUtf8 = "stream did not contain valid UTF-8";

bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed sequence starting at text[pos], or 0 when the
// sequence there is ill-formed.
size_t utf8_sequence_length(std::string_view text, size_t pos);

// The character at text[pos] and, in length, how many bytes it takes; an
// ill-formed sequence there is U+FFFD with a length of 1.
uint32_t decode_utf8_at(std::string_view text, size_t pos, size_t& length);

// Appends the encoding of one Unicode scalar value.
void append_utf8(std::string& out, uint32_t code_point);

// Replaces each ill-formed sequence (its maximal subpart, as Unicode
// recommends) by U+FFFD; valid input comes out unchanged. Callers that can
// use the input itself when it is valid check that first (is_valid_utf8).
std::string decode_utf8_lossy(std::string_view bytes);
void decode_utf8_lossy_into(std::string_view bytes, std::string& out);

// Encoded length of the Unicode White_Space character at text[pos], or 0
// when the character there is not white space.
size_t white_space_length_at(std::string_view text, size_t pos);

// Strips Unicode White_Space from both ends of valid UTF-8 text.
std::string_view trim_white_space(std::string_view text);

}  // namespace quillon
