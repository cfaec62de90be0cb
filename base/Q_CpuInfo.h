#ifndef BASE_Q_CPUINFO_H
#define BASE_Q_CPUINFO_H

#include <cstdint>

template <unsigned int N>
class Q_FixedString;
typedef Q_FixedString<15> Q_FixedString15;

/*
===============================================================================

	Processor detection and floating-point mode

	Q_CpuInfo finds out once, at engine start-up, what the processor offers
	and what the operating system lets it use. Its one result the rest of the
	engine relies on is whether the SSE unit is usable: it sets the two byte
	switches that choose the vector-unit forms of the math routines.

	SetFloatingPointMode puts the calling thread into the one floating-point
	mode in which every machine computes the same simulation results: SSE
	rounding toward zero with all exceptions masked, flush-to-zero and
	denormals-are-zero off, and the x87 unit at 24-bit precision, rounding
	toward zero, all exceptions masked. It changes only the calling thread.

===============================================================================
*/

// Feature flag bits.
enum cpuFeature_t : uint32_t {
	CPU_CPUID = 1u << 0,		 // the identification instruction runs
	CPU_STANDARD_LEAF = 1u << 1, // leaf 0 reports at least one standard leaf
	CPU_EXTENDED_LEAF = 1u << 2, // extended leaf 0x80000001 exists
	CPU_TSC = 1u << 4,
	CPU_MMX = 1u << 5,
	CPU_CMOV = 1u << 6,
	CPU_3DNOW = 1u << 7,
	CPU_3DNOW_EXT = 1u << 8, // "AuthenticAMD" only
	CPU_MMX_EXT = 1u << 9,
	CPU_SSE = 1u << 10, // SSE present and enabled by the operating system
	CPU_SSE2 = 1u << 11,
	CPU_AMD_K6 = 1u << 12, // AMD signature low 12 bits in 0x588 to 0x5FF
	CPU_MTRR = 1u << 13,
	CPU_SSE_EXCEPTIONS = 1u << 17 // the operating system delivers SSE exceptions
};

// The control word SetFloatingPointMode applies: 24-bit precision, round toward
// zero, projective infinity, all six exceptions masked.
constexpr uint32_t FP_MODE_CONTROL_WORD = 0xA031F;
constexpr uint32_t FP_MODE_CONTROL_MASK = 0xFFFFF;

// What the detection asks the processor; tests substitute their own answers.
class Q_CpuProbe {
public:
	virtual ~Q_CpuProbe() = default;
	// Runs the identification instruction; false when it faults.
	virtual bool CpuId( uint32_t leaf, uint32_t regs[4] ) const = 0;
	// Runs an SSE register instruction; false on an illegal-instruction fault.
	virtual bool SseRuns() const = 0;
	// Divides by zero in the SSE unit with that exception unmasked:
	// -1 illegal instruction, 1 the exception arrived, 0 no fault.
	virtual int	 SseDivideFault() const = 0;
};

class Q_CpuInfo {
public:
	// Runs the detection on this processor, sets the floating-point mode and the SIMD switches.
	static void Init();
	// Runs the detection with the given probe's answers.
	static void Init( const Q_CpuProbe &probe );
	// Frees the vendor name; flags, signature and control word become 0.
	static void Kill();

	// Returns true when SSE is present and enabled by the operating system.
	static bool					  HasSse();
	// Returns the feature flag bits.
	static uint32_t				  GetFeatures();
	// Returns EAX of identification leaf 1 (stepping, model, family).
	static uint32_t				  GetSignature();
	// Returns the control word the last SetFloatingPointMode left.
	static uint32_t				  GetControlWord();
	// Returns the 12-character vendor identification, or null before Init and after Kill.
	static const Q_FixedString15 *GetVendor();

	// The probe that asks the real processor.
	static const Q_CpuProbe &HostProbe();
};

// Sets the lockstep floating-point mode on the calling thread.
void SetFloatingPointMode();
// Returns true when the calling thread is in the mode SetFloatingPointMode sets.
bool IsFloatingPointModeSet();

// Byte switches that choose the vector-unit forms of the vector and matrix
// routines; 0 at load, set by Q_CpuInfo::Init.
extern unsigned char g_UseSimdVectors;
extern unsigned char g_UseSimdMatrices;

#endif
