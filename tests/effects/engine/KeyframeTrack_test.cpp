#include <gtest/gtest.h>

#include <vector>

#include "effects/engine/Q_KeyframeTrack.h"

namespace {

// Records the track points at; their value is their name in the tables below.
int g_keys[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };

int Id( void *data ) {
	return data == nullptr ? -1 : *static_cast<int *>( data );
}

// A track of length 1.0 over keys (record k at time times[k]); room for exactly their count.
void Build( Q_KeyframeTrack &track, const std::vector<float> &times, bool looping ) {
	track.SetLooping( looping );
	track.Reset( 1.0f, static_cast<uint32_t>( times.size() ), 0 );
	for ( size_t k = 0; k < times.size(); k++ ) {
		track.Insert( &g_keys[k], times[k] );
	}
}

} // namespace

// Lookups over the shapes a track takes: each case builds a track, then asks Evaluate at one time.
TEST( KeyframeTrack, EvaluateTable ) {
	struct Case {
		const char		  *what;
		std::vector<float> times;
		bool			   looping;
		float			   at;
		int				   current;
		int				   next;
		float			   fraction;
	};
	const Case cases[] = {
		{ "one key, after it", { 0.5f }, false, 0.9f, 0, -1, 0.0f },
		{ "one key, at it", { 0.5f }, false, 0.5f, 0, -1, 0.0f },
		{ "one key, before it", { 0.5f }, false, 0.2f, -1, -1, 0.0f },
		{ "out of order, first half", { 0.5f, 0.0f, 1.0f }, false, 0.25f, 1, 0, 0.5f },
		{ "out of order, second half", { 0.5f, 0.0f, 1.0f }, false, 0.75f, 0, 2, 0.5f },
		{ "exactly at a key", { 0.5f, 0.0f, 1.0f }, false, 0.5f, 0, 2, 0.0f },
		{ "past the last, not looping", { 0.0f, 0.5f }, false, 3.0f, 1, -1, 0.0f },
		{ "looping tail", { 0.0f, 0.5f }, true, 0.75f, 1, 0, 0.5f },
		{ "looping wraps", { 0.0f, 0.5f }, true, 1.25f, 0, 1, 0.5f },
		{ "a time past the length is stored at it", { 0.0f, 1.5f }, false, 0.5f, 0, 1, 0.5f },
		{ "empty", {}, false, 0.5f, -1, -1, 0.0f },
	};
	for ( const Case &c : cases ) {
		Q_KeyframeTrack track;
		Build( track, c.times, c.looping );
		void	   *current = &track;
		void	   *next = &track;
		const float fraction = track.Evaluate( c.at, &current, &next );
		EXPECT_EQ( Id( current ), c.current ) << c.what;
		EXPECT_EQ( Id( next ), c.next ) << c.what;
		EXPECT_FLOAT_EQ( fraction, c.fraction ) << c.what;
	}
}

// Keys stay in strictly increasing stored time: an equal time is refused, so is a time past the length after
// a key at the length (stored equal), and a node that is refused comes back for the next insert. Without a
// later block size the first block is all there is.
TEST( KeyframeTrack, InsertRefusals ) {
	Q_KeyframeTrack track;
	ASSERT_TRUE( track.Reset( 1.0f, 4, 0 ) );
	EXPECT_TRUE( track.Insert( &g_keys[0], 0.5f ) );
	EXPECT_FALSE( track.Insert( &g_keys[1], 0.5f ) );
	EXPECT_TRUE( track.Insert( &g_keys[2], 1.0f ) );
	EXPECT_FALSE( track.Insert( &g_keys[3], 1.5f ) ); // stored at 1.0, next to the key already there
	EXPECT_EQ( track.GetKeyCount(), 2u );
	EXPECT_TRUE( track.Insert( &g_keys[4], 0.25f ) );
	EXPECT_TRUE( track.Insert( &g_keys[5], 0.75f ) ); // the refused nodes were given back
	EXPECT_EQ( track.GetKeyCount(), 4u );
	EXPECT_FALSE( track.Insert( &g_keys[6], 0.1f ) ); // block full, no later blocks
	std::vector<float> times;
	for ( Q_KeyframeTrack::KeyNode *k = track.GetFirstKey(); k != nullptr; k = k->next ) {
		times.push_back( k->time );
	}
	EXPECT_EQ( times, ( std::vector<float>{ 0.25f, 0.5f, 0.75f, 1.0f } ) );

	// with a later size the track grows; Reset keeps nothing
	Q_KeyframeTrack growing;
	ASSERT_TRUE( growing.Reset( 1.0f, 1, 2 ) );
	for ( int k = 0; k < 5; k++ ) {
		EXPECT_TRUE( growing.Insert( &g_keys[k], 0.1f * static_cast<float>( k ) ) );
	}
	EXPECT_EQ( growing.GetKeyCount(), 5u );
	EXPECT_FALSE( growing.Reset( 1.0f, 0, 0 ) );
	EXPECT_EQ( growing.GetKeyCount(), 0u );
	EXPECT_FALSE( growing.Insert( &g_keys[0], 0.0f ) );
}

