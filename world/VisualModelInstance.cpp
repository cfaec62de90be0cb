#include "world/VisualModelInstance.h"

#include <algorithm>

#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_Skeleton.h"
#include "world/DynamicModelAttachmentManager.h"

VisualModelWorld g_VisualModelWorld = {};

static Q_ModelManager *s_VisualManager = nullptr;
static Q_ModelManager *s_FogManager = nullptr;

namespace {

constexpr uint32_t kBlock = 3500;

// The shared scratch of the vertex walks: one block of world positions and colours, the unique positions
// of the current mesh (grown once, never per frame).
Q_Vector			  s_Block[kBlock];
uint32_t			  s_BlockColors[kBlock];
std::vector<Q_Vector> s_Unique;

// Instances whose bones are snapped, by the value of their bone callback.
std::vector<VisualModelInstance *> s_Snapped;

// The instance's draw matrix: its scale, then its world matrix.
Q_Matrix DrawMatrix( const Q_ModelInstance &instance ) {
	Q_Matrix m;
	m.Scale( instance.GetScale() );
	m.MultiplyInPlace( instance.GetWorldMatrix() );
	return m;
}

// Every vertex of every drawn mesh (children included) in world space, in blocks of at most 3500;
// `block` gets the mesh instance, the first vertex and the count of each block.
template <class FN>
void ForEachVertexBlock( Q_ModelInstance &instance, FN block ) {
	const Q_Matrix m = DrawMatrix( instance );
	for ( uint32_t i = 0; i < instance.GetMeshCount(); i++ ) {
		Q_MeshInstance *mesh = instance.GetMesh( static_cast<int32_t>( i ) );
		if ( mesh == nullptr || mesh->GetMesh() == nullptr || !instance.IsMeshVisible( static_cast<int32_t>( i ) ) ) {
			continue;
		}
		const Q_MeshComponent &c = mesh->GetMesh()->GetComponent( MESH_POSITIONS );
		if ( c.uniqueCount == 0 ) {
			continue;
		}
		if ( s_Unique.size() < c.uniqueCount ) {
			s_Unique.resize( c.uniqueCount );
		}
		if ( !mesh->GetPositions( s_Unique.data(), static_cast<uint32_t>( s_Unique.size() ) ) ) {
			continue;
		}
		const uint32_t vertices = std::min( static_cast<uint32_t>( std::max( mesh->GetMesh()->GetVertexCount(), 0 ) ),
											static_cast<uint32_t>( c.vertexMap.size() ) );
		for ( uint32_t first = 0; first < vertices; first += kBlock ) {
			const uint32_t count = std::min( kBlock, vertices - first );
			for ( uint32_t k = 0; k < count; k++ ) {
				const int32_t u = c.vertexMap[first + k];
				s_Block[k] = u >= 0 && static_cast<uint32_t>( u ) < c.uniqueCount ? s_Unique[u] : Q_Vector( 0.0f, 0.0f, 0.0f );
				s_Block[k].TransformPoint( m );
			}
			block( *mesh, first, count );
		}
	}
	for ( uint32_t c = 0; c < instance.GetChildCount(); c++ ) {
		if ( instance.IsChildVisible( c ) ) {
			ForEachVertexBlock( *instance.GetChild( c ), block );
		}
	}
}

Q_Color Scaled( const Q_Color &c, float f ) {
	return Q_Color( c.GetRedFloat() * f, c.GetGreenFloat() * f, c.GetBlueFloat() * f, c.GetAlpha() );
}

} // namespace

VisualModelInstance::~VisualModelInstance() {
	ReleaseSnap();
}

bool VisualModelInstance::PlayAnimation( int32_t animation, uint32_t time, bool restart ) {
	instance.PlayAnimation( animation, time, false, false, restart );
	return instance.GetAnimation() == animation;
}

bool VisualModelInstance::GetBounds( Q_Vector &centre, Q_Vector &halfExtents ) const {
	if ( CountCollisionBoxes( 0 ) == 0 ) {
		return false;
	}
	Q_OrientedBox box;
	instance.GetAttachmentPointTransform( 0, 0, box, true );
	centre = box.center;
	halfExtents = box.extents;
	return true;
}

uint32_t VisualModelInstance::CountCollisionBoxes( int32_t level ) const {
	const Q_Model *model = instance.GetModel();
	return model != nullptr && level >= 0 ? model->GetAttachmentPoints().GetCount( static_cast<uint32_t>( level ) ) : 0;
}

