#ifndef MENUS_MULTIPLAYERBAR_H
#define MENUS_MULTIPLAYERBAR_H

#include <cstdint>
#include <vector>

#include "base/Q_String.h"
#include "ui/Q_ListControl.h"
#include "ui/UiWindow.h"

/*
===============================================================================

	MultiplayerBar

	State 30 (layout 39): the strip under the lobby interface. Entering it
	pushes the lobby (or the LAN browser without the internet flag) and the
	chat input screen, hidden. It keeps the private conversations, at most
	11 over 12 tabs, each with its own history list, and switches the view
	between the public chat and a conversation shown in the chat input
	screen. Partner names are a stranger's: compared exactly, only shown.

===============================================================================
*/

struct PrivateConversation {
	Q_String partner;
	int32_t	 history = -1; // index of the history list
};

class MultiplayerBar : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 39;
	static constexpr int32_t PUBLIC = 740;
	static constexpr int32_t TAB_COUNT = 12;
	static constexpr int32_t TABS[TAB_COUNT] = { 741, 742, 743, 744, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009 };
	static constexpr int32_t DECORATION[3] = { 492, 493, 494 };
	static constexpr int32_t MAX_CONVERSATIONS = 11;
	static constexpr int32_t TEXT_TITLE = 2905;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	// The conversation histories are copies of the chat input's lines and hold their own font and image
	// references: they go with the window, before the interface's caches do.
	void Unload() override;

	void				 OpenConversation( const Q_String &name );
	void				 ReceivePrivateMessage( const Q_String &sender, const Q_String &text );
	void				 SendPrivateMessage( const Q_String &text );
	void				 CloseConversation( const Q_String &name );
	void				 GetConversationName( int32_t index, Q_String &out ) const;
	void				 SwitchToConversation( int32_t index );
	void				 BackToPublicChat();
	int32_t				 FindConversation( const Q_String &name ) const;
	uint32_t			 GetConversationCount() const { return static_cast<uint32_t>( conversations.size() ); }
	int32_t				 GetSelectedConversation() const { return selectedConversation; }
	bool				 IsInConversation() const { return inConversation; }
	// The history of a conversation index; null outside 0..count-1.
	const Q_ListControl *GetHistory( int32_t index ) const;
	const Q_String		&GetOwnNickname() const { return ownNickname; }

	// Set by whoever enters state 30: the lobby (true) or the LAN browser.
	bool internetMode = false;

private:
	void	  RefreshTabs();
	void	  ResetTabLayers();
	void	  TintAll();
	void	  Tint( int32_t id, bool inUse );
	UiWindow *PublicScreen() const;

	Q_String						 ownNickname;
	int32_t							 selectedConversation = -1;
	bool							 inConversation = false;
	std::vector<PrivateConversation> conversations;
	Q_ListControl					 histories[TAB_COUNT];
};

/*
===============================================================================

	ChatInputDialog

	State 28 (layout 38): the view of one private conversation. The bar
	fills its lines and titles; this screen collects the typed line, closes
	the conversation or goes back to the multiplayer menu.

===============================================================================
*/

class ChatInputDialog : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 38;
	static constexpr int32_t LINES = 781, FIELD = 759, CLOSE = 1021, SEND = 1022, BACK = 1023;
	static constexpr int32_t TITLES[2] = { 1729, 1730 };

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnReturnKey( uint32_t modifiers ) override;

	Q_ListControl *GetLines() const;
	void		   GetTyped( Q_String &out ) const;
	void		   ClearTyped();
};

extern MultiplayerBar  g_MultiplayerBar;
extern ChatInputDialog g_ChatInputDialog;

#endif
