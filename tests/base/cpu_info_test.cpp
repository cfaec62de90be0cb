/*
 * Tests the floating-point mode that SetFloatingPointMode puts in force and the processor
 * detection of Q_CpuInfo. The mode belongs to a thread, so one test computes the same values on a
 * worker and on the calling thread and compares exact bit patterns. Detection runs against
 * FakeCpu, which answers as a chosen processor would, and finally against the host. Init also sets
 * the mode on the calling thread, so the fixture restores the floating-point environment after
 * each test.
 */
#include "base/Q_CpuInfo.h"
#include "base/Q_FixedString.h"
#include "base/Q_WorkerThread.h"
#include "platform/win/FloatControl.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace {

// Keeps the test thread's floating-point environment across a test.
class FpModeTest : public ::testing::Test {
protected:
	void SetUp() override { std::fegetenv( &saved ); }
	// Kill clears the detected features, so the next test does not see those of a fake processor.
	void TearDown() override {
		std::fesetenv( &saved );
		Q_CpuInfo::Kill();
	}
	std::fenv_t saved;
};

// Gives the raw bits of a float, so that results one unit in the last place apart compare as
// different.
uint32_t Bits( float f ) {
	uint32_t b;
	std::memcpy( &b, &f, 4 );
	return b;
}

struct FpResults {
	bool	 modeSet = false;
	uint32_t third = 0;
	uint32_t sum = 0;
	int32_t	 converted = 0;
	bool	 divideByZeroIsInfinite = false;
};

// Computes in the calling thread's mode; volatile operands keep the compiler from folding.
void Compute( FpResults &r ) {
	volatile float one = 1.0f, three = 3.0f, big = 16777216.0f, small = 3.0f, zero = 0.0f, frac = 2.75f;
	r.modeSet = IsFloatingPointModeSet();
	r.third = Bits( one / three );
	r.sum = Bits( big + small ); // 16777219 lies between floats 16777218 and 16777220
	// This conversion rounds by the current SSE mode, where a C++ cast would truncate in any mode:
	// 2.75 gives 2 toward zero and 3 to nearest.
	r.converted = _mm_cvtss_si32( _mm_set_ss( frac ) );
	r.divideByZeroIsInfinite = std::isinf( one / zero );
}

// Runs on the worker. The first argument carries the address of an FpResults, which has to outlive
// the call.
void SetModeAndCompute( uintptr_t results, uintptr_t ) {
	SetFloatingPointMode();
	Compute( *reinterpret_cast<FpResults *>( results ) );
}

// One third lies between these two neighbouring floats and closer to the upper one, so the last
// bit tells the rounding mode.
constexpr uint32_t THIRD_TOWARD_ZERO = 0x3EAAAAAA;
constexpr uint32_t THIRD_NEAREST = 0x3EAAAAAB;
constexpr uint32_t SUM_TOWARD_ZERO = 0x4B800001; // 16777218
constexpr uint32_t SUM_NEAREST = 0x4B800002;	 // 16777220

} // namespace

TEST_F( FpModeTest, ModeIsInForceOnAWorkerThreadThatSetItAndOnlyThere ) {
	// Fixes the calling thread's rounding, because the expected values for it below hold only for
	// round to nearest.
	std::fesetround( FE_TONEAREST );
	Q_WorkerThread worker;
	ASSERT_TRUE( worker.Start( false, 1 ) );
	FpResults onWorker;
	ASSERT_TRUE( worker.Call( SetModeAndCompute, reinterpret_cast<uintptr_t>( &onWorker ), 0 ) );
	worker.Stop();

	EXPECT_TRUE( onWorker.modeSet );
	EXPECT_EQ( onWorker.third, THIRD_TOWARD_ZERO );
	EXPECT_EQ( onWorker.sum, SUM_TOWARD_ZERO );
	EXPECT_EQ( onWorker.converted, 2 );
	EXPECT_TRUE( onWorker.divideByZeroIsInfinite );

	// The calling thread keeps its own mode.
	FpResults here;
	Compute( here );
	EXPECT_FALSE( here.modeSet );
	EXPECT_EQ( here.third, THIRD_NEAREST );
	EXPECT_EQ( here.sum, SUM_NEAREST );
	EXPECT_EQ( here.converted, 3 );
}

