/*
 * Turns a collision deck into the forms the writers take: a drawable mesh, route tables, and a
 * whole model with its mesh. Two functions supply the geometry, BridgeMeshForm converts either
 * deck, and SampleLevelBridgeModel serialises its result into byte buffers. No state is kept
 * between calls; the deck is rebuilt from constants each time.
 */
#include "tools/SampleBridge.h"

#include "tools/ModelWriters.h"
#include "tools/RouteTableWriter.h"

/*
============
SampleBridgeDeck
============
*/
CollisionMeshSource SampleBridgeDeck() {
	return MakeDeckMesh( 236.0f, 252.0f, 256.0f, 260.0f, 1.0f, 5, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 );
}

/*
============
SampleBridgeMeshForm
============
*/
MeshForm SampleBridgeMeshForm() {
	return BridgeMeshForm( SampleBridgeDeck(), "BridgeDeck" );
}

/*
============
SampleBridgeRouteTables
============
*/
std::vector<uint8_t> SampleBridgeRouteTables() {
	ByteSink sink;
	WriteRouteTables( sink, BuildRouteTables( SampleBridgeDeck() ) );
	return sink.bytes;
}

/*
============
SampleLevelBridgeDeck
============
*/
CollisionMeshSource SampleLevelBridgeDeck() {
	// Half extents centre the deck on the origin: x runs from -34 to 34 and y from -4 to 4.
	const float x = SAMPLE_BRIDGE_LENGTH * 0.5f, y = SAMPLE_BRIDGE_WIDTH * 0.5f;
	return MakeDeckMesh( -x, -y, x, y, 0.0f, 5, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 );
}

/*
============
BridgeMeshForm
============
*/
MeshForm BridgeMeshForm( const CollisionMeshSource &deck, const char *name ) {
	MeshForm form;
	form.name = name;
	form.flags = MESH_FLAG_COLLISION_A;
	form.dimensions = { 2 };
	MeshComponentForm &positions = form.components[MESH_POSITIONS];
	positions.values.vectors = deck.positions;
	MeshComponentForm &normals = form.components[MESH_NORMALS];
	normals.values.vectors = { Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) };
	MeshComponentForm &uv = form.components[MESH_TEXTURE_SET_0];
	// Each remap entry becomes one mesh vertex. Entries naming the same position share it but get
	// their own texture pair; all share normal 0.
	for ( const int32_t r : deck.remap ) {
		positions.vertexMap.push_back( r );
		normals.vertexMap.push_back( 0 );
		// The pair index must be taken before the two pushes: with 4 floats stored, the next
		// vertex gets pair 2.
		uv.vertexMap.push_back( static_cast<int32_t>( uv.values.floats.size() / 2 ) );
		const Q_Vector &p = deck.positions[static_cast<size_t>( r )];
		uv.values.floats.push_back( p.x * 0.25f );
		uv.values.floats.push_back( p.y * 0.25f );
	}
	form.hasTriangleValues = true;
	// Triangle corners index the remapped vertices, not the positions, and must fit 16 bits. The
	// values follow the order of the faces, one for each.
	for ( const CollisionMeshFace &face : deck.faces ) {
		for ( const int32_t v : face.vertices ) {
			form.triangles.push_back( static_cast<uint16_t>( v ) );
		}
		form.triangleValues.push_back( static_cast<int32_t>( face.flags ) );
	}
	MeshAnimationForm still;
	still.name = "still";
	form.animations.push_back( still );
	return form;
}

/*
============
SampleLevelBridgeModel
============
*/
SampleModelFiles SampleLevelBridgeModel() {
	SampleModelFiles files;
	files.name = "bridge";
	files.modelEntry = SAMPLE_BRIDGE_MODEL_ENTRY;

	ModelForm	 model;
	MeshSlotForm slot;
	slot.set.levelMap = { 0, 0, 0 };
	slot.set.indices = { static_cast<int32_t>( SAMPLE_BRIDGE_MESH_ENTRY ) };
	slot.weightIndices = { -1 };
	model.meshSlots.push_back( slot );
	model.meshStartFlags.push_back( 1 );
	AnimationForm still;
	still.identifier = 0;
	still.flags = 1; // loops
	VariantForm variant;
	variant.meshTracks = { 0 };
	still.variants.push_back( variant );
	still.totalWeight = 1;
	model.animations.push_back( still );
	model.idMap = { 0 };
	// Kind 0 the bounds box, kind 2 the culling box, both over the deck.
	const float x = SAMPLE_BRIDGE_LENGTH * 0.5f, y = SAMPLE_BRIDGE_WIDTH * 0.5f;
	// Three kinds are needed to reach index 2; kind 1 stays empty.
	model.points.kinds.resize( 3 );
	AttachmentPointForm bounds;
	// Centre and half extents: z runs from 0 to 1 here, and from -1 to 2 in the culling box, which
	// is 1 unit larger on every side.
	bounds.box = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.5f ), Q_Vector( x, y, 0.5f ) );
	model.points.kinds[0].push_back( bounds );
	AttachmentPointForm culling;
	culling.box = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.5f ), Q_Vector( x + 1.0f, y + 1.0f, 1.5f ) );
	model.points.kinds[2].push_back( culling );
	ByteSink modelBytes;
	WriteModel( modelBytes, model );
	files.model = modelBytes.bytes;

	SampleResourceFile deck;
	// Must equal the index in the mesh slot above, or the model would refer to another mesh.
	deck.entry = SAMPLE_BRIDGE_MESH_ENTRY;
	deck.name = "bridge_deck";
	ByteSink meshBytes;
	WriteMesh( meshBytes, BridgeMeshForm( SampleLevelBridgeDeck(), "bridge_deck" ) );
	deck.bytes = meshBytes.bytes;
	files.meshes.push_back( deck );
	return files;
}
