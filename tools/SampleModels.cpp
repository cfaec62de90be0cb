/*
 * Turns line-based text descriptions of skeletons and models into finished bytes, meshes and
 * weights included, and places them in archives. BuildSampleModel reads the text once into forms
 * and into side tables keyed by animation id, then joins the tables to the animations, builds the
 * meshes and writes the bytes. Because of that late join, event, param, tint, show and release
 * lines may stand before the animation they name, while bones, skeletal animations and mesh slots
 * must be declared before use. BuildSampleModels repeats this over a folder, and
 * AddSampleModelEntries puts the results at the entry numbers their texts chose.
 */
#include "tools/SampleModels.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/ArchiveWriter.h"
#include "tools/ClothWriter.h"
#include "tools/ModelWriters.h"
#include "tools/SampleMeshes.h"

namespace {

// One key line of the text. The turn is in degrees about z and becomes a quaternion only when the
// tracks are built.
struct SampleKey {
	float	 time;
	Q_Vector position;
	float	 turn;
};

struct SampleAnimation {
	std::string							  name;
	float								  seconds = 1.0f;
	// Sparse: a bone without key lines has no element here and ends up with an empty track.
	std::map<int, std::vector<SampleKey>> keys; // by bone
};

struct SampleVariant {
	// Index into the skeletal animations read so far, or -1 when the text gives "-".
	int32_t skeletal = -1;
	// The variant made by an animation line keeps this 1; only variant lines set another weight.
	int32_t weight = 1;
};

// The mesh a slot gets: by its entry (0 the body, 2 the blade, others the banner), the body, or a box.
struct SampleShape {
	enum Kind {
		BY_ENTRY,
		BODY,
		BOX
	} kind = BY_ENTRY;
	Q_Vector halfExtents;
	Q_Vector centre;
};

// One animation id of the model. The animation line makes it with its first variant, and variant
// and meshanimation lines with the same id change it later.
struct SampleEntry {
	int32_t					   id = 0;
	bool					   loops = false;
	bool					   random = false;
	int32_t					   meshAnimation = 0;
	std::vector<SampleVariant> variants;
};

// The whole word must be a number: "1.5x" stops at the x and fails. The output is written even on
// failure, so callers must not use it then.
bool ParseFloat( const std::string &word, float &out ) {
	char *end = nullptr;
	out = std::strtof( word.c_str(), &end );
	return !word.empty() && end != nullptr && *end == '\0';
}

// Base 10 only, so "010" is 10 and "0x10" fails at the x. As with ParseFloat, the output is
// overwritten even when the word is refused.
bool ParseInt( const std::string &word, int32_t &out ) {
	char	  *end = nullptr;
	const long value = std::strtol( word.c_str(), &end, 10 );
	out = static_cast<int32_t>( value );
	return !word.empty() && end != nullptr && *end == '\0';
}

// The turn about z, computed offline (the engine's sine table is not set up in the builder).
Q_Quaternion TurnAboutZ( float degrees ) {
	// Half the angle in radians, hence 360 and not 180: 90 degrees gives 0.785, so cosine and sine
	// are both about 0.707.
	const double half = degrees * 3.14159265358979323846 / 360.0;
	return Q_Quaternion( static_cast<float>( std::cos( half ) ), 0.0f, 0.0f, static_cast<float>( std::sin( half ) ) );
}

} // namespace

