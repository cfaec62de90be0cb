#ifndef BUILDINGS_BUILDINGHURTWATCH_H
#define BUILDINGS_BUILDINGHURTWATCH_H

#include <cstdint>
#include <map>

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"

// Buildings' hit points from one look to the next: Look calls hurt( building ) for each building that lost hit
// points since the last look while an attacker was at it (a building that decays by itself is not hurt). For the
// play trace and the runner's reports; the simulation never reads it.
class BuildingHurtWatch {
public:
	template <typename Hurt>
	void Look( Hurt hurt ) {
		std::map<uint32_t, float> now;
		Q_List<Building>::Node	 *node = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuilding( &node ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &node ) ) {
			const uint32_t handle = static_cast<const BaseObject *>( b )->GetHandle().word;
			const auto	   before = strength.find( handle );
			if ( before != strength.end() && b->GetHitPoints() < before->second &&
				 b->GetMeleeAttackerCount() + b->GetRangedAttackerCount() > 0 ) {
				hurt( b );
			}
			now[handle] = b->GetHitPoints();
		}
		strength.swap( now );
	}
	void Clear() { strength.clear(); }

private:
	std::map<uint32_t, float> strength; // by handle word, at the last look
};

#endif
