/*
 * Turns in-memory forms into the bytes of a model file and a skeleton file, and builds the event
 * commands a model carries. WriteModel emits a header of counts and then the sections, most of
 * whose lists carry no length of their own, so header and sections must agree. The versions inside
 * the forms decide which fields go out, and the caller has to keep lists and versions consistent.
 * AddEventCommand only changes the form, so it has to run before WriteModel.
 */
#include "tools/ModelWriters.h"

namespace {

void Vector4( ByteSink &out, const Q_Vector &v ) {
	out.F32( v.x );
	out.F32( v.y );
	out.F32( v.z );
	out.F32( v.w );
}

// w goes first here, while Vector4 puts it last. Both take 16 bytes, so a mix-up would leave later
// offsets right and only spoil the values.
void Quaternion( ByteSink &out, const Q_Quaternion &q ) {
	out.F32( q.w );
	out.F32( q.x );
	out.F32( q.y );
	out.F32( q.z );
}

void S32( ByteSink &out, int32_t v ) {
	out.U32( static_cast<uint32_t>( v ) );
}

// The number of words is not stored, so a hand-filled form must hold as many words as FromBits
// makes for that size.
void Bits( ByteSink &out, const BitsForm &bits ) {
	out.U32( bits.setCount );
	out.U32( bits.size );
	for ( uint32_t w : bits.words ) {
		out.U32( w );
	}
}

// Writes neither a count nor the kind of entry; the caller has to store both beforehand. The list
// that byIndex does not pick is ignored.
void Entries( ByteSink &out, bool byIndex, const std::vector<int32_t> &indices, const std::vector<std::string> &names ) {
	if ( byIndex ) {
		for ( int32_t i : indices ) {
			S32( out, i );
		}
	} else {
		for ( const std::string &n : names ) {
			WriteModelString( out, n );
		}
	}
}

// Both counts come before both lists, and the second follows the same byIndex choice as Entries.
// The trailer is left to the caller, because texture sets and mesh slots put their own value
// there.
void ResourceSet( ByteSink &out, const ResourceSetForm &set ) {
	S32( out, set.version );
	out.U8( set.byIndex );
	out.U32( static_cast<uint32_t>( set.levelMap.size() ) );
	out.U32( static_cast<uint32_t>( set.byIndex ? set.indices.size() : set.names.size() ) );
	for ( int32_t e : set.levelMap ) {
		S32( out, e );
	}
	Entries( out, set.byIndex != 0, set.indices, set.names );
	out.U32( set.maskA );
	out.U32( set.maskB );
}

// The version is an argument because cloth bone lists with a low marker pass the marker instead of
// list.version. A 1.0 list of two indices takes 12 bytes.
void IndexListBody( ByteSink &out, const IndexListForm &list, float version ) {
	out.U32( static_cast<uint32_t>( list.indices.size() ) );
	for ( int32_t i : list.indices ) {
		S32( out, i );
	}
	if ( version >= 1.1f ) {
		WriteModelString( out, list.name );
		out.Bytes( list.extra, sizeof( list.extra ) );
	}
}

void IndexList( ByteSink &out, const IndexListForm &list ) {
	out.F32( list.version );
	IndexListBody( out, list, list.version );
}

void Attachment( ByteSink &out, const AttachmentForm &a ) {
	S32( out, a.version );
	out.U8( a.byIndex );
	if ( a.byIndex ) {
		S32( out, a.index );
	} else {
		WriteModelString( out, a.path );
	}
	S32( out, a.attachMode );
	S32( out, a.bone );
	out.U8( a.flag );
	Bits( out, a.bits );
	out.U32( a.maskA );
	out.U32( a.maskB );
	// An exact match, not a minimum: 105 and 107 would both end after the masks. With 106 another
	// 32 bytes follow.
	if ( a.version == 106 ) {
		Quaternion( out, a.rotation );
		Vector4( out, a.offset );
	}
}

void Flag( ByteSink &out, uint8_t value ) {
	out.U32( 1 );
	out.U8( value );
}

void ColorState( ByteSink &out, const Q_ColorState &s ) {
	out.U32( 1 );
	out.Bytes( s.flags, sizeof( s.flags ) );
	for ( const Q_Color &c : s.colors ) {
		out.U32( c.value );
	}
	out.F32( s.value );
}

// The presence bytes do not gate anything here: shown and colors are written even when they are 0,
// which keeps these keys at one size.
void Key( ByteSink &out, const Q_MeshKey &k ) {
	out.U32( 1 );
	out.U8( k.switchPresent );
	out.U8( k.colorsPresent );
	Flag( out, k.shown );
	ColorState( out, k.colors );
}

void Key( ByteSink &out, const Q_ChildKey &k ) {
	out.U32( 1 );
	out.U8( k.switchPresent );
	out.U8( k.triggerPresent );
	out.U8( k.colorsPresent );
	Flag( out, k.on );
	Flag( out, k.trigger );
	ColorState( out, k.colors );
}

void Key( ByteSink &out, const Q_EffectKey &k ) {
	out.U32( 1 );
	out.U8( k.switchPresent );
	out.U8( k.triggerPresent );
	out.U8( k.colorsPresent );
	Flag( out, k.on );
	Flag( out, k.trigger );
	out.U32( 1 );
	out.Bytes( k.state.flags, sizeof( k.state.flags ) );
	out.U32( k.state.colors[0].value );
	out.U32( k.state.colors[1].value );
	out.F32( k.state.value );
}

void Key( ByteSink &out, const Q_MaskKey &k ) {
	out.U32( 1 );
	out.U8( k.present );
	Flag( out, k.value );
}

void Key( ByteSink &out, const Q_MaterialKey &k ) {
	out.U32( 1 );
	out.U32( 1 );
	S32( out, k.materialSet );
	out.U8( k.children );
}

// One count, taken from stageFlags, stands for all three arrays, so the others must have that
// length. For three stages, 3 flag bytes, 12 bytes of texture sets and 3 child bytes follow it.
void Key( ByteSink &out, const StageKeyForm &k ) {
	out.U32( 1 );
	out.U32( 1 );
	out.U32( static_cast<uint32_t>( k.stageFlags.size() ) );
	out.Bytes( k.stageFlags.data(), k.stageFlags.size() );
	for ( int32_t s : k.textureSets ) {
		S32( out, s );
	}
	out.Bytes( k.children.data(), k.children.size() );
}

// The count comes from times, so keys needs at least as many entries. KEY selects the Key overload
// at compile time.
template <class KEY>
void KeyList( ByteSink &out, const KeyListForm<KEY> &list ) {
	out.U32( static_cast<uint32_t>( list.times.size() ) );
	for ( size_t k = 0; k < list.times.size(); k++ ) {
		out.F32( list.times[k] );
		Key( out, list.keys[k] );
	}
}

// Only a presence byte precedes the lists, never how many there are, so their number has to follow
// from other data of the variant.
template <class KEY>
void KeyGroup( ByteSink &out, const std::vector<KeyListForm<KEY>> &group ) {
	out.U8( group.empty() ? 0 : 1 );
	for ( const KeyListForm<KEY> &list : group ) {
		KeyList( out, list );
	}
}

void Variant( ByteSink &out, const VariantForm &v ) {
	out.U32( v.version );
	S32( out, v.weight );
	out.U32( static_cast<uint32_t>( v.meshTracks.size() ) );
	out.U32( static_cast<uint32_t>( v.events.size() ) );
	out.U32( static_cast<uint32_t>( v.parameters.size() ) );
	S32( out, v.skeletalAnimation );
	for ( int32_t i : v.meshTracks ) {
		S32( out, i );
	}
	for ( int32_t i : v.events ) {
		S32( out, i );
	}
	for ( int32_t i : v.parameters ) {
		S32( out, i );
	}
	Bits( out, v.childMask );
	Bits( out, v.effectMask );
	Bits( out, v.clothMask );
	// Every version but 2 ends after the three masks.
	if ( v.version != 2 ) {
		return;
	}
	Bits( out, v.meshKeyMask );
	KeyGroup( out, v.meshKeys );
	KeyGroup( out, v.maskKeys );
	KeyGroup( out, v.childKeys );
	KeyGroup( out, v.effectKeys );
	KeyGroup( out, v.clothKeys );
	KeyList( out, v.materialKeys );
	KeyList( out, v.stageKeys );
}

} // namespace

