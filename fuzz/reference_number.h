#pragma once

// An independent reading of whole numbers for the fuzzers to compare against:
// built on std::from_chars instead of the hand-written digit loops of the core.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace orvandel::fuzz {

inline std::optional<std::int32_t> ReferenceWholeNumber(std::string_view text) {
  const std::size_t firstNonBlank = text.find_first_not_of(' ');
  text.remove_prefix(firstNonBlank == std::string_view::npos ? text.size() : firstNonBlank);

  // Parses all of `digits` in `base`, or nothing; from_chars on an unsigned type
  // takes neither a sign nor a prefix, so they cannot slip through here.
  auto parseAll = [](std::string_view digits, int base) -> std::optional<std::uint64_t> {
    std::uint64_t value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
  };

  for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.starts_with(prefix)) {
      const auto value = parseAll(text.substr(prefix.size()), 16);
      if (!value || *value > 0xFFFF'FFFFu) return std::nullopt;
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    }
  }
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const auto value = parseAll(text, 10);
  if (!value) return std::nullopt;
  if (negative) {
    if (*value > 2'147'483'648u) return std::nullopt;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(*value));
  }
  if (*value > 2'147'483'647u) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

}  // namespace orvandel::fuzz
