// One input record: its prepared name, its output record and its progress
// line. A million of them per run, so the tables sit next to the code, the
// names of a run, of mixed lengths and shapes, meet few branches, and the
// pieces are inlined into the loops of IndexRecords whatever the compiler
// thinks of their size. The loops take a batch of names at a time: all of
// them prepared, then hashed together, then recorded and written as lines,
// so that a call is made per batch, not per record, and the vectors'
// constants stay in registers.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define KESTREL_WIDE_VECTORS 1
#endif

#include "indexer/kestrel.h"
#include "base/crc32.h"
#include "base/text.h"
#include "platform/cp437.h"

namespace kestrel {
namespace {

static_assert(sizeof(PreparedName::text) >= base::kShortCrcReads &&
              kMaxNameLength <= base::kShortCrcLimit);

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// What a byte of a prepared name is, besides printable ASCII: bits that
// a name gathers from its bytes.
enum ByteKind : std::uint8_t { kPrintable = 0, kNotPlain = 1, kControl = 2 };

// UpperChar for every byte, with the kind of the result.
struct UpperCaseTable {
  std::uint8_t upper[256];
  std::uint8_t kind[256];
  UpperCaseTable() {
    for (int c = 0; c < 256; ++c) {
      upper[c] = base::UpperChar(static_cast<std::uint8_t>(c));
      kind[c] = kPrintable;
      if (c < 0x20 || c >= 0x7F) kind[c] |= kNotPlain;
      if (c < 0x20 || c == 0x7F) kind[c] |= kControl;
    }
  }
};
const UpperCaseTable kUpper;

// The UTF-8 glyphs, so that a byte costs one load and one four-byte store.
// Made at the first use: the table it copies is itself built at start-up.
struct GlyphTable {
  platform::Utf8Glyph glyph[256];
  GlyphTable() {
    for (int c = 0; c < 256; ++c) glyph[c] = platform::Cp437Utf8(static_cast<std::uint8_t>(c));
  }
};
const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

void SetEmpty(PreparedName& name) {
  name.length = 0;
  name.glyphs = 0;
  name.control = false;
}

#if defined(__SSE2__)

// A field of up to 32 bytes, nearly every name, as two vectors of sixteen.
constexpr std::size_t kVectorField = 32;

inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i Bytes(int c) { return _mm_set1_epi8(static_cast<char>(c)); }
inline std::uint64_t MaskOf(__m128i first, __m128i second) {
  return static_cast<unsigned>(_mm_movemask_epi8(first)) |
         std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(second))} << 16;
}

// 'a'..'z' upper-cased: moved by 0x80 - 'a', they are the 26 smallest
// signed bytes, and no other byte is.
inline __m128i AsciiUpper(__m128i v) {
  const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, Bytes(0x80 - 'a')), Bytes(0x80 + 26));
  return _mm_sub_epi8(v, _mm_and_si128(lower, Bytes(0x20)));
}
inline __m128i IsBlankByte(__m128i v) {
  return _mm_or_si128(_mm_cmpeq_epi8(v, Bytes(' ')), _mm_cmpeq_epi8(v, Bytes('\t')));
}
// Printable ASCII, 32..126: moved by 0x60, the 95 smallest signed bytes.
inline __m128i IsPrintable(__m128i v) {
  return _mm_cmplt_epi8(_mm_add_epi8(v, Bytes(0x60)), Bytes(0x80 + 95));
}

// A byte of PreparedName::text past every vector store, where a name
// without a byte of the upper half puts its none.
constexpr int kSpareByte = 63;
static_assert(kSpareByte >= static_cast<int>(base::kShortCrcReads) &&
              kSpareByte < static_cast<int>(sizeof(PreparedName::text)));

// Out of the way of the usual name, which starts with its first byte.
[[gnu::noinline]] void MoveDown(std::uint8_t* text, int by) {
  std::memmove(text, text + by, kVectorField);
}

