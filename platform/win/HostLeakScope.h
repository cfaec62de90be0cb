#ifndef PLATFORM_WIN_HOSTLEAKSCOPE_H
#define PLATFORM_WIN_HOSTLEAKSCOPE_H

/*
===============================================================================

	Marks the allocations of host libraries (the OpenGL driver that the video
	host loads and unloads) as not ours while the leak checker runs, so that a
	sanitised test reports only the program's own leaks. Nothing in other builds.

===============================================================================
*/

#if defined( __SANITIZE_ADDRESS__ ) && __has_include( <sanitizer/lsan_interface.h> )
#include <sanitizer/lsan_interface.h>
#define QZ_HOST_LEAK_SCOPE() __lsan::ScopedDisabler qzHostLeakScope
#else
#define QZ_HOST_LEAK_SCOPE() ( (void)0 )
#endif

#endif
