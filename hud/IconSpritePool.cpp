/*
 * Runs a fixed set of timed icons whose uncovered part shrinks like a clock hand sweeping round.
 * An icon moves between the free and the live list; its live-list node is the handle callers hold,
 * and the draw list holds the icons shown since the last Draw. The expected round is Acquire, the
 * icon's setters, then Show before each Draw, while Update advances progress and frees what has
 * finished. Draw turns progress into triangle fans in one shared vertex buffer and empties the
 * draw list. SaveState and LoadState carry the live icons through a saved game by id, and the
 * texture is found again from the image number.
 */
#include "hud/IconSpritePool.h"

#include <cmath>
#include <cstring>

#include "app/DisplaySettings.h"
#include "app/GameClock.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "base/Q_SinTable.h"
#include "effects/engine/Q_UVAnimation.h"
#include "hud/OverlayPrimitives.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"

IconSpritePool g_IconSpritePool;

void ( *IconSprite::clearGearIcon )( int32_t gear ) = nullptr;

namespace {

constexpr uint32_t LOCK_DISCARD = 0x2000;
constexpr uint32_t ADDRESS_CLAMP = 3;
constexpr float	   DEGREES_TO_RADIANS = 3.14159265f / 180.0f;

// Sort order for Reset: ascending id, by comparison rather than subtraction.
int CompareIds( const IconSprite *a, const IconSprite *b ) {
	return a->id < b->id ? -1 : ( a->id > b->id ? 1 : 0 );
}

// Whole pixels (toward zero) less a half.
float Snap( float c ) {
	// For example 10.7 becomes 10 and then 9.5, while -0.3 becomes 0 and then -0.5.
	return std::trunc( c ) - 0.5f;
}

} // namespace

// ---- the icon ----

IconSprite::IconSprite()
	: id( -1 ), x( 0.0f ), y( 0.0f ), width( 0.0f ), height( 0.0f ), image( -1 ), color( OPAQUE_WHITE ), duration( 0 ),
	  rate( 1.0f ), battleGear( -1 ), progress( 0.0f ), texture( nullptr ), uL( 0.0f ), vT( 0.0f ), uR( 0.0f ),
	  vB( 0.0f ), firstVertex( 0 ), triangleCount( 0 ) {}

// Leaves id alone, because it is the icon's fixed place in the pool and the source of its handle
// word. It overwrites the texture and the gear link without giving them up, so Release has to run
// first or the texture reference is lost.
void IconSprite::Init() {
	x = y = width = height = 0.0f;
	image = -1;
	color = OPAQUE_WHITE;
	duration = 0;
	rate = 1.0f;
	battleGear = -1;
	progress = 0.0f;
	texture = nullptr;
	uL = vT = uR = vB = 0.0f;
	firstVertex = triangleCount = 0;
}

// Can be called repeatedly: both steps leave their field at the "none" value, so a second call
// does nothing. It does not move the icon between lists; ReleaseNode does that.
void IconSprite::Release() {
	UnlinkBattleGear();
	if ( texture != nullptr ) {
		Q_TextureManager::ReleaseTexture( texture );
		texture = nullptr;
	}
}

void IconSprite::SetPosition( float newX, float newY ) {
	x = newX;
	y = newY;
}

void IconSprite::SetSize( float newWidth, float newHeight ) {
	width = newWidth;
	height = newHeight;
}

