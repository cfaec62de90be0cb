#ifndef NET_CHAT_H
#define NET_CHAT_H

class Q_String;

// A finished line of the in-game chat entry: "/TEAM " and "/T " go to the allies, "/SAY " to all (the
// allies for a player out of play), "/MSG name text" to the first player whose name begins with the name,
// any other line by the chat default. Prefixes ignore case.
void ParseChatLine( const Q_String &line );

#endif
