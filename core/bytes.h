/*
 * bytes.h: equality of two byte strings of the same length, compared in
 * place as words that may overlap, for the short texts (names, keys,
 * patterns) that a call to memcmp would cost more than comparing.
 */
#ifndef TESK_CORE_BYTES_H
#define TESK_CORE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

template <typename Word>
inline bool same_word_pair(const char *a, const char *b, size_t n)
{
	Word a0, b0, a1, b1;
	std::memcpy(&a0, a, sizeof(Word));
	std::memcpy(&b0, b, sizeof(Word));
	std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
	std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
	return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

#if defined(__SSE2__)
inline bool same_block(const char *a, const char *b)
{
	__m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
	__m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
	return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF;
}
#endif

/* Whether the n bytes at a and at b are the same; no byte outside them is read. */
inline bool same_bytes(const char *a, const char *b, size_t n)
{
	if (n >= 16) {
#if defined(__SSE2__)
		if (n > 64)
			return std::memcmp(a, b, n) == 0;
		for (size_t i = 0; i + 16 < n; i += 16)
			if (!same_block(a + i, b + i))
				return false;
		return same_block(a + n - 16, b + n - 16);
#else
		return std::memcmp(a, b, n) == 0;
#endif
	}
	if (n >= 8)
		return same_word_pair<uint64_t>(a, b, n);
	if (n >= 4)
		return same_word_pair<uint32_t>(a, b, n);
	if (n >= 2)
		return same_word_pair<uint16_t>(a, b, n);
	return n == 0 || a[0] == b[0];
}

#endif
