#ifndef PLATFORM_WIN_CPU_H
#define PLATFORM_WIN_CPU_H

#include <cstdint>

/*
===============================================================================

	Processor identification and guarded probes

	The probes run one instruction sequence inside a guard: a fault is caught
	and reported as an exception code instead of ending the process.

===============================================================================
*/

namespace win {

inline constexpr uint32_t EXCEPTION_NONE = 0;
inline constexpr uint32_t EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
inline constexpr uint32_t EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
inline constexpr uint32_t EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
inline constexpr uint32_t EXCEPTION_FLT_OTHER = 0xC00002B4; // any other floating-point fault

// Runs the identification instruction for leaf (sub-leaf 0) into regs EAX, EBX, ECX, EDX; false when it faults.
bool	 CpuId( uint32_t leaf, uint32_t regs[4] );
// Runs fn(arg) under a guard for illegal-instruction and floating-point faults; returns the fault's code or
// EXCEPTION_NONE. The guard's signal handlers are process-wide: one thread at a time (start-up) may probe.
uint32_t GuardedCall( void ( *fn )( void * ), void *arg );
// Runs an SSE register instruction under a guard; returns the fault's code or EXCEPTION_NONE.
uint32_t ProbeSseInstruction();
// Unmasks the SSE divide-by-zero exception and divides {1, 2, 3, 4} by zero under a guard;
// returns the fault's code or EXCEPTION_NONE. The SSE control register is restored afterwards.
uint32_t ProbeSseDivideByZero();

} // namespace win

#endif
