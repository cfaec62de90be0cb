#include "tools/SampleBridge.h"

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
	const CollisionMeshSource deck = SampleBridgeDeck();
	MeshForm				  form;
	form.name = "BridgeDeck";
	form.flags = MESH_FLAG_COLLISION_A;
	MeshComponentForm &positions = form.components[MESH_POSITIONS];
	positions.values.vectors = deck.positions;
	for ( const int32_t r : deck.remap ) {
		positions.vertexMap.push_back( r );
	}
	form.hasTriangleValues = true;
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
SampleBridgeRouteTables
============
*/
std::vector<uint8_t> SampleBridgeRouteTables() {
	ByteSink sink;
	WriteRouteTables( sink, BuildRouteTables( SampleBridgeDeck() ) );
	return sink.bytes;
}
