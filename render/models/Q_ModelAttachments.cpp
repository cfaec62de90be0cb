#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_Skeleton.h"
#include "render/models/Q_ModelInstance.h"

/*
===============================================================================

	Model attachments

	Child models, effect attachments and cloth attachments with their
	colliders: made at Init from the model's entries, shown through two
	masks each, placed every frame in SetTransform (effects, children,
	then colliders and cloth) and freed at Release. All presentation.

	Points: kind 1 is a bone (its base rotation times its drawn matrix, the
	translation times the owner's scale); every other kind is the origin.

===============================================================================
*/

Q_ClothServices g_ClothServices = {};
bool			g_ClothEnabled = true;

static constexpr uint32_t kClothStepCap = 2500;

static bool MaskBit( const Q_BitArray &mask, uint32_t i ) {
	return i < mask.GetSize() && mask.GetBit( i );
}

static bool AnimationBit( const std::vector<uint8_t> &mask, uint32_t i ) {
	return i < mask.size() && mask[i] != 0;
}

static void SetMaskBit( bool scriptMask, Q_BitArray &script, std::vector<uint8_t> &animation, uint32_t i, bool on ) {
	if ( scriptMask ) {
		if ( i < script.GetSize() ) {
			script.SetBit( i, on );
		}
	} else if ( i < animation.size() ) {
		animation[i] = on ? 1 : 0;
	}
}

// The presence mask of an attachment entry at a detail level (none below 0).
static bool ExistsAt( const Q_ModelAttachment *entry, int32_t level ) {
	return entry != nullptr && level >= 0 && entry->animationBits.GetBit( static_cast<uint32_t>( level ) );
}

/*
================
Q_ModelInstance::ChildEntry
================
*/
const Q_ChildModelAttachment *Q_ModelInstance::ChildEntry( uint32_t child ) const {
	return model != nullptr ? model->GetChildModel( child ) : nullptr;
}

bool Q_ModelInstance::ChildExists( uint32_t child ) const {
	return child < childCount && ExistsAt( ChildEntry( child ), detailLevel );
}

bool Q_ModelInstance::EffectExists( uint32_t index ) const {
	return index < effectCount && ExistsAt( model->GetEffectAttachment( index ), detailLevel );
}

bool Q_ModelInstance::ClothExists( uint32_t index ) const {
	return index < clothCount && ExistsAt( model->GetClothAttachment( index ), detailLevel );
}

bool Q_ModelInstance::IsChildVisible( uint32_t child ) const {
	return child < childCount && MaskBit( childScriptMask, child ) && AnimationBit( childAnimationMask, child );
}

bool Q_ModelInstance::IsEffectAttachmentEnabled( uint32_t index ) const {
	return index < effectCount && MaskBit( effectScriptMask, index ) && AnimationBit( effectAnimationMask, index );
}

bool Q_ModelInstance::IsClothAttachmentEnabled( uint32_t index ) const {
	return index < clothCount && MaskBit( clothScriptMask, index ) && AnimationBit( clothAnimationMask, index );
}

bool Q_ModelInstance::IsIndependentChild( uint32_t child, bool leaveIndependent ) const {
	const Q_ChildModelAttachment *entry = ChildEntry( child );
	return leaveIndependent && entry != nullptr && entry->independent != 0;
}

/*
================
Q_ModelInstance::UpdateChildShadow

A hidden child hides its meshes' casters.
================
*/
void Q_ModelInstance::UpdateChildShadow( uint32_t child ) {
	children[child].UpdateCasterVisibility( !IsChildVisible( child ) );
}

/*
===============================================================================

	Creation and release

===============================================================================
*/

