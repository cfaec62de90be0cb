#include "base/Q_CpuInfo.h"

#include "base/Q_FixedString.h"
#include "platform/win/Cpu.h"
#include "platform/win/FloatControl.h"

#include <cstring>

unsigned char g_UseSimdVectors = 0;
unsigned char g_UseSimdMatrices = 0;

namespace {

uint32_t		 s_features = 0;
uint32_t		 s_signature = 0;
uint32_t		 s_controlWord = 0;
Q_FixedString15 *s_vendor = nullptr;

const char AMD_VENDOR[] = "AuthenticAMD";

constexpr uint32_t EDX_TSC = 1u << 4, EDX_MTRR = 1u << 12, EDX_CMOV = 1u << 15, EDX_MMX = 1u << 23;
constexpr uint32_t EDX_SSE = 1u << 25, EDX_SSE2 = 1u << 26;
constexpr uint32_t EXT_MMX_EXT = 1u << 22, EXT_3DNOW_EXT = 1u << 30, EXT_3DNOW = 1u << 31;

class HostCpuProbe : public Q_CpuProbe {
public:
	bool CpuId( uint32_t leaf, uint32_t regs[4] ) const override {
		return win::CpuId( leaf, regs );
	}
	bool SseRuns() const override {
		return win::ProbeSseInstruction() != win::EXCEPTION_ILLEGAL_INSTRUCTION;
	}
	int SseDivideFault() const override {
		const uint32_t code = win::ProbeSseDivideByZero();
		if ( code == win::EXCEPTION_ILLEGAL_INSTRUCTION ) {
			return -1;
		}
		return code == win::EXCEPTION_NONE ? 0 : 1;
	}
};

} // namespace

const Q_CpuProbe &Q_CpuInfo::HostProbe() {
	static const HostCpuProbe probe;
	return probe;
}

void Q_CpuInfo::Init() {
	Init( HostProbe() );
}

/*
========================
Q_CpuInfo::Init

Fills the feature bits from the probe's answers, then sets the floating-point
mode and the SIMD switches. The SSE control register keeps the lockstep mode:
on this platform all float math runs in the SSE unit, so it is not switched to
round-to-nearest with flush-to-zero for the vector routines.
========================
*/
void Q_CpuInfo::Init( const Q_CpuProbe &probe ) {
	s_features = 0;
	s_signature = 0;
	s_controlWord = 0;
	if ( s_vendor != nullptr ) {
		s_vendor->Clear();
	}

	uint32_t regs[4] = {};
	if ( probe.CpuId( 0, regs ) ) {
		s_features |= CPU_CPUID;
	}
	if ( s_features & CPU_CPUID ) {
		char text[13];
		std::memcpy( text + 0, &regs[1], 4 );
		std::memcpy( text + 4, &regs[3], 4 );
		std::memcpy( text + 8, &regs[2], 4 );
		text[12] = '\0';
		if ( s_vendor == nullptr ) {
			s_vendor = new Q_FixedString15;
		}
		s_vendor->AssignNarrow( text );
		const bool amd = std::memcmp( text, AMD_VENDOR, 12 ) == 0;

		if ( regs[0] != 0 ) {
			s_features |= CPU_STANDARD_LEAF;
			uint32_t leaf1[4] = {};
			probe.CpuId( 1, leaf1 );
			s_signature = leaf1[0];
			const uint32_t edx = leaf1[3];
			if ( edx & EDX_TSC ) s_features |= CPU_TSC;
			if ( edx & EDX_MMX ) s_features |= CPU_MMX;
			if ( edx & EDX_CMOV ) s_features |= CPU_CMOV;
			if ( edx & EDX_MTRR ) s_features |= CPU_MTRR;
			if ( edx & EDX_SSE ) s_features |= CPU_MMX_EXT | CPU_SSE;
			if ( edx & EDX_SSE2 ) s_features |= CPU_SSE2;
		}

		uint32_t ext[4] = {};
		probe.CpuId( 0x80000000u, ext );
		if ( ext[0] > 0x80000000u ) {
			s_features |= CPU_EXTENDED_LEAF;
			probe.CpuId( 0x80000001u, ext );
			const uint32_t edx = ext[3];
			if ( edx & EXT_3DNOW ) s_features |= CPU_3DNOW;
			if ( amd ) {
				if ( edx & EXT_3DNOW_EXT ) s_features |= CPU_3DNOW_EXT;
				if ( !( s_features & CPU_MMX_EXT ) && ( edx & EXT_MMX_EXT ) ) s_features |= CPU_MMX_EXT;
				const uint32_t model = s_signature & 0xFFF;
				if ( model >= 0x588 && model < 0x600 ) s_features |= CPU_AMD_K6;
			}
		}

		if ( ( s_features & CPU_SSE ) && !probe.SseRuns() ) {
			s_features &= ~CPU_SSE;
		}

		const int fault = probe.SseDivideFault();
		if ( fault < 0 ) {
			s_features &= ~CPU_SSE_EXCEPTIONS;
		} else if ( fault > 0 ) {
			s_features |= CPU_SSE_EXCEPTIONS;
		}
	}

	SetFloatingPointMode();

	const unsigned char simd = ( s_features & CPU_SSE ) ? 1 : 0;
	g_UseSimdVectors = simd;
	g_UseSimdMatrices = simd;
}

void Q_CpuInfo::Kill() {
	delete s_vendor;
	s_vendor = nullptr;
	s_features = 0;
	s_signature = 0;
	s_controlWord = 0;
}

bool Q_CpuInfo::HasSse() {
	return ( s_features & CPU_SSE ) != 0;
}

uint32_t Q_CpuInfo::GetFeatures() {
	return s_features;
}

uint32_t Q_CpuInfo::GetSignature() {
	return s_signature;
}

uint32_t Q_CpuInfo::GetControlWord() {
	return s_controlWord;
}

const Q_FixedString15 *Q_CpuInfo::GetVendor() {
	return s_vendor;
}

/*
========================
SetFloatingPointMode

24-bit precision, round toward zero, projective infinity, all exceptions
masked, in both units; denormals kept (flush-to-zero and denormals-are-zero
off). The C library's math functions have no switchable SSE2 code here;
transcendental functions of the simulation go through the engine's tables.
========================
*/
void SetFloatingPointMode() {
	win::ControlFp( win::FPC_DN_SAVE, win::FPC_MCW_DN );
	s_controlWord = win::ControlFp( FP_MODE_CONTROL_WORD, FP_MODE_CONTROL_MASK );
}

bool IsFloatingPointModeSet() {
	return ( win::ControlFp( 0, 0 ) & ( FP_MODE_CONTROL_MASK | win::FPC_MCW_DN ) ) == FP_MODE_CONTROL_WORD;
}