// PrepareNameBytewise in a few vector steps, for a field of up to 32 bytes:
// the blanks found by mask, ASCII upper-cased all at once, only the upper
// half byte by byte.
[[gnu::always_inline]] inline void PrepareNameByVectors(const std::uint8_t* record,
                                                        PreparedName& name) {
  const std::uint8_t* const raw = record + 1;
  const __m128i first = Load(raw), second = Load(raw + 16);
  name.long_length = false;
  const std::uint64_t in_field = (std::uint64_t{1} << record[0]) - 1;
  const std::uint64_t unblank = ~MaskOf(IsBlankByte(first), IsBlankByte(second)) & in_field;
  if (unblank == 0) return SetEmpty(name);
  const int begin = std::countr_zero(unblank);
  const int end = 64 - std::countl_zero(unblank);
  Store(name.text, AsciiUpper(first));
  Store(name.text + 16, AsciiUpper(second));
  // Vectors shift only by constants: a name after blanks moves in memory.
  if (begin > 0) MoveDown(name.text, begin);
  const std::size_t length = static_cast<std::size_t>(end - begin);
  name.length = length;
  // The control bytes of the name: those of the field but the tabs around
  // the name, which are rare enough to take a branch.
  const std::uint64_t high = MaskOf(first, second);
  std::uint64_t control = ~MaskOf(IsPrintable(first), IsPrintable(second)) & ~high & in_field;
  if (control != 0)
    control &= (~std::uint64_t{0} << begin) & (~std::uint64_t{0} >> (64 - end));
  control >>= begin;
  // The upper half through the table: most names have no such byte or one,
  // which takes no branch: without one, a zero byte goes to the spare byte.
  static constexpr std::uint8_t kZero = 0;
  std::uint64_t still_high = 0;
  for (std::uint64_t rest = (high & in_field) >> begin;; rest &= rest - 1) {
    const int i = std::countr_zero(rest | std::uint64_t{1} << kSpareByte);
    const std::uint8_t* const from = rest != 0 ? raw + begin + i : &kZero;
    const std::uint8_t c = kUpper.upper[*from];
    name.text[i] = c;
    still_high |= std::uint64_t{c >= 0x80} << i;  // never for the spare byte
    if ((rest & (rest - 1)) == 0) break;
  }
  name.glyphs = control | still_high;
  name.control = control != 0;
}

#endif

#if defined(KESTREL_WIDE_VECTORS)

// The whole field in one 512-bit vector, where the processor has them and
// permutes bytes across them: blanks, ASCII and the upper half upper-cased
// through the table, and the move past leading blanks, without a branch.
#define KESTREL_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))

// GCC's 512-bit intrinsics make their undefined lanes of a variable set
// to itself, which -Wuninitialized takes for a fault wherever they inline.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

struct WideConstants {
  __m512i upper_low, upper_high;  // UpperChar of 0x80..0xBF and of 0xC0..0xFF
  __m512i places;                 // 0, 1, .. 63
};

KESTREL_WIDE inline WideConstants MakeWideConstants() {
  alignas(64) std::uint8_t places[64];
  for (int i = 0; i < 64; ++i) places[i] = static_cast<std::uint8_t>(i);
  return {_mm512_loadu_si512(kUpper.upper + 0x80), _mm512_loadu_si512(kUpper.upper + 0xC0),
          _mm512_load_si512(places)};
}

[[gnu::always_inline]] KESTREL_WIDE inline void PrepareNameByWideVectors(
    const std::uint8_t* record, const WideConstants& k, PreparedName& name) {
  const unsigned length_byte = record[0];
  name.long_length = false;
  const std::uint64_t in_field = _bzhi_u64(~std::uint64_t{0}, length_byte);
  // Only the field's own bytes are read: the rest of the vector is zero.
  const __m512i field = _mm512_maskz_loadu_epi8(in_field, record + 1);
  const std::uint64_t blank = _mm512_cmpeq_epi8_mask(field, _mm512_set1_epi8(' ')) |
                              _mm512_cmpeq_epi8_mask(field, _mm512_set1_epi8('\t'));
  const std::uint64_t unblank = ~blank & in_field;
  if (unblank == 0) return SetEmpty(name);
  const int begin = std::countr_zero(unblank);
  const std::size_t length = static_cast<std::size_t>(64 - std::countl_zero(unblank) - begin);
  const __mmask64 lower = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(field, _mm512_set1_epi8('a')),
                                                 _mm512_set1_epi8(26));
  const __m512i ascii_upper = _mm512_mask_sub_epi8(field, lower, field, _mm512_set1_epi8(0x20));
  // The upper half by the table, its index the byte's low seven bits.
  const __m512i upper = _mm512_mask_mov_epi8(
      ascii_upper, _mm512_movepi8_mask(field),
      _mm512_permutex2var_epi8(k.upper_low, field, k.upper_high));
  const __m512i text =
      _mm512_permutexvar_epi8(_mm512_add_epi8(k.places, _mm512_set1_epi8(static_cast<char>(begin))),
                              upper);
  _mm512_storeu_si512(name.text, text);
  const std::uint64_t in_name = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(length));
  const std::uint64_t printable =
      _mm512_cmplt_epu8_mask(_mm512_sub_epi8(text, _mm512_set1_epi8(0x20)), _mm512_set1_epi8(95));
  const std::uint64_t control = (_mm512_cmplt_epu8_mask(text, _mm512_set1_epi8(0x20)) |
                                 _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8(0x7F))) &
                                in_name;
  name.length = length;
  name.glyphs = ~printable & in_name;
  name.control = control != 0;
}

