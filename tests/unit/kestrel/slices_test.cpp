// Many workers and small slices give the very bytes of a single pass: the
// index, the progress lines and the warnings, and the same ends on a read or
// a write error in the middle of the run. An exception in a worker ends the
// run as a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kestrel_fixture.h"
#include "base/files.h"

namespace {

using kestrel_test::CapturedConsole;
using kestrel_test::ReadFile;
using kestrel_test::Record;
using kestrel_test::TempDir;
using kestrel_test::WriteFile;

// Names of every shape: plain, accented, blank-wrapped, empty, control
// bytes, a length byte above 36.
std::string Users(std::size_t count) {
  const std::string shapes[] = {"joe user", " Ann ", "ren\x82 l\x84ng", "", "\t\x1b[2J",
                                std::string(36, 'z')};
  std::string input;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = shapes[i % 6] + (i % 4 == 0 ? "" : " " + std::to_string(i));
    input += Record(name, i % 11 == 10 ? 200 : -1);
  }
  return input;
}

struct Product {
  int code = -1;
  std::string index, out, err;
  bool operator==(const Product&) const = default;
};

void PrintTo(const Product& p, std::ostream* os) {
  *os << "exit " << p.code << ", " << p.index.size() << " index bytes, " << p.out.size()
      << " bytes out, err \"" << p.err << "\"";
}

Product RunOn(const TempDir& tg, const TempDir& gate, const kestrel::IndexOptions& options) {
  CapturedConsole out, err;
  Product p;
  p.code = kestrel::Run({tg.path(), gate.path()}, out.console(), err.console(), options);
  p.index = ReadFile(gate / "USERSIDX.BBS");
  p.out = out.Text();
  p.err = err.Text();
  return p;
}

TEST(Slices, AnyWorkersAndSlicesGiveTheBytesOfASinglePass) {
  // One worker, and one slice for the whole of every input below.
  const kestrel::IndexOptions single{.workers = 1, .slice_records = 1000};
  for (const std::size_t slice : {1, 2, 3, 7}) {
    // Record counts on both sides of the slice boundaries, each with a
    // trailing part of none, one or 38 bytes.
    for (const std::size_t records : {slice - 1, slice, slice + 1, 4 * slice - 1, 4 * slice + 1}) {
      for (const std::size_t trailing : {0, 1, 38}) {
        TempDir tg, gate;
        WriteFile(tg / "USERS.IDX", Users(records) + std::string(trailing, '\x07'));
        const Product expected = RunOn(tg, gate, single);
        ASSERT_EQ(expected.code, kestrel::kExitOk);
        ASSERT_EQ(expected.index.size(), records * kestrel::kOutputRecordSize);
        ASSERT_EQ(expected.err.find("ignored") != std::string::npos, trailing != 0);
        for (const unsigned workers : {2u, 3u, 8u}) {
          for (const std::size_t in_flight : {2, 5}) {
            const kestrel::IndexOptions options{
                .workers = workers, .slice_records = slice, .slices_in_flight = in_flight};
            EXPECT_EQ(RunOn(tg, gate, options), expected)
                << records << " records + " << trailing << " bytes, slices of " << slice << ", "
                << workers << " workers, " << in_flight << " in flight";
          }
        }
      }
    }
  }
}

// The records a warning names are counted over the whole input, and the
// first is numbered from its start, whichever slice and worker found it.
TEST(Slices, WarningsCountOverAllSlices) {
  std::string input;
  for (int record = 1; record <= 40; ++record) {
    if (record == 6 || record == 17 || record == 30)
      input += Record(std::string(36, 'x'), 99);
    else if (record == 9 || record == 10)
      input += Record("bell\x07");
    else if (record == 12 || record == 25 || record == 26)
      input += Record(record == 12 ? "" : "   ");
    else
      input += Record("user " + std::to_string(record));
  }
  TempDir tg, gate;
  WriteFile(tg / "USERS.IDX", input);
  const std::string file = tg.path() + "USERS.IDX";
  const std::string expected =
      " \xE2\x96\xA0 Warning: 3 records of " + file +
      ", the first record 6: name length above 36, cut to 36 characters\n"
      " \xE2\x96\xA0 Warning: 2 records of " + file +
      ", the first record 9: control characters in the name\n"
      " \xE2\x96\xA0 Warning: 3 records of " + file +
      ", the first record 12: empty name (no characters but blanks), indexed as the hash of no "
      "bytes\n";
  for (const unsigned workers : {1u, 3u}) {
    for (const std::size_t slice : {1, 4, 7, 64}) {
      const kestrel::IndexOptions options{
          .workers = workers, .slice_records = slice, .slices_in_flight = 3};
      EXPECT_EQ(RunOn(tg, gate, options).err, expected)
          << workers << " workers, slices of " << slice;
    }
  }
}

