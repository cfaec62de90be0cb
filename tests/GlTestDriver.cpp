// Every test program draws with the software GL driver on its calling thread and without its shader cache's
// writer thread: a driver thread still running at exit crashes the leak checker's tracer under load, after the
// tests themselves passed. Set before main, so that it holds for a test program started by hand as under ctest;
// a value already in the environment is kept.

#include <cstdlib>

namespace {

const bool s_oneThreadedGlDriver = [] {
	setenv( "LP_NUM_THREADS", "0", 0 );
	setenv( "MESA_SHADER_CACHE_DISABLE", "true", 0 );
	return true;
}();

} // namespace