KESTREL_WIDE void PrepareNamesByWideVectors(const std::uint8_t* records, std::size_t count,
                                            PreparedName* names) {
  const WideConstants k = MakeWideConstants();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = records + i * kInputRecordSize;
    if (record[0] <= kMaxNameLength)
      PrepareNameByWideVectors(record, k, names[i]);
    else
      PrepareNameBytewise(record, names[i]);
  }
}

#pragma GCC diagnostic pop

bool HasWideVectors() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("bmi2");
}

bool wide_vectors = HasWideVectors();

#endif

}  // namespace

void PrepareNameBytewise(const std::uint8_t* record, PreparedName& name) {
  const std::uint8_t* raw = record + 1;
  std::size_t begin = 0;
  name.long_length = record[0] > kMaxNameLength;
  std::size_t end = std::min<std::size_t>(record[0], kMaxNameLength);
  while (begin < end && IsBlank(raw[begin])) ++begin;
  while (end > begin && IsBlank(raw[end - 1])) --end;
  std::uint8_t kinds = kPrintable;
  std::uint64_t glyphs = 0;
  for (std::size_t i = 0; i < end - begin; ++i) {
    const std::uint8_t c = kUpper.upper[raw[begin + i]];
    name.text[i] = c;
    kinds |= kUpper.kind[c];
    glyphs |= static_cast<std::uint64_t>(kUpper.kind[c] & kNotPlain) << i;
  }
  name.length = end - begin;
  name.glyphs = glyphs;
  name.control = (kinds & kControl) != 0;
}

namespace {

[[gnu::always_inline]] inline void Prepare(const std::uint8_t* record, PreparedName& name) {
#if defined(__SSE2__)
  if (record[0] <= kVectorField) return PrepareNameByVectors(record, name);
#endif
  PrepareNameBytewise(record, name);
}

// The names of count records, one after the other at records.
void PrepareNames(const std::uint8_t* records, std::size_t count, PreparedName* names) {
#if defined(KESTREL_WIDE_VECTORS)
  if (wide_vectors) return PrepareNamesByWideVectors(records, count, names);
#endif
  for (std::size_t i = 0; i < count; ++i) Prepare(records + i * kInputRecordSize, names[i]);
}

[[gnu::always_inline]] inline void StoreRecord(std::uint32_t name_hash, std::uint8_t* out) {
  std::uint64_t record = name_hash | std::uint64_t{kHandleHash} << 32;
  if constexpr (std::endian::native == std::endian::big) record = __builtin_bswap64(record);
  std::memcpy(out, &record, sizeof record);  // little-endian
}

[[gnu::always_inline]] inline void Encode(const PreparedName& name, std::uint8_t* out) {
  StoreRecord(base::Crc32Short(name.text, name.length), out);
}

// The prefix in one store of sixteen bytes, the last three of which the
// name overwrites.
struct alignas(16) PrefixBlock {
  char bytes[16];
};
constexpr PrefixBlock MakePrefixBlock() {
  PrefixBlock block{};
  for (std::size_t i = 0; i < kIndexedPrefix.size(); ++i) block.bytes[i] = kIndexedPrefix[i];
  return block;
}
constexpr PrefixBlock kPrefixBlock = MakePrefixBlock();
static_assert(kIndexedPrefix.size() + kMaxNameLength >= sizeof kPrefixBlock);

[[gnu::always_inline]] inline std::size_t Format(const PreparedName& name, const GlyphTable& glyphs,
                                                 char* out) {
  char* const start = out;
  std::memcpy(out, kPrefixBlock.bytes, sizeof kPrefixBlock.bytes);
  out += kIndexedPrefix.size();
  const std::size_t length = std::min(name.length, kMaxNameLength);
  // A four-byte store of a glyph of three bytes or less: the stores reach
  // no further than a line of three-byte glyphs would.
  const auto put_glyph = [&](std::uint8_t c) {
    const platform::Utf8Glyph& glyph = glyphs.glyph[c];
    std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
    out += glyph.size;
  };
  // The ASCII between the glyphs in copies of a whole field, of which only
  // the first bytes count, as long as such a copy stays within the line's
  // bound; past that, as a line of many glyphs can go, byte by byte.
  const char* const last_field_copy = start + kLongestIndexedLine - kMaxNameLength;
  std::size_t at = 0;
  for (std::uint64_t rest = name.glyphs; rest != 0 && out <= last_field_copy; rest &= rest - 1) {
    const auto glyph_at = static_cast<std::size_t>(std::countr_zero(rest));
    std::memcpy(out, name.text + at, kMaxNameLength);
    out += glyph_at - at;
    put_glyph(name.text[glyph_at]);
    at = glyph_at + 1;
  }
  if (out <= last_field_copy) {
    std::memcpy(out, name.text + at, kMaxNameLength);
    out += length - at;
  } else {
    for (; at < length; ++at) put_glyph(name.text[at]);
  }
  *out++ = '\n';
  return static_cast<std::size_t>(out - start);
}

}  // namespace

