/*
 * Keeps a tree of objectives under one root and two hint slots that fade in and out. Callers name
 * objectives by id; the id is looked up in the tree, and the change is passed on to the minimap's
 * script markers or to the host through the callbacks in g_ObjectiveServices. Each callback is
 * tested for null before use, so the tree works with none of them set. UpdateHints advances the
 * fades and has to be called repeatedly. Saving and loading cover the tree, while the hints and
 * the highlighted objective are not written.
 */
#include "hud/Objectives.h"

#include <vector>

#include "base/Q_ByteVector.h"
#include "hud/MinimapView.h"

ObjectiveServices g_ObjectiveServices;
ObjectiveTree	  g_Objectives;

namespace {


// An id of -1 or an unset getText gives an empty string, so callers can append the result without
// a test.
Q_String Text( int32_t id ) {
	Q_String s;
	if ( id != -1 && g_ObjectiveServices.getText != nullptr ) {
		g_ObjectiveServices.getText( id, s );
	}
	return s;
}

// Depth-first, testing a node before its children, so with duplicate ids the first one met in that
// order wins. The start node is tested too: after a clear, looking up -1 finds the root itself.
Objective *FindIn( Objective *node, int32_t id ) {
	if ( node == nullptr ) {
		return nullptr;
	}
	if ( node->id == id ) {
		return node;
	}
	for ( uint32_t i = 0; i < node->childCount; i++ ) {
		if ( Objective *found = FindIn( node->children[i], id ) ) {
			return found;
		}
	}
	return nullptr;
}

} // namespace

// The root must be null before Reset runs, because Reset deletes the old root before it makes a
// new one.
ObjectiveTree::ObjectiveTree() : root( nullptr ), highlighted( nullptr ), count( 0 ) { Reset(); }

ObjectiveTree::~ObjectiveTree() { Delete( root ); }

void ObjectiveTree::Reset() {
	ClearEntireObjectiveList();
	hints[0] = hints[1] = Hint();
}

// The new node belongs to the tree and is freed by Delete. Both limits apply to nodes with a
// parent; the root is made without one and is not counted. At a limit nothing is allocated and
// null comes back, which the Add methods ignore, so the objective is dropped silently.
Objective *ObjectiveTree::Make( int32_t id, Objective *parent ) {
	if ( parent != nullptr && ( parent->childCount >= Objective::MAX_CHILDREN || count >= MAX_OBJECTIVES ) ) {
		return nullptr;
	}
	Objective *o = new Objective();
	o->id = id;
	o->parent = parent;
	if ( parent != nullptr ) {
		parent->children[parent->childCount++] = o;
		count++;
	}
	return o;
}

// Closes the gap so siblings keep their order: removing A from A, B, C leaves B, C and a null
// slot. The node's own parent pointer stays set, and Delete reads it afterwards.
void ObjectiveTree::Unlink( Objective *o ) {
	Objective *p = o->parent;
	if ( p == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < p->childCount; i++ ) {
		if ( p->children[i] == o ) {
			for ( uint32_t j = i + 1; j < p->childCount; j++ ) {
				p->children[j - 1] = p->children[j];
			}
			p->children[--p->childCount] = nullptr;
			return;
		}
	}
}

// Children first (each with its subtree), then the objective leaves its parent and is freed.
void ObjectiveTree::Delete( Objective *o ) {
	if ( o == nullptr ) {
		return;
	}
	// The loop ends because each recursive call unlinks its node and so lowers childCount here.
	// Taking the last child means no siblings have to be shifted.
	while ( o->childCount != 0 ) {
		Delete( o->children[o->childCount - 1] );
	}
	Unlink( o );
	if ( o == highlighted ) {
		highlighted = nullptr;
	}
	// A parent pointer marks a counted node, so freeing the root leaves the count alone.
	if ( o->parent != nullptr && count != 0 ) {
		count--;
	}
	delete o;
}

void ObjectiveTree::ClearEntireObjectiveList() {
	Delete( root );
	root = Make( -1, nullptr );
	highlighted = nullptr;
	count = 0;
}

Objective *ObjectiveTree::FindObjective( int32_t id ) { return FindIn( root, id ); }

// A node without children counts as complete; null does not.
bool ObjectiveTree::AreChildrenComplete( const Objective *o ) {
	if ( o == nullptr ) {
		return false;
	}
	for ( uint32_t i = 0; i < o->childCount; i++ ) {
		if ( !o->children[i]->complete ) {
			return false;
		}
	}
	return true;
}

void ObjectiveTree::AddMainObjective( int32_t id ) { Make( id, root ); }

void ObjectiveTree::AddChildObjective( int32_t parentId, int32_t id ) {
	if ( Objective *p = FindObjective( parentId ) ) {
		Make( id, p );
	}
}

// The marker is identified by the objective's current location and type, so both must still be the
// values it was added with.
void ObjectiveTree::RemoveMarker( const Objective *o ) { g_MinimapView.RemoveScriptMarker( o->location, o->type ); }

