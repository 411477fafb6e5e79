// The installed layout, as the Debian package ships it: cmake --install of
// this build into a scratch root with the prefix /usr. What lands where, the
// programs running from there, the systemd units as systemd reads them in
// that root, and the package's version beside the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/completion_fixture.h"
#include "tests/e2e/norvcfg_fixture.h"
#include "tests/e2e/run_program.h"

namespace norvcfg_e2e {
namespace {

const fs::path kSource = NORVANE_SOURCE_DIR;
constexpr std::string_view kUnitDir = "usr/lib/systemd/system";
// A board's instances of the template units.
const std::vector<std::string> kInstances = {"kestrel@board1.service", "kestrel@board1.timer"};

class InstalledTree : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    root_ = dir_ / "root";
    const BuildDirectoryTurn turn;
    const Finished install = RunProgram({"cmake", "--install", NORVANE_BUILD_DIR, "--prefix", "/usr"},
                                        dir_, {"DESTDIR=" + root_.string()});
    ASSERT_EQ(install.status, 0) << Described(install);
  }

  // Every file and link under the root, by its path from the root.
  std::set<std::string> InstalledFiles() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      if (!entry.is_directory() || entry.is_symlink())
        files.insert(entry.path().lexically_relative(root_).string());
    return files;
  }

  fs::path root_;
};

// ---- What lands where -------------------------------------------------------

struct ShippedFile {
  std::string path;    // under the root
  std::string source;  // in the source tree; empty for a program
};

std::vector<ShippedFile> ShippedFiles() {
  std::vector<ShippedFile> files = {
      {"usr/bin/norvcfg", ""},
      {"usr/bin/kestrel", ""},
      {"usr/share/norvane/NORVCFG.HLP", "help/NORVCFG.HLP"},
      {"usr/share/man/man1/norvcfg.1", "man/norvcfg.1"},
      {"usr/share/man/man1/kestrel.1", "man/kestrel.1"},
      {"usr/share/doc/norvane-setup/README.md", "README.md"},
      {"usr/share/doc/norvane-setup/examples/kestrel-board.conf", "systemd/kestrel-board.conf"},
      {"usr/lib/systemd/system/kestrel@.service", "systemd/kestrel@.service"},
      {"usr/lib/systemd/system/kestrel@.timer", "systemd/kestrel@.timer"},
  };
  // Every completion of the tree, under its command's name.
  for (const auto& entry : fs::directory_iterator(kSource / "completion")) {
    const std::string name = entry.path().filename();
    files.push_back({"usr/share/bash-completion/completions/" + name, "completion/" + name});
  }
  return files;
}

TEST_F(InstalledTree, PutsEachFileWhereThePackageShipsItAndNothingElse) {
  std::set<std::string> expected;
  for (const ShippedFile& file : ShippedFiles()) {
    SCOPED_TRACE(file.path);
    expected.insert(file.path);
    const fs::path installed = root_ / file.path;
    ASSERT_TRUE(fs::is_regular_file(installed));
    if (file.source.empty())
      EXPECT_NE(fs::status(installed).permissions() & fs::perms::others_exec, fs::perms::none);
    else
      EXPECT_EQ(ReadAll(installed), ReadAll(kSource / file.source));
  }
  EXPECT_EQ(InstalledFiles(), expected);
}

TEST_F(InstalledTree, TheInstalledProgramsRun) {
  const Finished norvcfg = RunProgram({(root_ / "usr/bin/norvcfg").string(), "--version"}, dir_);
  EXPECT_EQ(norvcfg.status, 0) << Described(norvcfg);
  EXPECT_TRUE(Contains(norvcfg.out, "norvcfg (Norvane Setup) ")) << Described(norvcfg);
  const Finished kestrel = RunProgram({(root_ / "usr/bin/kestrel").string(), "--help"}, dir_);
  EXPECT_EQ(kestrel.status, 0) << Described(kestrel);
  EXPECT_TRUE(Contains(kestrel.out, "Usage")) << Described(kestrel);
}

