/*
 * Hands out cloths from a fixed pool and gives model code a table of functions to drive them. Init
 * allocates the pool; a create call moves a cloth from the free list to the active one once its
 * data has loaded, and DestroyCloth moves it back. QueueDraw collects pointers that DrawQueued
 * later turns into items of one shared batch and flushes together. InstallServices fills the table
 * and registers the rigid shape readers, whose shapes CreateBody then uses as templates for
 * colliders. The create and draw calls need Init first, and after Kill every cloth pointer handed
 * out is invalid.
 */
#include "render/cloth/Q_ClothManager.h"

#include "app/PoolLimits.h"
#include "base/Q_ByteReader.h"
#include "base/Q_List.h"
#include "base/Q_Matrix.h"
#include "render/cloth/Q_RigidBody.h"
#include "render/device/Q_RenderBatch.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ClothServices.h"

/*
===============================================================================

	Cloth pools

===============================================================================
*/

Q_Vector g_ClothWind( 0.0f, 0.0f, 0.0f, 0.0f );

namespace {

// Owns the cloths; the three lists only point into this array. Between calls a cloth is in either
// the free or the active list, and the queue may name it as well.
Q_Cloth						*s_pool = nullptr;
uint32_t					 s_poolSize = 0;
Q_List<Q_Cloth>				 s_active;
Q_List<Q_Cloth>				 s_free;
Q_List<Q_Cloth>				 s_queue;
Q_ArchiveHandle				 s_cloths = nullptr;
Q_ArchiveHandle				 s_materials = nullptr;
bool						 s_noBuffers = false;
std::vector<Q_ClothParticle> s_scratch;

Q_RenderBatch &Batch() {
	// A local static is constructed at the first call, so it does not depend on the order in which
	// globals of different sources are initialised.
	static Q_RenderBatch batch;
	return batch;
}

// A refused cloth is cleared and goes back to the front, so that it is the next one handed out.
Q_Cloth *Finish( Q_Cloth *cloth, bool loaded ) {
	if ( loaded ) {
		s_active.Append( cloth );
		return cloth;
	}
	cloth->Clear();
	s_free.Prepend( cloth );
	return nullptr;
}

} // namespace

void Q_ClothManager::Init( Q_ArchiveHandle cloths, Q_ArchiveHandle materials, uint32_t vertexFormat, bool noBuffers ) {
	// Makes a second Init start clean: the old pool is freed before its pointer is overwritten.
	Kill();
	// A configured limit of 0 selects 300 cloths.
	const uint32_t size = g_PoolLimits.cloths != 0 ? g_PoolLimits.cloths : 300;
	s_active.Init( size, 0 );
	s_free.Init( size, 0 );
	s_queue.Init( size, 0 );
	s_pool = new Q_Cloth[size];
	s_poolSize = size;
	for ( uint32_t i = 0; i < size; i++ ) {
		s_pool[i].Clear();
		s_free.Append( &s_pool[i] );
	}
	g_ClothWind = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	s_cloths = cloths;
	s_materials = materials;
	Q_RigidBodyManager::Init();
	s_noBuffers = noBuffers;
	Batch().Release();
	Batch().Clear();
	Batch().Init( vertexFormat, 10, noBuffers );
	g_ClothEnabled = true;
}

void Q_ClothManager::Kill() {
	// The batch is emptied before the cloths, because its items name the cloths' index and vertex
	// buffers.
	Batch().Release();
	Batch().Clear();
	while ( Q_Cloth *cloth = s_active.PopFront() ) {
		cloth->Clear();
	}
	// The lists hold pointers into the pool, so they are emptied before the array is deleted.
	s_queue.RemoveAll();
	s_free.RemoveAll();
	delete[] s_pool;
	s_pool = nullptr;
	s_poolSize = 0;
	s_scratch.clear();
	s_scratch.shrink_to_fit();
	g_ClothWind = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	// Bodies go after the cloths, whose collider lists point at them.
	Q_RigidBodyManager::Kill();
	s_noBuffers = false;
	g_ClothEnabled = true;
}