TEST_F( FpModeTest, ModeSetsBothUnitsAndKeepsTheControlWord ) {
	// Starts from a wrong mode, flushing denormals and rounding up, so the call has to undo both
	// settings.
	win::ControlFp( win::FPC_DN_FLUSH | win::FPC_RC_UP, win::FPC_MCW_DN | win::FPC_MCW_RC );
	SetFloatingPointMode();
	EXPECT_TRUE( IsFloatingPointModeSet() );
	EXPECT_EQ( Q_CpuInfo::GetControlWord(), FP_MODE_CONTROL_WORD );
	const uint32_t mxcsr = win::GetSseControl();
	// 0x7F80 is 0x6000 (round toward zero) plus 0x1F80 (the six exception masks). The low six bits
	// are left out because they are sticky status flags that earlier arithmetic may have set.
	EXPECT_EQ( mxcsr & 0xFFC0u, 0x7F80u );					  // round toward zero, all masked, no flush-to-zero
	EXPECT_EQ( mxcsr & 0x0040u, 0u );						  // no denormals-are-zero
	EXPECT_EQ( win::GetX87ControlWord() & 0x1F3Fu, 0x0C3Fu ); // 24-bit, chop, projective, all masked

	// Denormals survive: flush-to-zero is off.
	volatile float tiny = 1e-38f, ten = 10.0f;
	// 1e-38 is already below the smallest normal float, about 1.18e-38, so operand and quotient
	// are both denormal and either flushing mode would give 0.
	EXPECT_NE( tiny / ten, 0.0f );

	// The x87 unit (long double) now divides at single precision toward zero, and by zero without a fault.
	volatile long double one = 1.0L, three = 3.0L, zero = 0.0L;
	const long double	 third = one / three;
	EXPECT_EQ( Bits( static_cast<float>( third ) ), THIRD_TOWARD_ZERO );
	// A quotient kept at higher precision would lose bits in the trip through float and no longer
	// compare equal.
	EXPECT_EQ( third, static_cast<long double>( static_cast<float>( third ) ) ); // no bits beyond 24
	EXPECT_TRUE( std::isinf( one / zero ) );
}

namespace {

// A scripted processor. By default it has one standard and one extended leaf with no feature bits,
// runs SSE and delivers the divide fault; a test overrides what it needs.
struct FakeCpu : Q_CpuProbe {
	bool	 cpuidRuns = true;
	uint32_t leaf0[4] = { 1, 0, 0, 0 };
	uint32_t leaf1[4] = { 0, 0, 0, 0 };
	uint32_t ext0[4] = { 0x80000001u, 0, 0, 0 };
	uint32_t ext1[4] = { 0, 0, 0, 0 };
	bool	 sseRuns = true;
	int		 divideFault = 1;

	void SetVendor( const char *v ) {
		// CPUID returns the vendor text in EBX, EDX, ECX order while the array is ordered EAX,
		// EBX, ECX, EDX, so characters 4 to 7 go to index 3 and 8 to 11 to index 2.
		std::memcpy( &leaf0[1], v + 0, 4 );
		std::memcpy( &leaf0[3], v + 4, 4 );
		std::memcpy( &leaf0[2], v + 8, 4 );
	}
	bool CpuId( uint32_t leaf, uint32_t regs[4] ) const override {
		const uint32_t *src = leaf == 0 ? leaf0 : leaf == 1		  ? leaf1 :
											  leaf == 0x80000000u ? ext0 :
																	ext1;
		std::memcpy( regs, src, 16 );
		return cpuidRuns;
	}
	bool SseRuns() const override { return sseRuns; }
	int	 SseDivideFault() const override { return divideFault; }
};

constexpr uint32_t EDX_TSC = 1u << 4, EDX_MMX = 1u << 23, EDX_CMOV = 1u << 15, EDX_MTRR = 1u << 12;
constexpr uint32_t EDX_SSE = 1u << 25, EDX_SSE2 = 1u << 26;

} // namespace