/*
================
IconSprite::SetImage

The first frame's opposite corners as the animation gives them; one reference on its texture, the
animation itself released again.
================
*/
void IconSprite::SetImage( int32_t index ) {
	// The old reference goes first, so every early return below leaves the icon with no texture
	// rather than the previous image's. The texture coordinates keep their former values in those
	// cases.
	if ( texture != nullptr ) {
		Q_TextureManager::ReleaseTexture( texture );
		texture = nullptr;
	}
	image = index;
	if ( index < 0 ) {
		return;
	}
	HQUVANIMATION		 handle = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	const Q_UVAnimation *animation = Q_UVAnimation::Get( handle );
	if ( animation == nullptr ) {
		return;
	}
	Q_UVPair corners[4] = {};
	animation->GetFrameTexCoords( 0, corners, 0, 0 );
	uL = corners[Q_UVAnimation::CORNER_TL].u;
	vT = corners[Q_UVAnimation::CORNER_TL].v;
	uR = corners[Q_UVAnimation::CORNER_BR].u;
	vB = corners[Q_UVAnimation::CORNER_BR].v;
	if ( animation->texture != nullptr ) {
		// The icon takes its own reference before the animation is given up, so its texture does
		// not depend on the animation staying loaded.
		texture = Q_TextureManager::AddReference( animation->texture );
	}
	Q_UVAnimation::Release( handle );
}

// The former gear is told before the new number is stored, even when both are the same gear.
void IconSprite::LinkBattleGear( int32_t gear ) {
	UnlinkBattleGear();
	battleGear = gear;
}

void IconSprite::UnlinkBattleGear() {
	if ( battleGear != -1 && clearGearIcon != nullptr ) {
		clearGearIcon( battleGear );
	}
	battleGear = -1;
}

void IconSprite::Advance( uint32_t elapsed ) {
	// Avoids a division by zero. Init leaves the duration at 0, so a newly acquired icon finishes
	// at the next Update unless SetDuration is called before it.
	if ( duration == 0 ) {
		progress = 1.0f;
		return;
	}
	// With duration 2000 and rate 1, 500 elapsed adds 0.25; rate 2 adds 0.5. The sum may pass 1,
	// which IsDone accepts and WriteFan clamps.
	progress += ( static_cast<float>( elapsed ) / static_cast<float>( duration ) ) * rate;
}

// ---- the pool ----

IconSpritePool::IconSpritePool()
	: initialised( false ), icons( nullptr ), freeList( MAX_ICONS, 0 ), liveList( MAX_ICONS, 0 ), vertexBuffer( nullptr ),
	  material( nullptr ), drawList( MAX_ICONS, 0 ), lastUpdate( 0 ) {}

IconSpritePool::~IconSpritePool() {
	// the device's pools and the battle gear are gone by now: only the memory is given back
	delete[] icons;
	icons = nullptr;
	vertexBuffer = nullptr;
	material = nullptr;
}

/*
================
IconSpritePool::Init
================
*/
bool IconSpritePool::Init() {
	// Makes a repeated Init start from empty lists instead of leaking the former icons.
	Kill();
	icons = new IconSprite[MAX_ICONS];
	for ( uint32_t i = 0; i < MAX_ICONS; i++ ) {
		icons[i].id = static_cast<int32_t>( i );
		freeList.Append( &icons[i] );
	}
	// Set before the device objects are made: it says that the icons exist, not that they can be
	// drawn.
	initialised = true;
	// Without a rasterizer the pool still hands out, times and saves icons; Draw then only empties
	// its list.
	if ( !Q_Rasterizer::IsInitialised() ) {
		return true;
	}
	vertexBuffer = Q_VertexBufferManager::CreateStaticVertexBuffer( MAX_VERTICES, VERTEX_FORMAT, sizeof( OverlayVertex ), true );
	if ( vertexBuffer == nullptr ) {
		return false;
	}
	material = Q_MaterialManager::CreateMaterial();
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( m == nullptr ) {
		material = nullptr;
		return false;
	}
	// Clamping keeps filtering at the icon's border from picking up the opposite edge of the
	// texture.
	m->SetAddressU( 0, ADDRESS_CLAMP );
	m->SetAddressV( 0, ADDRESS_CLAMP );
	return true;
}