/*
============
BuildSampleModel
============
*/
bool BuildSampleModel( const std::string &textPath, SampleModelFiles &out, std::string &error ) {
	// The caller should pass a fresh result: the name is taken only while empty and meshes are
	// appended. On failure it may be left partly filled.
	std::ifstream file( textPath );
	if ( !file ) {
		error = "cannot read " + textPath;
		return false;
	}
	SkeletonForm												  skeleton;
	ModelForm													  model;
	std::vector<SampleAnimation>								  animations;
	std::vector<SampleEntry>									  entries;
	std::map<int32_t, std::vector<int32_t>>						  eventsOfId;
	// per animation id: the parameters every variant gets
	std::map<int32_t, std::vector<int32_t>>						  parametersOfId;
	// per animation id, per mesh slot: the key list every variant gets
	std::map<int32_t, std::map<int32_t, KeyListForm<Q_MeshKey>>>  keysOfId;
	// per animation id, per child: the release key track every variant gets
	std::map<int32_t, std::map<int32_t, KeyListForm<Q_ChildKey>>> releasesOfId;
	std::map<std::string, int>									  boneIndex;
	std::vector<SampleShape>									  shapes; // per mesh slot
	// the body's boxes when the file gives them (else one small box per bone), and their scale
	std::vector<SampleBodyPart>									  parts;
	float														  bodyScale = 1.0f;
	std::string													  section;
	std::string													  line;
	int															  lineNumber = 0;

	// Returns false so that a caller can report and leave in one statement. After the read loop
	// the number is that of the last line.
	auto fail = [&]( const std::string &what ) {
		error = textPath + ":" + std::to_string( lineNumber ) + ": " + what;
		return false;
	};
	// Resolves "-" to -1, then a declared bone name, then a plain number. A name wins over a
	// number, so a bone named "3" is found by name. The result may be -1, and callers that need a
	// real bone must refuse it themselves.
	auto bone = [&]( const std::string &word, int32_t &index ) {
		if ( word == "-" ) {
			index = -1;
			return true;
		}
		auto found = boneIndex.find( word );
		if ( found != boneIndex.end() ) {
			index = found->second;
			return true;
		}
		return ParseInt( word, index );
	};

	while ( std::getline( file, line ) ) {
		lineNumber++;
		// A hash starts a comment anywhere in a line, so no name can contain one.
		const size_t hash = line.find( '#' );
		if ( hash != std::string::npos ) {
			line.erase( hash );
		}
		std::istringstream		 words( line );
		std::vector<std::string> w;
		for ( std::string word; words >> word; ) {
			w.push_back( word );
		}
		if ( w.empty() ) {
			continue;
		}
		int32_t n = 0;
		// Zeroed for each line, so a shape line without numbers, such as "meshshape body", stores
		// zero vectors.
		float	f[6] = {};
		if ( w[0] == "skeleton" && w.size() == 4 && w[2] == "entry" && ParseInt( w[3], n ) && n >= 0 ) {
			section = "skeleton";
			out.name = w[1];
			out.skeletonEntry = static_cast<uint32_t>( n );
		} else if ( w[0] == "model" && w.size() == 6 && w[2] == "entry" && ParseInt( w[3], n ) && n >= 0 &&
					w[4] == "skeleton" ) {
			section = "model";
			out.modelEntry = static_cast<uint32_t>( n );
			// The skeleton's name wins when there is one; the model's name serves only a text
			// without a skeleton line.
			if ( out.name.empty() ) {
				out.name = w[1];
			}
			int32_t s = 0;
			if ( w[5] == "-" ) {
				// The index list stays empty here, which the check after the loop compares with
				// the absence of bones.
				continue; // a model without skeleton
			}
			if ( !ParseInt( w[5], s ) ) {
				return fail( "bad skeleton index" );
			}
			model.skeletonIndices.push_back( s );
		} else if ( section == "skeleton" && w[0] == "bone" && w.size() == 7 ) {
			BoneForm b;
			b.name = w[1];
			int32_t parent = -1;
			// The parent is looked up before this bone enters the name table, so a parent given by
			// name must stand on an earlier line.
			if ( !bone( w[2], parent ) || !ParseFloat( w[3], f[0] ) || !ParseFloat( w[4], f[1] ) ||
				 !ParseFloat( w[5], f[2] ) || !ParseInt( w[6], b.flags ) ) {
				return fail( "bad bone" );
			}
			b.parent = parent;
			// The size before the push is the new bone's index; the bone, position and rotation
			// lists below must grow together to stay aligned with it.
			boneIndex[b.name] = static_cast<int>( skeleton.bones.size() );
			skeleton.bones.push_back( b );
			skeleton.bindPositions.push_back( Q_Vector( f[0], f[1], f[2] ) );
			// The reference pose starts out the same as the bind pose.
			skeleton.referencePositions.push_back( Q_Vector( f[0], f[1], f[2] ) );
			skeleton.bindRotations.push_back( Q_Quaternion() );
		} else if ( section == "skeleton" && w[0] == "animation" && w.size() == 3 ) {
			SampleAnimation a;
			a.name = w[1];
			if ( !ParseFloat( w[2], a.seconds ) ) {
				return fail( "bad duration" );
			}
			animations.push_back( a );
		} else if ( section == "skeleton" && w[0] == "key" && w.size() == 7 && !animations.empty() ) {
			int32_t b = -1;
			// The five numbers after the bone are time, x, y, z and turn.
			for ( int i = 0; i < 5; i++ ) {
				if ( !ParseFloat( w[2 + i], f[i] ) ) {
					return fail( "bad key" );
				}
			}
			if ( !bone( w[1], b ) || b < 0 ) {
				return fail( "unknown bone " + w[1] );
			}
			// Keys go to the latest animation line and keep the order of the text; nothing sorts
			// them by time.
			animations.back().keys[b].push_back( { f[0], Q_Vector( f[1], f[2], f[3] ), f[4] } );
		} else if ( section == "model" && w[0] == "meshslot" && ( w.size() == 3 || ( w.size() > 4 && w[3] == "levels" ) ) ) {
			int32_t mesh = 0;
			int32_t weights = -1;
			// A "-" for the weights skips the parse and leaves -1, which later keeps this slot
			// from adding a weights file.
			if ( !ParseInt( w[1], mesh ) || mesh < 0 || ( w[2] != "-" && !ParseInt( w[2], weights ) ) ) {
				return fail( "bad mesh slot" );
			}
			MeshSlotForm slot;
			// Each detail level maps to an element of the indices, or to -1 for none. Without
			// "levels" all three share element 0; "levels 1 2" gives { -1, 0, 0 }.
			slot.set.levelMap = { 0, 0, 0 };
			if ( w.size() > 4 ) {
				slot.set.levelMap = { -1, -1, -1 };
				for ( size_t i = 4; i < w.size(); i++ ) {
					int32_t level = 0;
					if ( !ParseInt( w[i], level ) || level < 0 || level > 2 ) {
						return fail( "bad detail level" );
					}
					slot.set.levelMap[level] = 0;
				}
			}
			slot.set.indices = { mesh };
			slot.weightIndices = { weights };
			model.meshSlots.push_back( slot );
			model.meshStartFlags.push_back( 1 );
			// One shape for each mesh slot, pushed together, because the build step below reads
			// both lists with the same index. A meshshape line then changes the latest one.
			shapes.emplace_back();
		} else if ( section == "model" && w[0] == "meshshape" && !shapes.empty() && ( ( w.size() == 2 && w[1] == "body" ) || ( w.size() == 8 && w[1] == "box" ) ) ) {
			SampleShape &shape = shapes.back();
			shape.kind = w[1] == "body" ? SampleShape::BODY : SampleShape::BOX;
			for ( size_t i = 2; i < w.size(); i++ ) {
				if ( !ParseFloat( w[i], f[i - 2] ) ) {
					return fail( "bad mesh shape" );
				}
			}
			// BuildSampleBox makes no weights, so a slot that names some would add an empty
			// weights file.
			if ( shape.kind == SampleShape::BOX && model.meshSlots.back().weightIndices[0] >= 0 ) {
				return fail( "a box mesh has no weights" );
			}
			if ( shape.kind == SampleShape::BODY && skeleton.bones.empty() ) {
				return fail( "a body mesh needs a skeleton" );
			}
			shape.halfExtents = Q_Vector( f[0], f[1], f[2] );
			shape.centre = Q_Vector( f[3], f[4], f[5] );
		} else if ( section == "model" && w[0] == "part" && w.size() == 9 ) {
			// part BONE CELL HX HY HZ CX CY CZ: one box of the body on the bone
			SampleBodyPart part;
			int32_t		   cell = 0;
			// The upper bound is tested against the bones read so far, so part lines need the
			// skeleton first; "-" is refused because a box must sit on a bone.
			if ( !bone( w[1], part.bone ) || part.bone < 0 || static_cast<size_t>( part.bone ) >= skeleton.bones.size() ||
				 !ParseInt( w[2], cell ) || cell < 0 ) {
				return fail( "bad part" );
			}
			for ( int i = 0; i < 6; i++ ) {
				if ( !ParseFloat( w[3 + i], f[i] ) ) {
					return fail( "bad part" );
				}
			}
			if ( f[0] <= 0.0f || f[1] <= 0.0f || f[2] <= 0.0f ) {
				return fail( "a part needs a size" );
			}
			part.cell = static_cast<uint32_t>( cell );
			part.halfExtents = Q_Vector( f[0], f[1], f[2] );
			part.centre = Q_Vector( f[3], f[4], f[5] );
			parts.push_back( part );
		} else if ( section == "model" && w[0] == "bodyscale" && w.size() == 2 ) {
			// Written as a negated range so that a NaN, which strtof accepts as a word, is refused
			// too.
			if ( !ParseFloat( w[1], bodyScale ) || !( bodyScale > 0.0f && bodyScale <= 10.0f ) ) {
				return fail( "bad body scale" );
			}
		} else if ( section == "model" && w[0] == "material" && w.size() == 2 ) {
			int32_t index = 0;
			if ( !ParseInt( w[1], index ) || index < 0 ) {
				return fail( "bad material" );
			}
			ResourceSetForm set;
			set.levelMap = { 0, 0, 0 };
			set.indices = { index };
			// The first material line makes its set the default; later ones only add sets.
			if ( model.materialSets.empty() ) {
				model.defaultMaterialSet = 0;
			}
			model.materialSets.push_back( set );
		} else if ( section == "model" && w[0] == "texture" && w.size() == 5 ) {
			int32_t index = 0;
			int32_t slot = 0;
			int32_t flags[2] = {};
			if ( !ParseInt( w[1], index ) || index < 0 || !ParseInt( w[2], slot ) || slot < 0 || slot > 15 ||
				 !ParseInt( w[3], flags[0] ) || !ParseInt( w[4], flags[1] ) ) {
				return fail( "bad texture" );
			}
			TextureSetForm set;
			set.set.levelMap = { 0, 0, 0 };
			set.set.indices = { index };
			set.set.maskA = static_cast<uint32_t>( flags[0] );
			set.set.maskB = static_cast<uint32_t>( flags[1] );
			set.stageFlags.assign( 16, 0 );
			set.stageFlags[slot] = 1;
			// Only the first texture line grows this list; later calls change nothing, so defaults
			// already chosen survive.
			model.defaultTextureSets.resize( 16, -1 );
			// The first set for a slot becomes its default. With two texture lines on slot 3 as
			// sets 0 and 1, the default of slot 3 stays 0.
			if ( model.defaultTextureSets[slot] < 0 ) {
				model.defaultTextureSets[slot] = static_cast<int32_t>( model.textureSets.size() );
			}
			model.textureSets.push_back( set );
		} else if ( section == "model" && ( w[0] == "animation" || w[0] == "variant" ) && w.size() >= 4 ) {
			// Finds a skeletal animation by name among those already read. The loop runs to the
			// end, so the last of several equal names wins. A "-" gives -1 and still succeeds.
			auto skeletal = [&]( const std::string &name, int32_t &index ) {
				index = -1;
				for ( size_t a = 0; a < animations.size(); a++ ) {
					if ( animations[a].name == name ) {
						index = static_cast<int32_t>( a );
					}
				}
				return name == "-" || index >= 0;
			};
			int32_t id = 0;
			if ( !ParseInt( w[1], id ) || id < 0 ) {
				return fail( "bad animation" );
			}
			SampleVariant variant;
			if ( !skeletal( w[2], variant.skeletal ) ) {
				return fail( "unknown skeletal animation " + w[2] );
			}
			if ( w[0] == "animation" ) {
				SampleEntry e;
				e.id = id;
				// The fourth word must be loop or once, and a fifth may only be random.
				if ( ( w[3] != "loop" && w[3] != "once" ) || ( w.size() == 5 && w[4] != "random" ) || w.size() > 5 ) {
					return fail( "bad animation" );
				}
				e.loops = w[3] == "loop";
				e.random = w.size() == 5;
				e.variants.push_back( variant );
				entries.push_back( e );
			} else {
				// A variant joins an animation that already exists, and its last word is a weight,
				// where an animation line has loop or once.
				auto found = std::find_if( entries.begin(), entries.end(), [id]( const SampleEntry &e ) { return e.id == id; } );
				if ( found == entries.end() || w.size() != 4 || !ParseInt( w[3], variant.weight ) || variant.weight < 0 ) {
					return fail( "bad variant" );
				}
				found->variants.push_back( variant );
			}
		} else if ( section == "model" && w[0] == "meshanimation" && w.size() == 3 ) {
			int32_t id = 0;
			int32_t index = 0;
			// Starts at the end so that unreadable numbers and an unknown id fail in the same
			// check below.
			auto	found = entries.end();
			if ( ParseInt( w[1], id ) && ParseInt( w[2], index ) && index >= 0 ) {
				found = std::find_if( entries.begin(), entries.end(), [id]( const SampleEntry &e ) { return e.id == id; } );
			}
			if ( found == entries.end() ) {
				return fail( "bad mesh animation" );
			}
			found->meshAnimation = index;
		} else if ( section == "model" && ( ( w[0] == "tint" && w.size() == 7 ) || ( w[0] == "show" && w.size() == 5 ) ) ) {
			int32_t id = 0;
			int32_t slot = 0;
			float	time = 0.0f;
			if ( !ParseInt( w[1], id ) || !ParseInt( w[2], slot ) || slot < 0 || !ParseFloat( w[3], time ) ) {
				return fail( "bad key" );
			}
			Q_MeshKey key;
			// The key is reset first, so that only the part this line sets is marked present.
			ResetMeshKey( key );
			if ( w[0] == "tint" ) {
				for ( int i = 0; i < 3; i++ ) {
					if ( !ParseFloat( w[4 + i], f[i] ) ) {
						return fail( "bad key" );
					}
				}
				key.colorsPresent = 1;
				key.colors.flags[8] = 1; // tint modulation, lerped
				key.colors.colors[4] = Q_Color( f[0], f[1], f[2], 1.0f );
			} else {
				int32_t shown = 0;
				if ( !ParseInt( w[4], shown ) ) {
					return fail( "bad key" );
				}
				key.switchPresent = 1;
				key.shown = static_cast<uint8_t>( shown != 0 );
			}
			// Tint and show lines for the same id and slot share one list, each adding its own
			// key. The slot is not compared with the slot count until the lists are joined to the
			// variants.
			KeyListForm<Q_MeshKey> &list = keysOfId[id][slot];
			list.times.push_back( time );
			list.keys.push_back( key );
		} else if ( section == "model" && w[0] == "event" && w.size() >= 5 ) {
			int32_t			   id = 0;
			int32_t			   opcode = 0;
			float			   time = 0.0f;
			const std::string &kind = w.back();
			if ( !ParseInt( w[1], id ) || !ParseFloat( w[2], time ) || !ParseInt( w[3], opcode ) ||
				 ( kind != "frame" && kind != "step" ) ) {
				return fail( "bad event" );
			}
			CommandBytes operands;
			// The last word is the kind, so the operands stop one short of it. They go through the
			// bone lookup, so a bone name becomes its index, a plain number stays itself and "-"
			// becomes 0xFFFFFFFF.
			for ( size_t i = 4; i + 1 < w.size(); i++ ) {
				int32_t value = 0;
				if ( !bone( w[i], value ) ) {
					return fail( "bad operand " + w[i] );
				}
				operands.U32( static_cast<uint32_t>( value ) );
			}
			const bool frame = kind == "frame";
			// The command goes into the model at once; only what AddEventCommand returns is kept
			// by id, and every variant of that animation gets the same list.
			eventsOfId[id].push_back( AddEventCommand( model, opcode, operands, time, frame ? 0 : 1, frame ? 1 : 0 ) );
		} else if ( section == "model" && w[0] == "param" && w.size() == 4 ) {
			int32_t		  id = 0;
			ParameterForm parameter;
			if ( !ParseInt( w[1], id ) || !ParseInt( w[2], parameter.key ) || !ParseFloat( w[3], parameter.value ) ) {
				return fail( "bad parameter" );
			}
			// The size before the push is the index of the parameter added on the next line.
			parametersOfId[id].push_back( static_cast<int32_t>( model.parameters.size() ) );
			model.parameters.push_back( parameter );
		} else if ( section == "model" && w[0] == "child" && w.size() == 4 ) {
			int32_t		   entry = 0;
			int32_t		   parentBone = -1;
			int32_t		   childBone = -1;
			ChildModelForm child;
			// The parent bone may be a name, but the child's bone must be a number or "-", since
			// the name table holds only the bones of this text.
			if ( !ParseInt( w[1], entry ) || entry < 0 || !bone( w[2], parentBone ) || !ParseInt( w[3] == "-" ? "-1" : w[3], childBone ) ) {
				return fail( "bad child" );
			}
			child.base.index = entry;
			// Mode 1 goes with a bone and mode 0 with none; effects, colliders and points below
			// follow the same rule.
			child.base.attachMode = parentBone >= 0 ? 1 : 0;
			child.base.bone = parentBone;
			child.base.bits = BitsForm::FromBits( { true, true, true } );
			child.childAttachMode = childBone >= 0 ? 1 : 0;
			child.childBone = childBone;
			model.childModels.push_back( child );
		} else if ( section == "model" && w[0] == "release" && w.size() == 4 ) {
			int32_t id = 0;
			int32_t child = 0;
			float	time = 0.0f;
			if ( !ParseInt( w[1], id ) || !ParseInt( w[2], child ) || child < 0 || !ParseFloat( w[3], time ) ) {
				return fail( "bad release" );
			}
			KeyListForm<Q_ChildKey> &list = releasesOfId[id][child];
			// One release line makes two keys: a release at 0.4 gives trigger 0 at time 0.0 and
			// trigger 1 at 0.4, so the track has a value before the release.
			for ( bool released : { false, true } ) {
				Q_ChildKey key = {};
				ResetColorState( key.colors );
				key.triggerPresent = 1;
				key.trigger = released ? 1 : 0;
				list.times.push_back( released ? time : 0.0f );
				list.keys.push_back( key );
			}
		} else if ( section == "model" && w[0] == "effect" && w.size() == 3 ) {
			int32_t				 b = -1;
			EffectAttachmentForm effect;
			if ( !bone( w[1], b ) || !ParseInt( w[2], effect.base.index ) ) {
				return fail( "bad effect" );
			}
			effect.base.attachMode = b >= 0 ? 1 : 0;
			effect.base.bone = b;
			effect.base.bits = BitsForm::FromBits( { true, true, true } );
			model.effectAttachments.push_back( effect );
		} else if ( section == "model" && w[0] == "cloth" && w.size() >= 4 ) {
			// cloth ENTRY GROUP BONE...: the cloth of that Cloths entry, its collider group, its anchor bones
			ClothAttachmentForm cloth;
			ClothBoneListForm	anchors;
			if ( !ParseInt( w[1], cloth.base.index ) || cloth.base.index < 0 || !ParseInt( w[2], cloth.shapeGroup ) ) {
				return fail( "bad cloth" );
			}
			for ( size_t i = 3; i < w.size(); i++ ) {
				int32_t b = -1;
				if ( !bone( w[i], b ) || b < 0 ) {
					return fail( "bad cloth anchor " + w[i] );
				}
				anchors.list.indices.push_back( b );
			}
			cloth.base.attachMode = 0;
			// For a cloth this field holds the index of its anchor list, not a bone, so it must be
			// taken before the list is pushed.
			cloth.base.bone = static_cast<int32_t>( model.clothBoneLists.size() );
			cloth.base.bits = BitsForm::FromBits( { true, true, true } );
			model.clothBoneLists.push_back( anchors );
			model.clothAttachments.push_back( cloth );
		} else if ( section == "model" && w[0] == "collider" && w.size() == 9 ) {
			// collider KIND GROUP BONE RADIUS LENGTH X Y Z: a rigid shape (0 sphere, 3 cylinder, 4 capsule along z)
			RigidShapeRecordForm shape;
			RigidShapeForm		 record;
			int32_t				 group = 0;
			int32_t				 b = -1;
			// Radius, length, then the offset's x, y and z.
			float				 v[5];
			if ( !ParseInt( w[1], shape.kind ) || ( shape.kind != 0 && shape.kind != 3 && shape.kind != 4 ) || !ParseInt( w[2], group ) ||
				 group < 0 || !bone( w[3], b ) ) {
				return fail( "bad collider" );
			}
			for ( int i = 0; i < 5; i++ ) {
				if ( !ParseFloat( w[4 + i], v[i] ) ) {
					return fail( "bad collider" );
				}
			}
			shape.radius = v[0];
			shape.length = v[1];
			record.type = shape.kind;
			record.name = "collider" + std::to_string( model.rigidShapes.size() );
			record.offset = Q_Vector( v[2], v[3], v[4], 1.0f );
			record.attachMode = b >= 0 ? 1 : 0;
			record.bone = b;
			record.shapeBytes = RigidShapeBytes( shape );
			// Groups are made up to the number named: group 2 in a model without groups makes 0, 1
			// and 2, with the first two empty until a collider names them.
			if ( model.shapeGroups.size() <= static_cast<size_t>( group ) ) {
				model.shapeGroups.resize( group + 1 );
			}
			// Must come before the push below, as the size is then still the new shape's index.
			model.shapeGroups[group].list.indices.push_back( static_cast<int32_t>( model.rigidShapes.size() ) );
			model.rigidShapes.push_back( record );
		} else if ( section == "model" && w[0] == "point" && w.size() == 10 ) {
			int32_t kind = 0;
			int32_t b = -1;
			int32_t turn = 0;
			if ( !ParseInt( w[1], kind ) || kind < 0 || !bone( w[2], b ) || !ParseInt( w[3], turn ) ) {
				return fail( "bad point" );
			}
			for ( int i = 0; i < 6; i++ ) {
				if ( !ParseFloat( w[4 + i], f[i] ) ) {
					return fail( "bad point" );
				}
			}
			AttachmentPointForm p;
			p.attachMode = b >= 0 ? 1 : 0;
			p.bone = b;
			p.turnWithBone = static_cast<uint8_t>( turn != 0 );
			// The last three numbers of the line are the constructor's first vector and the first
			// three its second.
			p.box = Q_OrientedBox( Q_Vector( f[3], f[4], f[5] ), Q_Vector( f[0], f[1], f[2] ) );
			// Kinds grow like the collider groups, leaving empty lists for numbers not yet used.
			if ( model.points.kinds.size() <= static_cast<size_t>( kind ) ) {
				model.points.kinds.resize( kind + 1 );
			}
			model.points.kinds[kind].push_back( p );
		} else {
			return fail( "unknown line" );
		}
	}
	// The last section must be the model, so a skeleton placed after it fails. Bones and a
	// skeleton index must also come together: either one without the other is refused.
	if ( section != "model" || ( skeleton.bones.empty() != model.skeletonIndices.empty() ) ) {
		return fail( "a model is needed, and a skeleton for a model that names one" );
	}

	for ( const SampleAnimation &a : animations ) {
		SkeletalAnimationForm form;
		form.name = a.name;
		form.duration = a.seconds;
		// One track for each bone, in bone order, even for bones without keys.
		form.tracks.resize( skeleton.bones.size() );
		for ( const auto &[b, keys] : a.keys ) {
			BoneTrackForm &track = form.tracks[b];
			for ( const SampleKey &k : keys ) {
				track.times.push_back( k.time );
				track.positions.push_back( k.position );
				track.rotations.push_back( TurnAboutZ( k.turn ) );
			}
		}
		skeleton.animations.push_back( form );
	}
	for ( const SampleEntry &e : entries ) {
		AnimationForm a;
		a.identifier = e.id;
		// Bit 0 is looping and bit 1 random, so "loop random" gives 3.
		a.flags = ( e.loops ? 1u : 0u ) | ( e.random ? 2u : 0u );
		for ( const SampleVariant &sv : e.variants ) {
			VariantForm v;
			v.weight = sv.weight;
			v.skeletalAnimation = sv.skeletal;
			// Every mesh slot of every variant plays the same mesh animation index, 0 unless a
			// meshanimation line changed it.
			v.meshTracks.assign( model.meshSlots.size(), e.meshAnimation );
			// The lookup makes an empty list for an id without events, so such an animation simply
			// gets none; the same holds for the parameters.
			v.events = eventsOfId[e.id];
			v.parameters = parametersOfId[e.id];
			const auto keys = keysOfId.find( e.id );
			// Without tint or show lines the list stays empty; otherwise it has one element for
			// each mesh slot, and keys for a slot that does not exist are dropped.
			if ( keys != keysOfId.end() ) {
				v.meshKeys.resize( model.meshSlots.size() );
				for ( const auto &[slot, list] : keys->second ) {
					if ( static_cast<size_t>( slot ) < v.meshKeys.size() ) {
						v.meshKeys[slot] = list;
					}
				}
			}
			// Every child, effect and cloth is switched on in every variant. The masks are sized
			// here because the counts are final only after the whole text is read.
			v.childMask = BitsForm::FromBits( std::vector<bool>( model.childModels.size(), true ) );
			v.effectMask = BitsForm::FromBits( std::vector<bool>( model.effectAttachments.size(), true ) );
			v.clothMask = BitsForm::FromBits( std::vector<bool>( model.clothAttachments.size(), true ) );
			const auto releases = releasesOfId.find( e.id );
			if ( releases != releasesOfId.end() ) {
				// Same rule as the mesh keys: one element for each child once any release names
				// this id, and unknown children are dropped.
				v.childKeys.resize( model.childModels.size() );
				for ( const auto &[child, list] : releases->second ) {
					if ( static_cast<size_t>( child ) < v.childKeys.size() ) {
						v.childKeys[child] = list;
					}
				}
			}
			// Sum of the variants' weights: an animation line followed by a variant of weight 3
			// gives 1 + 3 = 4.
			a.totalWeight += static_cast<uint32_t>( sv.weight );
			a.variants.push_back( v );
		}
		// Maps an id to its place in the animation list, with -1 for unused ids: ids 0 and 3 alone
		// give { 0, -1, -1, 1 }.
		if ( model.idMap.size() <= static_cast<size_t>( e.id ) ) {
			model.idMap.resize( e.id + 1, -1 );
		}
		model.idMap[e.id] = static_cast<int32_t>( model.animations.size() );
		model.animations.push_back( a );
	}

	std::vector<int32_t> parents;
	for ( const BoneForm &b : skeleton.bones ) {
		parents.push_back( b.parent );
	}
	const std::vector<Q_Vector> modelSpace = SampleModelSpacePositions( skeleton.bindPositions, parents );
	for ( size_t i = 0; i < model.meshSlots.size(); i++ ) {
		const MeshSlotForm &slot = model.meshSlots[i];
		SampleResourceFile	mesh;
		SampleResourceFile	weights;
		mesh.entry = static_cast<uint32_t>( slot.set.indices[0] );
		// A weights index of -1 wraps to a huge number here, which does no harm because such a
		// slot's weights are not added below.
		weights.entry = static_cast<uint32_t>( slot.weightIndices[0] );
		// by entry: 0 is the body made from the skeleton, 2 a blade of two boxes along z, the others the banner
		const SampleShape::Kind shape = shapes[i].kind;
		// An explicit shape wins over the entry number; the entry decides only when no meshshape
		// line followed the slot.
		const bool				body = shape == SampleShape::BODY || ( shape == SampleShape::BY_ENTRY && mesh.entry == 0 );
		mesh.name = out.name + ( shape == SampleShape::BOX ? "_box" : body ? "_body" :
																			 ( mesh.entry == 2 ? "_blade" : "_banner" ) );
		weights.name = mesh.name;
		if ( shape == SampleShape::BOX ) {
			BuildSampleBox( shapes[i].halfExtents, shapes[i].centre, mesh.bytes );
		} else if ( body && !parts.empty() ) {
			BuildSamplePartsBody( modelSpace, parts, bodyScale, mesh.bytes, weights.bytes );
		} else if ( body ) {
			BuildSampleBody( modelSpace, parents, mesh.bytes, weights.bytes );
		} else if ( mesh.entry == 2 ) {
			// The blade gets its own two-joint chain, a root and a joint 0.3 above it, so its
			// shape does not depend on the model's skeleton.
			BuildSampleBody( { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.3f ) }, { -1, 0 }, mesh.bytes, weights.bytes );
		} else {
			BuildSampleBanner( modelSpace, mesh.bytes, weights.bytes );
		}
		// Applies to every mesh whatever its builder; a mesh that casts no shadows passes. The
		// error names the mesh because no single text line is to blame.
		if ( !IsSampleShadowMeshClosed( mesh.bytes ) ) {
			error = "mesh " + mesh.name + " casts shadows but is not closed";
			return false;
		}
		out.meshes.push_back( mesh );
		if ( slot.weightIndices[0] >= 0 ) {
			out.weights.push_back( weights );
		}
	}

	// Left empty for a model without bones, which AddSampleModelEntries takes as having no
	// skeleton to add.
	if ( !skeleton.bones.empty() ) {
		ByteSink skeletonBytes;
		WriteSkeleton( skeletonBytes, skeleton );
		out.skeleton = skeletonBytes.bytes;
	}
	ByteSink modelBytes;
	WriteModel( modelBytes, model );
	out.model = modelBytes.bytes;
	return true;
}