TEST(Slices, ReadErrorInTheMiddleKeepsThePreviousIndex) {
  const std::string old_index = "the index of yesterday";
  TempDir tg, gate;
  std::vector<Product> products;
  for (const unsigned workers : {1u, 4u}) {
    WriteFile(gate / "USERSIDX.BBS", old_index);
    const kestrel::Paths paths = kestrel::MakePaths(tg.path(), gate.path());
    base::SharedFile output;
    ASSERT_TRUE(base::OpenShared(output, paths.output, "W", kestrel::kOutputRecordSize,
                                base::ShareReadWriteDenyAll));
    kestrel_test::MemoryReader reader(Users(200), 9);
    CapturedConsole out, err;
    const kestrel::IndexOptions options{
        .workers = workers, .slice_records = 8, .slices_in_flight = 3};
    Product p;
    p.code = kestrel::BuildIndex(reader, output, paths, out.console(), err.console(), options);
    p.index = ReadFile(gate / "USERSIDX.BBS");
    p.out = out.Text();
    p.err = err.Text();
    EXPECT_EQ(p.code, kestrel::kExitFailure);
    EXPECT_EQ(p.index, old_index);
    EXPECT_EQ(gate.Entries(), std::set<std::string>{"USERSIDX.BBS"});
    EXPECT_EQ(p.err, " \xE2\x96\xA0 I/O error reading " + tg.path() +
                         "USERS.IDX (Input/output error); the previous index is unchanged\n");
    // The nine slices read before the error, and nothing more.
    EXPECT_EQ(std::count(p.out.begin(), p.out.end(), '\n'), 9 * 8);
    products.push_back(p);
  }
  EXPECT_EQ(products[0], products[1]);
}

TEST(Slices, WriteErrorInTheMiddleKeepsThePreviousIndex) {
  const std::string old_index = "the index of yesterday";
  TempDir tg, gate;
  WriteFile(tg / "USERS.IDX", Users(2000));
  std::vector<Product> products;
  for (const unsigned workers : {1u, 4u}) {
    WriteFile(gate / "USERSIDX.BBS", old_index);
    // Room for 32 slices of 16 records: the 33rd write fails. The lines go
    // to pipes, which the limit does not cut short.
    kestrel_test::ChildOutput lines;
    const int code = files_test::RunWithFileSizeLimit(4096, [&] {
      kestrel::Console out(lines.out(), false), err(lines.err(), false);
      const kestrel::IndexOptions options{
          .workers = workers, .slice_records = 16, .slices_in_flight = 4};
      return kestrel::Run({tg.path(), gate.path()}, out, err, options);
    });
    Product p{code, ReadFile(gate / "USERSIDX.BBS"), lines.Out(), lines.Err()};
    EXPECT_EQ(p.code, kestrel::kExitFailure);
    EXPECT_EQ(p.index, old_index);
    EXPECT_EQ(gate.Entries(), std::set<std::string>{"USERSIDX.BBS"});
    EXPECT_EQ(p.err, " \xE2\x96\xA0 I/O error writing " + gate.path() +
                         "USERSIDX.BBS (File too large); the previous index is unchanged\n");
    EXPECT_EQ(p.out.find("Completed"), std::string::npos);
    // The lines of the slice whose write failed, as a single pass shows them.
    EXPECT_NE(p.out.find("Indexed", p.out.find("Scanning")), std::string::npos);
    products.push_back(p);
  }
  EXPECT_EQ(products[0], products[1]);
}

// Records for a run in which only a helper thread fails: there every Read
// and Write throws std::bad_alloc. The calling thread's first read, write
// and read (the second starts a helper) go through; its next call waits
// until a helper has thrown, so that a helper, which must then read or
// write, is the one that fails.
class FailingHelpers {
 public:
  explicit FailingHelpers(std::string input) : reader_(*this, std::move(input)), writer_(*this) {}
  kestrel::RecordReader& reader() { return reader_; }
  kestrel::RecordWriter& writer() { return writer_; }
  bool helper_threw() {
    const std::lock_guard lock(mutex_);
    return helper_threw_;
  }
  const std::string& written() const { return writer_.bytes; }

