// The indexing loop of kestrel. The input is read slice after slice, the
// slices are prepared side by side on the other cores, and they are written
// strictly in input order, so the index and the lines are those of a
// single pass.
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "indexer/kestrel.h"

namespace kestrel {
namespace {

// A run of consecutive records and what is made of them. Its buffers are
// made once and only touched as far as they are used.
struct Slice {
  explicit Slice(std::size_t capacity)
      : capacity(capacity),
        input(std::make_unique_for_overwrite<std::uint8_t[]>(capacity * kInputRecordSize)),
        index(std::make_unique_for_overwrite<std::uint8_t[]>(capacity * kOutputRecordSize)),
        lines(std::make_unique_for_overwrite<char[]>(capacity * kLongestIndexedLine)) {}

  bool Read(RecordReader& reader) {
    records = 0;
    const bool ok = reader.Read(input.get(), capacity, records);
    records = std::min(records, capacity);
    return ok;
  }

  void Prepare() {
    PreparedName name;
    char* line = lines.get();
    for (std::size_t i = 0; i < records; ++i) {
      PrepareName(&input[i * kInputRecordSize], name);
      EncodeRecord(name, &index[i * kOutputRecordSize]);
      line += FormatIndexedLine(name, line);
    }
    line_bytes = static_cast<std::size_t>(line - lines.get());
  }

  bool Write(RecordWriter& writer, Console& progress) const {
    progress.WriteLines({lines.get(), line_bytes});
    return writer.Write(index.get(), records);
  }

  std::size_t capacity;
  std::unique_ptr<std::uint8_t[]> input;
  std::unique_ptr<std::uint8_t[]> index;
  std::unique_ptr<char[]> lines;
  std::size_t records = 0;
  std::size_t line_bytes = 0;
  bool prepared = false;
};

IndexOutcome SinglePass(RecordReader& input, RecordWriter& output, Console& progress,
                        std::size_t slice_records) {
  IndexOutcome outcome;
  Slice slice(slice_records);
  for (;;) {
    if (!slice.Read(input)) {
      outcome.read_failed = true;
      break;
    }
    if (slice.records == 0) break;
    slice.Prepare();
    if (!slice.Write(output, progress)) {
      outcome.write_failed = true;
      break;
    }
    outcome.names += slice.records;
  }
  return outcome;
}

// The slices in flight form a ring: slice n of the input lives in slot
// n % slots, which is free again once slice n is written. The calling
// thread reads, the workers prepare, one more thread writes; the two serial
// parts go on without waiting as long as there is work for them. Waiters
// are woken after the lock is let go, so that they do not wake only to wait
// for it.
class Pipeline {
 public:
  Pipeline(RecordReader& input, RecordWriter& output, Console& progress, std::size_t slots,
           std::size_t slice_records)
      : input_(input), output_(output), progress_(progress) {
    for (std::size_t i = 0; i < slots; ++i) slots_.push_back(std::make_unique<Slice>(slice_records));
  }

  // Nothing when the threads could not be started; nothing is read then.
  std::optional<IndexOutcome> Run(unsigned workers) {
    workers_wanted_ = workers;
    try {
      threads_.emplace_back([this] { WriteAll(); });
      threads_.emplace_back([this] { PrepareAll(); });
    } catch (const std::system_error&) {
      Stop();
      JoinAll();
      return std::nullopt;
    }
    ReadAll();
    JoinAll();
    return outcome_;
  }

 private:
  Slice& SlotOf(std::uint64_t n) { return *slots_[n % slots_.size()]; }

  // A worker more for each slice read, up to the number wanted: a small
  // input starts no threads that would find nothing to do. Without another
  // thread, the workers there are do the work.
  void AddWorker(std::uint64_t slices_read) {
    const std::size_t workers = threads_.size() - 1;
    if (workers >= std::min<std::uint64_t>(workers_wanted_, slices_read)) return;
    try {
      threads_.emplace_back([this] { PrepareAll(); });
    } catch (const std::system_error&) {
      workers_wanted_ = static_cast<unsigned>(workers);
    }
  }