Q_Cloth *Q_ClothManager::CreateClothFromFile( const Q_String &path ) {
	// From here until Finish the cloth is in neither list. Null comes back both when the pool is
	// used up and when the data is refused.
	Q_Cloth *cloth = s_free.PopFront();
	if ( cloth == nullptr ) {
		return nullptr;
	}
	// The batch's vertex format is passed on so that the cloth creates streams for the elements
	// the batch will draw with.
	return Finish( cloth, cloth->LoadFromFile( path, s_materials, Batch().GetFormat() ) );
}

Q_Cloth *Q_ClothManager::CreateClothFromModelData( uint32_t entry ) {
	Q_Cloth *cloth = s_free.PopFront();
	if ( cloth == nullptr ) {
		return nullptr;
	}
	return Finish( cloth, cloth->LoadFromArchiveEntry( entry, s_cloths, s_materials, Batch().GetFormat() ) );
}

void Q_ClothManager::DestroyCloth( Q_Cloth *cloth ) {
	// Only a cloth found in the active list is destroyed, so null, a foreign pointer or a second
	// destroy does nothing, and no cloth enters the free list twice.
	Q_List<Q_Cloth>::Node *node = cloth != nullptr ? s_active.FindNode( cloth ) : nullptr;
	if ( node == nullptr ) {
		return;
	}
	if ( Q_List<Q_Cloth>::Node *queued = s_queue.FindNode( cloth ) ) {
		s_queue.Remove( queued );
	}
	cloth->Clear();
	s_active.Remove( node );
	// A released cloth joins the back of the free list, so the other free ones are handed out
	// before it is used again.
	s_free.Append( cloth );
}

void Q_ClothManager::ResetAll() {
	for ( Q_List<Q_Cloth>::Node *node = s_active.GetHeadNode(); node != nullptr; node = node->next ) {
		// Texture coordinates are written at once, while indices are only flagged for the next
		// Draw. Positions and normals need nothing here, as Draw rewrites them anyway.
		node->data->FillTextureCoordinates();
		node->data->rebuildIndices = 1;
	}
}

void Q_ClothManager::QueueDraw( Q_Cloth *cloth ) {
	// Only the pointer is kept, so changes made to the cloth between queueing and DrawQueued still
	// show in the picture.
	if ( cloth != nullptr && s_pool != nullptr ) {
		s_queue.Append( cloth );
	}
}

void Q_ClothManager::DrawQueued() {
	if ( !g_ClothEnabled ) {
		// The queue is dropped while cloth is off; otherwise it would grow from frame to frame and
		// old entries would be drawn once cloth is on again.
		s_queue.RemoveAll();
		return;
	}
	if ( s_queue.IsEmpty() ) {
		return;
	}
	while ( Q_Cloth *cloth = s_queue.PopFront() ) {
		// Draw merely adds items to the batch; the Flush after the loop submits them together.
		cloth->Draw( Batch() );
	}
	Batch().Flush();
}

bool Q_ClothManager::IsInitialised() {
	return s_pool != nullptr;
}

uint32_t Q_ClothManager::GetActiveCount() {
	return s_active.GetCount();
}

uint32_t Q_ClothManager::GetFreeCount() {
	return s_free.GetCount();
}

uint32_t Q_ClothManager::GetQueuedCount() {
	return s_queue.GetCount();
}

Q_Cloth *Q_ClothManager::GetActiveCloth( uint32_t index ) {
	Q_List<Q_Cloth>::Node *node = s_active.GetHeadNode();
	// Walks the list from its head, so the cost grows with the index. An index past the end gives
	// null, and destroying a cloth shifts those behind it down by one.
	for ( uint32_t i = 0; node != nullptr && i < index; i++ ) {
		node = node->next;
	}
	return node != nullptr ? node->data : nullptr;
}

Q_RenderBatch &Q_ClothManager::GetBatch() {
	return Batch();
}

std::vector<Q_ClothParticle> &Q_ClothManager::Scratch( uint32_t count ) {
	// Grows but never shrinks until Kill, so the vector can be longer than count and still hold
	// values of an earlier use. It is shared by all callers, and a larger request may move its
	// storage, which invalidates pointers taken before.
	if ( s_scratch.size() < count ) {
		s_scratch.resize( count );
	}
	return s_scratch;
}

/*
===============================================================================

	The models' cloth services

	Node and pin indexes from the models are checked here: outside the
	cloth they read a zero position and change nothing.

===============================================================================
*/

