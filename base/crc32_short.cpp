// The CRC of a short text by carry-less multiplication (PCLMULQDQ), chosen
// at run time where the processor has it; and of four texts at once, one in
// each 128-bit lane of a 512-bit vector (VPCLMULQDQ), where it has that.
//
// The CRC register from 0 after a text M of n bytes is M(x) * x^32 mod P(x),
// with the text read as a polynomial whose first bit, the lowest of its
// first byte, is the highest power. From 0xFFFFFFFF it is that xored with
// the CRC of n zero bytes from 0xFFFFFFFF (the CRC is linear). With the
// text as the eight-byte words q_0..q_4 of 40 bytes, those past n zero,
// M(x) = sum q_i(x) x^(320 - 64 (i + 1)) / x^(320 - 8 n), and so
//   M(x) x^32 = sum q_i(x) x^(8 n - 32 - 64 i)   (mod P),
// one product of a word with a constant for the length per word (powers
// below 0 are those of the inverse of x, which exists mod P), then the sum,
// of degree below 96, reduced mod P by Barrett's division with
// floor(x^96 / P).
//
// In the bit order of the CRC, a w-bit value stands for the polynomial
// whose x^(w - 1 - i) term is bit i, and a 64 by 64 bit carry-less product
// in 128 bits is the product of the polynomials times x. Each constant c
// of the words is passed as c(x) x^31, so that a product with a data word
// comes out as the 96-bit value of the product in the low bits.
#include "base/crc32.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define BASE_CRC32_CLMUL 1
#endif

namespace base {
namespace {

#if defined(BASE_CRC32_CLMUL)

constexpr std::size_t kWords = 5;  // of 8 bytes: kShortCrcLimit
static_assert(kWords * 8 == kShortCrcLimit && kShortCrcReads >= kShortCrcLimit);

// Polynomials over GF(2) of degree below 64, bit d the x^d term.
constexpr std::uint64_t kPolynomial = 0x104C11DB7;  // P(x), of degree 32

constexpr std::uint64_t MultiplyMod(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  for (int i = 0; i < 32; ++i)
    if (b >> i & 1) product ^= a << i;
  for (int d = 63; d >= 32; --d)
    if (product >> d & 1) product ^= kPolynomial << (d - 32);
  return product;
}

// x^e mod P, for any e.
constexpr std::uint64_t PowerOfX(long e) {
  // x times (P(x) + 1) / x is P(x) + 1, which is 1 mod P.
  const std::uint64_t inverse_of_x = (kPolynomial ^ 1) >> 1;
  std::uint64_t base = e >= 0 ? 2 : inverse_of_x;
  std::uint64_t power = 1;
  for (unsigned long k = e >= 0 ? e : -e; k != 0; k >>= 1) {
    if (k & 1) power = MultiplyMod(power, base);
    base = MultiplyMod(base, base);
  }
  return power;
}

// floor(x^96 / P(x)) less its x^64 term, of degree below 64.
constexpr std::uint64_t BarrettQuotient() {
  unsigned __int128 rest = static_cast<unsigned __int128>(1) << 96;
  unsigned __int128 quotient = 0;
  for (int d = 96; d >= 32; --d) {
    if ((rest >> d) & 1) {
      rest ^= static_cast<unsigned __int128>(kPolynomial) << (d - 32);
      quotient |= static_cast<unsigned __int128>(1) << (d - 32);
    }
  }
  return static_cast<std::uint64_t>(quotient);
}

constexpr std::uint64_t Reversed(std::uint64_t v) {
  std::uint64_t r = 0;
  for (int i = 0; i < 64; ++i)
    if (v >> i & 1) r |= std::uint64_t{1} << (63 - i);
  return r;
}

// A polynomial of degree below 33 as the operand c(x) x^31.
constexpr std::uint64_t Operand(std::uint64_t c) { return Reversed(c << 31); }

struct alignas(16) OperandPair {
  std::uint64_t low, high;
};

struct Constants {
  // Per length: the constants of the words 0 and 1, 2 and 3, 4.
  OperandPair words01[kShortCrcLimit + 1], words23[kShortCrcLimit + 1], word4[kShortCrcLimit + 1];
  OperandPair quotient;                     // floor(x^96 / P) less x^64, as it is
  OperandPair polynomial;                   // P less x^32
  std::uint32_t zeros[kShortCrcLimit + 1];  // the CRC of as many zero bytes from 0xFFFFFFFF
};

constexpr Constants MakeConstants() {
  Constants c{};
  for (std::size_t n = 0; n <= kShortCrcLimit; ++n) {
    const auto word = [n](long i) {
      return Operand(PowerOfX(8 * static_cast<long>(n) - 32 - 64 * i));
    };
    c.words01[n] = {word(0), word(1)};
    c.words23[n] = {word(2), word(3)};
    c.word4[n] = {word(4), 0};
  }
  c.quotient = {Reversed(BarrettQuotient()), 0};
  c.polynomial = {Operand(kPolynomial & 0xFFFFFFFF), 0};
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t n = 0; n <= kShortCrcLimit; ++n) {
    c.zeros[n] = crc;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return c;
}

constexpr Constants kConstants = MakeConstants();

// Code for a processor with PCLMULQDQ, called only where it has it.
#define BASE_CLMUL __attribute__((target("pclmul")))

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
BASE_CLMUL inline __m128i LowProduct(__m128i a, __m128i b) {
  return _mm_clmulepi64_si128(a, b, 0x00);
}
BASE_CLMUL inline __m128i HighProduct(__m128i a, __m128i b) {
  return _mm_clmulepi64_si128(a, b, 0x11);
}

// Block k of sixteen bytes of the text, the bytes from count on cleared.
inline __m128i Block(const std::uint8_t* text, std::size_t count, int k) {
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i in_text =
      _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count)),
                     _mm_add_epi8(lanes, _mm_set1_epi8(static_cast<char>(16 * k))));
  return _mm_and_si128(Load(text + 16 * k), in_text);
}