  void JoinAll() {
    for (std::thread& thread : threads_) thread.join();
  }

  void ReadAll() {
    for (std::uint64_t n = 0;; ++n) {
      {
        std::unique_lock lock(mutex_);
        slot_freed_.wait(lock, [&] { return stopped_ || n < written_ + slots_.size(); });
        if (stopped_) return;
      }
      Slice& slice = SlotOf(n);
      const bool ok = slice.Read(input_);
      std::unique_lock lock(mutex_);
      if (!ok || slice.records == 0) {
        // What was read before is still prepared and written.
        outcome_.read_failed = !ok;
        input_ended_ = true;
        lock.unlock();
        slice_read_.notify_all();
        slice_prepared_.notify_all();
        return;
      }
      read_ = n + 1;
      lock.unlock();
      slice_read_.notify_one();
      AddWorker(n + 1);
    }
  }

  void PrepareAll() {
    for (;;) {
      std::uint64_t n;
      {
        std::unique_lock lock(mutex_);
        slice_read_.wait(lock, [&] { return stopped_ || input_ended_ || taken_ < read_; });
        if (stopped_ || taken_ == read_) return;
        n = taken_++;
      }
      Slice& slice = SlotOf(n);
      slice.Prepare();
      std::unique_lock lock(mutex_);
      slice.prepared = true;
      const bool next_to_write = n == written_;
      lock.unlock();
      if (next_to_write) slice_prepared_.notify_one();
    }
  }

  void WriteAll() {
    for (;;) {
      std::uint64_t n;
      {
        std::unique_lock lock(mutex_);
        slice_prepared_.wait(lock, [&] {
          return stopped_ || (input_ended_ && written_ == read_) ||
                 (written_ < read_ && SlotOf(written_).prepared);
        });
        if (stopped_ || written_ == read_) return;
        n = written_;
      }
      Slice& slice = SlotOf(n);
      const bool ok = slice.Write(output_, progress_);
      std::unique_lock lock(mutex_);
      if (!ok) {
        outcome_.write_failed = true;
        lock.unlock();
        Stop();
        return;
      }
      outcome_.names += slice.records;
      slice.prepared = false;
      written_ = n + 1;
      lock.unlock();
      slot_freed_.notify_one();
    }
  }

  // After a write error, or when the threads could not be started.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    slot_freed_.notify_all();
    slice_read_.notify_all();
    slice_prepared_.notify_all();
  }

  RecordReader& input_;
  RecordWriter& output_;
  Console& progress_;
  std::vector<std::unique_ptr<Slice>> slots_;
  std::vector<std::thread> threads_;  // the writer, then the workers
  unsigned workers_wanted_ = 1;

  std::mutex mutex_;  // everything below, and each slot's prepared flag
  std::condition_variable slot_freed_, slice_read_, slice_prepared_;
  std::uint64_t read_ = 0;     // slices read
  std::uint64_t taken_ = 0;    // slices taken by a worker
  std::uint64_t written_ = 0;  // slices written
  bool input_ended_ = false;
  bool stopped_ = false;
  IndexOutcome outcome_;
};

}  // namespace

unsigned UsableCores() {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    cores = std::min(cores, static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed))));
  return cores;
}

IndexOutcome IndexUsers(RecordReader& input, RecordWriter& output, Console& progress,
                        const IndexOptions& options) {
  const std::size_t slice_records = std::max<std::size_t>(1, options.slice_records);
  const std::size_t slots = std::max<std::size_t>(2, options.slices_in_flight);
  // More workers than slices would never all have work.
  const auto workers = static_cast<unsigned>(std::min<std::size_t>(options.workers, slots));
  if (workers > 1) {
    Pipeline pipeline(input, output, progress, slots, slice_records);
    if (const std::optional<IndexOutcome> outcome = pipeline.Run(workers)) return *outcome;
  }
  return SinglePass(input, output, progress, slice_records);
}

}  // namespace kestrel
