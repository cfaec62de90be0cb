#ifndef ORDERS_ORDERFATAL_H
#define ORDERS_ORDERFATAL_H

#include <cstdint>

// Ends the program through the fatal path with "Trying to access invalid <member> for <record> <type>!".
[[noreturn]] void FatalInvalidMember( const char *member, const char *record, int32_t type, const char16_t *function, const char16_t *file,
									  int line );
// Ends the program through the fatal path with message.
[[noreturn]] void FatalOrders( const char16_t *message, const char16_t *function, const char16_t *file, int line );

#endif