/*
================
IconSpritePool::Kill
================
*/
void IconSpritePool::Kill() {
	// The lists point into the icon array, so they are emptied before it is deleted.
	freeList.ClearNodes();
	liveList.ClearNodes();
	drawList.ClearNodes();
	if ( icons != nullptr ) {
		for ( uint32_t i = 0; i < MAX_ICONS; i++ ) {
			icons[i].Release();
		}
		delete[] icons;
		icons = nullptr;
	}
	// Device objects are destroyed only while the rasterizer is up; otherwise the handles are
	// simply forgotten below.
	if ( Q_Rasterizer::IsInitialised() ) {
		if ( vertexBuffer != nullptr ) {
			Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
		}
		if ( material != nullptr ) {
			Q_MaterialManager::DestroyMaterial( material );
		}
	}
	vertexBuffer = nullptr;
	material = nullptr;
	lastUpdate = 0;
	initialised = false;
}

/*
================
IconSpritePool::Reset
================
*/
void IconSpritePool::Reset() {
	// Each pass removes the head node, which is what ends the loop. Going through Release also
	// drops textures and tells linked gears.
	while ( HICONSPRITE n = liveList.GetHeadNode() ) {
		Release( n );
	}
	drawList.ClearNodes();
	freeList.SetCompareFunction( CompareIds );
	// Icons come back in the order they were released; sorting makes Acquire hand out the lowest
	// id first again.
	freeList.Sort( 1 );
	freeList.ClearCompareFunction();
}

HICONSPRITE IconSpritePool::Acquire() {
	IconSprite *icon = freeList.PopFront();
	if ( icon == nullptr ) {
		return nullptr;
	}
	icon->Release();
	icon->Init();
	// The new live node is the handle, so it is good only until the icon is released.
	return liveList.Append( icon );
}

// Unlike Acquire this does not reset the icon; the caller does so, as LoadState does with Release
// and Init.
IconSprite *IconSpritePool::AcquireById( int32_t id ) {
	for ( Q_List<IconSprite>::Node *n = freeList.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->id == id ) {
			IconSprite *icon = n->data;
			freeList.Remove( n );
			liveList.Append( icon );
			return icon;
		}
	}
	return nullptr;
}

// Expects a node of the live list; Release checks that for outside callers. The icon is read from
// the node first, since removing the node ends the handle. It must also leave the draw list, or
// Draw would show a released icon. Appending to the free list's tail makes it the last to be
// reused.
void IconSpritePool::ReleaseNode( HICONSPRITE node ) {
	IconSprite *icon = node->data;
	icon->Release();
	drawList.RemoveValue( icon );
	liveList.Remove( node );
	freeList.Append( icon );
}

/*
================
IconSpritePool::Release

Only a node of the live list: a stale or foreign handle is ignored.
================
*/
void IconSpritePool::Release( HICONSPRITE handle ) {
	IconSprite *icon = ResolvePoolHandle( handle );
	// Compares the node itself and not just the icon, because a draw-list node carries the same
	// icon pointer without being its handle.
	if ( icon == nullptr || liveList.FindNode( icon ) != handle ) {
		return;
	}
	ReleaseNode( handle );
}

/*
================
IconSpritePool::Show

Each icon once a frame: the buffer holds the fans of 32.
================
*/
void IconSpritePool::Show( HICONSPRITE handle ) {
	IconSprite *icon = ResolvePoolHandle( handle );
	if ( icon == nullptr || drawList.FindNode( icon ) != nullptr || drawList.GetCount() >= MAX_ICONS ) {
		return;
	}
	drawList.Append( icon );
}

/*
================
IconSpritePool::Update
================
*/
void IconSpritePool::Update( uint32_t now ) {
	// Zero means no update has happened yet; the interval then starts and ends at now, so a large
	// first clock value does not finish the icons at once.
	if ( lastUpdate == 0 ) {
		lastUpdate = now;
	}
	const uint32_t elapsed = GameClock::TimeDifference( lastUpdate, now );
	for ( HICONSPRITE n = liveList.GetHeadNode(); n != nullptr; ) {
		// Fetched before the icon can be released, since ReleaseNode takes this node out of the
		// list.
		HICONSPRITE next = n->next;
		IconSprite *icon = n->data;
		icon->Advance( elapsed );
		if ( icon->IsDone() ) {
			ReleaseNode( n );
		}
		n = next;
	}
	lastUpdate = now;
}

