// A document told from a keyword text by its content, and a document
// checked as --check checks it: what --import would refuse, or else what
// the record it gives would hold wrong, each at its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/text/text_fixture.h"

namespace config::text::testing {
namespace {

TEST(IsDocument, TomlOrATextThatBeginsAsADocument) {
  const std::pair<std::string_view, bool> cases[] = {
      {"revision = 2510\n", true},
      {"# norvcfg 3.0\n\n# Read back\n\nrevision = 2510\n", true},
      {"\xEF\xBB\xBF[general]\r\ndomain = 'x'\r\n", true},
      {"  [[restricted_site]]\n", true},
      {"general.domain = 'x'\n", true},
      {"general . domain='x'\n", true},
      {"'quoted key' = 1\n", true},
      {"\"quoted.key\".x = 1\n", true},
      {"SITE_ADDRESS 2:250/100\nSITE_NAME x\n", false},
      {"# an old configuration\nSITE_ADDRESS 2:250/100\n", false},
      {"REMAP root = sysop\n", false},  // a keyword, then its value
      {"LOG\n", false},
      {"LIMIT=10\n", true},  // no keyword line has "=" right after its keyword
      {"", false},
      {"\n\n# only comments\n", false},
      {"'unclosed = 1\n", false},
      // A document with a fault further on is a document all the same: its
      // check says what is wrong, not that every line is no keyword.
      {"[general]\ndomain = \n", true},
      {"revision = 2510\n[general\n", true},
      {"\"a\\\"b\" = 1\n", true},  // TOML, though its first line is hard to read
  };
  for (const auto& [text, document] : cases) EXPECT_EQ(IsDocument(text), document) << text;
  EXPECT_TRUE(IsDocument(Export(Defaults())));
}

TEST(CheckDocument, TheExportOfAGoodRecordHasNothingToSay) {
  ConfigRecord r = Defaults();
  r.LogFile = "C:\\NORVANE\\NORVANE.LOG";  // the gateway's path, not this machine's
  const DocumentCheck check = CheckDocument(Export(r), r);
  EXPECT_TRUE(check.Clean()) << Described(check.refusals) << check.problems.size() << check.stored_otherwise.size();
  EXPECT_TRUE(SameRecord(check.imported, r));
}

TEST(CheckDocument, EveryRefusalOfTheImportAtItsLine) {
  const DocumentCheck check = CheckDocument(
      "[general]\ndomain = 'x'\nsite_adress = '2:250/1'\n[posting_limits]\nposts = 70000\n", Defaults());
  ASSERT_EQ(check.refusals.size(), 2u) << Described(check.refusals);
  EXPECT_EQ(check.refusals[0].what, Refusal::UnknownKey);
  EXPECT_EQ(check.refusals[0].line, 3);
  EXPECT_EQ(check.refusals[0].detail, "general.site_address");
  EXPECT_EQ(check.refusals[1].what, Refusal::OutOfRange);
  EXPECT_EQ(check.refusals[1].line, 5);
  EXPECT_TRUE(check.problems.empty()) << "a refused document gives no record to check";

  const DocumentCheck not_toml = CheckDocument("[general\n", Defaults());
  ASSERT_EQ(not_toml.refusals.size(), 1u);
  EXPECT_EQ(not_toml.refusals[0].what, Refusal::NotToml);
  EXPECT_EQ(not_toml.refusals[0].line, 1);
}

TEST(CheckDocument, TheProblemsOfTheRecordItGivesAtTheLinesOfTheirPlaces) {
  const std::string document =
      "[general]\n"                          // 1
      "uucp_secondary = '5'\n"               // 2
      "[userid]\n"                           // 3
      "min_length = 15\n"                    // 4
      "[[restricted_site]]\n"                // 5
      "site = 'A'\n"                         // 6
      "flag_override = 0x501\n"              // 7
      "[[restricted_site]]\n"                // 8
      "site = ''\n"                          // 9
      "[[restricted_site]]\n"                // 10
      "site = 'C'\n";                        // 11
  const DocumentCheck check = CheckDocument(document, Defaults());
  ASSERT_TRUE(check.refusals.empty()) << Described(check.refusals);
  // The address is stored as its screen completes it, and told so.
  ASSERT_EQ(check.stored_otherwise.size(), 1u);
  EXPECT_EQ(check.stored_otherwise[0].key, "general.uucp_secondary");
  EXPECT_EQ(check.stored_otherwise[0].line, 2);
  std::vector<std::pair<std::string, int>> got;
  for (const DocumentProblem& p : check.problems) got.emplace_back(p.problem.where, p.line);
  const std::vector<std::pair<std::string, int>> expected = {
      {"userid", 3},
      // A list's own problems before those of its entries, as for a record.
      {"restricted_site.2", 8},
      {"restricted_site.1.flag_override", 7},
  };
  EXPECT_EQ(got, expected);
}

TEST(CheckDocument, AProblemOfAValueTheDocumentLeavesOutIsNotItsToTell) {
  ConfigRecord r = Defaults();
  r.SetDirect = 5;
  const DocumentCheck check = CheckDocument("[general]\ndomain = 'x.example'\n", r);
  EXPECT_TRUE(check.problems.empty()) << check.problems.at(0).problem.where;
  // Given, it is.
  const DocumentCheck given = CheckDocument("[options]\nset_direct = 5\n", r);
  ASSERT_EQ(given.problems.size(), 1u);
  EXPECT_EQ(given.problems[0].problem.where, "options.set_direct");
  EXPECT_EQ(given.problems[0].line, 2);
}

TEST(CheckDocument, CountsAreAsTheSaveWouldWriteThem) {
  // A list of two entries over a table of six: the save counts two.
  const DocumentCheck check =
      CheckDocument("[[restricted_site]]\nsite = 'A'\n[[restricted_site]]\nsite = 'B'\n", Defaults());
  EXPECT_TRUE(check.Clean()) << check.problems.size();
  EXPECT_EQ(check.imported.RestrictedSiteCount, 2);
}

}  // namespace
}  // namespace config::text::testing