/*
================
ObjectiveTree::MarkObjectiveComplete

The parent is completed one level up when all its children are; the root has no parent, so completing it
stops there.
================
*/
void ObjectiveTree::MarkObjectiveComplete( int32_t id ) {
	Objective *o = FindObjective( id );
	if ( o == nullptr ) {
		return;
	}
	RemoveMarker( o );
	o->complete = 1;
	if ( o->parent != nullptr && AreChildrenComplete( o->parent ) ) {
		o->parent->complete = 1;
	}
	if ( g_ObjectiveServices.postNotice != nullptr ) {
		Q_String notice = Text( TEXT_COMPLETE );
		Q_String space;
		space.AssignNarrow( " " );
		notice.Append( space );
		notice.Append( Text( o->id ) );
		g_ObjectiveServices.postNotice( notice );
	}
}

void ObjectiveTree::MarkObjectivePersistent( int32_t id, bool on ) {
	if ( Objective *o = FindObjective( id ) ) {
		RemoveMarker( o );
		o->persistent = on ? 1 : 0;
	}
}

// Changes the stored type without touching the minimap. Set the type before the location, since
// SetObjectiveLocation places the marker with the type held at that moment.
void ObjectiveTree::SetObjectiveType( int32_t id, int32_t type ) {
	if ( Objective *o = FindObjective( id ) ) {
		o->type = type;
	}
}

void ObjectiveTree::SetObjectiveLocation( int32_t id, const Q_Vector &location ) {
	Objective *o = FindObjective( id );
	if ( o == nullptr ) {
		return;
	}
	o->location = location;
	if ( !o->complete ) {
		g_MinimapView.AddScriptMarker( location, o->type );
	}
}

void ObjectiveTree::SetObjectiveDescription( int32_t id, int32_t descriptionId ) {
	if ( Objective *o = FindObjective( id ) ) {
		o->descriptionId = descriptionId;
	}
}

// An unknown id clears the highlight, because the lookup then gives null.
void ObjectiveTree::SetHighlightedObjective( int32_t id ) { highlighted = FindObjective( id ); }

void ObjectiveTree::PopObjectivesScreen() {
	if ( g_ObjectiveServices.popObjectivesScreen != nullptr ) {
		g_ObjectiveServices.popObjectivesScreen();
	}
}

/*
================
Hints
================
*/
void ObjectiveTree::AddHintText( int32_t textId, uint32_t time ) {
	// Slot 1 holds text hints and slot 0 new-item hints, so the two kinds do not replace each
	// other. A new hint restarts the slot's time but leaves its alpha, so one that arrives during
	// a fade continues from the current opacity.
	Hint &h = hints[1];
	h.start = time;
	h.shown = true;
	const Q_String text = Text( textId );
	if ( g_ObjectiveServices.playSound != nullptr ) {
		g_ObjectiveServices.playSound( SOUND_HINT );
	}
	if ( g_ObjectiveServices.setHintText != nullptr ) {
		g_ObjectiveServices.setHintText( 1, text, -1 );
	}
	if ( g_ObjectiveServices.appendHintHistory != nullptr ) {
		g_ObjectiveServices.appendHintHistory( text );
	}
}

void ObjectiveTree::AddNewItemHint( int32_t kind, int32_t type, uint32_t time ) {
	if ( type == -1 ) {
		return;
	}
	Q_String text;
	int32_t	 icon = -1;
	// When the lookup fails, whatever it may have written to text and icon is discarded. The hint
	// is still started, with an empty text and icon -1.
	if ( g_ObjectiveServices.getNewItem != nullptr && !g_ObjectiveServices.getNewItem( kind, type, text, icon ) ) {
		text = Q_String();
		icon = -1;
	}
	Hint &h = hints[0];
	h.start = time;
	h.shown = true;
	if ( g_ObjectiveServices.setHintText != nullptr ) {
		g_ObjectiveServices.setHintText( 0, text, icon );
	}
	if ( g_ObjectiveServices.appendHintHistory != nullptr ) {
		g_ObjectiveServices.appendHintHistory( text );
	}
}

// The hint stays shown up to and including HINT_MS after its start, then fades. HINT_STEP is added
// or taken once per call, so the fade's speed depends on how often this runs, not on the elapsed
// time.
void ObjectiveTree::StepHint( int32_t which, uint32_t time ) {
	Hint &h = hints[which];
	if ( time - h.start > HINT_MS ) {
		h.shown = false;
	}
	if ( h.shown ) {
		h.alpha = h.alpha + HINT_STEP < 1.0f ? h.alpha + HINT_STEP : 1.0f;
		h.visible = true;
	} else if ( h.visible ) {
		h.alpha -= HINT_STEP;
		if ( h.alpha < 0.0f ) {
			h.alpha = 0.0f;
			h.visible = false;
		}
	} else {
		h.alpha = 0.0f;
	}
	if ( g_ObjectiveServices.applyHint != nullptr ) {
		g_ObjectiveServices.applyHint( which, h.alpha, h.visible );
	}
}