uint32_t IconSpritePool::GetHandleWord( HICONSPRITE handle ) {
	const IconSprite *icon = ResolvePoolHandle( handle );
	return icon != nullptr ? static_cast<uint32_t>( icon->id + 1 ) : 0u;
}

// The word names the icon and not one use of it: once icon 4 is released and acquired again, word
// 5 finds the new use.
HICONSPRITE IconSpritePool::FindLive( uint32_t word ) const {
	if ( word == 0 ) {
		return nullptr;
	}
	for ( HICONSPRITE n = liveList.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( static_cast<uint32_t>( n->data->id + 1 ) == word ) {
			return n;
		}
	}
	return nullptr;
}

/*
================
IconSpritePool::WriteFan

The centre, the border points counter-clockwise from twelve o'clock up to the one before the clock hand,
then the point where the hand meets the border: the part the hand has not passed yet.
================
*/
void IconSpritePool::WriteFan( IconSprite &icon, uint32_t first, float screenWidth, float screenHeight, void *vertices ) {
	icon.firstVertex = first;
	icon.triangleCount = 0;
	float progress = icon.progress;
	progress = progress < 0.0f ? 0.0f : ( progress > 1.0f ? 1.0f : progress );
	float a = progress * 360.0f;
	if ( a > 360.0f ) {
		a -= 360.0f;
	}
	// Progress 1 gives exactly 360 and stops here with no triangles. Written as a negation so that
	// a NaN progress ends here too, matching IsDone.
	if ( !( a < 360.0f ) ) {
		return; // finished: nothing left to cover
	}
	// Index of the last border point the hand has not reached. At progress 0.25, a is 90 and n is
	// 5: top centre round to the bottom right corner. At progress 0, n is 7 and the whole border
	// is used.
	const int32_t n = 7 - static_cast<int32_t>( a / 45.0f );

	const float x = screenWidth * icon.x, y = screenHeight * icon.y;
	const float w = screenWidth * icon.width, h = screenHeight * icon.height;
	const float uM = ( icon.uL + icon.uR ) / 2.0f, vM = ( icon.vT + icon.vB ) / 2.0f;
	// clang-format off
	const float border[8][4] = {
		{ x + w / 2.0f, y,            uM,      icon.vT },
		{ x,            y,            icon.uL, icon.vT },
		{ x,            y + h / 2.0f, icon.uL, vM      },
		{ x,            y + h,        icon.uL, icon.vB },
		{ x + w / 2.0f, y + h,        uM,      icon.vB },
		{ x + w,        y + h,        icon.uR, icon.vB },
		{ x + w,        y + h / 2.0f, icon.uR, vM      },
		{ x + w,        y,            icon.uR, icon.vT },
	};
	// clang-format on

	float theta = 90.0f - a;
	// The hand runs clockwise from the top while theta runs counter-clockwise from the right: a of
	// 100 gives -10, which becomes 350.
	if ( theta < 0.0f ) {
		theta += 360.0f;
	}
	const float s = TableSin( theta * DEGREES_TO_RADIANS );
	const float c = TableCos( theta * DEGREES_TO_RADIANS );
	float		fx, fy, fu, fv;
	// Picks the side the hand points at. Each case divides by the sine or cosine that is far from
	// zero in its range, so the quotient stays finite. At a of 90 the hand meets the middle of the
	// right side.
	if ( a < 45.0f || a >= 315.0f ) {
		fx = x + w / 2.0f + ( h / 2.0f ) * c / s;
		fy = y;
	} else if ( a < 135.0f ) {
		fx = x + w;
		fy = y + h / 2.0f - ( w / 2.0f ) * s / c;
	} else if ( a < 225.0f ) {
		fx = x + w / 2.0f - ( h / 2.0f ) * c / s;
		fy = y + h;
	} else {
		fx = x;
		fy = y + h / 2.0f + ( w / 2.0f ) * s / c;
	}
	// An icon with no width or height would otherwise divide by zero and put NaN into the texture
	// coordinates.
	const float along = w != 0.0f ? ( fx - x ) / w : 0.0f;
	const float down = h != 0.0f ? ( fy - y ) / h : 0.0f;
	fu = icon.uL + along * ( icon.uR - icon.uL );
	fv = icon.vT + down * ( icon.vB - icon.vT );
	// On the side the hand meets, one coordinate is known exactly, so it replaces the interpolated
	// one and its rounding error.
	if ( a < 45.0f || a >= 315.0f ) {
		fv = icon.vT;
	} else if ( a < 135.0f ) {
		fu = icon.uR;
	} else if ( a < 225.0f ) {
		fv = icon.vB;
	} else {
		fu = icon.uL;
	}

	OverlayVertex *v = static_cast<OverlayVertex *>( vertices ) + first;
	SetOverlayVertexDefaults( v, static_cast<uint32_t>( n ) + 3 );
	auto put = [&icon]( OverlayVertex &out, float px, float py, float u, float tv ) {
		out.x = Snap( px );
		out.y = Snap( py );
		out.color = icon.color;
		out.u = u;
		out.v = tv;
	};
	put( v[0], x + w / 2.0f, y + h / 2.0f, uM, vM );
	for ( int32_t i = 0; i <= n; i++ ) {
		put( v[1 + i], border[i][0], border[i][1], border[i][2], border[i][3] );
	}
	put( v[n + 2], fx, fy, fu, fv );
	// A fan has two vertices more than triangles: with n 5 there are 8 vertices and 6 triangles,
	// with n 7 the full 10 and 8.
	icon.triangleCount = static_cast<uint32_t>( n ) + 1;
}