// A looping track files a time past its length at the remainder; WrapTime truncates and keeps the sign and
// leaves times up to the length alone; null outputs write nothing and leave the cursor.
TEST( KeyframeTrack, WrapAndNullOutputs ) {
	Q_KeyframeTrack track;
	track.SetLooping( true );
	ASSERT_TRUE( track.Reset( 1.0f, 2, 0 ) );
	EXPECT_TRUE( track.Insert( &g_keys[0], 0.0f ) );
	EXPECT_TRUE( track.Insert( &g_keys[1], 1.25f ) );
	EXPECT_FLOAT_EQ( track.GetLastKey()->time, 0.25f );
	EXPECT_FLOAT_EQ( track.WrapTime( 2.5f ), 0.5f );
	EXPECT_FLOAT_EQ( track.WrapTime( 1.0f ), 1.0f );
	EXPECT_FLOAT_EQ( track.WrapTime( -1.5f ), -1.5f );

	EXPECT_EQ( Id( track.Find( 0.1f ) ), 0 );
	void *out = &track;
	EXPECT_EQ( track.Evaluate( 0.3f, nullptr, &out ), 0.0f );
	EXPECT_EQ( track.Evaluate( 0.3f, &out, nullptr ), 0.0f );
	EXPECT_EQ( out, &track );
	EXPECT_FLOAT_EQ( track.GetCursorTime(), 0.0f );
}

// Stepping from the cursor: a looping track wraps both ways, a plain one ends with a null cursor.
TEST( KeyframeTrack, NextAndPrevious ) {
	for ( bool looping : { false, true } ) {
		Q_KeyframeTrack track;
		Build( track, { 0.0f, 0.5f, 1.0f }, looping );
		EXPECT_EQ( track.Next(), nullptr ) << "no cursor yet";
		EXPECT_EQ( Id( track.Find( 0.6f ) ), 1 );
		EXPECT_EQ( Id( track.Next() ), 2 );
		EXPECT_EQ( Id( track.Next() ), looping ? 0 : -1 );
		EXPECT_EQ( Id( track.Previous() ), looping ? 2 : -1 );
		EXPECT_FLOAT_EQ( track.GetCursorTime(), looping ? 1.0f : 0.0f );
	}
}

// The cursor only shortens the search: two readers interleaving their lookups on one track get what each
// would get from a track of its own.
TEST( KeyframeTrack, InterleavedReadersAgreeWithSeparateTracks ) {
	const std::vector<float> times = { 0.0f, 0.1f, 0.3f, 0.35f, 0.6f, 0.8f, 0.95f };
	for ( bool looping : { false, true } ) {
		Q_KeyframeTrack shared, alone[2];
		Build( shared, times, looping );
		Build( alone[0], times, looping );
		Build( alone[1], times, looping );
		for ( int step = 0; step < 60; step++ ) {
			const float at[2] = { 0.03f * static_cast<float>( step ), 1.7f - 0.029f * static_cast<float>( step ) };
			for ( int r = 0; r < 2; r++ ) {
				void	   *c1 = nullptr, *n1 = nullptr, *c2 = nullptr, *n2 = nullptr;
				const float f1 = shared.Evaluate( at[r], &c1, &n1 );
				const float f2 = alone[r].Evaluate( at[r], &c2, &n2 );
				ASSERT_EQ( c1, c2 ) << "reader " << r << " at " << at[r];
				ASSERT_EQ( n1, n2 ) << "reader " << r << " at " << at[r];
				ASSERT_EQ( f1, f2 ) << "reader " << r << " at " << at[r];
			}
		}
	}
}

// The interface toolkit's names: Reset keeps the length, Lookup answers as Evaluate.
TEST( KeyframeTrack, ToolkitNames ) {
	Q_KeyframeTrack track;
	ASSERT_TRUE( track.Reset( 2.0f, 2, 0 ) );
	ASSERT_TRUE( track.Reset( 3u, 0u ) );
	EXPECT_FLOAT_EQ( track.GetLength(), 2.0f );
	EXPECT_TRUE( track.Insert( &g_keys[0], 0.0f ) );
	EXPECT_TRUE( track.Insert( &g_keys[1], 2.0f ) );
	void *current = nullptr, *next = nullptr;
	EXPECT_FLOAT_EQ( track.Lookup( 0.5f, &current, &next ), 0.25f );
	EXPECT_EQ( Id( current ), 0 );
	EXPECT_EQ( Id( next ), 1 );
}
