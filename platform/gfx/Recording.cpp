/*
 * Keeps a locked, ordered log of calls that can be counted or filtered, and answers each recorded
 * call with success or a failure armed beforehand.
 */
#include "platform/gfx/Recording.h"

namespace gfx {

// Armed failures survive; only the log is emptied.
void Recorder::Clear() {
	std::lock_guard<std::mutex> hold( lock );
	calls.clear();
}

size_t Recorder::Count( CallOp op, uint32_t arg0 ) const {
	std::lock_guard<std::mutex> hold( lock );
	size_t						n = 0;
	for ( const Call &c : calls ) {
		if ( c.op == op && ( arg0 == ~0u || c.args[0] == arg0 ) ) {
			n++;
		}
	}
	return n;
}

std::vector<Call> Recorder::Filter( CallOp op ) const {
	std::lock_guard<std::mutex> hold( lock );
	std::vector<Call>			out;
	for ( const Call &c : calls ) {
		if ( c.op == op ) {
			out.push_back( c );
		}
	}
	return out;
}

// Replaces whatever was armed for op; a count of 0 disarms it.
void Recorder::FailNext( CallOp op, HRESULT result, uint32_t count, uint32_t skip ) {
	std::lock_guard<std::mutex> hold( lock );
	failResult[op] = result;
	failCount[op] = count;
	failSkip[op] = skip;
}

HRESULT Recorder::Record( CallOp op, uint32_t a, uint32_t b, uint32_t c, uint32_t d ) {
	std::lock_guard<std::mutex> hold( lock );
	// Logged before the result is chosen, so failed calls count too.
	calls.push_back( { op, { a, b, c, d } } );
	// With count 2 and skip 1, successive calls return D3D_OK, result, result, then D3D_OK.
	if ( failCount[op] > 0 && failSkip[op] > 0 ) {
		failSkip[op]--;
		return D3D_OK;
	}
	if ( failCount[op] > 0 ) {
		failCount[op]--;
		return failResult[op];
	}
	return D3D_OK;
}

} // namespace gfx
