#include "framework/persistence/base64.h"

#include <array>
#include <cstring>

#include "framework/values/serialize_errors.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUILLON_BASE64_AVX2 1
#endif

namespace Quillon::Serialization {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kPad = -2;
constexpr int8_t kSpace = -3;
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  table['='] = kPad;
  for (char c : {' ', '\t', '\r', '\n'}) table[static_cast<uint8_t>(c)] = kSpace;
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

// Two output characters for every 12 bits of input.
constexpr std::array<uint16_t, 4096> MakePairTable() {
  std::array<uint16_t, 4096> table{};
  for (uint32_t i = 0; i < 4096; ++i) {
    auto first = static_cast<uint8_t>(kAlphabet[i >> 6]);
    auto second = static_cast<uint8_t>(kAlphabet[i & 63]);
    table[i] = static_cast<uint16_t>(first | (second << 8));  // stored first byte first
  }
  return table;
}
constexpr auto kPairs = MakePairTable();

// For each of the four places in a group: the character's six bits already
// shifted into their place of the 24-bit group, or kBadGroup for anything
// that is not an alphabet character (padding and whitespace included).
constexpr uint32_t kBadGroup = 0x01000000;
constexpr std::array<std::array<uint32_t, 256>, 4> MakeGroupTables() {
  std::array<std::array<uint32_t, 256>, 4> tables{};
  for (int place = 0; place < 4; ++place) {
    for (int c = 0; c < 256; ++c) {
      int8_t d = kDecode[static_cast<size_t>(c)];
      tables[place][c] = d < 0 ? kBadGroup : static_cast<uint32_t>(d) << (18 - 6 * place);
    }
  }
  return tables;
}
constexpr auto kGroup = MakeGroupTables();

void PutPair(char* out, uint32_t twelveBits) {
  uint16_t pair = kPairs[twelveBits];
  out[0] = static_cast<char>(pair & 0xFF);
  out[1] = static_cast<char>(pair >> 8);
}

// Whole groups of three bytes from `in`; answers how many bytes it took.
size_t EncodeGroupsScalar(const uint8_t* in, size_t size, char* out) {
  size_t i = 0;
  for (; i + 3 <= size; i += 3, out += 4) {
    uint32_t n = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    PutPair(out, n >> 12);
    PutPair(out + 2, n & 0xFFF);
  }
  return i;
}

// Whole groups of four alphabet characters, up to the first group that holds
// anything else; answers how many characters it took.
size_t DecodeGroupsScalar(const char* in, size_t size, uint8_t* out) {
  const auto* s = reinterpret_cast<const uint8_t*>(in);
  size_t i = 0;
  for (; i + 4 <= size; i += 4, out += 3) {
    uint32_t n = kGroup[0][s[i]] | kGroup[1][s[i + 1]] | kGroup[2][s[i + 2]] | kGroup[3][s[i + 3]];
    if (n & kBadGroup) break;
    out[0] = static_cast<uint8_t>(n >> 16);
    out[1] = static_cast<uint8_t>(n >> 8);
    out[2] = static_cast<uint8_t>(n);
  }
  return i;
}

#ifdef QUILLON_BASE64_AVX2
// 24 bytes to 32 characters a step: each 32-bit lane gathers three bytes,
// multiplies its four 6-bit fields apart and turns them into characters by
// adding an offset chosen by a table look-up per range of the alphabet.
// Reads 4 bytes past each step's 24, so it stops 28 bytes before the end.
__attribute__((target("avx2"))) size_t EncodeAvx2(const uint8_t* in, size_t size, char* out) {
  const __m256i gather = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                          1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i offsets =
      _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                       '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,  //
                       'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                       '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  size_t i = 0;
  for (; i + 28 <= size; i += 24, out += 32) {
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 12));
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    v = _mm256_shuffle_epi8(v, gather);
    __m256i ac =
        _mm256_mulhi_epu16(_mm256_and_si256(v, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
    __m256i bd =
        _mm256_mullo_epi16(_mm256_and_si256(v, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
    __m256i sixBits = _mm256_or_si256(ac, bd);
    // 0..25 -> 13, 26..51 -> 0, 52..61 -> 1..10, 62 -> 11, 63 -> 12
    __m256i range = _mm256_subs_epu8(sixBits, _mm256_set1_epi8(51));
    __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), sixBits);
    range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    __m256i chars = _mm256_add_epi8(_mm256_shuffle_epi8(offsets, range), sixBits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
  }
  return i;
}

// 32 characters to 24 bytes a step, up to the first step that holds a
// character outside the alphabet. A character is valid when the bit sets
// looked up by its low and its high nibble share no bit; the same high
// nibble picks the offset that turns it into its six bits ('/' shares its
// nibble with '+' and is told apart by comparison). Writes 8 bytes past each
// step's 24.
__attribute__((target("avx2"))) size_t DecodeAvx2(const char* in, size_t size, uint8_t* out) {
  const __m256i byLow = _mm256_setr_epi8(
      0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A,  //
      0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i byHigh = _mm256_setr_epi8(
      0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,  //
      0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i shifts = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                          0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i slash = _mm256_set1_epi8(0x2F);
  const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  size_t i = 0;
  for (; i + 32 <= size; i += 32, out += 24) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i high = _mm256_and_si256(_mm256_srli_epi32(v, 4), slash);
    __m256i low = _mm256_and_si256(v, slash);
    if (!_mm256_testz_si256(_mm256_shuffle_epi8(byLow, low), _mm256_shuffle_epi8(byHigh, high))) break;
    __m256i shift = _mm256_shuffle_epi8(shifts, _mm256_add_epi8(_mm256_cmpeq_epi8(v, slash), high));
    v = _mm256_add_epi8(v, shift);
    // Four 6-bit fields to one 24-bit value per lane, then the bytes in order.
    v = _mm256_maddubs_epi16(v, _mm256_set1_epi32(0x01400140));
    v = _mm256_madd_epi16(v, _mm256_set1_epi32(0x00011000));
    v = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pack), lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Bytes past the decoded length that the vector decoder may write.
constexpr size_t kDecodeSlack = 8;

// Encodes with the vector steps when `vector`, then whole groups, then the
// padded last group.
std::string Encode(std::span<const uint8_t> bytes, bool vector) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  const size_t size = bytes.size();
  size_t done = 0;
#ifdef QUILLON_BASE64_AVX2
  if (vector) done = EncodeAvx2(bytes.data(), size, out.data());
#else
  (void)vector;
#endif
  done += EncodeGroupsScalar(bytes.data() + done, size - done, out.data() + done / 3 * 4);
  size_t rest = size - done;
  if (rest > 0) {
    char* tail = out.data() + done / 3 * 4;
    uint32_t n = uint32_t{bytes[done]} << 16;
    if (rest == 2) n |= uint32_t{bytes[done + 1]} << 8;
    tail[0] = kAlphabet[(n >> 18) & 63];
    tail[1] = kAlphabet[(n >> 12) & 63];
    tail[2] = rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    tail[3] = '=';
  }
  return out;
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
#ifdef QUILLON_BASE64_AVX2
  return Encode(bytes, HasAvx2());
#else
  return Encode(bytes, false);
#endif
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
  // Whole groups of alphabet characters are decoded at speed; from the first
  // group holding anything else (padding, whitespace, a bad character) the
  // rest goes through the general decoder, which checks it character by
  // character. The prefix holds no padding and no whitespace, so the rest's
  // checks are those of the whole text.
  std::vector<uint8_t> out(text.size() / 4 * 3 + kDecodeSlack);
  size_t done = 0;
#ifdef QUILLON_BASE64_AVX2
  if (HasAvx2()) done = DecodeAvx2(text.data(), text.size(), out.data());
#endif
  done += DecodeGroupsScalar(text.data() + done, text.size() - done, out.data() + done / 4 * 3);
  size_t written = done / 4 * 3;
  if (done < text.size()) written += detail::Base64DecodeRest(text, done, out.data() + written);
  out.resize(written);
  return out;
}

namespace detail {

size_t Base64DecodeRest(std::string_view text, size_t from, uint8_t* out) {
  // Gather the significant characters' values first (whitespace dropped).
  std::vector<int8_t> digits;
  digits.reserve(text.size() - from);
  for (size_t i = from; i < text.size(); ++i) {
    int8_t d = kDecode[static_cast<uint8_t>(text[i])];
    if (d == kSpace) continue;
    if (d == kInvalid)
      throw FormatException("Invalid Base64 text: character at offset " + std::to_string(i) +
                            " is not in the Base64 alphabet");
    digits.push_back(d);
  }
  if ((from + digits.size()) % 4 != 0)
    throw FormatException("Invalid Base64 text: length " + std::to_string(from + digits.size()) +
                          " is not a multiple of 4");
  size_t padding = 0;
  while (padding < digits.size() && digits[digits.size() - 1 - padding] == kPad) ++padding;
  if (padding > 2) throw FormatException("Invalid Base64 text: more than two padding characters");
  for (size_t i = 0; i + padding < digits.size(); ++i)
    if (digits[i] == kPad) throw FormatException("Invalid Base64 text: padding before the end");

  uint8_t* start = out;
  for (size_t i = 0; i < digits.size(); i += 4) {
    bool last = i + 4 == digits.size();
    size_t pads = last ? padding : 0;
    uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k) n = (n << 6) | (k < 4 - pads ? static_cast<uint32_t>(digits[i + k]) : 0u);
    *out++ = static_cast<uint8_t>(n >> 16);
    if (pads < 2) *out++ = static_cast<uint8_t>(n >> 8);
    if (pads < 1) *out++ = static_cast<uint8_t>(n);
  }
  return static_cast<size_t>(out - start);
}

std::string Base64EncodeScalar(std::span<const uint8_t> bytes) { return Encode(bytes, false); }

std::vector<uint8_t> Base64DecodeGeneral(std::string_view text) {
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  out.resize(Base64DecodeRest(text, 0, out.data()));
  return out;
}

}  // namespace detail
}  // namespace Quillon::Serialization