namespace {

Q_Cloth *AsCloth( Q_Cloth *cloth ) {
	// Treats a cloth that is not loaded like null, so callers need a single test.
	return cloth != nullptr && cloth->loaded ? cloth : nullptr;
}

bool IsNode( const Q_Cloth *cloth, int32_t node ) {
	// The sign is tested before the cast, since -1 would otherwise become a huge unsigned number.
	return cloth != nullptr && cloth->loaded && node >= 0 && static_cast<uint32_t>( node ) < cloth->particleCount;
}

Q_RigidBodyShape *AsShape( Q_RigidBody *body ) {
	// An unchecked downcast: the body must really be a Q_RigidBodyShape. Null stays null.
	return static_cast<Q_RigidBodyShape *>( body );
}

void *ReadShape( int32_t type, Q_ByteReader &in ) {
	Q_RigidBodyShape *shape = nullptr;
	switch ( type ) {
		case Q_RigidBodyShape::KIND_SPHERE: shape = new Q_RigidBodySphere; break;
		case Q_RigidBodyShape::KIND_BOX: shape = new Q_RigidBodyBox; break;
		case Q_RigidBodyShape::KIND_CYLINDER: shape = new Q_RigidBodyCylinder; break;
		case Q_RigidBodyShape::KIND_CAPSULE: shape = new Q_RigidBodyCapsule; break;
		default: return nullptr;
	}
	if ( !shape->Load( in ) ) {
		delete shape;
		return nullptr;
	}
	// The pointer passes through void * as a Q_RigidBodyShape, so DestroyShape and CreateBody must
	// cast back to exactly that type and not to the concrete class.
	return static_cast<void *>( shape );
}

void DestroyShape( int32_t, void *shape ) {
	delete static_cast<Q_RigidBodyShape *>( shape );
}

const Q_RigidShapeReader s_shapeReader = { ReadShape, DestroyShape };

Q_Cloth *CreateFromModelData( const Q_Model &model, uint32_t attachment ) {
	const Q_ClothAttachment *entry = model.GetClothAttachment( attachment );
	// A negative index means the attachment has no cloth entry; it is caught before the cast to
	// unsigned.
	if ( entry == nullptr || entry->index < 0 ) {
		return nullptr;
	}
	return Q_ClothManager::CreateClothFromModelData( static_cast<uint32_t>( entry->index ) );
}

void SetColliders( Q_Cloth *cloth, Q_RigidBody *const *bodies, uint32_t count ) {
	if ( cloth == nullptr ) {
		return;
	}
	// Replaces the list and does not add to it, so a count of 0 leaves the cloth without
	// colliders.
	cloth->colliders.clear();
	for ( uint32_t i = 0; i < count; i++ ) {
		cloth->AddCollider( AsShape( bodies[i] ) );
	}
}

uint32_t GetPinCount( const Q_Cloth *cloth ) {
	return cloth != nullptr && cloth->loaded ? static_cast<uint32_t>( cloth->pins.size() ) : 0;
}

int32_t GetPinNode( const Q_Cloth *cloth, uint32_t pin ) {
	// The -1 for a pin out of range can be passed straight on: GetParticlePosition and
	// PlaceParticle treat it as no node.
	return pin < GetPinCount( cloth ) ? static_cast<int32_t>( cloth->pins[pin].node ) : -1;
}

Q_Vector GetParticlePosition( const Q_Cloth *cloth, int32_t node ) {
	if ( !IsNode( cloth, node ) ) {
		return Q_Vector( 0.0f, 0.0f, 0.0f );
	}
	const Q_Vector &p = cloth->particles[node].position;
	return Q_Vector( p.x, p.y, p.z );
}

void PlaceParticle( Q_Cloth *cloth, int32_t node, const Q_Vector &position ) {
	if ( !IsNode( cloth, node ) ) {
		return;
	}
	Q_ClothParticle &p = cloth->particles[node];
	p.position.Set( position.x, position.y, position.z );
	// Velocity and force are zeroed so that a particle put in place does not carry its former
	// motion into the next step.
	p.velocity.Set( 0.0f, 0.0f, 0.0f );
	p.force.Set( 0.0f, 0.0f, 0.0f );
}

void TransformParticles( Q_Cloth *cloth, const Q_Matrix &transform ) {
	if ( AsCloth( cloth ) == nullptr ) {
		return;
	}
	for ( Q_ClothParticle &p : cloth->particles ) {
		// Moves positions only. Velocities and spring rest lengths stay, so a transform that also
		// scales needs a matching ScaleRestLengths, or the springs will pull the cloth back to its
		// former size.
		p.position.TransformPoint( transform );
	}
}

void Simulate( Q_Cloth *cloth, uint32_t milliseconds, bool substeps ) {
	if ( AsCloth( cloth ) != nullptr ) {
		cloth->Simulate( substeps, milliseconds );
	}
}

void SetDiffuse( Q_Cloth *cloth, int32_t mode, const Q_Color &color ) {
	cloth->colors[0] = Q_ColorFloat( color );
	if ( Q_Material *m = cloth->GetMaterial() ) {
		const Q_ColorFloat c( color );
		// The material gets the plain colour at once; the next Draw replaces it with the colour
		// multiplied by its modifier. The cloth must not be null here.
		m->diffuse = { c.r, c.g, c.b, c.a };
		m->SetDiffuseSource( static_cast<uint32_t>( mode ) );
	}
	cloth->colorsChanged = 1;
}

void SetSpecular( Q_Cloth *cloth, int32_t mode, const Q_Color &color ) {
	cloth->colors[1] = Q_ColorFloat( color );
	if ( Q_Material *m = cloth->GetMaterial() ) {
		m->SetSpecularSource( static_cast<uint32_t>( mode ) );
	}
	cloth->colorsChanged = 1;
}

void SetAmbient( Q_Cloth *cloth, int32_t mode, const Q_Color &color ) {
	cloth->colors[2] = Q_ColorFloat( color );
	if ( Q_Material *m = cloth->GetMaterial() ) {
		const Q_ColorFloat c( color );
		m->specular = { c.r, c.g, c.b, c.a };
		m->SetAmbientSource( static_cast<uint32_t>( mode ) );
	}
	cloth->colorsChanged = 1;
}

void SetOpacity( Q_Cloth *cloth, float alpha ) {
	cloth->SetOpacity( alpha );
}

void SetTint( Q_Cloth *cloth, const Q_Color &color ) {
	cloth->tint = color;
	cloth->colorsChanged = 1;
}

void SetTintAlpha( Q_Cloth *cloth, float alpha ) {
	cloth->tint.SetAlpha( alpha );
	cloth->colorsChanged = 1;
}

void SetFade( Q_Cloth *cloth, float value ) {
	// Needs no change flag, because Draw passes the value straight to the batch.
	cloth->fade = value;
}

Q_Color GetKeyColor( const Q_Cloth *cloth, uint32_t index ) {
	if ( cloth == nullptr ) {
		return Q_Color( 0xFFFFFFFFu );
	}
	// Keys 0 to 3 are the modifiers of the four material colours and key 4 is the separate colour;
	// any other index reads as opaque white.
	return index < 4 ? cloth->modifiers[index] : ( index == 4 ? cloth->keyColor : Q_Color( 0xFFFFFFFFu ) );
}

void SetKeyColor( Q_Cloth *cloth, uint32_t index, const Q_Color &color ) {
	if ( index < 4 ) {
		// The change flag is not raised here. MarkChanged does that, so several keys can be set
		// before the material is due for an update.
		cloth->modifiers[index] = color;
	} else if ( index == 4 ) {
		cloth->keyColor = color;
	}
}

void SetKeyFactor( Q_Cloth *cloth, float factor ) {
	cloth->secondFactor = factor;
}

void MarkChanged( Q_Cloth *cloth ) {
	cloth->colorsChanged = 1;
}

float GetScale( const Q_Cloth *cloth ) {
	return cloth != nullptr ? cloth->scale : 1.0f;
}

void SetScale( Q_Cloth *cloth, float z ) {
	// Just records the value; the springs are changed separately by ScaleRestLengths.
	cloth->scale = z;
}

void ScaleRestLengths( Q_Cloth *cloth, float factor ) {
	if ( AsCloth( cloth ) == nullptr ) {
		return;
	}
	for ( Q_ClothSpring &s : cloth->springs ) {
		// The factor is relative to the present length and repeated calls multiply: going from
		// scale 2 to scale 3 takes 1.5, not 3.
		s.restLength *= factor;
	}
}

Q_RigidBody *CreateBody( const Q_RigidShapeRecord &record ) {
	if ( record.shape == nullptr || !Q_RigidShapeRecord::IsKnownType( record.type ) ) {
		return nullptr;
	}
	const Q_RigidBodyShape *shape = static_cast<const Q_RigidBodyShape *>( record.shape );
	// The record's type must agree with the shape's own kind, since PlaceBody later chooses its
	// casts by that kind.
	if ( shape->ClassKind() != record.type ) {
		return nullptr;
	}
	return Q_RigidBodyManager::Create( *shape );
}

void DestroyBody( Q_RigidBody *body ) {
	Q_RigidBodyManager::Destroy( AsShape( body ) );
}

void SetBodyScale( Q_RigidBody *body, float scale ) {
	if ( body != nullptr ) {
		AsShape( body )->SetScale( scale );
	}
}

void PlaceBody( Q_RigidBody *body, int32_t type, const Q_Vector &position, const Q_Quaternion &rotation ) {
	Q_RigidBodyShape *shape = AsShape( body );
	// A mismatched type is ignored, because the casts below are valid only for the kind the shape
	// reports.
	if ( shape == nullptr || shape->ClassKind() != type ) {
		return;
	}
	switch ( type ) {
		// A sphere takes just the centre; the rotation has no effect on it.
		case Q_RigidBodyShape::KIND_SPHERE: static_cast<Q_RigidBodySphere *>( shape )->center.Set( position.x, position.y, position.z ); break;
		case Q_RigidBodyShape::KIND_BOX: {
			Q_RigidBodyBox *b = static_cast<Q_RigidBodyBox *>( shape );
			b->box.center.Set( position.x, position.y, position.z );
			b->box.orientation = rotation;
			break;
		}
		case Q_RigidBodyShape::KIND_CYLINDER:
		case Q_RigidBodyShape::KIND_CAPSULE: {
			// Capsules are placed through the cylinder's fields, which relies on
			// Q_RigidBodyCapsule deriving from Q_RigidBodyCylinder.
			Q_RigidBodyCylinder *c = static_cast<Q_RigidBodyCylinder *>( shape );
			c->center.Set( position.x, position.y, position.z );
			c->orientation = rotation;
			break;
		}
		default: break;
	}
}

} // namespace

