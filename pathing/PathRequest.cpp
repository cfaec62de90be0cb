/*
 * Holds one constant request with the default field values, shared by reference.
 */
#include "pathing/PathRequest.h"

static const PathRequest s_DefaultPathRequest;

/*
================
GetDefaultPathRequest
================
*/
const PathRequest &GetDefaultPathRequest() {
	return s_DefaultPathRequest;
}
