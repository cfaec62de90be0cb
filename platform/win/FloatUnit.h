#ifndef PLATFORM_WIN_FLOATUNIT_H
#define PLATFORM_WIN_FLOATUNIT_H

#include <cstdint>

/*
===============================================================================

	The processor's floating-point unit

	The engine is built for x86 processors with SSE2 only: the simulation's
	results rest on single-precision SSE arithmetic (the compiler's
	-msse2 -mfpmath=sse, checked once in cmake/Project.cmake) and on the mode
	registers set here. This header is the one place that reaches the SSE
	control register and the x87 control word; every other part goes through
	it or through FloatControl.h. The other x86-only parts are SSE
	intrinsics: the conversions that follow the thread's rounding mode
	(FloatToIntCurrentMode in base/Q_Math.h, SinTable_ToInt in
	base/Q_SinTable.h, both the FloatToIntInSseMode below), the processor
	probes of platform/win/Cpu.cpp (identification, SSE instruction and
	exception probes) and the skinning sum of
	render/animation/Q_MeshInstance.cpp, a vector form with a plain twin.

===============================================================================
*/

#if !( defined( __x86_64__ ) || defined( __i386__ ) ) || !defined( __SSE2__ ) || !defined( __SSE_MATH__ )
#error "the engine needs an x86 processor with SSE2 and float arithmetic in SSE (-msse2 -mfpmath=sse)"
#endif

#include <xmmintrin.h>

namespace win {

// The SSE control register a thread starts with: round to nearest, every exception masked.
inline constexpr uint32_t SSE_HOST_CONTROL = 0x1F80;

// The calling thread's SSE control and status register.
inline uint32_t ReadSseControl() {
	return _mm_getcsr();
}

inline void WriteSseControl( uint32_t mxcsr ) {
	_mm_setcsr( mxcsr );
}

// The calling thread's x87 control word.
inline uint16_t ReadX87Control() {
	uint16_t cw = 0;
	__asm__ __volatile__( "fnstcw %0"
						  : "=m"( cw ) );
	return cw;
}

inline void WriteX87Control( uint16_t cw ) {
	__asm__ __volatile__( "fldcw %0"
						  :
						  : "m"( cw ) );
}

// Drops pending x87 exceptions, so that unmasking one does not fire it on the next instruction.
inline void ClearX87Exceptions() {
	__asm__ __volatile__( "fnclex" );
}

// Float to integer in the calling thread's SSE rounding mode (toward zero in the engine's mode).
inline int32_t FloatToIntInSseMode( float x ) {
	return _mm_cvtss_si32( _mm_set_ss( x ) );
}

/*
	The host's floating-point mode for the lifetime of the guard: SSE rounding to nearest with every
	exception masked, as outside libraries (the GL driver, the C library's transcendentals) expect,
	and the caller's mode back when it ends.
*/
class ScopedHostFloatMode {
public:
	ScopedHostFloatMode() : saved( ReadSseControl() ) { WriteSseControl( SSE_HOST_CONTROL ); }
	~ScopedHostFloatMode() { WriteSseControl( saved ); }
	ScopedHostFloatMode( const ScopedHostFloatMode & ) = delete;
	ScopedHostFloatMode &operator=( const ScopedHostFloatMode & ) = delete;

private:
	uint32_t saved;
};

} // namespace win

#endif
