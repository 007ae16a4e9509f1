#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvandel {

// Reads a text as a 32-bit signed whole number: leading blanks, then either an
// optional sign and decimal digits, or one of the prefixes "$", "x", "X", "0x",
// "0X" and at most eight significant hexadecimal digits (two's complement).
// Nothing may follow the digits. Returns nothing for any other text.
std::optional<std::int32_t> ReadWholeNumber(std::string_view text);

}  // namespace orvandel
