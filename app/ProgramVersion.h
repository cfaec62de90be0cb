#ifndef APP_PROGRAMVERSION_H
#define APP_PROGRAMVERSION_H

#include <bit>
#include <cstdint>

// The program's version number (about 0.090004), written into the header of every saved game.
inline constexpr float g_ProgramVersion = std::bit_cast<float>( uint32_t{ 0x3DB85404u } );

#endif
