#ifndef PLATFORM_WIN_HOSTLEAKSCOPE_H
#define PLATFORM_WIN_HOSTLEAKSCOPE_H

/*
===============================================================================

	Marks the allocations of host libraries (the OpenGL driver that the video
	host loads and unloads) as not ours while the leak checker runs, so that a
	sanitised test reports only the program's own leaks. Nothing in other builds.

===============================================================================
*/

// g++ announces AddressSanitizer with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined( __SANITIZE_ADDRESS__ )
#define QZ_HOST_LEAK_ASAN 1
#elif defined( __has_feature )
#if __has_feature( address_sanitizer )
#define QZ_HOST_LEAK_ASAN 1
#endif
#endif

#if defined( QZ_HOST_LEAK_ASAN ) && __has_include( <sanitizer/lsan_interface.h> )
#include <sanitizer/lsan_interface.h>
#define QZ_HOST_LEAK_SCOPE() __lsan::ScopedDisabler qzHostLeakScope
#else
#define QZ_HOST_LEAK_SCOPE() ( (void)0 )
#endif

#endif