BASE_CLMUL std::uint32_t Crc32ShortClmul(const std::uint8_t* text, std::size_t count) {
  const __m128i first = Block(text, count, 0), second = Block(text, count, 1);
  const __m128i words01 = Load(&kConstants.words01[count]);
  const __m128i words23 = Load(&kConstants.words23[count]);
  __m128i sum =
      _mm_xor_si128(_mm_xor_si128(LowProduct(first, words01), HighProduct(first, words01)),
                    LowProduct(second, words23));
  // The last words only for the texts that reach them, which names rarely
  // do: a branch taken seldom costs less than a product.
  if (count > 24) sum = _mm_xor_si128(sum, HighProduct(second, words23));
  if (count > 32)
    sum = _mm_xor_si128(sum, LowProduct(Block(text, count, 2), Load(&kConstants.word4[count])));
  // Barrett: the sum S is below x^96; its quotient by P is the high 64 bits
  // of (S / x^32) floor(x^96 / P), that is S / x^32 (its low 64 bits) plus
  // those of its product with the rest of the constant (shifted by the one
  // bit of the product). S less the quotient times P is below x^32: the
  // terms below x^32 of S and of the quotient times P, both in bits 64..95.
  const __m128i quotient =
      _mm_xor_si128(sum, _mm_slli_epi64(LowProduct(sum, Load(&kConstants.quotient)), 1));
  const __m128i remainder = _mm_xor_si128(sum, LowProduct(quotient, Load(&kConstants.polynomial)));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(remainder, 8))) ^
         kConstants.zeros[count];
}

// Four texts, text j in lane j: the steps of Crc32ShortClmul, each on the
// four lanes at once, with the constants of each text's own length. A
// word past a text is cleared, so its product is zero: all words are
// multiplied, and only a text past 32 bytes, which names never are, takes
// a branch.
#define BASE_VECTOR_CLMUL __attribute__((target("avx512f,avx512bw,avx512vl,vpclmulqdq")))

// GCC's 512-bit intrinsics make their undefined lanes of a variable set
// to itself, which -Wuninitialized takes for a fault wherever they inline.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

constexpr std::size_t kLanes = 4;

// Sixteen bytes at offset of each of four texts that lie stride apart.
BASE_VECTOR_CLMUL inline __m512i FourLanes(const std::uint8_t* text, std::size_t stride,
                                          std::size_t offset) {
  __m512i v = _mm512_castsi128_si512(Load(text + offset));
  v = _mm512_inserti32x4(v, Load(text + stride + offset), 1);
  v = _mm512_inserti32x4(v, Load(text + 2 * stride + offset), 2);
  return _mm512_inserti32x4(v, Load(text + 3 * stride + offset), 3);
}

BASE_VECTOR_CLMUL inline __m512i FourOperands(const OperandPair* table, const std::uint8_t* count) {
  __m512i v = _mm512_castsi128_si512(Load(&table[count[0]]));
  v = _mm512_inserti32x4(v, Load(&table[count[1]]), 1);
  v = _mm512_inserti32x4(v, Load(&table[count[2]]), 2);
  return _mm512_inserti32x4(v, Load(&table[count[3]]), 3);
}

