#include "orders/OrderFatal.h"

#include <cstdio>
#include <cstdlib>

#include "base/Q_Fatal.h"

/*
================
FatalOrders

Never returns: a debugger that resumes the fatal path still ends the program here.
================
*/
void FatalOrders( const char16_t *message, const char16_t *function, const char16_t *file, int line ) {
	FatalAssert( message, function, file, line );
	std::abort();
}

/*
================
FatalInvalidMember

Formats the accessor message into a wide buffer and takes the fatal path.
================
*/
void FatalInvalidMember( const char *member, const char *record, int32_t type, const char16_t *function, const char16_t *file, int line ) {
	char narrow[160];
	std::snprintf( narrow, sizeof( narrow ), "Trying to access invalid %s for %s %d!", member, record, static_cast<int>( type ) );
	char16_t wide[160];
	int		 i = 0;
	for ( ; narrow[i] != '\0' && i < 159; i++ ) {
		wide[i] = static_cast<char16_t>( static_cast<unsigned char>( narrow[i] ) );
	}
	wide[i] = 0;
	FatalOrders( wide, function, file, line );
}
