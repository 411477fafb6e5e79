/*
 * Table-driven checks of two address helpers: one strips typed text down to address characters,
 * the other completes a typed address with the parts it lacks from a reference address.
 */
#include "config/address.h"

#include <gtest/gtest.h>

namespace config {
namespace {

TEST(FilterAddressChars, KeepsOnlyAddressCharacters) {
  EXPECT_EQ(FilterAddressChars("2:250/100 hub"), "2:250/100");
  EXPECT_EQ(FilterAddressChars("zone 2, net 250;"), "2250");
  EXPECT_EQ(FilterAddressChars("abc"), "");
  EXPECT_EQ(FilterAddressChars("-+,.;/"), "./");
}

TEST(CompleteAddress, CompletesFromTheSiteAddress) {
  struct Case { const char* typed; const char* site; const char* result; };
  // Missing leading parts come from the site, so 5 with 2:250/100 gives 2:250/5. A reference that
  // is empty or lacks a part is replaced by 1:1, and a point that is 0 or empty is dropped.
  const Case cases[] = {
      {"5", "2:250/100", "2:250/5"},
      {"7/3", "2:250/100", "2:7/3"},
      {".1", "2:250/100", "2:250/100.1"},
      {"2:250/100.0", "2:250/100", "2:250/100"},
      {"2::250//100", "2:250/100", "2:250/100"},
      {"3:1/2.", "2:250/100", "3:1/2"},
      {"5:", "2:250/100", "2:250/5:"},
      {"5", "", "1:1/5"},
      {"5", "250/100", "1:1/5"},  // a reference without a zone is no reference
      {"5", "2:250", "1:1/5"},
      {".1", "2:250/100.7", "2:250/100.1"},
      {".", "2:250/100", "2:250/100"},
      {"1.2.3", "2:250/100", "2:250/1.23"},
      {"2:250/100.5", "", "2:250/100.5"},
      {"/", "2:250/100", "2:/"},
      {":", "2:250/100", "2:250/:"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompleteAddress(c.typed, c.site), c.result) << c.typed << " with " << c.site;
}

}  // namespace
}  // namespace config
