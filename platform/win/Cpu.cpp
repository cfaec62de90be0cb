/*
 * Runs small SSE sequences under temporary SIGILL and SIGFPE handlers and turns a fault into an
 * exception code. GuardedCall sets a jump point and calls the function; on a fault GuardHandler
 * stores the code in t_guardCode and jumps back. The thread-local pointer t_guardJump links the
 * two and is null outside a guard.
 */
#include "platform/win/Cpu.h"

#include "platform/win/FloatControl.h"
#include "platform/win/FloatUnit.h"

#include <cpuid.h>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace win {

namespace {

thread_local sigjmp_buf *t_guardJump = nullptr;
thread_local uint32_t	 t_guardCode = EXCEPTION_NONE;

void GuardHandler( int sig, siginfo_t *info, void * ) {
	uint32_t code = EXCEPTION_FLT_OTHER;
	if ( sig == SIGILL ) {
		code = EXCEPTION_ILLEGAL_INSTRUCTION;
	} else if ( sig == SIGFPE && info != nullptr ) {
		if ( info->si_code == FPE_FLTDIV || info->si_code == FPE_INTDIV ) {
			code = EXCEPTION_FLT_DIVIDE_BY_ZERO;
		} else if ( info->si_code == FPE_FLTINV ) {
			code = EXCEPTION_FLT_INVALID_OPERATION;
		}
	}
	if ( t_guardJump == nullptr ) {
		// A fault outside any guard: restore the default action and let it happen.
		signal( sig, SIG_DFL );
		return;
	}
	t_guardCode = code;
	siglongjmp( *t_guardJump, 1 );
}

void SseInstruction( void * ) {
	volatile float in[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
	__m128		   v = _mm_set_ps( in[3], in[2], in[1], in[0] );
	v = _mm_add_ps( v, v );
	volatile float out = _mm_cvtss_f32( v );
	(void)out;
}

void SseDivide( void * ) {
	volatile float zero = 0.0f;
	// Nonzero numerators make this divide by zero; 0/0 would raise the invalid-operation fault
	// instead.
	__m128		   num = _mm_set_ps( 4.0f, 3.0f, 2.0f, 1.0f );
	__m128		   den = _mm_set1_ps( zero );
	__m128		   q = _mm_div_ps( num, den );
	volatile float out = _mm_cvtss_f32( q );
	(void)out;
}

} // namespace

bool CpuId( uint32_t leaf, uint32_t regs[4] ) {
	unsigned int a = 0, b = 0, c = 0, d = 0;
	__cpuid_count( leaf, 0, a, b, c, d );
	regs[0] = a;
	regs[1] = b;
	regs[2] = c;
	regs[3] = d;
	return true;
}

// A fault leaves fn midway by a jump, so fn must not rely on destructors or later clean-up.
uint32_t GuardedCall( void ( *fn )( void * ), void *arg ) {
	struct sigaction action;
	std::memset( &action, 0, sizeof( action ) );
	action.sa_sigaction = GuardHandler;
	// SA_NODEFER leaves the signal unblocked while its handler runs, as the handler leaves by a
	// jump instead of returning.
	action.sa_flags = SA_SIGINFO | SA_NODEFER;
	sigemptyset( &action.sa_mask );
	struct sigaction oldIll, oldFpe;
	sigaction( SIGILL, &action, &oldIll );
	sigaction( SIGFPE, &action, &oldFpe );

	const uint32_t	  mxcsr = GetSseControl();
	sigjmp_buf		  jump;
	// Keeping the outer jump point lets guarded calls nest: after an inner call, faults go to the
	// outer guard again.
	sigjmp_buf *const outer = t_guardJump;
	uint32_t		  code = EXCEPTION_NONE;
	if ( sigsetjmp( jump, 1 ) == 0 ) {
		t_guardJump = &jump;
		fn( arg );
	} else {
		code = t_guardCode;
	}
	t_guardJump = outer;
	SetSseControl( mxcsr );

	sigaction( SIGILL, &oldIll, nullptr );
	sigaction( SIGFPE, &oldFpe, nullptr );
	return code;
}

uint32_t ProbeSseInstruction() {
	return GuardedCall( SseInstruction, nullptr );
}

uint32_t ProbeSseDivideByZero() {
	const uint32_t mxcsr = GetSseControl();
	SetSseControl( ( mxcsr & ~0x0200u ) & ~0x003Fu ); // unmask divide by zero, clear the flags
	const uint32_t code = GuardedCall( SseDivide, nullptr );
	// GuardedCall puts back the unmasked value it found, so the caller's own value is restored
	// here.
	SetSseControl( mxcsr );
	return code;
}

} // namespace win