/*
================
Q_ModelInstance::CreateChildren

Children are presentation instances: their variants come from the visual generator. A child entry without
a reference, or a child model that fails, fails the step.
================
*/
bool Q_ModelInstance::CreateChildren() {
	ReleaseChildren();
	const uint32_t n = model->GetChildModelCount();
	if ( n == 0 ) {
		return true;
	}
	Q_AnimationClock fresh;
	fresh.speed = speed;
	KeepAppliedSpeedIfCurrent();
	childTracks.assign( n, fresh );
	children = new Q_ModelInstance[n];
	childCount = n;
	for ( uint32_t i = 0; i < n; i++ ) {
		const Q_ChildModelAttachment *entry = ChildEntry( i );
		Q_ModelInstance				 &child = children[i];
		child.SetPresentation( true );
		bool made = false;
		if ( entry != nullptr && entry->byIndex && entry->index >= 0 ) {
			made = child.Init( entry->index, manager, detailLevel, modelArchive, nullptr );
		} else if ( entry != nullptr && !entry->byIndex && entry->path.GetLength() != 0 ) {
			made = child.InitFromFile( entry->path, manager, detailLevel, nullptr );
		}
		if ( !made ) {
			return false;
		}
		if ( entry->startAnimation >= 0 ) {
			child.PlayAnimation( entry->startAnimation, 0, false, true, false );
		}
		child.useSecondRandom = entry->alternateRandom ? 1 : 0;
		if ( entry->skinnedByParent && skeleton != nullptr ) {
			child.BindMeshesToSkeleton( skeleton, true );
		}
	}
	childScriptMask.Create( n );
	childScriptMask.SetAll();
	childAnimationMask.assign( n, 0 );
	childFollows.assign( n, 1 );
	childSettled.assign( n, 1 );
	childReleaseTime.assign( n, -1.0f );
	childLastTransform.assign( n, Q_Matrix() );
	for ( uint32_t i = 0; i < n; i++ ) {
		UpdateChildShadow( i );
	}
	return true;
}

void Q_ModelInstance::ReleaseChildren() {
	delete[] children;
	children = nullptr;
	childCount = 0;
	childTracks.clear();
	childScriptMask.Free();
	childAnimationMask.clear();
	childFollows.clear();
	childSettled.clear();
	childReleaseTime.clear();
	childLastTransform.clear();
}

/*
================
Q_ModelInstance::CreateColliders

One record per collider entry; a type without a body (or no rigid-body code) leaves the record inert.
================
*/
void Q_ModelInstance::CreateColliders() {
	ReleaseColliders();
	const Q_ClothServices &s = g_ClothServices;
	colliders.resize( model->GetRigidShapeCount() );
	for ( uint32_t i = 0; i < colliders.size(); i++ ) {
		const Q_RigidShapeRecord *record = model->GetRigidShape( i );
		colliders[i].updated = 0;
		colliders[i].body = s.createBody != nullptr && Q_RigidShapeRecord::IsKnownType( record->type ) ? s.createBody( *record ) : nullptr;
		if ( colliders[i].body != nullptr && s.setBodyScale != nullptr ) {
			s.setBodyScale( colliders[i].body, scale.z );
		}
	}
	for ( uint32_t c = 0; c < clothCount; c++ ) {
		SetClothColliders( c );
	}
}

void Q_ModelInstance::ReleaseColliders() {
	for ( collider_t &collider : colliders ) {
		if ( collider.body != nullptr && g_ClothServices.destroyBody != nullptr ) {
			g_ClothServices.destroyBody( collider.body );
		}
	}
	colliders.clear();
}

/*
================
Q_ModelInstance::SetClothColliders

The bodies of the cloth's collider group; indexes outside the collider list are skipped.
================
*/
void Q_ModelInstance::SetClothColliders( uint32_t c ) {
	const Q_ClothAttachment *entry = model->GetClothAttachment( c );
	if ( cloths[c] == nullptr || entry == nullptr || g_ClothServices.setColliders == nullptr ) {
		return;
	}
	std::vector<Q_RigidBody *> bodies;
	if ( const Q_IndexList *group = model->GetShapeGroup( entry->shapeGroup ) ) {
		for ( int32_t index : group->indices ) {
			if ( index >= 0 && static_cast<uint32_t>( index ) < colliders.size() && colliders[index].body != nullptr ) {
				bodies.push_back( colliders[index].body );
			}
		}
	}
	g_ClothServices.setColliders( cloths[c], bodies.data(), static_cast<uint32_t>( bodies.size() ) );
}