void Q_ClothManager::InstallServices() {
	Q_ClothServices &s = g_ClothServices;
	s.createFromModelData = CreateFromModelData;
	s.createFromFile = CreateClothFromFile;
	s.destroy = DestroyCloth;
	s.setUpMaterial = []( Q_Cloth *cloth ) {
		if ( AsCloth( cloth ) != nullptr ) {
			cloth->ApplyMaterial( true );
		}
	};
	s.setColliders = SetColliders;
	s.getPinCount = GetPinCount;
	s.getPinNode = GetPinNode;
	s.getParticlePosition = GetParticlePosition;
	s.placeParticle = PlaceParticle;
	s.transformParticles = TransformParticles;
	s.simulate = Simulate;
	s.queueDraw = QueueDraw;
	s.setDiffuse = SetDiffuse;
	s.setSpecular = SetSpecular;
	s.setAmbient = SetAmbient;
	s.setOpacity = SetOpacity;
	s.setTint = SetTint;
	s.setTintAlpha = SetTintAlpha;
	s.setFade = SetFade;
	s.getKeyColor = GetKeyColor;
	s.setKeyColor = SetKeyColor;
	s.setKeyFactor = SetKeyFactor;
	s.markChanged = MarkChanged;
	s.getScale = GetScale;
	s.setScale = SetScale;
	s.scaleRestLengths = ScaleRestLengths;
	s.createBody = CreateBody;
	s.destroyBody = DestroyBody;
	s.setBodyScale = SetBodyScale;
	s.placeBody = PlaceBody;
	// One reader pair serves all four types, as ReadShape is told the type and picks the class.
	// The table keeps a pointer to s_shapeReader, which is static and so outlives every model.
	for ( int32_t type : { 0, 1, 3, 4 } ) {
		Q_RigidShapeRecord::SetShapeReader( type, &s_shapeReader );
	}
}

// The shape readers stay: the template shapes of models still cached are given back through them.
void Q_ClothManager::UninstallServices() {
	g_ClothServices = Q_ClothServices{};
}