 private:
  void Pass() {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() != caller_) {
      helper_threw_ = true;
      changed_.notify_all();
      throw std::bad_alloc();
    }
    if (++caller_calls_ <= 3) return;
    if (!changed_.wait_for(lock, std::chrono::seconds(20), [this] { return helper_threw_; }))
      ADD_FAILURE() << "no helper read or wrote while the calling thread waited";
  }

  struct Reader : kestrel_test::MemoryReader {
    Reader(FailingHelpers& run, std::string input) : MemoryReader(std::move(input)), run(run) {}
    bool Read(std::uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
      run.Pass();
      return MemoryReader::Read(buffer, max_records, records);
    }
    FailingHelpers& run;
  };
  struct Writer : kestrel::RecordWriter {
    explicit Writer(FailingHelpers& run) : run(run) {}
    bool Write(const std::uint8_t* buffer, std::size_t records) override {
      run.Pass();
      bytes.append(reinterpret_cast<const char*>(buffer), records * kestrel::kOutputRecordSize);
      return true;
    }
    FailingHelpers& run;
    std::string bytes;
  };

  const std::thread::id caller_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  int caller_calls_ = 0;
  bool helper_threw_ = false;
  Reader reader_;
  Writer writer_;
};

TEST(Slices, ExceptionInAHelperIsThrownOnTheCallingThread) {
  constexpr std::size_t kSlice = 8;
  TempDir tg, gate;
  WriteFile(tg / "USERS.IDX", Users(40 * kSlice));
  const std::string single_pass = RunOn(tg, gate, {.workers = 1}).index;
  ASSERT_EQ(single_pass.size(), 40 * kSlice * kestrel::kOutputRecordSize);
  for (const unsigned workers : {2u, 4u}) {
    FailingHelpers run(Users(40 * kSlice));
    CapturedConsole progress;
    const kestrel::IndexOptions options{
        .workers = workers, .slice_records = kSlice, .slices_in_flight = 4};
    EXPECT_THROW(kestrel::IndexUsers(run.reader(), run.writer(), progress.console(), options),
                 std::bad_alloc)
        << workers << " workers";
    EXPECT_TRUE(run.helper_threw());
    // Whole slices from the start, written before the failure stopped the run.
    const std::string& written = run.written();
    EXPECT_GE(written.size(), kSlice * kestrel::kOutputRecordSize);
    EXPECT_LT(written.size(), single_pass.size());
    EXPECT_EQ(written.size() % (kSlice * kestrel::kOutputRecordSize), 0u);
    EXPECT_EQ(single_pass.compare(0, written.size(), written), 0);
  }
}

// A reader that throws at its read numbered throw_at (from 0), on whichever
// thread makes it.
class ThrowingReader : public kestrel_test::MemoryReader {
 public:
  ThrowingReader(std::string input, std::size_t throw_at, std::function<void()> fail)
      : MemoryReader(std::move(input)), throw_at_(throw_at), fail_(std::move(fail)) {}
  bool Read(std::uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
    if (blocks.size() == throw_at_) fail_();
    return MemoryReader::Read(buffer, max_records, records);
  }

 private:
  std::size_t throw_at_;
  std::function<void()> fail_;
};

TEST(Slices, ExceptionInTheMiddleFailsTheRunAndKeepsThePreviousIndex) {
  const std::string old_index = "the index of yesterday";
  const struct {
    std::function<void()> fail;
    std::string reason;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, "out of memory"},
      {[] { throw std::runtime_error("the reader gave up"); }, "the reader gave up"},
      {[] { throw 42; }, "unexpected error"},
  };
  for (const auto& c : cases) {
    for (const unsigned workers : {1u, 4u}) {
      TempDir tg, gate;
      WriteFile(gate / "USERSIDX.BBS", old_index);
      const kestrel::Paths paths = kestrel::MakePaths(tg.path(), gate.path());
      base::SharedFile output;
      ASSERT_TRUE(base::OpenShared(output, paths.output, "W", kestrel::kOutputRecordSize,
                                  base::ShareReadWriteDenyAll));
      ThrowingReader reader(Users(200), 9, c.fail);
      CapturedConsole out, err;
      const kestrel::IndexOptions options{
          .workers = workers, .slice_records = 8, .slices_in_flight = 3};
      EXPECT_EQ(kestrel::BuildIndex(reader, output, paths, out.console(), err.console(), options),
                kestrel::kExitFailure);
      EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), old_index);
      EXPECT_EQ(gate.Entries(), std::set<std::string>{"USERSIDX.BBS"});
      EXPECT_EQ(err.Text(), " \xE2\x96\xA0 Cannot build " + gate.path() + "USERSIDX.BBS (" +
                                c.reason + "); the previous index is unchanged\n")
          << workers << " workers";
      EXPECT_EQ(out.Text().find("Completed"), std::string::npos);
    }
  }
}

}  // namespace
