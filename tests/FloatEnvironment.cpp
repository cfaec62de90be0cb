// Every test program gives each test suite, and each test in it, the floating-point environment it had before it
// started: the game's mode (24-bit precision, round toward zero) set by a fixture or by the engine's start-up
// stays within the suite or test that set it, as when ctest runs that test alone, and a later test of the same
// program rounds as it would there.

#include <cfenv>

#include <gtest/gtest.h>

namespace {

class FloatEnvironmentKeeper : public ::testing::EmptyTestEventListener {
	void OnTestSuiteStart( const ::testing::TestSuite & ) override { std::fegetenv( &suite ); }
	void OnTestSuiteEnd( const ::testing::TestSuite & ) override { std::fesetenv( &suite ); }
	void OnTestStart( const ::testing::TestInfo & ) override { std::fegetenv( &test ); }
	void OnTestEnd( const ::testing::TestInfo & ) override { std::fesetenv( &test ); }

	std::fenv_t suite{};
	std::fenv_t test{};
};

const bool s_keptFloatEnvironment = [] {
	::testing::UnitTest::GetInstance()->listeners().Append( new FloatEnvironmentKeeper );
	return true;
}();

} // namespace