bool VisualModelInstance::GetCollisionBox( int32_t level, uint32_t index, Q_OrientedBox &out ) const {
	if ( index >= CountCollisionBoxes( level ) ) {
		return false;
	}
	instance.GetAttachmentPointTransform( level, static_cast<int32_t>( index ), out, false );
	return true;
}

/*
================
VisualModelInstance::SyncAnimation

The map object's animation and variant made current, its pause mirrored, its progress taken when it
differs.
================
*/
void VisualModelInstance::SyncAnimation( int32_t animation, int32_t variant, uint32_t time, float progress,
										 bool paused ) {
	if ( animation < 0 || instance.GetModel() == nullptr ) {
		return;
	}
	bool changed = false;
	if ( instance.GetAnimation() != animation || ( variant >= 0 && instance.GetVariant() != variant ) ) {
		instance.SetAnimation( animation, variant, time, false, 0, false, true );
		changed = true;
	}
	if ( paused && !instance.IsAnimationPaused() ) {
		instance.PauseAnimation( false );
	} else if ( !paused && instance.IsAnimationPaused() ) {
		// Resumed: playing again from the object's progress.
		instance.SetAnimation( animation, variant, time, false, 0, false, true );
		changed = true;
	}
	if ( changed || instance.GetAnimationTime() != progress ) {
		instance.SetAnimationProgress( progress, false, false );
		if ( paused && !instance.IsAnimationPaused() ) {
			instance.PauseAnimation( false );
		}
	}
}

/*
================
VisualModelInstance::SetDiffuseColor / SetAmbientColor / SetFogBrightness

The fog brightness darkens the diffuse and ambient colours; alpha stays.
================
*/
void VisualModelInstance::SetDiffuseColor( const Q_Color &c ) {
	diffuse = c;
	ApplyColors();
}

void VisualModelInstance::SetAmbientColor( const Q_Color &c ) {
	ambient = c;
	ApplyColors();
}

void VisualModelInstance::SetFogBrightness( float f ) {
	f = f < 0.0f ? 0.0f : ( f > 1.0f ? 1.0f : f );
	if ( f == fogBrightness ) {
		return;
	}
	fogBrightness = f;
	ApplyColors();
}

void VisualModelInstance::ApplyColors() {
	instance.SetDiffuseColor( 0, Scaled( diffuse, fogBrightness ), true );
	instance.SetAmbientColor( 0, Scaled( ambient, fogBrightness ), true );
}

/*
================
VisualModelInstance::SetTerrainTextures

Stage 0 the level's terrain blend texture, stage 1 the chosen stage of terrain material 0.
================
*/
void VisualModelInstance::SetTerrainTextures( bool on ) {
	if ( !on || g_VisualModelWorld.getTerrainTextures == nullptr ) {
		return;
	}
	HQTEXTURE blend = nullptr, stage = nullptr;
	if ( !g_VisualModelWorld.getTerrainTextures( blend, stage ) ) {
		return;
	}
	if ( blend != nullptr && instance.GetTexture( 0 ) != blend ) {
		instance.SetTextureHandle( blend, 0 );
	}
	if ( stage != nullptr && instance.GetTexture( 1 ) != stage ) {
		instance.SetTextureHandle( stage, 1 );
	}
}

/*
================
VisualModelInstance::SetCastsShadow

Casts from the sun's shadow light when the world has one.
================
*/
void VisualModelInstance::SetCastsShadow( bool on ) {
	castsShadow = on;
	Q_ShadowLight *light =
		on && g_VisualModelWorld.getSunShadowLight != nullptr ? g_VisualModelWorld.getSunShadowLight() : nullptr;
	instance.SetShadowLight( 0, light, true );
}

/*
================
VisualModelInstance::ForEachVertex

The visitor's colour of every vertex goes into the vertex's diffuse slot and, where the mesh has one, its
specular slot.
================
*/
void VisualModelInstance::ForEachVertex( VisualModelVertexVisitor &visitor ) {
	ForEachVertexBlock( instance, [&]( Q_MeshInstance &mesh, uint32_t first, uint32_t count ) {
		mesh.CreateDiffuseOverride();
		Q_Color *d = mesh.GetDiffuseOverrideValues();
		Q_Color *s = mesh.GetSpecularOverrideValues();
		if ( d == nullptr && s == nullptr ) {
			return;
		}
		visitor.Visit( s_Block, count, s_BlockColors );
		for ( uint32_t k = 0; k < count; k++ ) {
			if ( d != nullptr ) {
				d[first + k] = Q_Color( s_BlockColors[k] );
			}
			if ( s != nullptr ) {
				s[first + k] = Q_Color( s_BlockColors[k] );
			}
		}
		mesh.SetDiffuseOverride( d != nullptr );
		mesh.SetSpecularOverride( s != nullptr );
	} );
}

