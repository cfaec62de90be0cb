#pragma once
// Nodes, node blocks and the shared node pool of the pooled lists (Q_List, Q_ValueList).
//
// A list never allocates per element. Nodes come from blocks of a set count: the first block holds the
// first-block size, every later one the later-block size (0: the list never grows beyond its first
// block). A removed node goes to the front of the list's free chain and is the next one reused; blocks
// are only given back by a clear, a re-initialisation or the destructor. Elements of a block are
// constructed when the block is allocated and destroyed when it is freed.

#include "base/Q_Fatal.h"

#include <cstdint>

template <class E>
struct Q_ListNode {
	Q_ListNode *next; // following node, null at the tail
	Q_ListNode *prev; // preceding node, null at the head
	E			data; // the data pointer or the element value
};

template <class E>
struct Q_ListNodeBlock {
	Q_ListNodeBlock *next;	// the block allocated before this one
	Q_ListNodeBlock *prev;	// the block allocated after this one
	Q_ListNode<E>	*nodes; // the block's node array
};

// The chain, the free chain, the blocks and the cursor that both list templates share.
template <class E>
class Q_ListCore {
public:
	typedef Q_ListNode<E> Node;

	Q_ListNode<E>	   *head = nullptr;
	Q_ListNode<E>	   *tail = nullptr;
	Q_ListNode<E>	   *freeHead = nullptr;
	Q_ListNode<E>	   *freeTail = nullptr;
	Q_ListNodeBlock<E> *blocks = nullptr;
	Q_ListNode<E>	   *cursor = nullptr;
	uint32_t			count = 0;
	uint32_t			blockCount = 0;
	uint32_t			firstBlockSize = 128;
	uint32_t			laterBlockSize = 128;

	// Takes the front node of the free chain, allocating a block when the chain is empty.
	Node *TakeNode();
	// Moves the cursor off the node, unlinks it and pushes it onto the front of the free chain.
	void  GiveBack( Node *node );
	// Frees every block (destroying its elements); the chains, cursor and counts become empty.
	void  FreeBlocks();
	// Links a detached node after the tail.
	void  LinkLast( Node *node );
	// Links a detached node before the head.
	void  LinkFirst( Node *node );
	// Links a detached node directly before `at`.
	void  LinkBefore( Node *node, Node *at );
	// Links a detached node directly after `at`.
	void  LinkAfter( Node *node, Node *at );
};

template <class E>
Q_ListNode<E> *Q_ListCore<E>::TakeNode() {
	if ( freeHead == nullptr ) {
		uint32_t size = blockCount == 0 ? firstBlockSize : laterBlockSize;
		if ( size == 0 ) {
			FatalAssert( u"List is full.", u"Q_ListCore::TakeNode", u"base/Q_ListNode.h", __LINE__ );
			return nullptr;
		}
		Q_ListNodeBlock<E> *block = new Q_ListNodeBlock<E>;
		block->nodes = new Node[size];
		block->next = blocks;
		block->prev = nullptr;
		if ( blocks != nullptr ) {
			blocks->prev = block;
		}
		blocks = block;
		blockCount++;
		for ( uint32_t i = 0; i < size; i++ ) {
			Node *n = &block->nodes[i];
			n->next = freeHead;
			n->prev = nullptr;
			if ( freeHead != nullptr ) {
				freeHead->prev = n;
			} else {
				freeTail = n;
			}
			freeHead = n;
		}
	}
	Node *n = freeHead;
	freeHead = n->next;
	if ( freeHead != nullptr ) {
		freeHead->prev = nullptr;
	} else {
		freeTail = nullptr;
	}
	n->next = nullptr;
	n->prev = nullptr;
	return n;
}

template <class E>
void Q_ListCore<E>::GiveBack( Node *node ) {
	if ( cursor == node ) {
		cursor = node->next;
	}
	if ( node->next != nullptr ) {
		node->next->prev = node->prev;
	} else {
		tail = node->prev;
	}
	if ( node->prev != nullptr ) {
		node->prev->next = node->next;
	} else {
		head = node->next;
	}
	node->next = freeHead;
	node->prev = nullptr;
	if ( freeHead != nullptr ) {
		freeHead->prev = node;
	} else {
		freeTail = node;
	}
	freeHead = node;
	count--;
}

template <class E>
void Q_ListCore<E>::FreeBlocks() {
	Q_ListNodeBlock<E> *block = blocks;
	while ( block != nullptr ) {
		Q_ListNodeBlock<E> *older = block->next;
		delete[] block->nodes;
		delete block;
		block = older;
	}
	head = tail = freeHead = freeTail = cursor = nullptr;
	blocks = nullptr;
	count = 0;
	blockCount = 0;
}

template <class E>
void Q_ListCore<E>::LinkLast( Node *node ) {
	node->prev = tail;
	node->next = nullptr;
	if ( tail != nullptr ) {
		tail->next = node;
	} else {
		head = node;
	}
	tail = node;
	count++;
}

template <class E>
void Q_ListCore<E>::LinkFirst( Node *node ) {
	node->next = head;
	node->prev = nullptr;
	if ( head != nullptr ) {
		head->prev = node;
	} else {
		tail = node;
	}
	head = node;
	count++;
}

template <class E>
void Q_ListCore<E>::LinkBefore( Node *node, Node *at ) {
	node->next = at;
	node->prev = at->prev;
	if ( at->prev != nullptr ) {
		at->prev->next = node;
	} else {
		head = node;
	}
	at->prev = node;
	count++;
}

template <class E>
void Q_ListCore<E>::LinkAfter( Node *node, Node *at ) {
	node->prev = at;
	node->next = at->next;
	if ( at->next != nullptr ) {
		at->next->prev = node;
	} else {
		tail = node;
	}
	at->next = node;
	count++;
}