/*
============
BuildSampleModels
============
*/
bool BuildSampleModels( const std::string &modelsFolder, std::vector<SampleModelFiles> &out, std::string &error ) {
	out.clear();
	std::error_code failure;
	// A missing folder is not an error: the list is empty and the build goes on. The error code
	// keeps the call from throwing.
	if ( !std::filesystem::is_directory( modelsFolder, failure ) ) {
		return true;
	}
	std::vector<std::string> paths;
	for ( const auto &entry : std::filesystem::directory_iterator( modelsFolder, failure ) ) {
		if ( entry.path().extension() == ".txt" ) {
			paths.push_back( entry.path().string() );
		}
	}
	// Directory order is unspecified. Sorting makes the result repeatable and settles which model
	// wins when two claim the same entry.
	std::sort( paths.begin(), paths.end() );
	for ( const std::string &path : paths ) {
		SampleModelFiles files;
		if ( !BuildSampleModel( path, files, error ) ) {
			// The first bad text stops the run; models built before it stay in the list.
			return false;
		}
		out.push_back( files );
	}
	return true;
}

/*
============
AddSampleModelEntries
============
*/
void AddSampleModelEntries( const std::vector<SampleModelFiles> &models, const std::string &kind,
							ArchiveWriter &writer ) {
	if ( kind == "Meshes" || kind == "Weights" ) {
		const bool									   meshes = kind == "Meshes";
		// Ordered by entry, because entries can only be appended. When models share an entry the
		// later one replaces the earlier. The pointers refer into the caller's models and last
		// only for this call.
		std::map<uint32_t, const SampleResourceFile *> files;
		for ( const SampleModelFiles &m : models ) {
			for ( const SampleResourceFile &f : meshes ? m.meshes : m.weights ) {
				files[f.entry] = &f;
			}
		}
		for ( const auto &[entry, f] : files ) {
			// Fills the gap so that the file lands on its own number: entries 0 and 3 on an empty
			// writer give file, unused, unused, file. The writer must not already hold more
			// entries than that number.
			while ( static_cast<uint32_t>( writer.NumEntries() ) < entry ) {
				writer.AddUnusedEntry();
			}
			writer.AddEntry( kind + "\\" + f->name + ( meshes ? ".qms" : ".qwt" ), f->bytes.data(), f->bytes.size() );
		}
		return;
	}
	const bool skeletons = kind == "Skeletons";
	// Any other kind adds nothing, so the caller may pass every archive kind through here.
	if ( !skeletons && kind != "Models" ) {
		return;
	}
	std::map<uint32_t, const SampleModelFiles *> byEntry;
	for ( const SampleModelFiles &m : models ) {
		// A model without a skeleton is skipped for that kind, so its unset skeleton entry cannot
		// take the place of a real one.
		if ( !skeletons || !m.skeleton.empty() ) {
			byEntry[skeletons ? m.skeletonEntry : m.modelEntry] = &m;
		}
	}
	for ( const auto &[entry, m] : byEntry ) {
		while ( static_cast<uint32_t>( writer.NumEntries() ) < entry ) {
			writer.AddUnusedEntry();
		}
		const std::vector<uint8_t> &data = skeletons ? m->skeleton : m->model;
		writer.AddEntry( kind + "\\" + m->name + ( skeletons ? ".qsk" : ".qmd" ), data.data(), data.size() );
	}
}