/*
================
IconSpritePool::Draw
================
*/
void IconSpritePool::Draw() {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	Q_Material	   *m = Q_MaterialManager::GetMaterial( material );
	if ( drawList.IsEmpty() || vb == nullptr || m == nullptr || !Q_Rasterizer::IsInitialised() ) {
		// The list is emptied on every way out of Draw, because Show asks for one frame only.
		drawList.ClearNodes();
		return;
	}
	void *vertices = vb->LockAll( LOCK_DISCARD );
	if ( vertices == nullptr ) {
		drawList.ClearNodes();
		return;
	}
	uint32_t width = 0, height = 0;
	g_DisplaySettings.GetResolution( width, height );
	uint32_t k = 0;
	for ( HICONSPRITE n = drawList.GetHeadNode(); n != nullptr && k < MAX_ICONS; n = n->next, k++ ) {
		// Each icon owns a fixed slot of ten vertices, so the fourth starts at vertex 30 however
		// few the earlier ones used.
		WriteFan( *n->data, k * FAN_VERTICES, static_cast<float>( width ), static_cast<float>( height ), vertices );
	}
	vb->Unlock();

	// The previous state is kept and put back after the last fan.
	const bool lighting = Q_Rasterizer::EnableLighting( false );
	Q_Rasterizer::SetMaterial( *m );
	for ( HICONSPRITE n = drawList.GetHeadNode(); n != nullptr; n = n->next ) {
		const IconSprite &icon = *n->data;
		if ( icon.triangleCount == 0 ) {
			continue;
		}
		m->SetTexture( 0, icon.texture );
		// The material was set once above; between icons only the texture changes.
		m->SetAsCurrentMaterialTextureOnly( 0 );
		Q_Rasterizer::DrawTriangleFan( vertexBuffer, icon.triangleCount, icon.firstVertex );
	}
	// the material keeps no texture: an icon's texture may be released before the next draw
	m->SetTexture( 0, nullptr );
	Q_Rasterizer::EnableLighting( lighting );
	drawList.ClearNodes();
}

