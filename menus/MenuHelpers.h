#ifndef MENUS_MENUHELPERS_H
#define MENUS_MENUHELPERS_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_List.h"
#include "base/Q_String.h"
#include "ui/UiWindow.h"

class Q_Control;
class Q_ComboControl;
class Q_ListControl;

/*
===============================================================================

	SceneMenuBackdrop

	State 22's window under every scene-class screen: no controls of its
	own, drawn in the flagged pass, the weather switched on when created;
	its template timeline never runs.

===============================================================================
*/

class SceneMenuBackdrop : public UiWindow {
public:
	SceneMenuBackdrop() { SetDrawnLast( true ); }
	bool Create( int32_t layout ) override;
	void Update( uint32_t ) override {}
};

extern SceneMenuBackdrop g_SceneMenuBackdrop;

// One member of the current chat room.
struct ChatMember {
	Q_String name; // the key, compared exactly
	Q_String address;
	int32_t	 attributes[4] = {};
};

// The members of the current chat room, shared by the lobby screens, in the order they joined.
class ChatMemberList {
public:
	~ChatMemberList() { Clear(); }
	ChatMember *Find( const Q_String &name );
	ChatMember *Find( const ChatMember &entry ) { return Find( entry.name ); }
	bool		Contains( const ChatMember &entry ) { return Find( entry ) != nullptr; }
	// Unlinks the member; the entry stays readable (the caller announces the departure) and is freed at the
	// next Clear. False when no member has the name.
	bool		Remove( const ChatMember &entry );
	// The stored entry: an existing one takes the address, name and first two attributes of the given one.
	ChatMember *Upsert( const ChatMember &entry );
	void		FillListBox( Q_ListControl *list );
	void		Clear();
	uint32_t	GetCount() const { return members.GetCount(); }

private:
	Q_List<ChatMember> members{ 16, 16 };
	Q_List<ChatMember> removed{ 4, 4 };
};

extern ChatMemberList g_ChatMemberList;

namespace MenuHelpers {

static constexpr uint32_t MAX_CHAT_LINES = 31;
static constexpr int32_t  DROP_DOWN_BOX = 952;
static constexpr int32_t  DROP_DOWN_BUTTON = 953;
static constexpr int32_t  DROP_DOWN_OFF = 831;

// Player colour k (0 to 7) from table 20, built on first use; packed 0 outside.
Q_Color GetPlayerColor( int32_t index );
// Forgets the built table (tests).
void	ResetPlayerColors();
// The text of the id in the screen's own text table; empty when absent.
void	GetScreenText( Q_String &out, int32_t textId, const UiWindow &screen );
void	ResetColorPulse();
// Advances the pulse (0.1 a call, back to 0 at pi) and colours the control from red to white by its sine.
void	PulseControlColor( Q_Control *control );
// "<name> message" in the list's colour, or the message alone in yellow without a name; at most 31 lines,
// and the newest stays in view when it was.
void	AddChatLine( const Q_String &name, const Q_String &message, Q_ListControl *list );
void	AddNoticeLine( const Q_String &message, Q_ListControl *list );
// "a.b.c.d" from the highest byte down.
void	FormatIPv4( Q_String &out, uint32_t address );
void	SetDropDownEnabled( Q_ComboControl *dropDown );
void	SetDropDownDisabled( Q_ComboControl *dropDown );

// The host dialogs' game name and password: at most 31 characters each.
static constexpr uint32_t MAX_SESSION_TEXT = 31;
// Prefills a host dialog: the name field from the format with the current profile's name, the password box off,
// the password empty.
void					  PrefillSessionFields( UiWindow &dialog, const Q_String &nameFormat, int32_t nameId, int32_t boxId, int32_t passwordId );
// The host dialog's name, password and password box into the game set-up, the texts cut to their length (and given
// back in name and password).
void					  StoreSessionFields( const UiWindow &dialog, int32_t nameId, int32_t boxId, int32_t passwordId, Q_String &name, Q_String &password );

} // namespace MenuHelpers

// The format's first "%s" takes the name; a format without one is used as it stands.
void FillNameIntoFormat( const Q_String &format, const Q_String &name, Q_String &out );

#endif