/*
============
BitsForm::FromBits
============
*/
BitsForm BitsForm::FromBits( const std::vector<bool> &bits ) {
	BitsForm form;
	form.size = static_cast<uint32_t>( bits.size() );
	// Rounds up to whole words: 32 bits give one, 33 give two. The empty case is split off because
	// size() - 1 would wrap around.
	form.words.assign( bits.empty() ? 0 : ( bits.size() - 1 ) / 32 + 1, 0 );
	for ( size_t i = 0; i < bits.size(); i++ ) {
		if ( bits[i] ) {
			// Bit 37, for example, lands in words[1] as bit 5.
			form.words[i / 32] |= 1u << ( i % 32 );
			form.setCount++;
		}
	}
	return form;
}

/*
============
WriteModelString
============
*/
void WriteModelString( ByteSink &out, const std::string &text ) {
	out.U8( 1 );
	// An empty text ends after its zero length, with no terminator, and takes 5 bytes; "ab" has
	// length 3 and takes 8.
	if ( text.empty() ) {
		out.U32( 0 );
		return;
	}
	out.U32( static_cast<uint32_t>( text.size() + 1 ) );
	out.Bytes( text.data(), text.size() );
	out.U8( 0 );
}

/*
============
WriteModel

The sections in stored order; counts and sections a version lacks are left out.
============
*/
void WriteModel( ByteSink &out, const ModelForm &m ) {
	const float v = m.version;
	out.ChunkHeader( "0QMD", v );
	S32( out, m.animationGroup );
	out.U8( m.skeletonByIndex );
	out.U8( m.flag );
	out.U32( static_cast<uint32_t>( m.animations.size() ) );
	out.U32( static_cast<uint32_t>( m.skeletonByIndex ? m.skeletonIndices.size() : m.skeletonNames.size() ) );
	out.U32( static_cast<uint32_t>( m.meshSlots.size() ) );
	out.U32( static_cast<uint32_t>( m.materialSets.size() ) );
	out.U32( static_cast<uint32_t>( m.textureSets.size() ) );
	out.U32( static_cast<uint32_t>( m.auxiliarySets.size() ) );
	out.U32( static_cast<uint32_t>( m.childModels.size() ) );
	out.U32( static_cast<uint32_t>( m.effectAttachments.size() ) );
	out.U32( static_cast<uint32_t>( m.clothAttachments.size() ) );
	out.U32( static_cast<uint32_t>( m.operandPool.size() ) );
	out.U32( static_cast<uint32_t>( m.parameters.size() ) );
	out.U32( static_cast<uint32_t>( m.events.size() ) );
	if ( v < 1.7f ) {
		out.U32( m.spare );
	}
	// These version tests are repeated at the sections below and have to stay in step with them,
	// or a reader would take one section's bytes for another's.
	if ( v >= 1.3f ) {
		out.U32( static_cast<uint32_t>( m.clothBoneLists.size() ) );
	}
	if ( v >= 1.4f ) {
		out.U32( static_cast<uint32_t>( m.rigidShapes.size() ) );
		out.U32( static_cast<uint32_t>( m.shapeGroups.size() ) );
	}
	if ( v >= 1.5f ) {
		out.U32( static_cast<uint32_t>( m.vectors.size() ) );
	}

	Entries( out, m.skeletonByIndex != 0, m.skeletonIndices, m.skeletonNames );
	if ( v >= 1.3f ) {
		for ( const ClothBoneListForm &c : m.clothBoneLists ) {
			// Both branches begin with the marker. At 1.1 or less it doubles as the list's version
			// and list.version is not used; marker 2.0 with list version 1.1 gives 2.0, 1.1, then
			// the count.
			if ( c.marker <= 1.1f ) {
				out.F32( c.marker );
				IndexListBody( out, c.list, c.marker );
			} else {
				out.F32( c.marker );
				IndexList( out, c.list );
			}
		}
	}
	if ( v >= 1.5f ) {
		for ( const VectorForm &vec : m.vectors ) {
			out.F32( vec.version );
			Vector4( out, vec.value );
		}
	}
	for ( const MeshSlotForm &slot : m.meshSlots ) {
		ResourceSet( out, slot.set );
		S32( out, slot.trailer );
		// The weights have no count or kind of their own: they use byIndex of the slot's set and
		// must match its number of entries.
		Entries( out, slot.set.byIndex != 0, slot.weightIndices, slot.weightNames );
	}
	if ( v >= 1.1f ) {
		for ( const ResourceSetForm &set : m.materialSets ) {
			ResourceSet( out, set );
			S32( out, set.trailer );
		}
	}
	for ( const TextureSetForm &set : m.textureSets ) {
		ResourceSet( out, set.set );
		// This version stands where the other sets have their trailer, so set.set.trailer is not
		// written.
		S32( out, set.version );
		if ( set.version == 101 ) {
			out.U32( static_cast<uint32_t>( set.stageFlags.size() ) );
			out.Bytes( set.stageFlags.data(), set.stageFlags.size() );
		}
	}
	for ( const ResourceSetForm &set : m.auxiliarySets ) {
		ResourceSet( out, set );
		S32( out, set.trailer );
	}

	for ( const AnimationForm &a : m.animations ) {
		S32( out, a.version );
		S32( out, a.identifier );
		out.U32( a.totalWeight );
		out.U32( static_cast<uint32_t>( a.variants.size() ) );
		out.U32( a.flags );
		for ( const VariantForm &variant : a.variants ) {
			Variant( out, variant );
		}
	}
	if ( !m.animations.empty() ) {
		out.U32( static_cast<uint32_t>( m.idMap.size() ) );
		for ( int32_t e : m.idMap ) {
			S32( out, e );
		}
	}

	for ( const ChildModelForm &c : m.childModels ) {
		Attachment( out, c.base );
		S32( out, c.version );
		S32( out, c.childAttachMode );
		S32( out, c.childBone );
		S32( out, c.startAnimation );
		out.U8( c.independent );
		out.U8( c.alternateRandom );
		if ( c.version == 101 ) {
			out.U8( c.skinnedByParent );
		}
	}
	for ( const EffectAttachmentForm &e : m.effectAttachments ) {
		Attachment( out, e.base );
		S32( out, e.version );
	}
	for ( const ClothAttachmentForm &c : m.clothAttachments ) {
		Attachment( out, c.base );
		S32( out, c.version );
		if ( c.version == 101 ) {
			S32( out, c.shapeGroup );
		}
	}

	// Written for every model version; an empty table still takes 8 bytes. The sizes of all kinds
	// come before the first point, hence two loops.
	S32( out, m.points.version );
	out.U32( static_cast<uint32_t>( m.points.kinds.size() ) );
	for ( const auto &kind : m.points.kinds ) {
		out.U32( static_cast<uint32_t>( kind.size() ) );
	}
	for ( const auto &kind : m.points.kinds ) {
		for ( const AttachmentPointForm &p : kind ) {
			S32( out, p.version );
			S32( out, p.attachMode );
			S32( out, p.bone );
			out.U8( p.turnWithBone );
			Vector4( out, p.box.extents );
			Vector4( out, p.box.center );
			Quaternion( out, p.box.orientation );
		}
	}

	if ( v >= 1.4f ) {
		for ( const RigidShapeForm &r : m.rigidShapes ) {
			out.F32( r.version );
			S32( out, r.type );
			WriteModelString( out, r.name );
			Vector4( out, r.offset );
			Quaternion( out, r.rotation );
			S32( out, r.attachMode );
			S32( out, r.bone );
			// No length is stored with these bytes, so a wrong number of them would shift
			// everything that follows.
			out.Bytes( r.shapeBytes.data(), r.shapeBytes.size() );
		}
		for ( const ShapeGroupForm &g : m.shapeGroups ) {
			IndexList( out, g.list );
			out.F32( g.trailer );
		}
	}

	for ( const ParameterForm &p : m.parameters ) {
		S32( out, p.version );
		S32( out, p.key );
		out.F32( p.value );
	}

	// The pool's size is in the header regardless, but its bytes go out only alongside events.
	// AddEventCommand fills both lists together.
	if ( !m.events.empty() ) {
		for ( const EventForm &e : m.events ) {
			out.U32( e.discarded );
			S32( out, e.opcode );
			out.F32( e.time );
			out.U32( e.operandSize );
			out.U32( e.operandOffset );
			out.U8( e.flagA );
			out.U8( e.flagB );
		}
		out.Bytes( m.operandPool.data(), m.operandPool.size() );
	}

	// This test excludes 1.1 itself, unlike the one for material sets: a 1.1 file stores those
	// sets but no defaults.
	if ( v > 1.1f ) {
		// The number of flags is not stored; the header's mesh slot count stands for it, so
		// surplus flags are dropped.
		for ( size_t i = 0; i < m.meshSlots.size(); i++ ) {
			out.U8( i < m.meshStartFlags.size() ? m.meshStartFlags[i] : 0 );
		}
		S32( out, m.defaultMaterialSet );
		out.U32( static_cast<uint32_t>( m.defaultTextureSets.size() ) );
		for ( int32_t s : m.defaultTextureSets ) {
			S32( out, s );
		}
		S32( out, m.reservedIndex );
		if ( v >= 1.6f ) {
			out.U32( static_cast<uint32_t>( m.stageValues.size() ) );
			for ( int32_t s : m.stageValues ) {
				S32( out, s );
			}
		}
	}
}

