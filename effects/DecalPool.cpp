/*
 * Turns rows of the decal table into pooled decals, each an engine decal and a culler object at
 * once. CreateDecal takes a free decal from the base manager, gives it a live handle, applies its
 * row and files it with the culler, whose visibility hook then flags it for drawing. Callers hold
 * only handle words, which GetDecal checks against the word now in that slot. Saved entries carry
 * their slot, so that loading claims the same array element and old words resolve again. Init must
 * come before any creation, and it shuts down an earlier set-up first.
 */
#include "effects/DecalPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Q_File.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "render/device/Q_VertexFormat.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"

DecalPool			 g_DecalPool;
DecalPool			 g_MouseDecalPool;
DecalPool			 g_BattleGearDecalPool;
// Read at the moment a decal's textures are applied, so a change here reaches only decals created
// or loaded afterwards.
DecalCloudShadowLook g_DecalCloudShadowLook;
DecalObjectSource	 g_DecalObjectSource;

namespace {

// Indexes both g_DatabaseTables and g_DatabaseTableLengths, so the null test and the range test
// speak of the same table.
constexpr uint32_t DECAL_TABLE = 49;

// Seconds to whole milliseconds, toward zero; a lifetime of exactly -1 stays -1.
uint32_t Milliseconds( float seconds ) {
	// Negative values and NaN fail the comparison and give 0, because casting a float of -1 or
	// below to an unsigned type is undefined. 0.25 gives 250. ApplyType picks out the -1 lifetime
	// before calling this.
	const float ms = seconds * 1000.0f;
	return ms > 0.0f ? static_cast<uint32_t>( ms ) : 0u;
}

// The culler's mark of a visible decal: drawn this frame.
void *MarkDecalVisible( BaseObject *object ) {
	// Decal has two bases at different addresses, so the cast goes by way of Decal. The result is
	// returned as the Q_Decal address because void * carries no type to adjust it later.
	Decal *decal = static_cast<Decal *>( object );
	decal->drawThisFrame = 1;
	return static_cast<Q_Decal *>( decal );
}

} // namespace

// Stricter than the range test in Load: a row inside the table but not marked present also gives
// null, so CreateDecal refuses its type.
const DecalTypeRecord *DecalTypeRow( int32_t type ) {
	if ( type < 0 || g_DatabaseTables[DECAL_TABLE] == nullptr || static_cast<uint32_t>( type ) >= g_DatabaseTableLengths[DECAL_TABLE] ) {
		return nullptr;
	}
	const DecalTypeRecord *row = DatLoader::GetDecalType( type );
	return row->IsPresent() ? row : nullptr;
}

/*
================
Decal::Decal
================
*/
Decal::Decal() : type( NO_TYPE ) {
}

// Takes the decal out of the culling grid before its memory goes.
Decal::~Decal() {
	Decal::Reset();
}

/*
================
Decal::Reset
================
*/
void Decal::Reset() {
	// The decal leaves the grid while its object state is still intact. An object already released
	// is not reset a second time.
	Stop();
	if ( !BaseObject::IsReleased() ) {
		BaseObject::ResetForReuse();
	}
	Q_Decal::Reset();
	type = NO_TYPE;
}