/*
================
Q_ModelInstance::CreateCloths

A missing entry fails; a cloth that cannot be made leaves its slot empty.
================
*/
bool Q_ModelInstance::CreateCloths() {
	ReleaseCloths();
	const Q_ClothServices &s = g_ClothServices;
	const uint32_t		   n = model->GetClothAttachmentCount();
	Q_AnimationClock	   fresh;
	fresh.speed = speed;
	KeepAppliedSpeedIfCurrent();
	clothTracks.assign( n, fresh );
	cloths.assign( n, nullptr );
	clothCount = n;
	for ( uint32_t i = 0; i < n; i++ ) {
		const Q_ClothAttachment *entry = model->GetClothAttachment( i );
		if ( entry == nullptr ) {
			ReleaseCloths();
			return false;
		}
		Q_Cloth *cloth = nullptr;
		if ( entry->byIndex ) {
			cloth = s.createFromModelData != nullptr ? s.createFromModelData( *model, i ) : nullptr;
		} else if ( entry->path.GetLength() != 0 && s.createFromFile != nullptr ) {
			cloth = s.createFromFile( entry->path );
		}
		cloths[i] = cloth;
		if ( cloth == nullptr ) {
			continue;
		}
		if ( s.setUpMaterial != nullptr ) {
			s.setUpMaterial( cloth );
		}
		SetClothColliders( i );
	}
	clothScriptMask.Create( n );
	clothScriptMask.SetAll();
	clothAnimationMask.assign( n, 0 );
	return true;
}

void Q_ModelInstance::ReleaseCloths() {
	for ( Q_Cloth *cloth : cloths ) {
		if ( cloth != nullptr && g_ClothServices.destroy != nullptr ) {
			g_ClothServices.destroy( cloth );
		}
	}
	cloths.clear();
	clothCount = 0;
	clothTracks.clear();
	clothScriptMask.Free();
	clothAnimationMask.clear();
}

/*
================
Q_ModelInstance::CreateEffects

Empty slots: engine effects are made at the first enabled frame.
================
*/
void Q_ModelInstance::CreateEffects() {
	ReleaseEffects();
	const uint32_t	 n = model->GetEffectAttachmentCount();
	Q_AnimationClock fresh;
	fresh.speed = speed;
	KeepAppliedSpeedIfCurrent();
	effectTracks.assign( n, fresh );
	effects.assign( n, nullptr );
	effectCount = n;
	effectScriptMask.Create( n );
	effectScriptMask.SetAll();
	effectAnimationMask.assign( n, 0 );
	effectFollows.assign( n, 1 );
	effectSettled.assign( n, 1 );
	effectReleaseTime.assign( n, -1.0f );
	effectLastTransform.assign( n, Q_Matrix() );
}

void Q_ModelInstance::ReleaseEffects() {
	StopEffectAttachments();
	effects.clear();
	effectCount = 0;
	effectTracks.clear();
	effectScriptMask.Free();
	effectAnimationMask.clear();
	effectFollows.clear();
	effectSettled.clear();
	effectReleaseTime.clear();
	effectLastTransform.clear();
}

/*
===============================================================================

	Visibility

===============================================================================
*/

void Q_ModelInstance::SetChildModelVisible( bool scriptMask, int32_t child, bool visible, bool recursive ) {
	if ( child < 0 || static_cast<uint32_t>( child ) >= childCount ) {
		return;
	}
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetChildModelVisible( scriptMask, child, visible, true );
		}
	}
	SetMaskBit( scriptMask, childScriptMask, childAnimationMask, static_cast<uint32_t>( child ), visible );
	UpdateChildShadow( static_cast<uint32_t>( child ) );
}

void Q_ModelInstance::SetChildModelsVisibleByFlags( bool scriptMask, uint32_t flagsA, uint32_t flagsB, bool visible, bool recursive ) {
	for ( uint32_t c = 0; c < childCount; c++ ) {
		if ( recursive ) {
			children[c].SetChildModelsVisibleByFlags( scriptMask, flagsA, flagsB, visible, true );
		}
		const Q_ChildModelAttachment *entry = ChildEntry( c );
		if ( entry != nullptr && entry->MatchesMasks( flagsA, flagsB ) ) {
			SetMaskBit( scriptMask, childScriptMask, childAnimationMask, c, visible );
			UpdateChildShadow( c );
		}
	}
}

