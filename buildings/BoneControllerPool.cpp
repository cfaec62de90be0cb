/*
 * Hands out bone controllers from one fixed array by moving pointers between two lists. The
 * controllers themselves stay put, so an index keeps its address from Init to Kill. Allocate and
 * TakeByIndex move a controller from free to used, and Release moves it back. The order of both
 * lists matters: it decides who is handed out next and who updates first, and AddToStateHash feeds
 * it to the hash.
 */
#include "buildings/BoneControllerPool.h"

#include "app/StateHash.h"

BoneControllerPool g_BoneControllerPool;

static int CompareIndex( const BoneController *a, const BoneController *b ) {
	// Ascending order by index: 3 against 7 gives -1, 7 against 3 gives 1.
	return a->index < b->index ? -1 : ( a->index > b->index ? 1 : 0 );
}

/*
================
BoneControllerPool::BoneControllerPool
================
*/
BoneControllerPool::BoneControllerPool() : initialised( false ), controllers( nullptr ), free( NUM_CONTROLLERS, NUM_CONTROLLERS ), used( NUM_CONTROLLERS, NUM_CONTROLLERS ) {}

BoneControllerPool::~BoneControllerPool() {
	Kill();
}

/*
================
BoneControllerPool::Init
================
*/
bool BoneControllerPool::Init() {
	Kill();
	controllers = new BoneController[NUM_CONTROLLERS];
	for ( uint32_t i = 0; i < NUM_CONTROLLERS; i++ ) {
		controllers[i].index = i;
		free.Append( &controllers[i] );
	}
	initialised = true;
	return true;
}

/*
================
BoneControllerPool::Reset
================
*/
void BoneControllerPool::Reset() {
	// Ends because Release unlinks the head each time round. Controllers used in the order 5, 2, 9
	// land on the free tail in that order, which is why the list is put in order afterwards.
	while ( used.GetHeadNode() != nullptr ) {
		Release( used.GetHeadNode()->data );
	}
	if ( controllers != nullptr && free.GetCount() == NUM_CONTROLLERS ) {
		// every controller is free: the list in index order, built instead of sorted
		free.RemoveAll();
		for ( uint32_t i = 0; i < NUM_CONTROLLERS; i++ ) {
			free.Append( &controllers[i] );
		}
		return;
	}
	// Reached when the pool is not set up; the list is then empty.
	free.SetCompareFunction( CompareIndex );
	free.Sort( 1 );
	free.ClearCompareFunction();
}

/*
================
BoneControllerPool::Kill
================
*/
void BoneControllerPool::Kill() {
	// Used controllers get their release callback while the array still exists, and both lists
	// drop their pointers before it is deleted. Without Init the lists are empty and deleting null
	// does nothing.
	Reset();
	free.RemoveAll();
	used.RemoveAll();
	free.Init( NUM_CONTROLLERS, NUM_CONTROLLERS );
	used.Init( NUM_CONTROLLERS, NUM_CONTROLLERS );
	delete[] controllers;
	controllers = nullptr;
	initialised = false;
}

/*
================
BoneControllerPool::Allocate
================
*/
BoneController *BoneControllerPool::Allocate( int32_t controllerType, Building *building ) {
	Q_List<BoneController>::Node *n = free.GetHeadNode();
	if ( n == nullptr ) {
		return nullptr;
	}
	// The controller is read from the node before the node is removed.
	BoneController *c = n->data;
	free.Remove( n );
	c->Init( controllerType, building );
	used.Append( c );
	return c;
}

/*
================
BoneControllerPool::Release
================
*/
void BoneControllerPool::Release( BoneController *controller ) {
	if ( controller == nullptr ) {
		return;
	}
	// Searching the used list makes a second release harmless: no node is found, so the controller
	// cannot enter the free list twice.
	Q_List<BoneController>::Node *n = used.FindNode( controller );
	if ( n == nullptr ) {
		return;
	}
	used.Remove( n );
	// The callback comes before Reset, while the controller still has its binding.
	controller->ReleaseCallback();
	controller->Reset();
	free.Append( controller );
}

/*
================
BoneControllerPool::FindUsedByIndex
================
*/
BoneController *BoneControllerPool::FindUsedByIndex( uint32_t index ) const {
	for ( const Q_List<BoneController>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->index == index ) {
			return n->data;
		}
	}
	return nullptr;
}

/*
================
BoneControllerPool::TakeByIndex
================
*/
BoneController *BoneControllerPool::TakeByIndex( uint32_t index ) {
	for ( Q_List<BoneController>::Node *n = free.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->index == index ) {
			// Unlike Allocate this does not call Init, so the caller must fill the controller in.
			// The order of the calls becomes the update order.
			BoneController *c = n->data;
			free.Remove( n );
			used.Append( c );
			return c;
		}
	}
	return nullptr;
}

BoneController *BoneControllerPool::GetController( uint32_t index ) const {
	// Works as a plain array lookup because Init gave controller i the index i; 999 is the last
	// valid one.
	return controllers != nullptr && index < NUM_CONTROLLERS ? &controllers[index] : nullptr;
}

/*
================
BoneControllerPool::Update
================
*/
void BoneControllerPool::Update( uint32_t now ) {
	for ( Q_List<BoneController>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		// The next node is read after this call, so a controller must not be released from within
		// its own step.
		n->data->Update( now );
	}
}

/*
================
BoneControllerPool::UpdateFrame
================
*/
void BoneControllerPool::UpdateFrame( uint32_t now ) {
	for ( Q_List<BoneController>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->UpdateFrame( now );
	}
}

/*
================
BoneControllerPool::AddToStateHash
================
*/
void BoneControllerPool::AddToStateHash( StateHash &hash ) const {
	if ( !initialised ) {
		return;
	}
	// Each count goes in ahead of its list, so moving a controller from one list to the other
	// changes the hash even at the boundary. Free controllers add only their index.
	hash.AddU32( free.GetCount() );
	for ( const Q_List<BoneController>::Node *n = free.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data->index );
	}
	hash.AddU32( used.GetCount() );
	for ( const Q_List<BoneController>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->AddToStateHash( hash );
	}
}
