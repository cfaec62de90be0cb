/*
 * Keeps a fixed pool of pointer sprites on a free and a used list and draws each as one quad.
 * InitPool has to succeed before Create, which moves the head of the free list to the used list;
 * Destroy moves it back. A sprite takes image and size from its cursor resource in Refresh, and
 * SetPosition looks the resource up again for the hotspot.
 */
#include "ui/Q_CursorSprite.h"

#include "render/device/Q_Rasterizer.h"

namespace {

Q_CursorSprite		   g_CursorSprites[Q_CursorSprite::POOL_SIZE];
Q_List<Q_CursorSprite> g_FreeSprites( Q_CursorSprite::POOL_SIZE, Q_CursorSprite::POOL_SIZE );
Q_List<Q_CursorSprite> g_UsedSprites( Q_CursorSprite::POOL_SIZE, Q_CursorSprite::POOL_SIZE );
bool				   g_SpritePoolStarted = false;

} // namespace

Q_CursorSprite::Q_CursorSprite()
	: cursor( nullptr ), image( nullptr ), imageIndex( -1 ), x( 0.0f ), y( 0.0f ), notShown( true ), started( false ) {
	part.SetDepthTest( 1 );
}

Q_CursorSprite::~Q_CursorSprite() {
	// the UV-animation cache is gone by static destruction; the pool's kill released every image
}

/*
===============================================================================

	The pool

===============================================================================
*/

bool Q_CursorSprite::InitPool() {
	if ( g_SpritePoolStarted ) {
		return false;
	}
	// Empties both lists first, so the appends below cannot put a sprite on the free list twice.
	KillPool();
	if ( !Q_CursorManager::Init() ) {
		return false;
	}
	for ( Q_CursorSprite &s : g_CursorSprites ) {
		g_FreeSprites.Append( &s );
	}
	g_SpritePoolStarted = true;
	return true;
}

void Q_CursorSprite::KillPool() {
	// Sprites are reset but not unlinked here, so n->next stays valid; the lists are emptied
	// afterwards.
	for ( Q_List<Q_CursorSprite>::Node *n = g_UsedSprites.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Reset();
	}
	g_UsedSprites.Init( POOL_SIZE, POOL_SIZE );
	g_FreeSprites.Init( POOL_SIZE, POOL_SIZE );
	g_SpritePoolStarted = false;
}

bool Q_CursorSprite::IsPoolStarted() {
	return g_SpritePoolStarted;
}

uint32_t Q_CursorSprite::GetFreeCount() {
	return g_FreeSprites.GetCount();
}

Q_CursorSpriteHandle Q_CursorSprite::Create( Q_CursorHandle c ) {
	Q_CursorSprite *s = Q_List<Q_CursorSprite>::GetData( g_FreeSprites.GetHeadNode() );
	// The sprite leaves the free list only once SetCursor succeeds, so a null cursor costs no
	// slot.
	if ( s == nullptr || !s->SetCursor( c ) ) {
		return nullptr;
	}
	g_FreeSprites.Remove( g_FreeSprites.GetHeadNode() );
	return g_UsedSprites.Append( s );
}

void Q_CursorSprite::Destroy( Q_CursorSpriteHandle handle ) {
	// Fetched before Remove, because the handle is the list node itself.
	Q_CursorSprite *s = Get( handle );
	if ( s == nullptr ) {
		return;
	}
	s->Reset();
	g_UsedSprites.Remove( handle );
	g_FreeSprites.Append( s );
}

/*
===============================================================================

	One sprite

===============================================================================
*/

void Q_CursorSprite::Reset() {
	Q_UVAnimation::Release( image );
	image = nullptr;
	part.SetAnimation( nullptr );
	cursor = nullptr;
	imageIndex = -1;
	x = y = 0.0f;
	// The constructor hides a sprite but a reset shows it, so one made by Create is visible
	// without Show.
	notShown = false;
	started = false;
}

bool Q_CursorSprite::SetCursor( Q_CursorHandle c ) {
	Reset();
	if ( c == nullptr ) {
		return false;
	}
	cursor = c;
	Refresh();
	return true;
}

void Q_CursorSprite::Refresh() {
	const Q_Cursor *c = Q_CursorManager::Get( cursor );
	if ( c == nullptr ) {
		return;
	}
	SetImage( c->Image );
	part.SetAnimation( image );
	part.SetSize( c->Width, c->Height );
}

void Q_CursorSprite::SetImage( int32_t index ) {
	// The same index keeps the reference and the running animation.
	if ( index == imageIndex ) {
		return;
	}
	Q_UVAnimation::Release( image );
	image = nullptr;
	imageIndex = index;
	if ( index != -1 ) {
		image = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	}
	part.SetAnimation( image );
	// Lets the next StartAnimation start the new image's animation.
	started = false;
}

void Q_CursorSprite::SetPosition( float px, float py ) {
	x = px;
	y = py;
	if ( const Q_Cursor *c = Q_CursorManager::Get( cursor ) ) {
		// With x 0.5, width 0.1 and hotspot 0.5 the quad goes to 0.45.
		part.SetPosition( x - c->HotspotX * c->Width, y - c->HotspotY * c->Height );
	}
}

void Q_CursorSprite::SetPixelPosition( int32_t px, int32_t py ) {
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	// An empty render area would divide by zero; the old position stays.
	if ( w != 0 && h != 0 ) {
		SetPosition( static_cast<float>( px ) / static_cast<float>( w ), static_cast<float>( py ) / static_cast<float>( h ) );
	}
}

void Q_CursorSprite::StartAnimation( uint32_t time ) {
	if ( !started ) {
		started = true;
		part.GetAnimator().Start( time );
	}
}

void Q_CursorSprite::UpdateAnimation( uint32_t time ) {
	part.GetAnimator().Update( time );
}

void Q_CursorSprite::Draw() {
	if ( !notShown ) {
		part.Queue();
	}
}