void Q_ModelInstance::EnableEffectAttachments( bool scriptMask, uint32_t flagsA, uint32_t flagsB, bool on ) {
	for ( uint32_t i = 0; i < effectCount; i++ ) {
		const Q_EffectAttachment *entry = model->GetEffectAttachment( i );
		if ( entry != nullptr && entry->MatchesMasks( flagsA, flagsB ) ) {
			SetMaskBit( scriptMask, effectScriptMask, effectAnimationMask, i, on );
		}
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		children[c].EnableEffectAttachments( scriptMask, flagsA, flagsB, on );
	}
}

void Q_ModelInstance::EnableAllEffectAttachments( bool scriptMask, bool on ) {
	for ( uint32_t i = 0; i < effectCount; i++ ) {
		SetMaskBit( scriptMask, effectScriptMask, effectAnimationMask, i, on );
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		children[c].EnableAllEffectAttachments( scriptMask, on );
	}
}

void Q_ModelInstance::SetEffectAttachmentEnabled( bool scriptMask, int32_t index, bool on ) {
	if ( index >= 0 && static_cast<uint32_t>( index ) < effectCount ) {
		SetMaskBit( scriptMask, effectScriptMask, effectAnimationMask, static_cast<uint32_t>( index ), on );
	}
}

void Q_ModelInstance::EnableAllClothAttachments( bool scriptMask, bool on ) {
	for ( uint32_t i = 0; i < clothCount; i++ ) {
		SetMaskBit( scriptMask, clothScriptMask, clothAnimationMask, i, on );
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		children[c].EnableAllClothAttachments( scriptMask, on );
	}
}

void Q_ModelInstance::SetClothAttachmentEnabled( bool scriptMask, int32_t index, bool on ) {
	if ( index >= 0 && static_cast<uint32_t>( index ) < clothCount ) {
		SetMaskBit( scriptMask, clothScriptMask, clothAnimationMask, static_cast<uint32_t>( index ), on );
	}
}

/*
===============================================================================

	Follow and release

===============================================================================
*/

void Q_ModelInstance::SetChildFollowsBone( int32_t child, uint8_t released, float releaseTime ) {
	if ( child < 0 || static_cast<uint32_t>( child ) >= childCount ) {
		return;
	}
	const bool wasFollowing = childFollows[child] != 0;
	childFollows[child] = released ? 0 : 1;
	if ( wasFollowing && released ) {
		childReleaseTime[child] = releaseTime;
	}
}

void Q_ModelInstance::SetEffectFollowsBone( int32_t index, uint8_t released, float releaseTime ) {
	if ( index < 0 || static_cast<uint32_t>( index ) >= effectCount ) {
		return;
	}
	const bool wasFollowing = effectFollows[index] != 0;
	effectFollows[index] = released ? 0 : 1;
	if ( wasFollowing && released ) {
		effectReleaseTime[index] = releaseTime;
	}
}

/*
================
Q_ModelInstance::ResetFollow

At an animation change every item follows again; a released one blends back from where it was.
================
*/
void Q_ModelInstance::ResetFollow() {
	for ( uint32_t i = 0; i < childCount; i++ ) {
		childSettled[i] = childFollows[i];
		childFollows[i] = 1;
		childReleaseTime[i] = -1.0f;
	}
	for ( uint32_t i = 0; i < effectCount; i++ ) {
		effectSettled[i] = effectFollows[i];
		effectFollows[i] = 1;
		effectReleaseTime[i] = -1.0f;
	}
}

/*
===============================================================================

	Effects

===============================================================================
*/

void Q_ModelInstance::StopEffectAttachments() {
	for ( Q_EffectHandle *&handle : effects ) {
		if ( handle == nullptr ) {
			continue;
		}
		if ( Q_ModelEffect *effect = manager != nullptr ? manager->GetEffect( handle ) : nullptr ) {
			effect->StopEmitting();
			manager->AddFinishingEffect( handle );
		}
		handle = nullptr;
	}
}