/*
============
CommandBytes
============
*/
CommandBytes &CommandBytes::U8( uint32_t v ) {
	bytes.push_back( static_cast<uint8_t>( v ) );
	return *this;
}

// Shifting makes the byte order independent of the machine: 0x11223344 becomes 44 33 22 11.
CommandBytes &CommandBytes::U32( uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		bytes.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
	}
	return *this;
}

CommandBytes &CommandBytes::F32( float f ) {
	ByteSink sink;
	sink.F32( f );
	bytes.insert( bytes.end(), sink.bytes.begin(), sink.bytes.end() );
	return *this;
}

CommandBytes &CommandBytes::U64( uint64_t v ) {
	U32( static_cast<uint32_t>( v ) );
	return U32( static_cast<uint32_t>( v >> 32 ) );
}

/*
============
AddEventCommand
============
*/
int32_t AddEventCommand( ModelForm &model, int32_t opcode, const CommandBytes &operands, float time, uint8_t flagA,
						 uint8_t flagB ) {
	EventForm event;
	event.opcode = opcode;
	event.time = time;
	// Taken before the inserts below, so it points at the opcode. The size includes the 4 opcode
	// bytes: a first command with one U32 operand gets offset 0 and size 8, and the next starts at
	// 8.
	event.operandOffset = static_cast<uint32_t>( model.operandPool.size() );
	event.operandSize = static_cast<uint32_t>( 4 + operands.bytes.size() );
	event.flagA = flagA;
	event.flagB = flagB;
	CommandBytes command;
	command.U32( static_cast<uint32_t>( opcode ) );
	model.operandPool.insert( model.operandPool.end(), command.bytes.begin(), command.bytes.end() );
	model.operandPool.insert( model.operandPool.end(), operands.bytes.begin(), operands.bytes.end() );
	model.events.push_back( event );
	return static_cast<int32_t>( model.events.size() - 1 );
}

