/*
 * Feeds a table of texts to ReadWholeNumber and compares each result with a 32-bit value or
 * nothing. Leading spaces are skipped, but a tab, a trailing space or a stray letter refuses the
 * whole text. A sign goes only with decimal digits. Hexadecimal digits fill the 32 bits as they
 * stand, so $FFFFFFFF reads as -1, while decimal 2147483648 is too large.
 */
#include "settings/whole_number.h"

#include <gtest/gtest.h>

#include <string>

namespace orvandel {
namespace {

struct Case {
  std::string text;
  std::optional<std::int32_t> value;
};

TEST(WholeNumber, ReadsDecimalAndHexadecimalOrNothing) {
  const Case cases[] = {
      {"007", 7},
      {"+7", 7},
      {"-3", -3},
      {"0", 0},
      {"  42", 42},
      {"$3C", 60},
      {"x3c", 60},
      {"X3C", 60},
      {"0x3C", 60},
      {"0X3c", 60},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$000000001", 1},
      {"0000000000000000000012", 12},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"12.5", std::nullopt},
      {"5a", std::nullopt},
      {"1e3", std::nullopt},
      {"5 6", std::nullopt},
      {"5 ", std::nullopt},
      {"- 5", std::nullopt},
      {"-$10", std::nullopt},
      {"-0x10", std::nullopt},
      {"+$10", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"x", std::nullopt},
      {"$ 1", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\t5", std::nullopt},
      {std::string("5\0", 2), std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes make spaces and an empty text visible in a failure's message.
    EXPECT_EQ(ReadWholeNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace orvandel
