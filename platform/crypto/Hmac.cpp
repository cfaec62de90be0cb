/*
 * Computes HMAC-SHA-256 through Nettle and compares byte blocks without stopping at the first
 * mismatch.
 */
#include "platform/crypto/Hmac.h"

#include <nettle/hmac.h>

namespace crypto {

/*
================
HmacSha256
================
*/
void HmacSha256( const void *key, size_t keyLength, const void *message, size_t messageLength,
				 uint8_t out[HMAC_SHA256_BYTES] ) {
	hmac_sha256_ctx context;
	// Setting the key also initialises the context, so it must come before the update.
	hmac_sha256_set_key( &context, keyLength, static_cast<const uint8_t *>( key ) );
	hmac_sha256_update( &context, messageLength, static_cast<const uint8_t *>( message ) );
	hmac_sha256_digest( &context, HMAC_SHA256_BYTES, out );
}

/*
================
EqualConstantTime
================
*/
bool EqualConstantTime( const void *a, const void *b, size_t length ) {
	const volatile uint8_t *x = static_cast<const volatile uint8_t *>( a );
	const volatile uint8_t *y = static_cast<const volatile uint8_t *>( b );
	uint8_t					difference = 0;
	for ( size_t i = 0; i < length; i++ ) {
		// Differing bits are only ever added: 0x41 against 0x43 leaves 2 set whatever follows. A
		// length of 0 compares equal.
		difference = static_cast<uint8_t>( difference | ( x[i] ^ y[i] ) );
	}
	return difference == 0;
}

} // namespace crypto
