/*
 * Turns the program's arguments into a CommandLine and builds the usage text, both from the table
 * kOptions. ParseCommandLine goes through the words from left to right, looks each up in the table
 * and stops at the first it cannot place, leaving an error and perhaps a hint in the result. What
 * depends on the whole line, a missing operand or a --dry-run without a change to preview, is
 * tested after the last word. IsTextCommand and UsesGatewayDirectory then sort the command found.
 * Nothing here keeps state between calls, and nothing is printed: the texts go back to the caller.
 */
#include "editor/command_line.h"

#include <algorithm>

#include "config/config_path.h"
#include "base/text.h"

namespace editor {
namespace {

// What follows an option.
enum class Operands {
  None,
  // Differs from One only in the test after the parse loop, which lets an empty operand list pass.
  Optional,   // at most one
  One,
  OneOrMore,
};

// A row is a flag, a setting or a command, and ParseCommandLine tests in that order: flag set,
// setting set, else a command. The Command::Edit of a switch row is therefore not copied into the
// result, so --no-mouse leaves a command given before it as it was.
struct Option {
  std::string_view name;
  std::string_view alias;  // a short form, or empty
  Command command;         // Command::Edit for a switch of the editor's run
  Operands operands;
  std::string_view operand;      // as the usage names it
  std::string_view description;  // "\n" between its lines
  // A pointer to a member names a field of Switches without an object; the parser applies it to
  // the switches of the line it is filling.
  bool Switches::*flag = nullptr;  // the switch it sets, when it is one
  // The setting it gives its operand to, when it is one.
  std::optional<std::string> Switches::*setting = nullptr;