/*
================
VisualModelInstance::ApplyTerrainTexCoords

Texture set 1 (set 0 for a mesh with one set) of every vertex from the terrain vertex nearest to it.
================
*/
void VisualModelInstance::ApplyTerrainTexCoords() {
	if ( g_VisualModelWorld.getTerrainTexCoord == nullptr || instance.GetManager() == nullptr ) {
		return;
	}
	const Q_VertexFormat &format = instance.GetManager()->GetMeshCache().GetFormat();
	ForEachVertexBlock( instance, [&]( Q_MeshInstance &mesh, uint32_t first, uint32_t count ) {
		const uint32_t set = mesh.GetMesh()->GetTextureSetCount() > 1 ? 1u : 0u;
		const uint32_t dimension = format.texCoordDimension[set];
		if ( dimension < 2 || !mesh.CreateTexCoordOverride( set ) ) {
			return;
		}
		float *uv = mesh.GetTexCoordOverrideValues( set );
		for ( uint32_t k = 0; k < count; k++ ) {
			float u = 0.0f, v = 0.0f;
			if ( g_VisualModelWorld.getTerrainTexCoord( s_Block[k], u, v ) ) {
				uv[( first + k ) * dimension] = u;
				uv[( first + k ) * dimension + 1] = v;
			}
		}
		mesh.SetTexCoordOverride( set, true );
	} );
}

/*
================
VisualModelInstance::ForEachBone

Each bone's drawn world position, with the offsets its ancestors already carry, goes to the visitor; the
z offset it answers moves the drawn pose now and, kept in model space, is added by the bone callback at
every later evaluation.
================
*/
void VisualModelInstance::ForEachBone( VisualModelBoneVisitor &visitor ) {
	Q_SkeletonAnimator *skeleton = instance.GetSkeleton();
	if ( skeleton == nullptr || skeleton->GetSkeleton() == nullptr || skeleton->GetBoneCount() == 0 ) {
		return;
	}
	const Q_Skeleton *bones = skeleton->GetSkeleton();
	const uint32_t	  n = skeleton->GetBoneCount();
	const Q_Matrix	  m = DrawMatrix( instance );
	Q_Quaternion	  inverse;
	instance.GetWorldMatrix().GetQuaternion( inverse );
	inverse = Q_Quaternion( inverse.w, -inverse.x, -inverse.y, -inverse.z );
	const Q_Vector &s = instance.GetScale();

	std::vector<Q_Vector> total( n, Q_Vector( 0.0f, 0.0f, 0.0f ) ); // inherited plus own, model space
	std::vector<Q_Vector> own( n, Q_Vector( 0.0f, 0.0f, 0.0f ) );
	bool				  any = false;
	for ( uint32_t b = 0; b < n; b++ ) {
		const int32_t parent = b == 0 ? -1 : bones->GetBone( b )->parent;
		Q_Vector	  inherited = parent >= 0 && static_cast<uint32_t>( parent ) < b ? total[parent] : Q_Vector( 0.0f, 0.0f, 0.0f );
		Q_Vector	  p;
		instance.GetBonePosition( p, static_cast<int32_t>( b ), false, Q_ModelInstance::POSE_DRAWN );
		p += inherited;
		p.TransformPoint( m );
		const float dz = visitor.Visit( instance.GetBoneFlags( static_cast<int32_t>( b ) ), p );
		if ( dz != 0.0f && dz == dz ) {
			Q_Vector local( 0.0f, 0.0f, dz );
			inverse.RotateVector( local );
			local = Q_Vector( s.x != 0.0f ? local.x / s.x : 0.0f, s.y != 0.0f ? local.y / s.y : 0.0f,
							  s.z != 0.0f ? local.z / s.z : 0.0f );
			own[b] = local;
			any = true;
		}
		total[b] = inherited + own[b];
	}
	if ( !any ) {
		return;
	}
	Q_Matrix *drawn = skeleton->GetDrawnMatrices();
	for ( uint32_t b = 0; drawn != nullptr && b < n; b++ ) {
		drawn[b].AddTranslation( total[b] );
	}
	snapOffsets = own;
	if ( snapSlot < 0 ) {
		auto it = std::find( s_Snapped.begin(), s_Snapped.end(), nullptr );
		if ( it == s_Snapped.end() ) {
			s_Snapped.push_back( this );
			snapSlot = static_cast<int32_t>( s_Snapped.size() - 1 );
		} else {
			*it = this;
			snapSlot = static_cast<int32_t>( it - s_Snapped.begin() );
		}
	}
	instance.SetBoneCallback( SnapBone, static_cast<uint32_t>( snapSlot ) );
}