void ObjectiveTree::UpdateHints( uint32_t time ) {
	StepHint( 0, time );
	StepHint( 1, time );
}

/*
================
ObjectiveTree::SaveState / LoadState

A node is written as its ids and child count, its children, then its marker type, place, persistent and
complete flags. Both walk an explicit stack, so a damaged file cannot take the program's stack down.
================
*/
namespace {

// The head takes 12 bytes (two ids and the child count) and the tail 22 (type 4, location 16, two
// flags), 34 in all. Keep this in step with WriteHead and WriteTail.
constexpr uint32_t NODE_BYTES = 4 + 4 + 4 + 4 + 16 + 1 + 1; // the smallest node: no children

// One level of the save walk: the node and the index of its next child to write.
struct NodeFrame {
	const Objective *node;
	uint32_t		 next;
};

struct LoadFrame {
	Objective *node;
	uint32_t   left; // children still to read
};

void WriteHead( Q_ByteWriter &out, const Objective &o ) {
	out.WriteS32( o.id );
	out.WriteS32( o.descriptionId );
	out.WriteU32( o.childCount );
}

void WriteTail( Q_ByteWriter &out, const Objective &o ) {
	out.WriteS32( o.type );
	WriteVector( out, o.location );
	out.WriteU8( o.persistent );
	out.WriteU8( o.complete );
}

// The ids and the child count of a node; false past the children a node may have.
bool ReadHead( Q_ByteReader &in, Objective &o, uint32_t &children ) {
	in.ReadS32( o.id );
	in.ReadS32( o.descriptionId );
	return in.IsOk() && in.ReadCountMax( children, Objective::MAX_CHILDREN, NODE_BYTES );
}

bool ReadTail( Q_ByteReader &in, Objective &o ) {
	return in.ReadS32( o.type ) && ReadVector( in, o.location ) && in.ReadU8( o.persistent ) && in.ReadU8( o.complete );
}

// A subtree built by the reader, freed without the tree's bookkeeping.
void FreeLoaded( Objective *o ) {
	std::vector<Objective *> open{ o };
	while ( !open.empty() ) {
		Objective *n = open.back();
		open.pop_back();
		if ( n == nullptr ) {
			continue;
		}
		for ( uint32_t i = 0; i < n->childCount; i++ ) {
			open.push_back( n->children[i] );
		}
		delete n;
	}
}

} // namespace

// For a root with one leaf A the order is root head, A head, A tail, root tail. LoadState depends
// on exactly this order.
bool ObjectiveTree::SaveState( Q_File &file ) const {
	Q_ByteWriter		   out( file );
	std::vector<NodeFrame> stack;
	WriteHead( out, *root );
	stack.push_back( { root, 0 } );
	while ( !stack.empty() ) {
		NodeFrame &top = stack.back();
		if ( top.next < top.node->childCount ) {
			// The child is copied out and next advanced before the push, because push_back may
			// move the frames and leave top dangling.
			const Objective *child = top.node->children[top.next++];
			WriteHead( out, *child );
			stack.push_back( { child, 0 } );
			continue;
		}
		WriteTail( out, *top.node );
		stack.pop_back();
	}
	return out.Flush();
}

// Builds a separate tree and swaps it in after the last tail has been read, so a failed load
// leaves the current objectives untouched.
bool ObjectiveTree::LoadState( Q_File &file ) {
	Q_ByteReader		   in( file );
	Objective			  *loaded = new Objective();
	uint32_t			   children = 0, total = 0;
	std::vector<LoadFrame> stack;
	bool				   ok = ReadHead( in, *loaded, children );
	if ( ok ) {
		stack.push_back( { loaded, children } );
	}
	while ( ok && !stack.empty() ) {
		LoadFrame &top = stack.back();
		if ( top.left == 0 ) {
			ok = ReadTail( in, *top.node );
			stack.pop_back();
			continue;
		}
		top.left--;
		// With just the root on the stack the child is at level 1. The depth limit also bounds the
		// recursion of FindIn and Delete on a loaded tree; total leaves out the root, as count
		// does.
		if ( stack.size() > MAX_LOAD_DEPTH || total >= MAX_OBJECTIVES ) { // the child's level is the stack's size
			ok = false;
			break;
		}
		Objective *child = new Objective();
		child->parent = top.node;
		// childCount grows as children are attached, not from the number read, so a partly read
		// tree can be freed at any point.
		top.node->children[top.node->childCount++] = child;
		total++;
		ok = ReadHead( in, *child, children );
		stack.push_back( { child, children } );
	}
	if ( !ok ) {
		// Delete would lower the count of the tree still in use, so the partial one is freed
		// separately.
		FreeLoaded( loaded );
		return false;
	}
	Delete( root );
	root = loaded;
	root->parent = nullptr;
	// The old highlight pointed into the tree just freed.
	highlighted = nullptr;
	count = total;
	return true;
}