  bool IsSwitch() const { return flag != nullptr || setting != nullptr; }
};

// The usage lists the options in the order of these rows. A command's row stops before the two
// member pointers, which stay null and so mark it as a command; --dir writes out a nullptr for
// flag to reach setting. A description carries bare line breaks, as Usage puts in the indentation.
const Option kOptions[] = {
    {"--dir", "", Command::Edit, Operands::One, "DIR",
     "work on the configuration in DIR, with any command (so\n"
     "does NORVANE_DIR=DIR): an existing directory, each link\n"
     "on its path yours or root's, in a directory no other user\n"
     "may write",
     nullptr, &Switches::directory},
    {"--no-mouse", "", Command::Edit, Operands::None, "",
     "leave the mouse to the terminal (so does NORVCFG_MOUSE=0);\n"
     "with the mouse on, hold Shift to select text", &Switches::no_mouse},
    {"--export", "", Command::Export, Operands::Optional, "[FILE]",
     "write the whole configuration as a TOML document to FILE,\n"
     "or to standard output when FILE is missing or -"},
    {"--import", "", Command::Import, Operands::One, "FILE",
     "apply the document FILE (- for standard input) and save:\n"
     "a key sets its value, a list replaces its table"},
    {"--check", "", Command::Check, Operands::Optional, "[FILE]",
     "list the problems of the configuration, or of FILE (a\n"
     "record, a document or a keyword text); nothing when there\n"
     "is none"},
    {"--diff", "", Command::Diff, Operands::One, "FILE",
     "print what differs from the configuration to FILE (a\n"
     "record, a document or a keyword text), a line each"},
    {"--get", "", Command::Get, Operands::One, "KEY", "print one value of the document"},
    {"--set", "", Command::Set, Operands::OneOrMore, "KEY=VALUE...", "set values by the rules of --import, and save"},
    {"--add", "", Command::Add, Operands::OneOrMore, "LIST FIELD=VALUE...",
     "add an entry to LIST as Ins does on its screen, and save"},
    {"--delete", "", Command::Delete, Operands::One, "LIST.N",
     "delete entry N of LIST as Del does on its screen (the\n"
     "later entries move up), and save"},
    {"--dry-run", "", Command::Edit, Operands::None, "",
     "with --import, --set, --add or --delete: print the changes\n"
     "a save would make, a line each, and write nothing", &Switches::dry_run},
    {"--edit", "", Command::EditDocument, Operands::None, "",
     "edit the document in $VISUAL or $EDITOR, and save it"},
    {"--keys", "", Command::Keys, Operands::None, "",
     "print every KEY of the document, one a line; N stands for\n"
     "the number of an entry"},
    {"--choices", "", Command::Choices, Operands::One, "KEY",
     "print the words KEY takes, one a line (none for a text or\n"
     "a number)"},
    {"--help", "-h", Command::Help, Operands::None, "", "show this text"},
    {"--version", "", Command::Version, Operands::None, "", "show the version"},
};

// The lines of the usage that show how a command line is made.
constexpr std::string_view kSynopsis =
    "Usage: norvcfg [-config=NAME] [--dir DIR] [--no-mouse]\n"
    "       norvcfg [-config=NAME] [--dir DIR] --export [FILE] | --check [FILE]\n"
    "       norvcfg [-config=NAME] [--dir DIR] --get KEY | --diff FILE | --edit\n"
    "       norvcfg [-config=NAME] [--dir DIR] [--dry-run] CHANGE\n"
    "       norvcfg --keys | --choices KEY | --help | --version\n"
    "CHANGE: --import FILE | --set KEY=VALUE... | --add LIST FIELD=VALUE...\n"
    "        | --delete LIST.N\n";

// Compares whole words, so "--dir=X" does not match --dir. The pointer returned leads into the
// table, which lasts as long as the program.
const Option* OptionNamed(std::string_view argument) {
  // Without the test for an empty alias, an empty argument would equal the missing alias of the
  // first row and be taken for --dir.
  for (const Option& option : kOptions)
    if (argument == option.name || (!option.alias.empty() && argument == option.alias)) return &option;
  return nullptr;
}

// A word that names a file: an extension, and no directory.
bool LooksLikeFileName(std::string_view word) {
  // The last dot decides, and it needs a character on both sides: "my.cfg" passes (dot 2, size 6),
  // ".cfg" fails with its dot at 0, and "my." fails as 2 + 1 is not below 3.
  const std::size_t dot = word.rfind('.');
  return word.find_first_of("/\\") == std::string_view::npos && dot != std::string_view::npos && dot > 0 &&
         dot + 1 < word.size();
}

// What an argument that is not taken probably meant, where it stands
// alone: a file to edit.
std::string HintFor(std::string_view argument) {
  constexpr std::string_view kConfig = "CONFIG=";
  // The search runs on an upper-case copy, but the name is cut from the argument itself, so the
  // hint shows it as typed. The position has to fit both, so UpperStr must keep the length. For
  // "--config=my.cfg" it is 2, and 2 + 7 = 9 is where "my.cfg" begins.
  const std::size_t config = base::UpperStr(argument).find(kConfig);
  if (config != std::string::npos) return "did you mean -config=" + std::string(argument.substr(config + kConfig.size())) + "?";
  if (LooksLikeFileName(argument)) return "did you mean -config=" + std::string(argument) + "?";
  return {};
}

// Taken is the number of operands already stored. Without a command no free word has a place, so a
// null option takes none.
bool TakesMore(const Option* option, std::size_t taken) {
  if (option == nullptr) return false;
  switch (option->operands) {
    case Operands::None:
      return false;
    case Operands::Optional:
    case Operands::One:
      return taken < 1;
    case Operands::OneOrMore:
      return true;
  }
  return false;
}

// The commands that save, which --dry-run previews.
bool Saves(Command command) {
  // EditDocument is left out although it saves too, so --dry-run --edit is refused, as is
  // --dry-run with no command, where the command is still Edit.
  return command == Command::Import || command == Command::Set || command == Command::Add ||
         command == Command::Delete;
}

// The error must not be empty, for Refused() looks at nothing else. What was parsed before the
// refusal stays in the line, so a caller has to ask Refused() before using the command or its
// operands.
void Refuse(CommandLine& line, std::string error, std::string hint = {}) {
  line.error = std::move(error);
  line.hint = std::move(hint);
}

// Which directory the configuration lives in, as the usage says it.
std::string_view WhereItLives(config::DirectoryNamedBy named_by) {
  switch (named_by) {
    case config::DirectoryNamedBy::Option:
      return "The configuration lives in the directory --dir names:";
    case config::DirectoryNamedBy::Environment:
      return "The configuration lives in the directory NORVANE_DIR names:";
    case config::DirectoryNamedBy::Build:
      return "The configuration lives in the gateway directory of this build:";
    case config::DirectoryNamedBy::Program:
      // Leaves the switch for the sentence below it, which also answers a value outside the
      // enumeration.
      break;
  }
  return "The configuration lives in the directory of this program:";
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  std::size_t next = 0;
  // The configuration argument is taken at the first place alone. Stepping next past it keeps the
  // loop from meeting it again and refusing it as one that comes too late.
  if (!arguments.empty() && config::ConfigValue(arguments[0])) line.config_argument = arguments[next++];
  // Points to the row and not just to its Command, as line.command starts as Edit and could not
  // tell "none yet" from a choice. The row also gives the name and operand for the messages.
  const Option* command = nullptr;
  for (; next < arguments.size(); ++next) {
    const std::string_view argument = arguments[next];
    // Options are looked up before operands, so a word from the table is not taken as an operand:
    // "--export --check" is refused as two commands, not read as an export to a file named
    // --check.
    const Option* option = OptionNamed(argument);
    if (option != nullptr && option->flag != nullptr) {
      // The arrow binds tighter than .*, so the member pointer is read from the row first and then
      // applied to the switches. Giving a flag twice does no harm.
      line.switches.*option->flag = true;
    } else if (option != nullptr && option->setting != nullptr) {
      std::optional<std::string>& setting = line.switches.*option->setting;
      // Tests whether a value was given, not whether it is empty, so an empty first operand counts
      // too.
      if (setting) {
        Refuse(line, std::string(option->name) + " is given twice");
        return line;
      }
      // Has to come before the ++next below, which would otherwise read past the last argument.
      if (next + 1 == arguments.size()) {
        Refuse(line, std::string(option->name) + " needs " + std::string(option->operand));
        return line;
      }
      // Takes the next word whatever it looks like, so "--dir --check" names a directory
      // "--check". The increment keeps the loop from parsing that word again.
      setting = std::string(arguments[++next]);
    } else if (option != nullptr) {
      // Also refuses the same command given twice.
      if (command != nullptr) {
        Refuse(line, std::string(command->name) + " and " + std::string(option->name) + " cannot go together");
        return line;
      }
      command = option;
      line.command = option->command;
    } else if (config::ConfigValue(argument)) {
      // The first argument was consumed above if it had this form, so one found here stands too
      // late. The test comes before the operands are taken, so such a word is refused even after a
      // command that could take more.
      Refuse(line, "\"" + std::string(argument) + "\" must come first, before any other argument");
      return line;
    } else if (argument.size() > 1 && argument.front() == '-') {
      // The size test lets a lone "-" through to the operands, where it stands for standard input
      // or output. Once a command is given there is no hint, as the word was then hardly meant as
      // the file to edit.
      Refuse(line, "unknown option \"" + std::string(argument) + "\"", command ? "" : HintFor(argument));
      return line;
    } else if (TakesMore(command, line.operands.size())) {
      // Operands need not follow their command directly: in "--export --no-mouse out.toml" the
      // flag is handled in between, and out.toml still goes to --export with 0 operands taken so
      // far.
      line.operands.emplace_back(argument);
    } else {
      // Reached by a word too many, such as b in "--get a b", where 1 operand is already taken,
      // and by a free word without a command. "my.cfg" alone gets the hint "did you mean
      // -config=my.cfg?".
      Refuse(line, "unexpected argument \"" + std::string(argument) + "\"", command ? "" : HintFor(argument));
      return line;
    }
  }
  // Both tests wait for the end of the line because operands and switches may come after the
  // command: --dry-run is accepted before --import FILE and after it.
  const bool wants_operand = command != nullptr && (command->operands == Operands::One ||
                                                    command->operands == Operands::OneOrMore);
  if (wants_operand && line.operands.empty())
    Refuse(line, std::string(command->name) + " needs " + std::string(command->operand));
  else if (line.switches.dry_run && !Saves(line.command))
    Refuse(line, "--dry-run goes with --import, --set, --add or --delete");
  return line;
}

bool IsTextCommand(Command command) {
  switch (command) {
    case Command::Export:
    case Command::Import:
    case Command::Check:
    case Command::Get:
    case Command::Set:
    case Command::Add:
    case Command::Delete:
    case Command::Diff:
    case Command::Keys:
    case Command::Choices:
      return true;
    // Help and Version are false here and in UsesGatewayDirectory as well, while the two edit
    // commands are false here and true there.
    case Command::Edit:
    case Command::EditDocument:
    case Command::Help:
    case Command::Version:
      break;
  }
  return false;
}

bool UsesGatewayDirectory(Command command) {
  // A command added to IsTextCommand counts as using the directory unless it is excluded here by
  // name.
  return command == Command::Edit || command == Command::EditDocument ||
         (IsTextCommand(command) && command != Command::Keys && command != Command::Choices);
}

std::string ShortUsage() { return std::string(kSynopsis) + "norvcfg --help tells more\n"; }

std::string Usage(config::DirectoryNamedBy named_by, std::string_view config_directory) {
  // The width of the name column, in which each description line starts after 21 characters.
  constexpr std::size_t kNameColumn = 21;
  std::string options;
  for (const Option& option : kOptions) {
    std::string name = "  ";
    if (!option.alias.empty()) name += std::string(option.alias) + ", ";
    name += std::string(option.name);
    // A name of exactly 21 characters breaks too, since no blank would be left before its
    // description. "  --set KEY=VALUE..." has 20 and stays on its line with one blank; "  --add
    // LIST FIELD=VALUE..." has 27 and breaks.
    if (!option.operand.empty()) name += " " + std::string(option.operand);
    // A name too long for its column stands on a line of its own.
    if (name.size() >= kNameColumn) name += "\n";
    // After a line break the size grows by 21 blanks, which indent the next line; otherwise the
    // name is padded up to 21. Reading back() is valid because name starts with two blanks.
    name.resize(name.back() == '\n' ? name.size() + kNameColumn : kNameColumn, ' ');
    std::string_view description = option.description;
    // Copies the description up to each line break and indents what follows. The last piece has no
    // break and is left in description for the append after the loop.
    for (std::size_t end; (end = description.find('\n')) != std::string_view::npos;) {
      name += std::string(description.substr(0, end)) + "\n" + std::string(kNameColumn, ' ');
      description.remove_prefix(end + 1);
    }
    options += name + std::string(description) + "\n";
  }
  // Only the option rows come from the table. The synopsis, the -config= entry and the exit
  // statuses are written out by hand, so a new option or a changed status has to be carried into
  // them as well.
  return std::string(kSynopsis) +
         "\n"
         "Full-screen editor of NORVANE.CFG, the configuration of the Norvane mail\n"
         "gateway, and the configuration as a text document for scripts and git.\n" +
         std::string(WhereItLives(named_by)) + "\n"
         "  " + std::string(config_directory) + "NORVANE.CFG\n"
         "\n"
         "  -config=NAME       edit NAME in that directory instead. It comes first;\n"
         "                     any one character may stand before config= (-config=,\n"
         "                     /config=); NAME is a file name only, used in upper case.\n" +
         options +
         "\n"
         "A KEY is a table and one of its keys (general.domain, options.set_direct,\n"
         "userid.max_length), a table (posting_limits), a list (restricted_site), an\n"
         "entry of a list counted from 1 (restricted_site.3, userid.bad_handles.4) or\n"
         "a value of an entry (restricted_site.3.site), as the export writes them and\n"
         "as norvcfg --keys lists them; a LIST is a list's KEY. A VALUE is written as\n"
         "in the document (true, 12, 'B3', ['A', 'B']); a text may also stand bare:\n"
         "  norvcfg --set general.domain=example.org\n"
         "An entry added fills the next free one (a field left out is empty):\n"
         "  norvcfg --add restricted_site site=FOO flag_override=B3\n"
         "The changes that a dry run and a diff print read:\n"
         "  general.domain: 'old.example' -> 'new.example'\n"
         "  restricted_site.7: added {site = 'FOO', flag_override = 'B3'}\n"
         "The document is edited in $VISUAL, else $EDITOR, else sensible-editor, else\n"
         "vi, on a private copy, and saved when it is taken whole.\n"
         "A FILE may be /dev/stdin, /dev/stdout or /dev/fd/N, read or written where\n"
         "it stands, or a pipe or a device such as /dev/null; --export refuses the\n"
         "configuration and its backup.\n"
         "A text or a flag is stored as typing it on its screen stores it: a text\n"
         "longer than its field is cut, a flag that is none (E9) is No; each value\n"
         "stored otherwise than given is told on standard error, with exit status 0.\n"
         "\n"
         "Keys: the arrows move, Enter opens or edits, Esc goes back (in the main\n"
         "menu Esc or Quit ends the program), F1 shows help, Ins, Del and Enter add,\n"
         "delete and edit in lists. At \"Save changes?\" only Y saves; Enter means No.\n"
         "The mouse: a click opens a menu item, picks a list row (a second click or a\n"
         "double click opens it) and edits a field; the wheel scrolls; a click outside\n"
         "a window or the right button goes back as Esc does.\n"
         "The terminal must be at least 80x24. Ctrl-Z suspends, fg resumes.\n"
         "\n"
         "Exit status: 0 after a normal end (saved, declined or nothing to save),\n"
         "1 when a save failed and was not retried, when another program's version of\n"
         "the file was kept, when a held or unreadable file was not retried, or after\n"
         "a fatal error, 2 without a usable terminal, with a CONFIG= value that is not\n"
         "a file name, a --dir or NORVANE_DIR that is no directory to use, or an\n"
         "argument that is not taken, 128+n after signal n.\n"
         "Of --check: 0 without problems, 1 with problems, 2 when the file cannot be\n"
         "read. Of --diff: 0 without differences, 1 with, 2 when FILE cannot be read.\n"
         "Of the other commands: 0 done, 1 when the configuration cannot be read or\n"
         "written (for --edit: when nothing was saved), 2 when a document, a key or a\n"
         "value is refused, or --edit has no terminal; nothing is written then.\n";
}

}  // namespace editor