TEST_F(InstalledTree, BashCompletionFindsKestrelsCompletionByItsName) {
  if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(fs::is_regular_file(kBashCompletion)) << "bash-completion is needed (tools/ensure-deps installs it)";
  // Only bash-completion's own file is sourced: it loads a command's
  // completion from share/bash-completion/completions when the command is
  // first completed, and the root's share comes first.
  TmuxOptions options = Here();
  options.environment.push_back("XDG_DATA_DIRS=" + (root_ / "usr/share").string());
  TmuxSession tmux({"bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_NO_FATAL_FAILURE(StartBash(tmux, "source " + kBashCompletion.string()));
  tmux.SendText("kestrel --");
  tmux.SendKeys({"Tab", "Tab"});
  EXPECT_TRUE(tmux.WaitForText("--quiet")) << tmux.LastCapture();
  EXPECT_TRUE(Contains(tmux.LastCapture(), "--version")) << tmux.LastCapture();
}

// ---- The systemd units --------------------------------------------------------

// A unit file's settings: section and key to the values, in their order.
using UnitSettings = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

UnitSettings ReadUnit(const fs::path& path) {
  UnitSettings settings;
  std::istringstream in(ReadAll(path));
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos)
      settings[{section, line.substr(0, equals)}].push_back(line.substr(equals + 1));
  }
  return settings;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// systemd-analyze on the scratch root; an empty result when it is missing.
class InstalledUnits : public InstalledTree {
 protected:
  void SetUp() override {
    if (RunProgram({"systemd-analyze", "--version"}, "/").status != 0)
      GTEST_SKIP() << "systemd-analyze is not installed (tools/ensure-deps installs systemd)";
    InstalledTree::SetUp();
    if (HasFatalFailure()) return;
    // The targets the units' default dependencies name, copied from this
    // machine's systemd.
    fs::path targets;
    for (const char* dir : {"/usr/lib/systemd/system", "/lib/systemd/system"})
      if (fs::is_regular_file(fs::path(dir) / "sysinit.target")) targets = dir;
    ASSERT_FALSE(targets.empty()) << "no sysinit.target on this machine";
    for (const char* target : {"sysinit.target", "basic.target", "shutdown.target", "timers.target"})
      fs::copy_file(targets / target, root_ / kUnitDir / target);
  }

  Finished Analyze(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"systemd-analyze", "--root=" + root_.string()});
    return RunProgram(arguments, dir_);
  }
};

TEST_F(InstalledUnits, PassSystemdAnalyzeVerify) {
  // Also that ExecStart= names a program that the root holds. The man pages
  // of Documentation= are checked below, in the root rather than here.
  std::vector<std::string> verify = {"verify", "--man=no"};
  verify.insert(verify.end(), kInstances.begin(), kInstances.end());
  const Finished run = Analyze(verify);
  EXPECT_EQ(run.status, 0) << Described(run);
  // A setting systemd cannot read is only a warning, and ignored.
  EXPECT_EQ(run.out + run.err, "") << Described(run);
}

// The entry of name in systemd-analyze security's JSON list, or nothing.
std::string SecurityEntry(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"name\":\"" + name + "\"");
  if (at == std::string::npos) return "";
  const std::size_t begin = json.rfind('{', at), end = json.find('}', at);
  if (begin == std::string::npos || end == std::string::npos) return "";
  return json.substr(begin, end - begin + 1);
}

TEST_F(InstalledUnits, TheServiceIsHardenedAsSystemdJudgesIt) {
  // Exposure 2.0 of 10 at most: the whole system out of kestrel's reach.
  const Finished score = Analyze({"security", "--offline=true", "--threshold=20", kInstances[0]});
  EXPECT_EQ(score.status, 0) << Described(score);
  const Finished json = Analyze({"security", "--offline=true", "--json=short", kInstances[0]});
  ASSERT_EQ(json.status, 0) << Described(json);
  for (const char* setting : {"NoNewPrivileges=", "ProtectSystem=", "PrivateTmp=", "ProtectHome="}) {
    const std::string entry = SecurityEntry(json.out, setting);
    EXPECT_TRUE(Contains(entry, "\"set\":true")) << setting << " " << entry;
  }
}

