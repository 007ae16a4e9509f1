// The whole-number reading must agree with the from_chars reference on every
// input, NULs and all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "reference_number.h"
#include "settings/whole_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto got = orvandel::ReadWholeNumber(text);
  const auto want = orvandel::fuzz::ReferenceWholeNumber(text);
  if (got != want) {
    std::fprintf(stderr, "whole number mismatch: core %s%d, reference %s%d\n", got ? "" : "none ",
                 got.value_or(0), want ? "" : "none ", want.value_or(0));
    std::abort();
  }
  return 0;
}