void Q_ModelInstance::KillEffectAttachment( int32_t index ) {
	if ( index < 0 || static_cast<uint32_t>( index ) >= effectCount || effects[index] == nullptr ) {
		return;
	}
	if ( Q_EffectSystem *system = manager != nullptr ? manager->GetEffectSystem() : nullptr ) {
		system->ReleaseEffect( effects[index] );
	}
	effects[index] = nullptr;
}

void Q_ModelInstance::KillAllEffectAttachments( bool recursive ) {
	for ( uint32_t i = 0; i < effectCount; i++ ) {
		KillEffectAttachment( static_cast<int32_t>( i ) );
	}
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].KillAllEffectAttachments( true );
		}
	}
}

Q_ModelEffect *Q_ModelInstance::GetEffect( int32_t index ) const {
	if ( index < 0 || static_cast<uint32_t>( index ) >= effectCount || manager == nullptr ) {
		return nullptr;
	}
	return manager->GetEffect( effects[index] );
}

/*
===============================================================================

	Point transforms

===============================================================================
*/

/*
================
Q_ModelInstance::PointMatrix

Kind 1 on a bone of the skeleton: the bone's base rotation times its drawn matrix (or its matrix at a track
position of the skeleton's current animation), translation times the scale. Anything else: identity.
================
*/
void Q_ModelInstance::PointMatrix( int32_t kind, int32_t bone, float position, bool atPosition, Q_Matrix &out ) const {
	out.SetIdentity();
	if ( kind != 1 || !IsBone( bone ) ) {
		return;
	}
	if ( atPosition ) {
		skeleton->ComputeBoneMatrixAt( static_cast<uint32_t>( bone ), skeleton->GetSecondaryAnimation(), position, out );
	} else {
		out = PoseMatrices( POSE_DRAWN )[bone];
	}
	out.Rotate( skeleton->GetSkeleton()->GetBindRotation( static_cast<uint32_t>( bone ) ) );
	out.MultiplyTranslation( scale );
}

/*
================
Q_ModelInstance::GetChildTransform

The child's point inverted (when on a bone of the child) times the parent's point.
================
*/
void Q_ModelInstance::GetChildTransform( uint32_t child, Q_Matrix &out ) const {
	GetChildTransformAt( child, -1.0f, out );
}

void Q_ModelInstance::GetChildTransformAt( uint32_t child, float position, Q_Matrix &out ) const {
	const Q_ChildModelAttachment *entry = child < childCount ? ChildEntry( child ) : nullptr;
	out.SetIdentity();
	if ( entry == nullptr ) {
		return;
	}
	const bool			   atPosition = position >= 0.0f;
	const Q_ModelInstance &c = children[child];
	Q_Matrix			   parentPoint;
	Q_Matrix			   childPoint;
	PointMatrix( entry->attachMode, entry->bone, position, atPosition, parentPoint );
	c.PointMatrix( entry->childAttachMode, entry->childBone, position, atPosition, childPoint );
	if ( entry->childAttachMode == 1 && c.IsBone( entry->childBone ) && !childPoint.Invert() ) {
		childPoint.SetIdentity();
	}
	out.Multiply( childPoint, parentPoint );
}

/*
================
Q_ModelInstance::EffectPointMatrix

The point's matrix; the entry's offset through it becomes the translation, then the entry's rotation turns it.
================
*/
void Q_ModelInstance::EffectPointMatrix( uint32_t index, float position, bool atPosition, Q_Matrix &out ) const {
	const Q_EffectAttachment *entry = model->GetEffectAttachment( index );
	PointMatrix( entry->attachMode, entry->bone, position, atPosition, out );
	Q_Vector offset( entry->offset.x, entry->offset.y, entry->offset.z );
	offset.TransformPoint( out );
	out.SetTranslation( offset );
	out.Rotate( entry->rotation );
}

void Q_ModelInstance::GetEffectPointTransform( uint32_t index, Q_Matrix &out ) const {
	out.SetIdentity();
	if ( index < effectCount ) {
		EffectPointMatrix( index, 0.0f, false, out );
	}
}