// Block k of sixteen bytes of each text, the bytes past its count cleared:
// a byte is in its text while its place, 16 k and its place in its lane,
// is below the count, which lane_counts holds in every byte of the lane.
BASE_VECTOR_CLMUL inline __m512i FourBlocks(const std::uint8_t* text, std::size_t stride,
                                           __m512i lane_counts, int k) {
  const __m512i places = _mm512_broadcast_i32x4(
      _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __mmask64 in_text =
      _mm512_cmpgt_epi8_mask(lane_counts, _mm512_add_epi8(places, _mm512_set1_epi8(16 * k)));
  return _mm512_maskz_mov_epi8(in_text, FourLanes(text, stride, 16 * k));
}

BASE_VECTOR_CLMUL void Crc32ShortFourClmul(const std::uint8_t* text, std::size_t stride,
                                          const std::uint8_t* count, std::uint32_t* crc) {
  std::uint32_t four_counts;
  std::memcpy(&four_counts, count, sizeof four_counts);
  const __m128i counts = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(four_counts)));
  // Count j in every byte of lane j.
  const __m512i lane_counts = _mm512_shuffle_epi8(
      _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
                               _mm512_castsi128_si512(counts)),
      _mm512_setzero_si512());
  const __m512i first = FourBlocks(text, stride, lane_counts, 0);
  const __m512i second = FourBlocks(text, stride, lane_counts, 1);
  const __m512i words01 = FourOperands(kConstants.words01, count);
  const __m512i words23 = FourOperands(kConstants.words23, count);
  __m512i sum = _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(first, words01, 0x00),
                                          _mm512_clmulepi64_epi128(first, words01, 0x11),
                                          _mm512_clmulepi64_epi128(second, words23, 0x00), 0x96);
  sum = _mm512_xor_si512(sum, _mm512_clmulepi64_epi128(second, words23, 0x11));
  // Some byte of the four counts above 32.
  if ((four_counts + 0x5F5F5F5Fu) & 0x80808080u)
    sum = _mm512_xor_si512(sum, _mm512_clmulepi64_epi128(FourBlocks(text, stride, lane_counts, 2),
                                                         FourOperands(kConstants.word4, count),
                                                         0x00));
  // Barrett, as for one text.
  const __m512i quotient_constant = _mm512_broadcast_i32x4(Load(&kConstants.quotient));
  const __m512i polynomial = _mm512_broadcast_i32x4(Load(&kConstants.polynomial));
  const __m512i quotient = _mm512_xor_si512(
      sum, _mm512_slli_epi64(_mm512_clmulepi64_epi128(sum, quotient_constant, 0x00), 1));
  const __m512i remainder =
      _mm512_xor_si512(sum, _mm512_clmulepi64_epi128(quotient, polynomial, 0x00));
  // Bits 64..95 of each lane, its third 32-bit word, less the CRC of as
  // many zero bytes.
  const __m128i thirds = _mm512_castsi512_si128(_mm512_permutexvar_epi32(
      _mm512_setr_epi32(2, 6, 10, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), remainder));
  const __m128i zeros =
      _mm_i32gather_epi32(reinterpret_cast<const int*>(kConstants.zeros), counts, 4);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(crc), _mm_xor_si128(thirds, zeros));
}

BASE_VECTOR_CLMUL void Crc32ShortManyClmul(const std::uint8_t* texts, std::size_t stride,
                                          const std::uint8_t* counts, std::size_t n,
                                          std::uint32_t* crcs) {
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    Crc32ShortFourClmul(texts + i * stride, stride, counts + i, crcs + i);
  for (; i < n; ++i) crcs[i] = Crc32ShortClmul(texts + i * stride, counts[i]);
}

#pragma GCC diagnostic pop

#endif

// What the processor has. The four at once need the one at a time too,
// for the texts left over.
ShortCrcWay BestWay() {
#if defined(BASE_CRC32_CLMUL)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("pclmul")) return ShortCrcWay::Table;
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("vpclmulqdq"))
    return ShortCrcWay::MultiplyFourAtOnce;
  return ShortCrcWay::Multiply;
#else
  return ShortCrcWay::Table;
#endif
}

// Asked once, at start-up, rather than at every call. (Before that, as for
// a call from another file's start-up, the way is the table: zero.)
const ShortCrcWay kBestWay = BestWay();
ShortCrcWay way_in_use = kBestWay;

}  // namespace

ShortCrcWay ShortCrcWayInUse() { return way_in_use; }

ShortCrcWay UseShortCrcWay(ShortCrcWay way) {
  return std::exchange(way_in_use, std::min(way, kBestWay));
}

std::uint32_t Crc32Short(const std::uint8_t* text, std::size_t count) {
#if defined(BASE_CRC32_CLMUL)
  if (way_in_use != ShortCrcWay::Table && count <= kShortCrcLimit) return Crc32ShortClmul(text, count);
#endif
  return Crc32(text, count, 0xFFFFFFFF);
}

void Crc32ShortOfMany(const std::uint8_t* texts, std::size_t stride, const std::uint8_t* counts,
                      std::size_t n, std::uint32_t* crcs) {
#if defined(BASE_CRC32_CLMUL)
  if (way_in_use == ShortCrcWay::MultiplyFourAtOnce)
    return Crc32ShortManyClmul(texts, stride, counts, n, crcs);
#endif
  for (std::size_t i = 0; i < n; ++i) crcs[i] = Crc32Short(texts + i * stride, counts[i]);
}

}  // namespace base
