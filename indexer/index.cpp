// The indexing loop of kestrel. The input is read slice after slice, the
// slices are prepared side by side by workers on several cores, and they
// are written strictly in input order, so the index and the lines are those
// of a single pass.
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "indexer/kestrel.h"

namespace kestrel {
namespace {

// The buffer the input is read into starts on a page: the kernel's copy
// into a buffer a few bytes off a page can take three times as long.
constexpr std::size_t kPageSize = 4096;
struct PageAlignedDelete {
  void operator()(std::uint8_t* p) const { ::operator delete[](p, std::align_val_t{kPageSize}); }
};
using PageAlignedBuffer = std::unique_ptr<std::uint8_t[], PageAlignedDelete>;
PageAlignedBuffer MakePageAligned(std::size_t bytes) {
  return PageAlignedBuffer(
      static_cast<std::uint8_t*>(::operator new[](bytes, std::align_val_t{kPageSize})));
}

// A run of consecutive records and what is made of them. Its buffers are
// made once and only touched as far as they are used.
struct Slice {
  // with_lines: the progress lines are made too.
  Slice(std::size_t capacity, bool with_lines)
      : capacity(capacity),
        input(MakePageAligned(capacity * kInputRecordSize)),
        index(std::make_unique_for_overwrite<std::uint8_t[]>(capacity * kOutputRecordSize)),
        lines(with_lines ? std::make_unique_for_overwrite<char[]>(capacity * kLongestIndexedLine)
                         : nullptr) {}

  bool Read(RecordReader& reader) {
    records = 0;
    const bool ok = reader.Read(input.get(), capacity, records);
    records = std::min(records, capacity);
    return ok;
  }

  void Prepare() {
    tallies = {};
    line_bytes = IndexRecords(input.get(), records, index.get(), lines.get(), tallies);
  }

  bool Write(RecordWriter& writer, Console& progress) const {
    if (lines) progress.WriteLines({lines.get(), line_bytes});
    return writer.Write(index.get(), records);
  }

  std::size_t capacity;
  PageAlignedBuffer input;
  std::unique_ptr<std::uint8_t[]> index;
  std::unique_ptr<char[]> lines;  // null without progress lines
  std::size_t records = 0;
  std::size_t line_bytes = 0;
  InputTallies tallies;  // numbered within the slice
};

// The slices in flight form a ring: slice n of the input lives in slot
// n % slots, which is free again once slice n is written. Every worker, the
// calling thread among them, does whatever there is to do, in this order:
// write the next slice once it is prepared, prepare a slice that was read,
// read the next slice while a slot is free. One worker at a time reads and
// one writes. The worker that prepared the next slice, or wrote the one
// before, writes it at once, so the serial parts wait for no hand-over;
// the others are woken when there is more work than one worker takes.
// A worker that throws stops them all; the calling thread throws it again
// once every helper is joined.
class Pipeline {
 public:
  Pipeline(RecordReader& input, RecordWriter& output, Console& progress, std::size_t slots,
           std::size_t slice_records)
      : input_(input), output_(output), progress_(progress), prepared_(slots, false) {
    for (std::size_t i = 0; i < slots; ++i)
      slots_.push_back(std::make_unique<Slice>(slice_records, !progress.discards()));
  }

  IndexOutcome Run(unsigned workers) {
    workers_wanted_ = workers;
    helpers_.reserve(workers);
    Work();
    for (std::thread& helper : helpers_) helper.join();
    if (failure_) std::rethrow_exception(failure_);
    return outcome_;
  }

 private:
  std::size_t SlotOf(std::uint64_t n) const { return n % slots_.size(); }

  // The conditions of the ring, with the lock held.
  bool CanWrite() const { return !writing_ && written_ < read_ && prepared_[SlotOf(written_)]; }
  bool CanPrepare() const { return taken_ < read_; }
  bool CanRead() const { return !reading_ && !input_ended_ && read_ < written_ + slots_.size(); }
  bool Finished() const { return stopped_ || (input_ended_ && written_ == read_); }