/*
================
Q_ModelInstance::CrossFadeWeight

The frame's cross-fade weight: 1 without skeleton or when no fade runs.
================
*/
float Q_ModelInstance::CrossFadeWeight() const {
	return skeleton != nullptr ? skeleton->GetSecondary().weight : 1.0f;
}

/*
================
Q_ModelInstance::Follow

One item's world transform this frame. `point` is its point times world; `released` its point at the
release position. A following item that has not settled blends from its last transform; a released one
freezes where the release put it (the world matrix interpolated for the release position).
================
*/
void Q_ModelInstance::Follow( uint8_t &follows, uint8_t &settled, float &releaseTime, Q_Matrix &last, const Q_Matrix &point,
							  const Q_Matrix &released, float weight, Q_Matrix &out ) {
	if ( follows ) {
		out = point;
		if ( !settled ) {
			if ( weight != 1.0f ) {
				out.Interpolate( last, point, weight );
			} else {
				settled = 1;
			}
		}
		if ( settled ) {
			last = out;
		}
		return;
	}
	if ( releaseTime != -1.0f ) {
		const float now = GetSecondaryAnimationTime();
		if ( now == positionBeforeUpdate ) {
			last.Multiply( released, worldMatrix );
		} else {
			Q_Matrix	world;
			const float f = ( releaseTime - positionBeforeUpdate ) / ( now - positionBeforeUpdate );
			world.Interpolate( previousWorldMatrix, worldMatrix, f );
			last.Multiply( released, world );
		}
		releaseTime = -1.0f;
	}
	out = last;
}

/*
================
Q_ModelInstance::UpdateEffects

A disabled or absent attachment stops its effect (which finishes in the manager); an enabled one makes and
starts an effect when its slot is empty, releases a finished one (a new one starts next frame) and places
a running one at its point.
================
*/
void Q_ModelInstance::UpdateEffects( uint32_t time ) {
	Q_EffectSystem *system = manager->GetEffectSystem();
	for ( uint32_t i = 0; i < effectCount; i++ ) {
		Q_EffectHandle *&handle = effects[i];
		if ( !EffectExists( i ) || !IsEffectAttachmentEnabled( i ) ) {
			if ( handle != nullptr ) {
				Q_ModelEffect *effect = manager->GetEffect( handle );
				if ( effect != nullptr && effect->IsRunning() ) {
					effect->StopAt( time );
					manager->AddFinishingEffect( handle );
				} else if ( system != nullptr ) {
					system->ReleaseEffect( handle ); // nothing left to finish
				}
				handle = nullptr;
			}
			continue;
		}
		if ( handle == nullptr ) {
			Q_EffectDefinition *definition = model->GetEffectDefinition( i );
			if ( definition == nullptr || system == nullptr ) {
				continue;
			}
			handle = system->CreateEffect( definition );
			Q_ModelEffect *effect = manager->GetEffect( handle );
			if ( effect == nullptr ) {
				if ( handle != nullptr ) {
					system->ReleaseEffect( handle );
				}
				handle = nullptr;
				continue;
			}
			effect->SetSize( scale.z );
			effect->Start( time );
		}
		Q_ModelEffect *effect = manager->GetEffect( handle );
		if ( effect == nullptr || effect->IsFinished() ) {
			if ( system != nullptr ) {
				system->ReleaseEffect( handle );
			}
			handle = nullptr;
			continue;
		}
		Q_Matrix point;
		Q_Matrix released;
		EffectPointMatrix( i, 0.0f, false, point );
		point.MultiplyInPlace( worldMatrix );
		if ( !effectFollows[i] && effectReleaseTime[i] != -1.0f ) {
			EffectPointMatrix( i, effectReleaseTime[i], true, released );
		}
		Q_Matrix t;
		Follow( effectFollows[i], effectSettled[i], effectReleaseTime[i], effectLastTransform[i], point, released, CrossFadeWeight(), t );
		Q_Quaternion rotation;
		Q_Vector	 position;
		t.GetQuaternion( rotation );
		t.GetTranslation( position );
		effect->SetOrientation( rotation );
		effect->SetPosition( position );
	}
}