Q_Vector VisualModelInstance::GetSnapOffset( uint32_t bone ) const {
	return bone < snapOffsets.size() ? snapOffsets[bone] : Q_Vector( 0.0f, 0.0f, 0.0f );
}

void VisualModelInstance::SnapBone( Q_SkeletonAnimator *animator, uint32_t bone, uint32_t value ) {
	if ( value >= s_Snapped.size() || s_Snapped[value] == nullptr ) {
		return;
	}
	const std::vector<Q_Vector> &offsets = s_Snapped[value]->snapOffsets;
	if ( bone < offsets.size() && bone < animator->GetBoneCount() ) {
		animator->GetEvaluatedMatrix( bone ).AddTranslation( offsets[bone] );
	}
}

void VisualModelInstance::ReleaseSnap() {
	if ( snapSlot >= 0 ) {
		instance.SetBoneCallback( nullptr, 0 );
		s_Snapped[snapSlot] = nullptr;
		snapSlot = -1;
	}
	snapOffsets.clear();
}

/*
================
VisualModelInstance::FreezeMeshes

On: the meshes are deformed in the current pose and keep it. Off: they deform again and the snapped
offsets are dropped (the companion snaps anew).
================
*/
void VisualModelInstance::FreezeMeshes( bool on ) {
	if ( on ) {
		instance.InvalidateMeshDeform( -1, true );
		instance.DeformMeshesNow( -1, true );
		instance.SetMeshDeform( -1, 0, true );
		frozen = true;
		return;
	}
	if ( frozen ) {
		instance.SetMeshDeform( -1, 1, true );
		instance.InvalidateMeshDeform( -1, true );
		frozen = false;
	}
	ReleaseSnap();
}

/*
================
CreateVisualModel

Companions draw children and cloth; a load failure is the caller's fatal error.
================
*/
static VisualModel *CreateVisualModel( int32_t resource, int32_t detail, bool perVertexFog ) {
	Q_ModelManager *manager = perVertexFog && s_FogManager != nullptr ? s_FogManager : s_VisualManager;
	if ( manager == nullptr ) {
		return nullptr;
	}
	VisualModelInstance *model = new VisualModelInstance;
	// Animated by frame and by sight: its events never run gameplay commands, its variants come from the
	// presentation generator.
	model->GetInstance().SetPresentation( true );
	if ( !model->GetInstance().Init( resource, manager, detail, nullptr, nullptr ) ) {
		delete model;
		return nullptr;
	}
	// Drawn unfaded: an instance's fade of 0 sets its items' fog to end before the eye, so a pass with linear
	// fog on (the buildings', the placement previews') would draw every mesh in the fog colour.
	model->GetInstance().SetFade( 1.0f );
	return model;
}

static VisualModel *CreateAttachmentModel( int32_t resource ) {
	return CreateVisualModel( resource, 0, false );
}

static void ReleaseVisualModel( VisualModel *model ) {
	delete model;
}

void BindVisualModels( Q_ModelManager *manager, Q_ModelManager *fogManager ) {
	s_VisualManager = manager;
	s_FogManager = manager != nullptr ? fogManager : nullptr;
	g_VisualModelServices.createModel = manager != nullptr ? CreateVisualModel : nullptr;
	g_VisualModelServices.releaseModel = manager != nullptr ? ReleaseVisualModel : nullptr;
	g_DynamicAttachmentServices.createModel = manager != nullptr ? CreateAttachmentModel : nullptr;
	g_DynamicAttachmentServices.releaseModel = manager != nullptr ? ReleaseVisualModel : nullptr;
}

void UnbindVisualModels() {
	BindVisualModels( nullptr );
}