void Decal::Start() {
	if ( !IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
}

void Decal::Stop() {
	// A decal outside the grid is left alone, so the Stop within Reset is harmless after
	// ReleaseDecal has already stopped the decal.
	if ( IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.RemoveObject( this );
	}
}

/*
================
Decal::Update

The culling cell follows a change of the size, the half height or the position.
================
*/
void Decal::Update( uint32_t now ) {
	// The old values are copied first because Q_Decal::Update overwrites them. Comparing
	// afterwards spares the culler a move for every decal that stayed the same in this frame.
	const float	   sizeX = currentSizeX, sizeY = currentSizeY, height = halfHeight;
	const Q_Vector at = Q_Decal::position;
	Q_Decal::Update( now );
	if ( sizeX != currentSizeX || sizeY != currentSizeY || height != halfHeight || at.x != Q_Decal::position.x ||
		 at.y != Q_Decal::position.y || at.z != Q_Decal::position.z ) {
		UpdateCullingCell();
	}
}

// Each base holds its own position. Q_Decal's must be set before UpdateCullingCell, which copies
// it over the object's; otherwise the object would fall back to the old place.
void Decal::SetPosition( const Q_Vector &v ) {
	BaseObject::position = v;
	Q_Decal::position = v;
	UpdateCullingCell();
}

/*
================
Decal::SetScale

The object part keeps the scale (z 1); the decal takes the object's overall scale.
================
*/
void Decal::SetScale( const Q_Vector &v ) {
	// Only x, y and z decide whether anything changed; a call that differs in w alone is ignored.
	if ( v.x == BaseObject::scale.x && v.y == BaseObject::scale.y && v.z == BaseObject::scale.z ) {
		return;
	}
	BaseObject::StoreScale( Q_Vector( v.x, v.y, 1.0f, v.w ) );
	// Read back after the store, so that the decal gets the new scale and not the one before it.
	const Q_Vector overall = BaseObject::GetScale();
	Q_Decal::scale.x = overall.x;
	Q_Decal::scale.y = overall.y;
	UpdateCullingCell();
}

// Works like SetScale but stores the modifier. Both end in BaseObject::GetScale, whose result is
// what the decal part draws with.
void Decal::SetScaleModifier( const Q_Vector &v ) {
	if ( v.x == scaleModifier.x && v.y == scaleModifier.y && v.z == scaleModifier.z ) {
		return;
	}
	BaseObject::StoreScaleModifier( Q_Vector( v.x, v.y, 1.0f, v.w ) );
	const Q_Vector overall = BaseObject::GetScale();
	Q_Decal::scale.x = overall.x;
	Q_Decal::scale.y = overall.y;
	UpdateCullingCell();
}

// The engine decal's position is the master and the object's is a copy. Extents are half sizes: a
// decal of 4 by 6 with half height 1 gives (2, 3, 1). They are written before MoveObject so the
// culler files the new box; an unfiled decal just keeps them.
void Decal::UpdateCullingCell() {
	BaseObject::position = Q_Decal::position;
	cullingExtents = Q_Vector( currentSizeX / 2.0f, currentSizeY / 2.0f, halfHeight, 1.0f );
	if ( IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.MoveObject( this );
	}
}

/*
================
Decal::Save
================
*/
bool Decal::Save( Q_File &file ) const {
	// The order of engine record, object record and type word is the file format, and Load reads
	// it in the same order. The first failed write ends the record.
	if ( !Q_Decal::Save( file ) || !BaseObject::SaveState( file ) ) {
		return false;
	}
	const uint32_t word = static_cast<uint32_t>( type );
	return file.Write( &word, 4, 1, false );
}

/*
================
Decal::Load

A type that is neither -1 nor a row of the table fails the record.
================
*/
bool Decal::Load( Q_File &file ) {
	if ( !Q_Decal::Load( file ) || !BaseObject::LoadState( file ) ) {
		return false;
	}
	int32_t saved = NO_TYPE;
	if ( !file.Read( &saved, 4, 1 ) ) {
		return false;
	}
	// -1 passes and gives a decal without a row. Only the range is tested here, not whether the
	// row is present.
	if ( saved != NO_TYPE && ( saved < 0 || g_DatabaseTables[DECAL_TABLE] == nullptr ||
							   static_cast<uint32_t>( saved ) >= g_DatabaseTableLengths[DECAL_TABLE] ) ) {
		return false;
	}
	type = saved;
	// Only the textures are applied, after the type they depend on is set. ApplyType would put the
	// row's starting sizes, times and alpha over the values just loaded.
	ApplyTypeTextures();
	Start();
	return true;
}

/*
================
Decal::ApplyTypeTextures
================
*/
void Decal::ApplyTypeTextures() {
	const DecalTypeRecord *row = type >= 0 ? DatLoader::GetDecalType( type ) : nullptr;
	if ( row != nullptr && type >= 0 && g_DatabaseTables[DECAL_TABLE] != nullptr &&
		 static_cast<uint32_t>( type ) < g_DatabaseTableLengths[DECAL_TABLE] ) {
		// A negative field5 or field7 names nothing, and that material or texture is then left as
		// it was.
		if ( row->field5 >= 0 ) {
			LoadMaterial( static_cast<uint32_t>( row->field5 ) );
		}
		if ( row->field7 >= 0 ) {
			LoadLayerTexture( static_cast<uint32_t>( row->field7 ), 0 );
		}
		SetStageCallback( 0, Q_Decal::PlanarTexCoords, 0 );
		// Comes after the row's own material so that the cloud-shadow material replaces it.
		// Without a preBuild hook CopyTerrainPan is used, and without a cloudTexture hook layer 1
		// gets a null texture.
		if ( row->field33 != 0 ) {
			const DecalCloudShadowLook &look = g_DecalCloudShadowLook;
			SetMaterial( look.material );
			SetPreBuildCallback( look.preBuild != nullptr ? look.preBuild : Q_Decal::CopyTerrainPan, 0 );
			SetStageCallback( 1, Q_Decal::TerrainTexCoords, 0 );
			SetLayerTexture( look.cloudTexture != nullptr ? look.cloudTexture() : nullptr, 1 );
		}
	}
	// Taken even without a type row. The pointer is the level terrain at this moment, so a decal
	// does not follow a later change of g_LevelTerrain.
	terrain = g_LevelTerrain;
}

/*
================
Decal::ApplyType
================
*/
void Decal::ApplyType() {
	ApplyTypeTextures();
	const DecalTypeRecord *row = DecalTypeRow( type );
	if ( row == nullptr ) {
		return;
	}
	SetAlpha( row->field28, row->field29 );
	SetStartSizeX( row->field8, row->field9 );
	SetStartSizeY( row->field10, row->field11 );
	SetEndSizeX( row->field12, row->field13 );
	SetEndSizeY( row->field14, row->field15 );
	// The time columns are passed with the higher-numbered one first, the reverse of the alpha and
	// size columns above. Keep that order when adding or moving columns.
	SetFadeInDelay( Milliseconds( row->field21 ), Milliseconds( row->field20 ) );
	SetFadeInTime( Milliseconds( row->field23 ), Milliseconds( row->field22 ) );
	// Exactly -1 seconds must bypass Milliseconds, which would turn it into 0. Q_Decal::Update
	// takes a lifetime of -1 as one that never runs out; 2.5 becomes 2500.
	SetLifetime( Milliseconds( row->field25 ), row->field24 == -1.0f ? -1 : static_cast<int32_t>( Milliseconds( row->field24 ) ) );
	SetFadeOutTime( Milliseconds( row->field27 ), Milliseconds( row->field26 ) );
	SetScaleDelay( Milliseconds( row->field17 ), Milliseconds( row->field16 ) );
	SetScaleTime( Milliseconds( row->field19 ), Milliseconds( row->field18 ) );
	sortKey = row->field6;
	level = row->field30;
	neverCull = 1;
	terrainColors = row->field32 != 0 ? 1 : 0;
	allowedOverWater = row->field34 != 0 ? 1 : 0;
	floatOnWater = row->field35 != 0 ? 1 : 0;
	detailFlag = row->field36 != 0 ? 1 : 0;
	noHeightCut = row->field37 != 0 ? 1 : 0;
}

/*
================
DecalPool::~DecalPool
================
*/
DecalPool::~DecalPool() {
	Shutdown();
}

/*
================
DecalPool::Init
================
*/
void DecalPool::Init( uint32_t count_, uint32_t formatCode, uint32_t capacity, Q_DecalWaterTestFunc waterTest,
					  Q_DecalWaterDepthFunc waterDepth, bool noDevice_ ) {
	// A second Init therefore starts from an empty pool, and a count of 0 leaves the pool shut
	// down.
	Shutdown();
	if ( count_ == 0 ) {
		return;
	}
	decals = new Decal[count_];
	arraySize = count_;
	Q_DecalManager::Init( count_, formatCode, capacity, waterTest, waterDepth, noDevice_, false );
	drawOnce = 1;
	for ( uint32_t i = 0; i < count_; i++ ) {
		// The handle's slot equals the array index. GetDecal, ClaimSlot and the saved slot numbers
		// all depend on this.
		decals[i].InitHandle( i, OBJECT_KIND_DECAL );
		RegisterDecal( &decals[i] );
	}
	// Both hooks are global and serve every pool alike. Shutdown leaves them set, so closing one
	// pool does not take them from the others.
	g_DecalProjectionCallback = ProjectOntoObjects;
	g_CullerVisibleHooks[OBJECT_KIND_DECAL] = MarkDecalVisible;
}

bool DecalPool::Init() {
	Init( WORLD_DECALS, FORMAT_CODE, CAPACITY, nullptr, nullptr, false );
	return IsInitialised();
}

/*
================
DecalPool::Shutdown
================
*/
void DecalPool::Shutdown() {
	// the lists hold the array's decals: empty them before the decals go
	usedList.RemoveAll();
	freeList.RemoveAll();
	// Runs each decal's destructor, which takes those still filed out of the culler. Deleting null
	// does nothing, so Shutdown can run again, and the zero arraySize makes every slot lookup
	// fail.
	delete[] decals;
	decals = nullptr;
	arraySize = 0;
	Q_DecalManager::Kill();
}

/*
================
DecalPool::CreateDecal
================
*/
uint32_t DecalPool::CreateDecal( uint32_t startTime, int32_t decalType ) {
	// The row is checked before a decal is taken, so a bad type does not use up a free one.
	if ( !IsInitialised() || DecalTypeRow( decalType ) == nullptr ) {
		return NO_DECAL;
	}
	Q_DecalHandle handle = Q_DecalManager::CreateDecal( startTime );
	if ( handle == nullptr ) {
		return NO_DECAL;
	}
	// The downcast holds because Init registers only elements of this pool's own Decal array.
	Decal *decal = static_cast<Decal *>( handle->data );
	decal->node = handle;
	decal->ActivateHandle();
	// Must precede ApplyType, which finds its row through this member.
	decal->type = decalType;
	decal->ApplyType();
	decal->Start();
	return decal->GetHandleWord();
}

void DecalPool::ReleaseDecal( uint32_t handle ) {
	Decal *decal = GetDecal( handle );
	if ( decal == nullptr ) {
		return;
	}
	decal->Stop();
	decal->ResetForReuse();
	// Kept in a local because the member is cleared first: GetDecal treats a null node as a decal
	// that is not alive.
	Q_DecalHandle node = decal->node;
	decal->node = nullptr;
	Q_DecalManager::ReleaseDecal( node );
}

// The slot is range-checked before it indexes the array. Comparing the whole word then rejects
// stale handles: once a slot is reused, its decal carries a new word and the old one gives null.
Decal *DecalPool::GetDecal( uint32_t handle ) const {
	const ObjectHandle h( handle );
	if ( handle == NO_DECAL || h.IsNone() || h.IsReleased() || h.GetKind() != OBJECT_KIND_DECAL || h.GetSlot() >= arraySize ) {
		return nullptr;
	}
	Decal *decal = &decals[h.GetSlot()];
	return decal->GetHandleWord() == handle && decal->node != nullptr ? decal : nullptr;
}

Q_DecalHandle DecalPool::FindByObjectHandle( uint32_t objectHandle ) {
	if ( objectHandle == ObjectHandle::NONE ) {
		return nullptr;
	}
	// Walks the live list, so the cost grows with the number of live decals; GetDecal goes
	// straight to the slot.
	for ( Q_List<Q_Decal>::Node *n = usedList.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( static_cast<Decal *>( n->data )->GetHandleWord() == objectHandle ) {
			return n;
		}
	}
	return nullptr;
}

/*
================
DecalPool::ClaimSlot

The slot is checked against the array before its decal is looked for in the free list.
================
*/
Decal *DecalPool::ClaimSlot( uint32_t slot ) {
	if ( slot >= arraySize ) {
		return nullptr;
	}
	Decal				  *decal = &decals[slot];
	Q_List<Q_Decal>::Node *found = freeList.FindNode( decal );
	if ( found == nullptr ) {
		return nullptr;
	}
	// Leaves the free list before joining the live one, so a decal is never in both. The node
	// found is spent after this, and the decal keeps the one from Append.
	freeList.Remove( found );
	decal->node = usedList.Append( decal );
	return decal;
}

/*
================
DecalPool::SaveState
================
*/
bool DecalPool::SaveState( Q_File &file ) const {
	return SaveState( file, {} );
}

// leaveOut must be sorted ascending, as the binary search requires; in an unsorted list a handle
// can be missed and its decal saved after all.
bool DecalPool::SaveState( Q_File &file, const std::vector<uint32_t> &leaveOut ) const {
	const auto left = [&leaveOut]( const Q_List<Q_Decal>::Node *n ) {
		return std::binary_search( leaveOut.begin(), leaveOut.end(), static_cast<const Decal *>( n->data )->GetHandleWord() );
	};
	// The count stands before the entries, so it is made in a pass of its own with the same test
	// as the writing loop. With 5 live decals and 2 left out it is 3.
	uint32_t count_ = 0;
	for ( Q_List<Q_Decal>::Node *n = usedList.GetHeadNode(); n != nullptr; n = n->next ) {
		count_ += left( n ) ? 0 : 1;
	}
	if ( !file.Write( &count_, 4, 1, false ) ) {
		return false;
	}
	for ( Q_List<Q_Decal>::Node *n = usedList.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( left( n ) ) {
			continue;
		}
		const Decal	 *decal = static_cast<const Decal *>( n->data );
		const int32_t slot = static_cast<int32_t>( decal->GetHandleWord() & ObjectHandle::SLOT_MASK );
		if ( !file.Write( &slot, 4, 1, false ) || !decal->Save( file ) ) {
			return false;
		}
	}
	return true;
}

/*
================
DecalPool::LoadState

Every saved decal returns to its slot with its handle word. A record whose handle is not its slot's decal
handle fails the block, as does a slot that is outside the pool or not free; a failed block leaves the
pool empty.
================
*/
bool DecalPool::LoadState( Q_File &file ) {
	ReleaseAll();
	// A node left over from before the release would make GetDecal take a free decal for a live
	// one.
	for ( uint32_t i = 0; i < arraySize; i++ ) {
		decals[i].node = nullptr;
	}
	uint32_t saved = 0;
	if ( !file.Read( &saved, 4, 1 ) ) {
		return false;
	}
	uint64_t   position = 0, size = 0;
	// When the file cannot tell its size or position, only the count is tested against the array:
	// 3001 entries fail in a pool of 3000. The product is formed in 64 bits so a huge count cannot
	// wrap to a small one.
	const bool sized = file.Tell( &position ) && file.GetSize64( &size ) && size >= position;
	if ( saved > arraySize || ( sized && static_cast<uint64_t>( saved ) * MIN_ENTRY_BYTES > size - position ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < saved; i++ ) {
		int32_t slot = -1;
		// A slot saved twice fails here as well, since its decal has left the free list by the
		// second claim.
		Decal  *decal = file.Read( &slot, 4, 1 ) && slot >= 0 ? ClaimSlot( static_cast<uint32_t>( slot ) ) : nullptr;
		if ( decal == nullptr || !decal->Load( file ) ) {
			ReleaseAll();
			return false;
		}
		// Checked after Load because the handle word comes with the record. GetDecal finds a decal
		// through the slot in its word, so a word naming another slot would never resolve to this
		// one.
		const ObjectHandle h = decal->GetHandle();
		if ( h.IsReleased() || h.GetKind() != OBJECT_KIND_DECAL || h.GetSlot() != static_cast<uint32_t>( slot ) ) {
			ReleaseAll();
			return false;
		}
	}
	return true;
}

/*
================
DecalPool::ProjectOntoObjects

The walkable triangles under the decal's unscaled, unturned rectangle that lie within 1 of its height (all
of them with the no-height-cut byte) are laid into the batch as one triangle list.
================
*/
bool DecalPool::ProjectOntoObjects( Q_Decal *engineDecal, Q_DecalBatch *batch ) {
	if ( engineDecal == nullptr || batch == nullptr || g_DecalObjectSource.collect == nullptr ) {
		return false;
	}
	Decal			   *decal = static_cast<Decal *>( engineDecal );
	const Q_Vector	   &p = engineDecal->position;
	// Position is the rectangle's centre: a decal 4 wide at x 10 collects from 8 to 12.
	const float			hx = engineDecal->currentSizeX / 2.0f, hy = engineDecal->currentSizeY / 2.0f;
	DecalObjectTriangle found[DecalObjectSource::MAX_TRIANGLES];
	const uint32_t		n = g_DecalObjectSource.collect( p.x - hx, p.y - hy, p.x + hx, p.y + hy, found, DecalObjectSource::MAX_TRIANGLES );
	uint32_t			accepted = 0;
	for ( uint32_t i = 0; i < n && i < DecalObjectSource::MAX_TRIANGLES; i++ ) {
		const DecalObjectTriangle &t = found[i];
		// Height is judged at the triangle's centroid. Corners at 0, 0 and 3 give 1, which a decal
		// at height 2 still accepts.
		const float				   cz = ( t.corners[0].z + t.corners[1].z + t.corners[2].z ) / 3.0f;
		if ( ( t.flags & 1u ) != 0 && ( engineDecal->noHeightCut != 0 || std::fabs( cz - p.z ) <= 1.0f ) ) {
			// Accepted triangles are packed to the front of the same array. accepted never exceeds
			// i, so no unread triangle is overwritten.
			found[accepted++] = t;
		}
	}
	if ( accepted == 0 ) {
		return false;
	}
	uint8_t *vertices = static_cast<uint8_t *>(
		batch->Allocate( 3u * accepted, &Q_Decal::GetSharedDecalMaterial(), engineDecal->sortKey, engineDecal->additive != 0, false ) );
	// Without space in the batch the triangles are dropped, yet the result is still true.
	if ( vertices != nullptr ) {
		const Q_VertexFormat &format = batch->GetFormat();
		for ( uint32_t i = 0; i < accepted; i++ ) {
			WriteObjectTriangle( found[i].corners, found[i].normal, *decal, format, vertices + static_cast<size_t>( 3u * i ) * format.stride );
		}
	}
	return true;
}

/*
================
DecalPool::WriteObjectTriangle
================
*/
void DecalPool::WriteObjectTriangle( const Q_Vector corners[3], const Q_Vector &normal, const Decal &decal, const Q_VertexFormat &format,
									 uint8_t *vertices ) {
	const Q_Vector &p = decal.Q_Decal::position;
	// A size of 0 gives a factor of 0 in place of a division by zero, and the corners then all map
	// to the texture's middle.
	const float		isx = decal.currentSizeX != 0.0f ? 1.0f / decal.currentSizeX : 0.0f;
	const float		isy = decal.currentSizeY != 0.0f ? 1.0f / decal.currentSizeY : 0.0f;
	const float		ca = decal.rotationMatrix[0], sa = decal.rotationMatrix[1];
	Q_Color			diffuse = decal.diffuseColor;
	diffuse.SetAlpha( decal.currentAlpha );
	for ( uint32_t k = 0; k < 3; k++ ) {
		uint8_t	   *v = vertices + static_cast<size_t>( k ) * format.stride;
		// Lifted slightly so the decal does not share its depth with the surface it lies on.
		const float xyz[3] = { corners[k].x, corners[k].y, corners[k].z + 0.01f };
		std::memcpy( v, xyz, sizeof( xyz ) );
		if ( format.element[Q_VertexFormat::ELEMENT_NORMAL] >= 0 ) {
			const float nxyz[3] = { normal.x, normal.y, normal.z };
			std::memcpy( v + format.normalOffset[0], nxyz, sizeof( nxyz ) );
		}
		if ( format.element[Q_VertexFormat::ELEMENT_DIFFUSE] >= 0 ) {
			std::memcpy( v + format.diffuseOffset, &diffuse.value, 4 );
		}
		if ( format.element[Q_VertexFormat::ELEMENT_SPECULAR] >= 0 ) {
			std::memcpy( v + format.specularOffset, &decal.specularColor.value, 4 );
		}
		// For a decal 4 wide at x 10, unturned, a corner at x 12 has du 0.5 and so u 1. Triangles
		// are not cut to the rectangle, so corners beyond it get coordinates outside 0..1.
		if ( format.texCoordDimension[0] >= 2 ) {
			const float du = ( xyz[0] - p.x ) * isx, dv = ( xyz[1] - p.y ) * isy;
			const float uv[2] = { 0.5f + du * ca + dv * sa, 0.5f - du * sa + dv * ca };
			std::memcpy( v + format.texCoordOffset[0], uv, sizeof( uv ) );
		}
	}
}
