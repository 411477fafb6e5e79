/*
 * Runs the editor's exit procedures directly, without a screen form around them. They take no
 * arguments: the fixture binds kit::FieldValue to a local 23-character field, and Run puts text
 * there, calls the procedure and reads the field back, expecting kit::FieldDone to be set. Address
 * completion also reads the site address in the global record, and the jumps show their effect as
 * keys queued on the console.
 */
#include "editor/field_checks.h"

#include <cstring>

#include "config/store.h"
#include "kit/forms.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace editor {
namespace {

namespace key = platform::key;

class FieldChecksTest : public testsupport::MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    std::memset(&config::TheConfig, 0, sizeof config::TheConfig);
    field.length = 0;
    kit::FieldValue = kit::Bind(field);
    kit::FieldDone = false;
  }
  // Runs an exit procedure on text and gives the field's text afterwards.
  std::string Run(void (*check)(), std::string_view text) {
    field.Set(text);
    kit::FieldDone = false;
    check();
    EXPECT_TRUE(kit::FieldDone) << "every exit procedure accepts its field";
    return field.Str();
  }
  base::ShortStr<23> field{};
};

TEST_F(FieldChecksTest, NormaliseAddressCompletesFromTheSiteAddress) {
  config::TheConfig.SiteAddress.Set("2:250/100");
  EXPECT_EQ(Run(NormaliseAddress, "5"), "2:250/5");
  EXPECT_EQ(Run(NormaliseAddress, ".1"), "2:250/100.1");
  EXPECT_EQ(Run(NormaliseAddress, "2:250/100 hub"), "2:250/100");
  EXPECT_EQ(Run(NormaliseAddress, ""), "");
  EXPECT_EQ(Run(NormaliseAddress, "hub"), "");
  // Completing a long point number is cut to the field.
  EXPECT_EQ(Run(NormaliseAddress, ".12345678901234567"), "2:250/100.1234567890123");
}

// The bound variable is the site address itself, so typing "5" has already replaced 2:250/100 when
// the procedure looks for something to complete from. The missing parts then come out as 1:1.
TEST_F(FieldChecksTest, TheSiteAddressFieldCompletesFromWhatWasJustTyped) {
  config::TheConfig.SiteAddress.Set("2:250/100");
  kit::FieldValue = kit::Bind(config::TheConfig.SiteAddress);
  config::TheConfig.SiteAddress.Set("5");
  NormaliseAddress();
  EXPECT_EQ(config::TheConfig.SiteAddress.Str(), "1:1/5");
}

TEST_F(FieldChecksTest, FlagFieldIsCanonicalOrNo) {
  struct Case { const char* typed; const char* shown; };
  // A flag is a letter A to D and a digit 1 to 8. E1 and A9 each miss one range, and B3x is judged
  // by its first two characters.
  const Case cases[] = {{"E1", "No"}, {"A9", "No"}, {"A", "No"}, {"", "No"},
                        {"c3", "C3"}, {"d8", "D8"}, {"No", "No"}, {"B3x", "B3"}};
  for (const Case& c : cases) EXPECT_EQ(Run(NormaliseFlagField, c.typed), c.shown) << c.typed;
}

TEST_F(FieldChecksTest, CutAtSignKeepsTheMailboxName) {
  EXPECT_EQ(Run(CutAtSign, "HELP@SITE@OTHER"), "HELP");
  EXPECT_EQ(Run(CutAtSign, "@SITE"), "");
  EXPECT_EQ(Run(CutAtSign, "HELP"), "HELP");
}

TEST_F(FieldChecksTest, JumpsQueueTheirKeysBehindKeysAlreadyTyped) {
  keys.TypeAhead(platform::key::OfChar('x'));
  Run(JumpToTarget, "ROOT");
  EXPECT_EQ(console().ReadKeyWord(), platform::key::OfChar('x'));
  EXPECT_EQ(console().ReadKeyWord(), key::Right);
  EXPECT_EQ(console().ReadKeyWord(), key::Enter);
  Run(JumpBack, "SYSOP");
  EXPECT_EQ(console().ReadKeyWord(), key::Left);
  // JumpBack queues Left alone, with no Enter, so the source becomes current without being opened
  // again.
  EXPECT_FALSE(console().KeyPressed());
}

TEST_F(FieldChecksTest, NormaliseAndJumpDoBoth) {
  config::TheConfig.SiteAddress.Set("2:250/100");
  EXPECT_EQ(Run(NormaliseAndJumpToTarget, "7"), "2:250/7");
  EXPECT_EQ(console().ReadKeyWord(), key::Right);
  EXPECT_EQ(console().ReadKeyWord(), key::Enter);
  EXPECT_EQ(Run(NormaliseAndJumpBack, "8"), "2:250/8");
  EXPECT_EQ(console().ReadKeyWord(), key::Left);
}

}  // namespace
}  // namespace editor