TEST_F(InstalledTree, TheUnitsRunKestrelHourlyOnTheBoardsConfiguration) {
  const UnitSettings service = ReadUnit(root_ / kUnitDir / "kestrel@.service");
  const UnitSettings timer = ReadUnit(root_ / kUnitDir / "kestrel@.timer");
  struct Setting {
    const UnitSettings& unit;
    const char* section;
    const char* key;
    const char* value;
  };
  for (const Setting& s : {Setting{service, "Service", "Type", "oneshot"},
                           Setting{service, "Service", "EnvironmentFile", "/etc/norvane/kestrel-%i.conf"},
                           Setting{service, "Service", "ProtectSystem", "strict"},
                           Setting{timer, "Timer", "OnCalendar", "hourly"},
                           Setting{timer, "Timer", "Persistent", "true"},
                           Setting{timer, "Install", "WantedBy", "timers.target"}}) {
    const auto found = s.unit.find({s.section, s.key});
    ASSERT_NE(found, s.unit.end()) << s.key;
    EXPECT_EQ(found->second, std::vector<std::string>{s.value}) << s.key;
  }

  // kestrel's own two arguments, from the configuration, in their order.
  const auto exec = service.find({"Service", "ExecStart"});
  ASSERT_NE(exec, service.end());
  ASSERT_EQ(exec->second.size(), 1u);
  EXPECT_EQ(Words(exec->second[0]),
            (std::vector<std::string>{"/usr/bin/kestrel", "--quiet", "${USERS_DIR}", "${GATEWAY_DIR}"}));

  // The packaged gateway directory is writable; the example configuration
  // gives both variables, and writes the index there.
  const auto writable = service.find({"Service", "ReadWritePaths"});
  ASSERT_NE(writable, service.end());
  EXPECT_EQ(writable->second, std::vector<std::string>{"-/var/lib/norvane"});
  std::map<std::string, std::string> example;
  std::istringstream in(ReadAll(root_ / "usr/share/doc/norvane-setup/examples/kestrel-board.conf"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#' && line.find('=') != std::string::npos)
      example[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  std::set<std::string> variables;
  for (const auto& [name, value] : example) variables.insert(name);
  EXPECT_EQ(variables, (std::set<std::string>{"USERS_DIR", "GATEWAY_DIR"}));
  EXPECT_EQ(example["GATEWAY_DIR"], "/var/lib/norvane");
}

TEST_F(InstalledTree, TheUnitsDocumentsAreInstalled) {
  for (const char* unit : {"kestrel@.service", "kestrel@.timer"}) {
    SCOPED_TRACE(unit);
    const UnitSettings settings = ReadUnit(root_ / kUnitDir / unit);
    const auto documentation = settings.find({"Unit", "Documentation"});
    ASSERT_NE(documentation, settings.end());
    std::size_t documents = 0;
    for (const std::string& line : documentation->second)
      for (const std::string& uri : Words(line)) {
        SCOPED_TRACE(uri);
        ++documents;
        if (uri.rfind("man:", 0) == 0) {
          // man:kestrel(1)
          const std::size_t open = uri.find('(');
          ASSERT_NE(open, std::string::npos);
          const std::string page = uri.substr(4, open - 4);
          const std::string section = uri.substr(open + 1, uri.size() - open - 2);
          EXPECT_TRUE(fs::is_regular_file(root_ / "usr/share/man" / ("man" + section) / (page + "." + section)));
        } else {
          ASSERT_EQ(uri.rfind("file:///", 0), 0u);
          EXPECT_TRUE(fs::is_regular_file(root_ / uri.substr(8)));
        }
      }
    EXPECT_GT(documents, 0u);
  }
}

// ---- The package's version ----------------------------------------------------

TEST(DebianPackage, IsVersionedAsTheSetUp) {
  std::istringstream changelog(ReadAll(kSource / "debian/changelog"));
  std::string first;
  std::getline(changelog, first);
  // norvane-setup (3.0) unstable; urgency=medium
  ASSERT_EQ(first.rfind("norvane-setup (", 0), 0u) << first;
  const std::size_t open = first.find('('), close = first.find(')');
  ASSERT_NE(close, std::string::npos) << first;
  const std::string version = first.substr(open + 1, close - open - 1);
  // A change of the packaging alone may add +N to the program's version.
  const std::string program_version = version.substr(0, version.find('+'));
  const char* bin = getenv("NORVANE_BIN");
  ASSERT_NE(bin, nullptr);
  const Finished run = RunProgram({(fs::path(bin) / "norvcfg").string(), "--version"}, "/");
  EXPECT_EQ(run.out, "norvcfg (Norvane Setup) " + program_version + "\n") << version;
}

}  // namespace
}  // namespace norvcfg_e2e