/*
================
IconSpritePool::SaveState / LoadState
================
*/
namespace {

// Copies the bits, so positions and sizes return from a saved game exactly as they were.
uint32_t IconFloatBits( float f ) {
	uint32_t w = 0;
	std::memcpy( &w, &f, 4 );
	return w;
}

float IconBitsFloat( uint32_t w ) {
	float f = 0.0f;
	std::memcpy( &f, &w, 4 );
	return f;
}

} // namespace

bool IconSpritePool::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	// A pool that is not set up still writes a count of 0 and the time below, so the block keeps
	// its shape for LoadState.
	out.WriteU32( initialised ? liveList.GetCount() : 0u );
	for ( const Q_ListNode<IconSprite *> *n = initialised ? liveList.GetHeadNode() : nullptr; n != nullptr; n = n->next ) {
		const IconSprite &i = *n->data;
		// The id goes out twice, as key and as field, and LoadState rejects a record where they
		// differ. The order here must match the reads there, and the twelve values of four bytes
		// make up the 48 given there as the record size.
		out.WriteS32( i.id );
		out.WriteS32( i.id );
		out.WriteU32( IconFloatBits( i.x ) );
		out.WriteU32( IconFloatBits( i.y ) );
		out.WriteU32( IconFloatBits( i.width ) );
		out.WriteU32( IconFloatBits( i.height ) );
		out.WriteS32( i.image );
		out.WriteU32( i.color );
		out.WriteU32( i.duration );
		out.WriteFloat( i.rate );
		out.WriteS32( i.battleGear );
		out.WriteFloat( i.progress );
	}
	out.WriteU32( lastUpdate );
	return out.Flush();
}

bool IconSpritePool::LoadState( Q_File &file, void ( *linkGear )( int32_t gear, uint32_t word ) ) {
	if ( !initialised && !Init() ) {
		return false;
	}
	// Frees every icon, so the saved ids can be claimed again.
	Reset();
	Q_ByteReader in( file );
	uint32_t	 count = 0;
	if ( !in.ReadCountMax( count, MAX_ICONS, 48 ) ) {
		return false;
	}
	for ( uint32_t k = 0; k < count; k++ ) {
		int32_t	 key = -1, id = -1, image = -1, gear = -1;
		uint32_t w[4] = {}, color = 0, duration = 0;
		float	 rate = 1.0f, progress = 0.0f;
		in.ReadS32( key );
		in.ReadS32( id );
		for ( uint32_t &x : w ) {
			in.ReadU32( x );
		}
		in.ReadS32( image );
		in.ReadU32( color );
		in.ReadU32( duration );
		in.ReadFloat( rate );
		in.ReadS32( gear );
		in.ReadFloat( progress );
		// Checked once the whole record is read and before any of it is used. On failure Reset
		// also takes back the icons loaded so far, so no half-loaded set stays live.
		if ( !in.IsOk() || key != id ) {
			Reset();
			return false;
		}
		IconSprite *icon = AcquireById( id );
		// Happens for an id outside the pool or one that appeared earlier in the block; the record
		// is already consumed, so the next one still lines up.
		if ( icon == nullptr ) {
			continue; // not free: read past
		}
		icon->Release();
		icon->Init();
		icon->SetPosition( IconBitsFloat( w[0] ), IconBitsFloat( w[1] ) );
		icon->SetSize( IconBitsFloat( w[2] ), IconBitsFloat( w[3] ) );
		icon->SetImage( image );
		icon->SetColor( color );
		icon->SetDuration( duration );
		icon->SetRate( rate );
		// Must follow Init, which sets progress to 0; the wipe resumes where it was saved.
		icon->progress = progress;
		if ( gear != -1 ) {
			// Stored directly, as Init has just left no earlier link to undo.
			icon->battleGear = gear;
			if ( linkGear != nullptr ) {
				linkGear( gear, static_cast<uint32_t>( id + 1 ) );
			}
		}
	}
	// The next Update measures from the saved time, so the clock passed to it has to continue from
	// the saved game's.
	in.ReadU32( lastUpdate );
	if ( !in.IsOk() ) {
		Reset();
		return false;
	}
	return true;
}
