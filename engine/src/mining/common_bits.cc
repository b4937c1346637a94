// engine/src/mining/common_bits.cc
#include "common_bits.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TSE_X86_KERNELS 1
#endif

namespace tse::mining {

namespace {

// Counts the common bits of words `from` to n - 1 one word at a time. It finishes what the
// four-word loop leaves over, and does the whole count where no faster kernel can run.
long long tail_bits(const std::uint64_t *x, const std::uint64_t *y, std::size_t from,
                    std::size_t n) {
    long long bits = 0;
    for (std::size_t w = from; w < n; ++w) bits += __builtin_popcountll(x[w] & y[w]);
    return bits;
}

#ifdef TSE_X86_KERNELS
// The target attribute allows the popcnt instruction in this function alone, so it may be called
// only after the processor check in common_bits.
__attribute__((target("popcnt"))) long long popcnt_bits(const std::uint64_t *x,
                                                        const std::uint64_t *y, std::size_t n) {
    long long bits = 0;
    for (std::size_t w = 0; w < n; ++w) bits += __builtin_popcountll(x[w] & y[w]);
    return bits;
}

// Four words at a time: each byte counted through a 16-entry table of nibble counts, the
// byte sums gathered before they can overflow (at most 8 per byte per step, 31 steps).
__attribute__((target("avx2"))) long long avx2_bits(const std::uint64_t *x, const std::uint64_t *y,
                                                    std::size_t n) {
    // The shuffle looks up each 128-bit half separately, so the 16 counts appear twice.
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                                           2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    __m256i total = _mm256_setzero_si256();
    std::size_t w = 0;
    while (w + 4 <= n) {
        __m256i bytes = _mm256_setzero_si256();
        // 31 steps of at most 8 make 248, which fits a byte; a 32nd could reach 256 and wrap to 0.
        for (int step = 0; step < 31 && w + 4 <= n; ++step, w += 4) {
            const __m256i v =
                _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(x + w)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i *>(y + w)));
            const __m256i low = _mm256_shuffle_epi8(table, _mm256_and_si256(v, nibble));
            // The shift works on 16-bit units and drags in bits of the neighbouring byte, which
            // the mask removes.
            const __m256i high =
                _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
            bytes = _mm256_add_epi8(bytes, _mm256_add_epi8(low, high));
        }
        // The sum of absolute differences from zero adds up each group of 8 bytes into a 64-bit
        // lane.
        total = _mm256_add_epi64(total, _mm256_sad_epu8(bytes, _mm256_setzero_si256()));
    }
    // For n = 10 the loop covers 8 words and the tail counts the last 2.
    return _mm256_extract_epi64(total, 0) + _mm256_extract_epi64(total, 1) +
           _mm256_extract_epi64(total, 2) + _mm256_extract_epi64(total, 3) + tail_bits(x, y, w, n);
}
#endif

}  // namespace

long long common_bits(const std::uint64_t *x, const std::uint64_t *y, std::size_t n) {
#ifdef TSE_X86_KERNELS
    // Static, so the processor is asked once and not on every call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    if (avx2) return avx2_bits(x, y, n);
    if (popcnt) return popcnt_bits(x, y, n);
#endif
    return tail_bits(x, y, 0, n);
}

}  // namespace tse::mining
