#ifndef PLATFORM_CRYPTO_HMAC_H
#define PLATFORM_CRYPTO_HMAC_H

#include <cstddef>
#include <cstdint>

/*
===============================================================================

	Message authentication over the system's cryptographic library.

===============================================================================
*/

namespace crypto {

static constexpr size_t HMAC_SHA256_BYTES = 32;

// HMAC-SHA-256 of the message under the key.
void HmacSha256( const void *key, size_t keyLength, const void *message, size_t messageLength,
				 uint8_t out[HMAC_SHA256_BYTES] );

// True when both blocks hold the same bytes; the time taken depends only on the length.
bool EqualConstantTime( const void *a, const void *b, size_t length );

} // namespace crypto

#endif
