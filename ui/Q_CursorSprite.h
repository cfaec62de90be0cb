#ifndef UI_Q_CURSORSPRITE_H
#define UI_Q_CURSORSPRITE_H

#include <cstdint>

#include "base/Q_List.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_InterfaceResources.h"

/*
===============================================================================

	Q_CursorSprite

	One drawn pointer: a cursor resource shown as a single depth-tested
	quad of the interface draw list, placed so that the hotspot lies on the
	pointer position. The sprite owns its UV-animation reference, not the
	cursor resource. Sprites come from a pool of 256 started and ended with
	the interface; a handle is the sprite's used-list node.

	Main thread only.

===============================================================================
*/

class Q_CursorSprite;
typedef Q_List<Q_CursorSprite>::Node *Q_CursorSpriteHandle;

class Q_CursorSprite {
public:
	static constexpr uint32_t POOL_SIZE = 256;

	Q_CursorSprite();
	~Q_CursorSprite();
	Q_CursorSprite( const Q_CursorSprite & ) = delete;
	Q_CursorSprite &operator=( const Q_CursorSprite & ) = delete;

	// False when already started; otherwise the cursor cache started and every sprite free.
	static bool					InitPool();
	static void					KillPool();
	static bool					IsPoolStarted();
	static Q_CursorSpriteHandle Create( Q_CursorHandle cursor );
	static void					Destroy( Q_CursorSpriteHandle handle );
	static Q_CursorSprite	   *Get( Q_CursorSpriteHandle handle ) { return Q_List<Q_CursorSprite>::GetData( handle ); }
	static uint32_t				GetFreeCount();

	void		   Reset();
	bool		   SetCursor( Q_CursorHandle cursor );
	void		   Refresh();
	void		   SetImage( int32_t index );
	void		   SetPosition( float x, float y );
	void		   SetPixelPosition( int32_t px, int32_t py );
	void		   StartAnimation( uint32_t time );
	void		   UpdateAnimation( uint32_t time );
	void		   Draw();
	void		   RefreshLayout() { part.UpdateLayout(); }
	void		   SetDepth( float z ) { part.SetDepth( z ); }
	void		   Show() { notShown = false; }
	void		   SetColor( const Q_Color &c ) { part.SetColor( c ); }
	Q_ControlPart &GetPart() { return part; }
	Q_CursorHandle GetCursor() const { return cursor; }
	HQUVANIMATION  GetImageHandle() const { return image; }
	int32_t		   GetImageIndex() const { return imageIndex; }
	bool		   IsShown() const { return !notShown; }

private:
	Q_CursorHandle cursor;
	Q_ControlPart  part;
	HQUVANIMATION  image;
	int32_t		   imageIndex;
	float		   x, y;
	bool		   notShown;
	bool		   started;
};

#endif
