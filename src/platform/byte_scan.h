// Byte scanning: finds the bytes of a small fixed set in text sixteen bytes at a
// time, for the passes that look at every byte of a source (the statistics pass
// and the body stream). Where the processor has SSE2 the sixteen bytes are
// compared at once; elsewhere byte by byte, with the same results.
#pragma once

#include <cstdint>

#if defined(__SSE2__) && !defined(ZORVEL_SCALAR_SCAN)
#include <emmintrin.h>
#define ZORVEL_SSE2_SCAN 1
#endif

// How many bytes one scan step looks at; mask64 looks at four steps.
constexpr unsigned scan_width = 16;
constexpr unsigned scan_width64 = 4 * scan_width;

// The masks of four scan steps side by side: bit i for p[i], i from 0 to 63.
template <class set>
[[gnu::always_inline]] inline uint64_t four_masks(const char* p) {
  return uint64_t{set::mask(p)} | uint64_t{set::mask(p + scan_width)} << scan_width |
         uint64_t{set::mask(p + 2 * scan_width)} << (2 * scan_width) |
         uint64_t{set::mask(p + 3 * scan_width)} << (3 * scan_width);
}

// A class of bytes: the bytes given as template arguments and, when
// `with_controls` is set, the control bytes 0x00 to 0x1F and 0x7F as well,
// and when `with_high` is set, the bytes 0x80 to 0xFF.
template <bool with_controls, bool with_high, char... members>
struct byte_class {
  static constexpr bool contains(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (with_controls && (u < 0x20 || u == 0x7F)) || (with_high && u >= 0x80) ||
           ((c == members) || ...);
  }

  // Bit i is set when p[i] is a member, for i from 0 to 15. All sixteen bytes
  // must be readable.
  [[gnu::always_inline]] static uint32_t mask(const char* p) {
#ifdef ZORVEL_SSE2_SCAN
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i controls = _mm_setzero_si128();
    if constexpr (with_controls) {
      // A byte is at most 0x1F when the unsigned minimum with 0x1F leaves it as it is.
      controls = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes) |
                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F));
    }
    // The mask takes each byte's top bit, which the high bytes have set.
    if constexpr (with_high) controls = controls | bytes;
    const __m128i hits = (controls | ... | _mm_cmpeq_epi8(bytes, _mm_set1_epi8(members)));
    return static_cast<uint32_t>(_mm_movemask_epi8(hits));
#else
    uint32_t bits = 0;
    for (unsigned i = 0; i < scan_width; ++i) bits |= uint32_t{contains(p[i])} << i;
    return bits;
#endif
  }

  // Bit i is set when p[i] is a member, for i from 0 to 63. All sixty-four
  // bytes must be readable.
  [[gnu::always_inline]] static uint64_t mask64(const char* p) {
    return four_masks<byte_class>(p);
  }
};

// The bytes given as template arguments.
template <char... members>
using byte_set = byte_class<false, false, members...>;

// The control bytes and the bytes given as template arguments.
template <char... members>
using controls_and = byte_class<true, false, members...>;

// The control bytes, the bytes 0x80 to 0xFF and the bytes given as template
// arguments.
template <char... members>
using controls_high_and = byte_class<true, true, members...>;
