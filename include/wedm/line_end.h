#pragma once
// The end of a line of text in memory: the first CR, LF or NUL byte, sixteen bytes at a time
// (eight without SSE2), as most lines of a DXF file fit in one step. Shared by the readers
// of DXF files, which look for line ends in every byte they read.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

namespace wedm {

// First CR, LF or NUL byte in [from, end), or end.
[[gnu::always_inline]] inline const char* FindLineEndOrNul(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    while (end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                         _mm_cmpeq_epi8(bytes, nul));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return from + std::countr_zero(mask);
        }
        from += 16;
    }
#else
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    while (end - from >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, from, sizeof word);
        const std::uint64_t cr = word ^ (kOnes * '\r');
        const std::uint64_t lf = word ^ (kOnes * '\n');
        // A zero byte of cr, lf or word sets its high bit; the lowest one set
        // is always a true match.
        const std::uint64_t found =
            (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf) | ((word - kOnes) & ~word)) & kHighs;
        if (found != 0) {
            return from + std::countr_zero(found) / 8;
        }
        from += 8;
    }
#endif
    while (from < end && *from != '\r' && *from != '\n' && *from != '\0') {
        ++from;
    }
    return from;
}

// First CR or LF byte in [from, end), or end.
inline const char* FindLineEnd(const char* from, const char* end) {
    const char* stop = FindLineEndOrNul(from, end);
    while (stop < end && *stop == '\0') {
        stop = FindLineEndOrNul(stop + 1, end);
    }
    return stop;
}

}  // namespace wedm