  void Work() {
    try {
      std::unique_lock lock(mutex_);
      while (!Finished()) {
        if (CanWrite()) {
          WriteNext(lock);
        } else if (CanPrepare()) {
          PrepareNext(lock);
        } else if (CanRead()) {
          ReadNext(lock);
        } else {
          changed_.wait(lock);
        }
      }
    } catch (...) {
      Stop(std::current_exception());
      return;
    }
    changed_.notify_all();
  }

  void Stop(std::exception_ptr failure) {
    {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = failure;
      stopped_ = true;
    }
    changed_.notify_all();
  }

  void ReadNext(std::unique_lock<std::mutex>& lock) {
    reading_ = true;
    const std::uint64_t n = read_;
    lock.unlock();
    Slice& slice = *slots_[SlotOf(n)];
    const bool ok = slice.Read(input_);
    const bool more = ok && slice.records > 0;
    if (more) AddHelper(n + 1);
    lock.lock();
    reading_ = false;
    if (more) {
      read_ = n + 1;
      changed_.notify_one();
    } else {
      // What was read before is still prepared and written.
      outcome_.read_failed = !ok;
      input_ended_ = true;
      changed_.notify_all();
    }
  }

  void PrepareNext(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t n = taken_++;
    lock.unlock();
    slots_[SlotOf(n)]->Prepare();
    lock.lock();
    prepared_[SlotOf(n)] = true;
  }

  void WriteNext(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    const std::uint64_t n = written_;
    lock.unlock();
    const Slice& slice = *slots_[SlotOf(n)];
    const bool ok = slice.Write(output_, progress_);
    lock.lock();
    writing_ = false;
    if (!ok) {
      outcome_.write_failed = true;
      stopped_ = true;
      changed_.notify_all();
      return;
    }
    outcome_.tallies.Add(slice.tallies, outcome_.names);
    outcome_.names += slice.records;
    prepared_[SlotOf(n)] = false;
    written_ = n + 1;
    // A slot is free: another worker reads into it when this one has more
    // to do first.
    if (CanWrite() || CanPrepare()) changed_.notify_one();
  }

  // A helper more for each slice read, up to the workers wanted, so that a
  // small input starts no threads with nothing to do. Only the calling
  // thread starts them, and joins them; without another thread the workers
  // there are do the work.
  void AddHelper(std::uint64_t slices_read) {
    if (std::this_thread::get_id() != caller_) return;
    const std::uint64_t workers = helpers_.size() + 1;
    if (workers >= std::min<std::uint64_t>(workers_wanted_, slices_read)) return;
    try {
      helpers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      workers_wanted_ = static_cast<unsigned>(workers);
    }
  }

  RecordReader& input_;
  RecordWriter& output_;
  Console& progress_;
  std::vector<std::unique_ptr<Slice>> slots_;
  const std::thread::id caller_ = std::this_thread::get_id();
  std::vector<std::thread> helpers_;  // the calling thread's alone
  unsigned workers_wanted_ = 1;

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::uint64_t read_ = 0;     // slices read
  std::uint64_t taken_ = 0;    // slices taken to be prepared
  std::uint64_t written_ = 0;  // slices written
  std::vector<bool> prepared_;  // per slot: its slice is prepared, not yet written
  bool reading_ = false;
  bool writing_ = false;
  bool input_ended_ = false;
  bool stopped_ = false;  // after a write error or a failure
  IndexOutcome outcome_;
  std::exception_ptr failure_;  // the first exception of a worker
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
  std::size_t slots = std::max<std::size_t>(1, options.slices_in_flight);
  // More workers than slices would never all have work.
  const auto workers = static_cast<unsigned>(std::clamp<std::size_t>(options.workers, 1, slots));
  // A lone worker reads, prepares and writes one slice after the other:
  // one slot does, and its buffers stay in the cache.
  if (workers == 1) slots = 1;
  Pipeline pipeline(input, output, progress, slots, std::max<std::size_t>(1, options.slice_records));
  return pipeline.Run(workers);
}

}  // namespace kestrel
