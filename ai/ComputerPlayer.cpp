#include "ai/ComputerPlayer.h"

#include "app/StateHash.h"
#include "world/PlayerManager.h"

/*
================
ComputerPlayer::Start

Switches on but free training, every unit type trainable, no front.
================
*/
bool ComputerPlayer::Start( int32_t id ) {
	Reset();
	if ( id < 0 || id >= NUM_SLOTS ) {
		return false;
	}
	playerId = id;
	for ( int32_t s = 0; s < NUM_COMPUTER_SWITCHES; s++ ) {
		switches[s] = s == SWITCH_FREE_TRAINING ? 0 : 1;
	}
	for ( int32_t t = 0; t < NUM_UNIT_TYPES; t++ ) {
		SetUnitTypeTrainable( t, true );
	}
	return true;
}

bool ComputerPlayer::Init( int32_t id ) {
	if ( !Start( id ) ) {
		return false;
	}
	const Player *player = g_PlayerManager.GetPlayer( id );
	if ( player != nullptr && player->hasStartPosition ) {
		startPosition = player->startPosition;
	}
	if ( !regionMap.Init( this ) ) {
		Reset();
		return false;
	}
	return true;
}

bool ComputerPlayer::InitWithSeeds( int32_t id, const Q_Vector &start, const std::vector<RegionSeed> &regions,
									const std::vector<ResourceSeed> &resources ) {
	if ( !Start( id ) ) {
		return false;
	}
	startPosition = start;
	if ( !regionMap.InitFromSeeds( this, regions, resources ) ) {
		Reset();
		return false;
	}
	return true;
}

void ComputerPlayer::Reset() {
	regionMap.Reset();
	playerId = -1;
	profileIndex = 0;
	hasProfile = false;
	profile = ComputerProfile();
	for ( uint8_t &s : switches ) {
		s = 0;
	}
	for ( uint32_t &w : trainable ) {
		w = 0;
	}
	startPosition = Q_Vector();
	frontNode = nullptr;
	currentThreatNode = nullptr;
	record = Record();
}

void ComputerPlayer::Update( uint32_t now ) {
	record.thinks++;
	record.lastThink = now;
	regionMap.Update( now );
}

void ComputerPlayer::SetProfileIndex( int32_t index ) {
	const ComputerProfile *p = g_ComputerProfileList.GetProfile( index );
	if ( p == nullptr ) {
		return;
	}
	profileIndex = index;
	profile = *p;
	hasProfile = true;
}

bool ComputerPlayer::CanTrainUnitType( int32_t type ) const {
	return type >= 0 && type < NUM_UNIT_TYPES && ( trainable[type / 32] >> ( type % 32 ) & 1u ) != 0;
}

void ComputerPlayer::SetUnitTypeTrainable( int32_t type, bool on ) {
	if ( type < 0 || type >= NUM_UNIT_TYPES ) {
		return;
	}
	const uint32_t bit = 1u << ( type % 32 );
	trainable[type / 32] = on ? trainable[type / 32] | bit : trainable[type / 32] & ~bit;
}

void ComputerPlayer::OnNewThreat( RegionNode *node ) {
	if ( node == nullptr ) {
		return;
	}
	if ( frontNode == nullptr ) {
		frontNode = node;
	}
	currentThreatNode = node;
	record.newThreats++;
}

void ComputerPlayer::OnThreatMoved( RegionNode *oldNode, RegionNode *newNode ) {
	if ( oldNode == newNode ) {
		return;
	}
	frontNode = newNode;
	currentThreatNode = newNode;
	record.threatMoves++;
}

void ComputerPlayer::OnAttacked( BaseObject *, BaseObject * ) {
	record.attackNotices++;
}

void ComputerPlayer::OnAllyAttacked( Unit *, Unit *, BaseObject * ) {
	record.allyNotices++;
}

void ComputerPlayer::OnAttackOrdered( Unit *, uint32_t ) {
	record.orderNotices++;
}

void ComputerPlayer::OnFirstMarkArrival( Unit * ) {
	record.arrivalNotices++;
}

void ComputerPlayer::OnSecondMarkArrival( Unit * ) {
	record.arrivalNotices++;
}

/*
================
ComputerPlayer::AddToStateHash

The player's record (slot, profile, switches, training bits, front, notices), then its region map.
================
*/
void ComputerPlayer::AddToStateHash( StateHash &hash ) const {
	hash.AddI32( playerId );
	hash.AddI32( profileIndex );
	hash.AddBool( hasProfile );
	hash.AddBytes( switches, sizeof( switches ) );
	for ( uint32_t w : trainable ) {
		hash.AddU32( w );
	}
	hash.AddI32( frontNode != nullptr ? frontNode->index : -1 );
	hash.AddI32( currentThreatNode != nullptr ? currentThreatNode->index : -1 );
	hash.AddU32( record.thinks );
	hash.AddU32( record.lastThink );
	hash.AddU32( record.newThreats );
	hash.AddU32( record.threatMoves );
	hash.AddU32( record.attackNotices );
	hash.AddU32( record.allyNotices );
	hash.AddU32( record.orderNotices );
	hash.AddU32( record.arrivalNotices );
	regionMap.AddToStateHash( hash );
}
