#ifndef PLATFORM_WIN_FLOATCONTROL_H
#define PLATFORM_WIN_FLOATCONTROL_H

#include <cstdint>

/*
===============================================================================

	Floating-point control word

	ControlFp reads and changes the calling thread's floating-point control
	in one abstract encoding that covers both units: exception masks, rounding
	and denormal handling go to the SSE control register and the x87 control
	word, precision and infinity control to the x87 unit only.

===============================================================================
*/

namespace win {

// Exception masks (a set bit masks the exception).
inline constexpr uint32_t FPC_EM_INEXACT = 0x00000001;
inline constexpr uint32_t FPC_EM_UNDERFLOW = 0x00000002;
inline constexpr uint32_t FPC_EM_OVERFLOW = 0x00000004;
inline constexpr uint32_t FPC_EM_ZERODIVIDE = 0x00000008;
inline constexpr uint32_t FPC_EM_INVALID = 0x00000010;
inline constexpr uint32_t FPC_EM_DENORMAL = 0x00080000;
inline constexpr uint32_t FPC_MCW_EM = 0x0008001F;
// Rounding.
inline constexpr uint32_t FPC_RC_NEAR = 0x00000000;
inline constexpr uint32_t FPC_RC_DOWN = 0x00000100;
inline constexpr uint32_t FPC_RC_UP = 0x00000200;
inline constexpr uint32_t FPC_RC_CHOP = 0x00000300;
inline constexpr uint32_t FPC_MCW_RC = 0x00000300;
// x87 precision.
inline constexpr uint32_t FPC_PC_64 = 0x00000000;
inline constexpr uint32_t FPC_PC_53 = 0x00010000;
inline constexpr uint32_t FPC_PC_24 = 0x00020000;
inline constexpr uint32_t FPC_MCW_PC = 0x00030000;
// x87 infinity control.
inline constexpr uint32_t FPC_IC_PROJECTIVE = 0x00000000;
inline constexpr uint32_t FPC_IC_AFFINE = 0x00040000;
inline constexpr uint32_t FPC_MCW_IC = 0x00040000;
// SSE denormal handling: keep, or flush results and inputs to zero.
inline constexpr uint32_t FPC_DN_SAVE = 0x00000000;
inline constexpr uint32_t FPC_DN_FLUSH = 0x01000000;
inline constexpr uint32_t FPC_MCW_DN = 0x03000000;

// Sets the bits of newControl selected by mask on the calling thread and returns the resulting control
// word; a mask of 0 only reads it.
uint32_t ControlFp( uint32_t newControl, uint32_t mask );
// Returns the calling thread's x87 control word as the hardware holds it.
uint16_t GetX87ControlWord();
// Returns the calling thread's SSE control and status register.
uint32_t GetSseControl();
// Sets the calling thread's SSE control and status register.
void	 SetSseControl( uint32_t mxcsr );

} // namespace win

#endif