/*
================
Q_ModelInstance::UpdateChildren

A hidden or absent child stops its effects and gets nothing else this frame.
================
*/
void Q_ModelInstance::UpdateChildren( uint32_t time ) {
	const float weight = skeleton != nullptr ? CrossFadeWeight() : 1.0f;
	for ( uint32_t i = 0; i < childCount; i++ ) {
		Q_ModelInstance &child = children[i];
		if ( !ChildExists( i ) || !IsChildVisible( i ) ) {
			child.StopEffectAttachments();
			continue;
		}
		Q_Matrix point;
		Q_Matrix released;
		GetChildTransform( i, point );
		point.MultiplyInPlace( worldMatrix );
		if ( !childFollows[i] && childReleaseTime[i] != -1.0f ) {
			GetChildTransformAt( i, childReleaseTime[i], released );
		}
		Q_Matrix t;
		Follow( childFollows[i], childSettled[i], childReleaseTime[i], childLastTransform[i], point, released, weight, t );
		child.SetTransform( time, t );
	}
}

/*
================
Q_ModelInstance::UpdateCloths

The step is ten times the frame's milliseconds, capped (a long gap or a time that went back). Each shown
cloth moves its group's colliders (each once a frame), pins its anchors to their bones and is stepped.
Bones outside the skeleton count as absent: a zero position, no collider move.
================
*/
void Q_ModelInstance::UpdateCloths( uint32_t time ) {
	if ( clothCount == 0 ) {
		return;
	}
	const Q_ClothServices &s = g_ClothServices;
	for ( collider_t &collider : colliders ) {
		collider.updated = 0;
	}
	const uint64_t	elapsed = static_cast<uint64_t>( static_cast<uint32_t>( time - updateTime ) ) * 10u;
	const uint32_t	step = elapsed < kClothStepCap ? static_cast<uint32_t>( elapsed ) : kClothStepCap;
	const Q_Matrix *pose = PoseMatrices( POSE_DRAWN );
	for ( uint32_t c = 0; c < clothCount; c++ ) {
		Q_Cloth *cloth = cloths[c];
		if ( cloth == nullptr || !ClothExists( c ) || !IsClothAttachmentEnabled( c ) ) {
			continue;
		}
		const Q_ClothAttachment *entry = model->GetClothAttachment( c );
		if ( const Q_IndexList *group = model->GetShapeGroup( entry->shapeGroup ) ) {
			for ( int32_t index : group->indices ) {
				if ( index < 0 || static_cast<uint32_t>( index ) >= colliders.size() || colliders[index].updated ) {
					continue;
				}
				const Q_RigidShapeRecord *record = model->GetRigidShape( static_cast<uint32_t>( index ) );
				Q_Matrix				  m( Q_Vector( record->offset.x, record->offset.y, record->offset.z ), record->rotation );
				if ( record->attachMode == 1 && skeleton != nullptr ) {
					if ( !IsBone( record->bone ) ) {
						continue;
					}
					m.MultiplyInPlace( pose[record->bone] );
				}
				m.MultiplyTranslation( scale );
				m.MultiplyInPlace( worldMatrix );
				if ( colliders[index].body != nullptr && s.placeBody != nullptr ) {
					Q_Vector	 position;
					Q_Quaternion rotation;
					m.GetTranslation( position );
					m.GetQuaternion( rotation );
					s.placeBody( colliders[index].body, record->type, position, rotation );
				}
				colliders[index].updated = 1;
			}
		}
		const Q_IndexList *anchors = model->GetClothBoneList( *entry );
		const uint32_t	   pins = s.getPinCount != nullptr ? s.getPinCount( cloth ) : 0;
		const uint32_t	   pairs = anchors != nullptr && anchors->GetCount() < pins ? anchors->GetCount() : ( anchors != nullptr ? pins : 0 );
		for ( uint32_t k = 0; k < pairs && s.getPinNode != nullptr && s.placeParticle != nullptr; k++ ) {
			Q_Vector position( 0.0f, 0.0f, 0.0f );
			GetBonePosition( position, anchors->indices[k], true, POSE_DRAWN );
			position.TransformPoint( worldMatrix );
			s.placeParticle( cloth, s.getPinNode( cloth, k ), position );
		}
		if ( s.simulate != nullptr ) {
			s.simulate( cloth, step, true );
		}
	}
}