TEST_F( FpModeTest, DetectionDecodesTheProcessorsAnswers ) {
	struct Case {
		const char *name;
		const char *vendor;
		uint32_t	edx;
		uint32_t	extEdx;
		uint32_t	signature;
		bool		sseRuns;
		int			divideFault;
		uint32_t	expected;
	};
	const uint32_t base = CPU_CPUID | CPU_STANDARD_LEAF | CPU_EXTENDED_LEAF;
	// Extended bit 31 (3DNow) counts for any vendor here, but bits 22 and 30 only for
	// AuthenticAMD, as the first AMD row and the last row show. The SSE bit alone still yields
	// CPU_MMX_EXT when SseRuns says no, but not CPU_SSE.
	const Case	   cases[] = {
			{ "full Intel", "GenuineIntel", EDX_TSC | EDX_MMX | EDX_CMOV | EDX_MTRR | EDX_SSE | EDX_SSE2, 0, 0x6F2, true, 1,
			  base | CPU_TSC | CPU_MMX | CPU_CMOV | CPU_MTRR | CPU_MMX_EXT | CPU_SSE | CPU_SSE2 | CPU_SSE_EXCEPTIONS },
			{ "no SSE", "GenuineIntel", EDX_MMX, 0, 0x633, true, 0, base | CPU_MMX },
			{ "SSE not enabled by the system", "GenuineIntel", EDX_SSE, 0, 0x672, false, -1, base | CPU_MMX_EXT },
			{ "AMD MMX extensions without SSE", "AuthenticAMD", EDX_MMX, ( 1u << 22 ) | ( 1u << 31 ), 0x591, true, 0,
			  base | CPU_MMX | CPU_MMX_EXT | CPU_3DNOW | CPU_AMD_K6 },
			{ "AMD extended 3DNow", "AuthenticAMD", EDX_SSE, ( 1u << 30 ) | ( 1u << 31 ), 0x600, true, 1,
			  base | CPU_MMX_EXT | CPU_SSE | CPU_3DNOW | CPU_3DNOW_EXT | CPU_SSE_EXCEPTIONS },
			{ "other vendor never gets AMD bits", "CyrixInstead", 0, ( 1u << 22 ) | ( 1u << 30 ) | ( 1u << 31 ), 0x58C, true, 0,
			  base | CPU_3DNOW },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		FakeCpu cpu;
		cpu.SetVendor( c.vendor );
		cpu.leaf1[0] = c.signature;
		cpu.leaf1[3] = c.edx;
		cpu.ext1[3] = c.extEdx;
		cpu.sseRuns = c.sseRuns;
		cpu.divideFault = c.divideFault;
		// There is no Kill between the cases, so Init has to replace the features of the previous
		// one completely.
		Q_CpuInfo::Init( cpu );
		EXPECT_EQ( Q_CpuInfo::GetFeatures(), c.expected );
		EXPECT_EQ( Q_CpuInfo::GetSignature(), c.signature );
		const unsigned char simd = ( c.expected & CPU_SSE ) ? 1 : 0;
		EXPECT_EQ( Q_CpuInfo::HasSse(), simd == 1 );
		EXPECT_EQ( g_UseSimdVectors, simd );
		EXPECT_EQ( g_UseSimdMatrices, simd );
		ASSERT_NE( Q_CpuInfo::GetVendor(), nullptr );
		EXPECT_STREQ( Q_CpuInfo::GetVendor()->GetNarrow(), c.vendor );
		EXPECT_TRUE( IsFloatingPointModeSet() );
	}
}

TEST_F( FpModeTest, MissingLeavesAndAFaultingIdentificationLeaveBitsClear ) {
	FakeCpu cpu;
	cpu.cpuidRuns = false;
	// Without a working CPUID there are no features at all, yet the floating-point mode must still
	// be set.
	Q_CpuInfo::Init( cpu );
	EXPECT_EQ( Q_CpuInfo::GetFeatures(), 0u );
	EXPECT_EQ( g_UseSimdVectors, 0 );
	EXPECT_TRUE( IsFloatingPointModeSet() );

	FakeCpu bare;
	bare.SetVendor( "GenuineIntel" );
	// Leaf 0 reports 0 as the highest standard leaf, so the SSE bit in leaf 1 must not be
	// believed.
	bare.leaf0[0] = 0;			// no standard leaves
	bare.leaf1[3] = EDX_SSE;	// not consulted
	bare.ext0[0] = 0x80000000u; // no extended leaves
	bare.divideFault = 0;
	Q_CpuInfo::Init( bare );
	EXPECT_EQ( Q_CpuInfo::GetFeatures(), CPU_CPUID );
	EXPECT_FALSE( Q_CpuInfo::HasSse() );

	Q_CpuInfo::Kill();
	EXPECT_EQ( Q_CpuInfo::GetFeatures(), 0u );
	EXPECT_EQ( Q_CpuInfo::GetControlWord(), 0u );
	EXPECT_EQ( Q_CpuInfo::GetVendor(), nullptr );
}

TEST_F( FpModeTest, HostProcessorHasSseAndDeliversItsExceptions ) {
	Q_CpuInfo::Init();
	const uint32_t f = Q_CpuInfo::GetFeatures();
	EXPECT_EQ( f & ( CPU_CPUID | CPU_STANDARD_LEAF | CPU_SSE | CPU_SSE2 ), CPU_CPUID | CPU_STANDARD_LEAF | CPU_SSE | CPU_SSE2 );
	EXPECT_NE( f & CPU_SSE_EXCEPTIONS, 0u );
	EXPECT_EQ( g_UseSimdVectors, 1 );
	ASSERT_NE( Q_CpuInfo::GetVendor(), nullptr );
	EXPECT_EQ( Q_CpuInfo::GetVendor()->GetLength(), 12u );
	EXPECT_TRUE( IsFloatingPointModeSet() );
	// The probe's unmasked divide left no trace in the mode.
	volatile float one = 1.0f, zero = 0.0f;
	// If the probe had left the divide exception unmasked, this division would fault instead of
	// giving infinity.
	EXPECT_TRUE( std::isinf( one / zero ) );
}
