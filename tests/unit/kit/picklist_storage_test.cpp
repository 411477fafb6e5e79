// The list obtains all its storage in Init. This file replaces the global
// operator new of the kit test program with one that counts, so the test
// can see whether AddItem, SetItem or Run allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "kit/picklist.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace {
std::atomic<long> g_allocations{0};

void* CountedAllocation(std::size_t size) noexcept {
  ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* CountedOrThrow(std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every plain form is replaced, so that a sanitizer's own operator new does
// not hide an allocation from the count.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) { return CountedOrThrow(size); }
void* operator new[](std::size_t size) { return CountedOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace key = platform::key;

class PickListStorageTest : public testsupport::MemoryConsoleTest {};

TEST_F(PickListStorageTest, OnlyInitAllocates) {
  const std::string long_line(300, 'x');
  kit::PickList list;
  long before = g_allocations;
  list.Init(200, 100);
  EXPECT_GT(g_allocations - before, 0);
  ASSERT_TRUE(list.Ready());

  list.SetWindow(1, 2, 80, 24, 1, 15, 7, 7);
  list.SetMargin(1);
  Keys({key::Down, key::PgDn, key::End, key::Up, key::Home, 'q', key::Enter});

  before = g_allocations;
  for (int i = 0; i < 250; ++i) list.AddItem(long_line);
  list.SetItem(7, std::string_view("seven"));
  const std::int16_t result = list.Run();
  const long during = g_allocations - before;

  EXPECT_EQ(during, 0);
  EXPECT_EQ(list.ItemCount(), 200);
  EXPECT_EQ(result, 1);
  list.Done();
}

}  // namespace
