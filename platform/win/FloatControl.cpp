/*
 * Translates between the abstract control word and the two hardware registers. ControlFp reads
 * both registers, merges the requested bits into the abstract form, then rebuilds and writes both.
 * Cpu.cpp also uses the plain SSE accessors to save and restore the mode around its probes.
 */
#include "platform/win/FloatControl.h"

#include "platform/win/FloatUnit.h"

namespace win {

namespace {

// x87 control word fields.
constexpr uint16_t X87_IM = 0x0001, X87_DM = 0x0002, X87_ZM = 0x0004, X87_OM = 0x0008, X87_UM = 0x0010, X87_PM = 0x0020;
constexpr uint16_t X87_PC_MASK = 0x0300, X87_PC_24 = 0x0000, X87_PC_53 = 0x0200, X87_PC_64 = 0x0300;
constexpr uint16_t X87_RC_MASK = 0x0C00, X87_RC_DOWN = 0x0400, X87_RC_UP = 0x0800, X87_RC_CHOP = 0x0C00;
constexpr uint16_t X87_IC = 0x1000;
// SSE control fields.
constexpr uint32_t SSE_IM = 0x0080, SSE_DM = 0x0100, SSE_ZM = 0x0200, SSE_OM = 0x0400, SSE_UM = 0x0800, SSE_PM = 0x1000;
constexpr uint32_t SSE_RC_MASK = 0x6000, SSE_RC_DOWN = 0x2000, SSE_RC_UP = 0x4000, SSE_RC_CHOP = 0x6000;
constexpr uint32_t SSE_DAZ = 0x0040, SSE_FTZ = 0x8000;

// Exception masks and rounding are read from the SSE register alone, so where the x87 word
// differs, the SSE setting wins and the next ControlFp write copies it to the x87 unit.
uint32_t FromHardware( uint16_t x87, uint32_t sse ) {
	uint32_t c = 0;
	if ( sse & SSE_PM ) c |= FPC_EM_INEXACT;
	if ( sse & SSE_UM ) c |= FPC_EM_UNDERFLOW;
	if ( sse & SSE_OM ) c |= FPC_EM_OVERFLOW;
	if ( sse & SSE_ZM ) c |= FPC_EM_ZERODIVIDE;
	if ( sse & SSE_IM ) c |= FPC_EM_INVALID;
	if ( sse & SSE_DM ) c |= FPC_EM_DENORMAL;
	switch ( sse & SSE_RC_MASK ) {
		case SSE_RC_DOWN: c |= FPC_RC_DOWN; break;
		case SSE_RC_UP: c |= FPC_RC_UP; break;
		case SSE_RC_CHOP: c |= FPC_RC_CHOP; break;
		default: break;
	}
	// The two encodings run in opposite directions: x87 0x0000 is 24-bit precision, 0x00020000 in
	// the abstract word, while x87 0x0300 is 64-bit and gives 0.
	switch ( x87 & X87_PC_MASK ) {
		case X87_PC_24: c |= FPC_PC_24; break;
		case X87_PC_53: c |= FPC_PC_53; break;
		default: c |= FPC_PC_64; break;
	}
	if ( x87 & X87_IC ) c |= FPC_IC_AFFINE;
	// Either bit alone reads as flush, and a later write then sets both.
	if ( sse & ( SSE_FTZ | SSE_DAZ ) ) c |= FPC_DN_FLUSH;
	return c;
}

} // namespace

uint16_t GetX87ControlWord() {
	return ReadX87Control();
}

uint32_t GetSseControl() {
	return ReadSseControl();
}

void SetSseControl( uint32_t mxcsr ) {
	WriteSseControl( mxcsr );
}

uint32_t ControlFp( uint32_t newControl, uint32_t mask ) {
	const uint16_t x87Old = GetX87ControlWord();
	const uint32_t sseOld = GetSseControl();
	// Bits outside mask keep their current value. With newControl 0x0300 and mask 0x0300 just the
	// rounding changes, to chop: 0x0C00 in the x87 word and 0x6000 in the SSE register.
	const uint32_t c = ( FromHardware( x87Old, sseOld ) & ~mask ) | ( newControl & mask );
	if ( mask == 0 ) {
		return c;
	}

	// The managed fields are cleared first because the steps below just OR bits in. Other bits,
	// such as the SSE status flags, carry over.
	uint16_t x87 = static_cast<uint16_t>( x87Old & ~( X87_IM | X87_DM | X87_ZM | X87_OM | X87_UM | X87_PM | X87_PC_MASK | X87_RC_MASK | X87_IC ) );
	uint32_t sse = sseOld & ~( SSE_IM | SSE_DM | SSE_ZM | SSE_OM | SSE_UM | SSE_PM | SSE_RC_MASK | SSE_DAZ | SSE_FTZ );
	if ( c & FPC_EM_INEXACT ) {
		x87 |= X87_PM;
		sse |= SSE_PM;
	}
	if ( c & FPC_EM_UNDERFLOW ) {
		x87 |= X87_UM;
		sse |= SSE_UM;
	}
	if ( c & FPC_EM_OVERFLOW ) {
		x87 |= X87_OM;
		sse |= SSE_OM;
	}
	if ( c & FPC_EM_ZERODIVIDE ) {
		x87 |= X87_ZM;
		sse |= SSE_ZM;
	}
	if ( c & FPC_EM_INVALID ) {
		x87 |= X87_IM;
		sse |= SSE_IM;
	}
	if ( c & FPC_EM_DENORMAL ) {
		x87 |= X87_DM;
		sse |= SSE_DM;
	}
	switch ( c & FPC_MCW_RC ) {
		case FPC_RC_DOWN:
			x87 |= X87_RC_DOWN;
			sse |= SSE_RC_DOWN;
			break;
		case FPC_RC_UP:
			x87 |= X87_RC_UP;
			sse |= SSE_RC_UP;
			break;
		case FPC_RC_CHOP:
			x87 |= X87_RC_CHOP;
			sse |= SSE_RC_CHOP;
			break;
		default: break;
	}
	switch ( c & FPC_MCW_PC ) {
		case FPC_PC_24: x87 |= X87_PC_24; break;
		case FPC_PC_53: x87 |= X87_PC_53; break;
		default: x87 |= X87_PC_64; break;
	}
	if ( c & FPC_IC_AFFINE ) x87 |= X87_IC;
	if ( c & FPC_DN_FLUSH ) sse |= SSE_FTZ | SSE_DAZ;

	// Drop pending x87 exceptions before unmasking any, so that none fires on the next instruction.
	ClearX87Exceptions();
	WriteX87Control( x87 );
	SetSseControl( sse );
	// This is the computed word, not one read back from the hardware.
	return c;
}

} // namespace win