/*
================
Q_ModelInstance::BuildClothAttachments

Each cloth with pins paired to anchor bones is moved so that its pinned particles sit, on average, at the
bones' base positions in the world, turned by the last paired bone's base rotation, and stepped.
================
*/
void Q_ModelInstance::BuildClothAttachments( const Q_Matrix &world, uint32_t milliseconds ) {
	const Q_ClothServices &s = g_ClothServices;
	if ( model == nullptr || s.getPinCount == nullptr || s.getPinNode == nullptr || s.getParticlePosition == nullptr ) {
		return;
	}
	for ( uint32_t c = 0; c < clothCount; c++ ) {
		const Q_ClothAttachment *entry = model->GetClothAttachment( c );
		if ( entry == nullptr ) {
			initError = INIT_ERROR_CLOTH;
			ReleaseCloths();
			return;
		}
		Q_Cloth			  *cloth = cloths[c];
		const Q_IndexList *anchors = model->GetClothBoneList( *entry );
		if ( cloth == nullptr || anchors == nullptr ) {
			continue;
		}
		const uint32_t pins = s.getPinCount( cloth );
		const uint32_t pairs = anchors->GetCount() < pins ? anchors->GetCount() : pins;
		if ( pairs == 0 ) {
			continue;
		}
		Q_Vector bones( 0.0f, 0.0f, 0.0f );
		Q_Vector pinned( 0.0f, 0.0f, 0.0f );
		for ( uint32_t k = 0; k < pairs; k++ ) {
			Q_Vector base;
			GetBoneBasePosition( anchors->indices[k], base, false );
			base.TransformPoint( world );
			const Q_Vector particle = s.getParticlePosition( cloth, s.getPinNode( cloth, k ) );
			bones = Q_Vector( bones.x + base.x, bones.y + base.y, bones.z + base.z );
			pinned = Q_Vector( pinned.x + particle.x, pinned.y + particle.y, pinned.z + particle.z );
		}
		const float	 inverse = 1.0f / static_cast<float>( pairs );
		Q_Quaternion turn;
		GetBoneBaseRotation( anchors->indices[pairs - 1], turn );
		Q_Matrix move( Q_Vector( ( bones.x - pinned.x ) * inverse, ( bones.y - pinned.y ) * inverse, ( bones.z - pinned.z ) * inverse ),
					   turn );
		if ( s.transformParticles != nullptr ) {
			s.transformParticles( cloth, move );
		}
		if ( s.simulate != nullptr ) {
			s.simulate( cloth, milliseconds, true );
		}
	}
}

/*
===============================================================================

	Children and animation

===============================================================================
*/

/*
================
Q_ModelInstance::SetAnimationOfChildren

Children of the parent's animation set take its animation (their default one when they have none of that
index) and, unless independent, its position.
================
*/
void Q_ModelInstance::SetAnimationOfChildren( int32_t animation, int32_t variantNumber, uint32_t time, bool rootOnly,
											  bool leaveIndependent, bool force ) {
	const float position = GetAnimationTime();
	for ( uint32_t c = 0; c < childCount; c++ ) {
		Q_ModelInstance				 &child = children[c];
		const Q_ChildModelAttachment *entry = ChildEntry( c );
		if ( IsIndependentChild( c, leaveIndependent ) || child.model == nullptr ||
			 child.model->GetAnimationGroup() != model->GetAnimationGroup() ) {
			continue;
		}
		const uint32_t variants = child.GetVariantCount( animation );
		if ( variants == 0 ) {
			child.PlayAnimation( entry->startAnimation, time, rootOnly, leaveIndependent, false );
		} else if ( variantNumber >= 0 && static_cast<uint32_t>( variantNumber ) < variants ) {
			child.SetAnimation( animation, variantNumber, time, rootOnly, leaveIndependent ? 1 : 0, force, false );
		} else {
			child.PlayAnimation( animation, time, rootOnly, leaveIndependent, false );
		}
		if ( !entry->independent ) {
			child.SetAnimationProgress( position, true, true );
		}
	}
}