void PrepareName(const std::uint8_t* record, PreparedName& name) { PrepareNames(record, 1, &name); }

bool UseWideVectors(bool use) {
#if defined(KESTREL_WIDE_VECTORS)
  static const bool available = wide_vectors;
  return std::exchange(wide_vectors, use && available);
#else
  (void)use;
  return false;
#endif
}

void EncodeRecord(const PreparedName& name, std::uint8_t* out) { Encode(name, out); }

std::size_t FormatIndexedLine(const PreparedName& name, char* out) {
  return Format(name, Glyphs(), out);
}

namespace {

// Names are prepared a batch at a time, then hashed together: four at a
// time take about the steps of one.
constexpr std::size_t kBatch = 64;

// What is made of record n (from 0) once its name is prepared and hashed.
template <bool kWithLines>
[[gnu::always_inline]] inline void Finish(const PreparedName& name, std::uint32_t name_hash,
                                          std::size_t n, std::uint8_t* index, char*& line,
                                          const GlyphTable& glyphs, InputTallies& tallies) {
  StoreRecord(name_hash, &index[n * kOutputRecordSize]);
  if constexpr (kWithLines) line += Format(name, glyphs, line);
  if (name.long_length) tallies.long_lengths.Add(n + 1);
  if (name.control) tallies.control_names.Add(n + 1);
  if (name.length == 0) tallies.empty_names.Add(n + 1);
}

template <bool kWithLines>
std::size_t IndexAll(const std::uint8_t* input, std::size_t count, std::uint8_t* index,
                     char* lines, InputTallies& tallies) {
  const GlyphTable& glyphs = Glyphs();
  PreparedName names[kBatch];
  std::uint8_t lengths[kBatch];
  std::uint32_t hashes[kBatch];
  char* line = lines;
  for (std::size_t first = 0; first < count; first += kBatch) {
    const std::size_t batch = std::min(kBatch, count - first);
    PrepareNames(&input[first * kInputRecordSize], batch, names);
    for (std::size_t j = 0; j < batch; ++j) lengths[j] = static_cast<std::uint8_t>(names[j].length);
    base::Crc32ShortOfMany(names[0].text, sizeof(PreparedName), lengths, batch, hashes);
    for (std::size_t j = 0; j < batch; ++j)
      Finish<kWithLines>(names[j], hashes[j], first + j, index, line, glyphs, tallies);
  }
  return static_cast<std::size_t>(line - lines);
}

}  // namespace

std::size_t IndexRecords(const std::uint8_t* input, std::size_t count, std::uint8_t* index,
                         char* lines, InputTallies& tallies) {
  if (lines == nullptr) return IndexAll<false>(input, count, index, lines, tallies);
  return IndexAll<true>(input, count, index, lines, tallies);
}

}  // namespace kestrel
