#ifndef SCRIPT_SCRIPTEXPORTSUPPORT_H
#define SCRIPT_SCRIPTEXPORTSUPPORT_H

#include <cstdint>

// The game time (ms) seconds from now: the milliseconds cut toward zero as the simulation converts,
// added as unsigned 32-bit.
uint32_t ScriptTimerEnd( float seconds );

#endif
