#ifndef QZ_TOOLS_LOBBYEVENTS_H
#define QZ_TOOLS_LOBBYEVENTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/matchmaking/LobbyLines.h"
#include "platform/matchmaking/Matchmaking.h"

// What a lobby tells one player during a visit of the internet screens, as the kit's events: the login, the
// room's members and chat, a private line, the listed games with their keys (every fourth without a ping or
// with one that is no number, every fifth protected), a join, the launch and a lost connection.
std::vector<mm::event_t> SampleLobbyEvents( uint32_t games, uint32_t members );
// The events as lobby server lines (platform/matchmaking/LobbyLines.h), one per line.
std::string				 WriteLobbyEvents( const std::vector<mm::event_t> &events );

// What one player sends a lobby server during a visit: the welcome, its nickname, the title room and its chat, the
// games listed, then hosting a game (and changing its listing, launching it) or joining game 1, a private line, a
// rename, the room's players, leaving and the goodbye.
std::vector<mm::command_t> SampleLobbyCommands( const std::string &nickname, bool host );
// The commands as lobby server lines, one per line.
std::string				   WriteLobbyCommands( const std::vector<mm::command_t> &commands );

#endif
