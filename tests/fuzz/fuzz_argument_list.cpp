// Any bytes as norvcfg's whole argument list (split at NUL bytes; no bytes
// are no argument): what the command line is taken for or why it is
// refused, the gateway directory it names and the configuration path made
// in it, the usage that answers it, and the commands that read no file
// (--keys, --choices). Nothing may crash; a line is taken only as its
// options allow, and a directory only as an existing one.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_path.h"
#include "config/document_layout.h"
#include "config/gateway_directory.h"
#include "editor/command_line.h"
#include "editor/text_commands.h"
#include "editor/store_messages.h"
#include "base/files.h"
#include "fuzz_support.h"

namespace {

// The cap bounds the vector, not the bytes: text past the last allowed split is still parsed, as
// part of the final argument.
constexpr std::size_t kMostArguments = 64;
// The newline is not counted, so a full line leaves the last of 80 columns free.
constexpr std::size_t kWidestLine = 79;

bool Has(const std::vector<std::string_view>& arguments, std::string_view argument) {
  return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

// Every line of text within the width, but those that name a directory.
void CheckLines(const std::string& text, std::string_view directory) {
  // The loop below stops at the last newline, so text after it would go unmeasured without this
  // check.
  fuzz::Check(!text.empty() && text.back() == '\n', "text ends its last line");
  std::size_t start = 0;
  // For "ab\ncd\n" the lines are [0,2) and [3,5); then start is 6, the size of the text, and find
  // returns npos.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view line(text.data() + start, end - start);
    // The emptiness test matters: an empty directory is found in every line, so without it no line
    // could be too long.
    fuzz::Check(line.size() <= kWidestLine || (!directory.empty() && line.find(directory) != std::string_view::npos),
                "usage lines fit 80 columns");
  }
}

// Must pass before RunKeyCommands, which reads operands[0] without looking at the count.
void CheckOperands(const editor::CommandLine& line, const std::vector<std::string_view>& arguments) {
  using editor::Command;
  const std::size_t n = line.operands.size();
  switch (line.command) {
    case Command::Edit:
    case Command::EditDocument:
    case Command::Help:
    case Command::Version:
    case Command::Keys:
      fuzz::Check(n == 0, "no operand for a command without one");
      break;
    case Command::Export:
    case Command::Check:
      fuzz::Check(n <= 1, "at most one FILE");
      break;
    case Command::Import:
    case Command::Get:
    case Command::Choices:
    case Command::Delete:
    case Command::Diff:
      fuzz::Check(n == 1, "exactly one operand");
      break;
    case Command::Set:
    case Command::Add:
      fuzz::Check(n >= 1, "an assignment, or a list, at least");
      break;
  }
  fuzz::Check(!line.switches.dry_run || line.command == Command::Import || line.command == Command::Set ||
                  line.command == Command::Add || line.command == Command::Delete,
              "--dry-run only with a command that saves");
  // Membership only: neither the order of the operands nor how often one is repeated is compared.
  for (const std::string& operand : line.operands)
    fuzz::Check(Has(arguments, operand), "an operand is one of the arguments");
}

void CheckDirectory(const editor::CommandLine& line) {
  // With both middle arguments empty, just two outcomes are accepted below: the option's
  // directory, or the program's own.
  const config::DirectoryChoice choice =
      config::ChooseGatewayDirectory(line.switches.directory, "", "", base::ProgramDir());
  fuzz::Check(line.switches.directory ? choice.by == config::DirectoryNamedBy::Option && choice.named == *line.switches.directory
                                      : choice.by == config::DirectoryNamedBy::Program,
              "--dir names the directory, else the program's own");
  // The program's own directory is used as named; one from --dir is replaced below by the checked
  // path, which may be spelled differently.
  std::string directory = choice.named;
  if (choice.by == config::DirectoryNamedBy::Option) {
    const config::GatewayDirectory checked = config::CheckGatewayDirectory(choice.named);
    // A refused directory ends the check here, before any configuration path is made from it.
    if (!checked) {
      fuzz::Check(checked.untrusted || checked.error != 0, "a refusal has its cause");
      fuzz::Check(!editor::DirectoryRefusalText(choice, checked).empty(), "a refusal is worded");
      return;
    }
    struct stat st {};
    fuzz::Check(checked.path.front() == '/' && checked.path.back() == '/', "an absolute directory ending in /");
    fuzz::Check(stat(checked.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode), "an existing directory");
    directory = checked.path;
  }
  // Sets the globals that the lines below read, so it comes first. They outlive this input, and
  // the next one to get here sets them again.
  config::ResolveConfigPath(line.config_argument, directory);
  fuzz::Check(config::ConfigDirectory == directory, "the configuration lies in the gateway directory");
  const std::string path = config::ConfigPath();
  fuzz::Check(path.starts_with(directory), "the path is in the directory");
  // The search starts past the directory, whose own slashes would match: with "/tmp/" it begins at
  // index 5. Names that are not plain are let through unchecked.
  if (config::ConfigFileNameIsPlain())
    fuzz::Check(path.find('/', directory.size()) == std::string::npos, "a plain name stays in the directory");
  CheckLines(editor::Usage(choice.by, directory), directory);
}

// The commands that read and write no file, run whole.
void RunKeyCommands(const editor::CommandLine& line) {
  editor::TextOutput output;
  const int status = editor::RunTextCommand(line, output);
  if (line.command == editor::Command::Keys) {
    fuzz::Check(status == editor::kExitNormal && output.err.empty(), "--keys always answers");
    std::string keys;
    // Joined in DocumentKeys order, so a missing, extra or moved key fails the comparison.
    for (const config::NamedKey& key : config::DocumentKeys()) keys += key.name + "\n";
    fuzz::Check(output.out == keys, "--keys prints the document's keys");
    return;
  }
  fuzz::Check(status == editor::kExitNormal || status == editor::kExitUsage, "--choices answers or refuses");
  // Compared as two booleans, so it fails both ways: a known key refused, or an unknown one
  // answered.
  fuzz::Check((status == editor::kExitUsage) == (config::DocumentKeyNamed(line.operands[0]) == nullptr),
              "--choices refuses the keys the document has not, and only those");
  fuzz::Check(status == editor::kExitNormal ? output.err.empty() : output.out.empty(), "one stream per answer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // No bytes: no argument at all.
  std::vector<std::string> owned(size > 0 ? 1 : 0);
  // "a\0\0b" gives "a", "" and "b", and a lone NUL gives two empty arguments. With no bytes the
  // loop never runs, so back() is not called on the empty vector.
  for (const char c : fuzz::AsText(data, size)) {
    // With 64 arguments held, a further NUL is dropped and the bytes after it join the last one.
    if (c != '\0')
      owned.back() += c;
    else if (owned.size() < kMostArguments)
      owned.emplace_back();
  }
  // These views point into the strings of owned, which must stay unchanged from here on.
  const std::vector<std::string_view> arguments(owned.begin(), owned.end());

  const editor::CommandLine line = editor::ParseCommandLine(arguments);
  fuzz::Check(line.Refused() == !line.error.empty(), "a refusal says why");
  fuzz::Check(line.hint.empty() || line.Refused(), "a hint only with a refusal");
  if (line.Refused()) {
    CheckLines(editor::ShortUsage(), {});
    return 0;
  }
  // An empty config_argument settles the test before arguments[0] is read, which an empty list
  // does not have.
  fuzz::Check(line.config_argument.empty() ||
                  (line.config_argument == arguments[0] && config::ConfigValue(arguments[0]).has_value()),
              "CONFIG= is taken from the first argument only");
  // One way only: the word may be among the arguments without the switch being set.
  fuzz::Check(!line.switches.no_mouse || Has(arguments, "--no-mouse"), "--no-mouse only when given");
  fuzz::Check(!line.switches.directory || Has(arguments, "--dir"), "a directory only with --dir");
  CheckOperands(line, arguments);
  CheckDirectory(line);
  if (line.command == editor::Command::Keys || line.command == editor::Command::Choices) RunKeyCommands(line);
  return 0;
}