/*
============
WriteSkeleton

Header (with the old values below 1.1), bind pose, bones, then each animation's tracks.
============
*/
void WriteSkeleton( ByteSink &out, const SkeletonForm &s ) {
	const uint32_t bones = static_cast<uint32_t>( s.bones.size() );
	out.ChunkHeader( "0QSK", s.version );
	out.U32( bones );
	if ( s.version < 1.1f ) {
		out.U32( static_cast<uint32_t>( s.oldValues.size() ) );
	}
	out.U32( static_cast<uint32_t>( s.animations.size() ) );
	if ( s.version < 1.1f ) {
		S32( out, s.oldZero );
		for ( uint32_t v : s.oldValues ) {
			out.U32( v );
		}
	}
	// The bone count is the only length stored for the three pose arrays, so short lists are
	// padded and surplus entries dropped.
	for ( uint32_t b = 0; b < bones; b++ ) {
		Vector4( out, b < s.bindPositions.size() ? s.bindPositions[b] : Q_Vector( 0.0f, 0.0f, 0.0f ) );
	}
	for ( uint32_t b = 0; b < bones; b++ ) {
		Vector4( out, b < s.referencePositions.size() ? s.referencePositions[b] : Q_Vector( 0.0f, 0.0f, 0.0f ) );
	}
	for ( uint32_t b = 0; b < bones; b++ ) {
		Quaternion( out, b < s.bindRotations.size() ? s.bindRotations[b] : Q_Quaternion() );
	}
	for ( const BoneForm &bone : s.bones ) {
		WriteModelString( out, bone.name );
		S32( out, bone.flags );
		S32( out, bone.parent );
		S32( out, bone.values[0] );
		S32( out, bone.values[1] );
	}
	for ( const SkeletalAnimationForm &a : s.animations ) {
		WriteModelString( out, a.name );
		out.F32( a.duration );
		for ( uint32_t b = 0; b < bones; b++ ) {
			// A shared empty track gives the reference below something to bind to for bones
			// without one; it yields a count of 0 and two 0 bytes.
			static const BoneTrackForm none;
			const BoneTrackForm		  &t = b < a.tracks.size() ? a.tracks[b] : none;
			// One key count serves both channels, so positions and rotations must each be empty or
			// as long as times. Two times with two positions alone take 4 + 2 + 8 + 32 = 46 bytes.
			out.U32( static_cast<uint32_t>( t.times.size() ) );
			out.U8( t.positions.empty() ? 0 : 1 );
			out.U8( t.rotations.empty() ? 0 : 1 );
			for ( float time : t.times ) {
				out.F32( time );
			}
			for ( const Q_Vector &p : t.positions ) {
				Vector4( out, p );
			}
			for ( const Q_Quaternion &q : t.rotations ) {
				Quaternion( out, q );
			}
		}
	}
}
