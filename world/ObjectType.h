#ifndef WORLD_OBJECTTYPE_H
#define WORLD_OBJECTTYPE_H

#include <cstdint>

/*
===============================================================================

	Object types

	The values of an object-type row (table 33) that map objects read, by
	name. LoadObjectTypes takes them from the loaded database once per game;
	tests and tools may define rows directly. A type outside 0..561, or whose
	row is absent, has no values and creates no object.

	Row columns: name text 4, description 5, portrait 6, class 7, secondary
	culler 10 (the walkable-mesh flag: the model carries walkable meshes),
	lifetime 11 (for a walkable-mesh type the entry of its route tables in
	the mesh path lookup archive instead; such a type has no lifetime),
	expiry effect 12, fog reveal 13, start effect 14,
	limit 15, limit replacement 16, gather slots 17, slot ground snap 18,
	activation effect 19, model option 20, places of power 26-28, start
	battle gear 29, object button 30 (a flag:
	the card's slot 0 triggers the object), button image 31, maximum health 32, armour 33, remains 34, walkable 35,
	destroyable 36, removal time 37, selection exclusion 38, owned 39,
	radius 40 (float bits), fall 41, fall weapon 42, blocks shots 43, detects
	hidden 44, hidden until seen 49,
	categories 50-51, watcher 52, radius value 53, cleared by buildings 54,
	unit obstacle 55, damage/death/fall effects 56-58, damage/death/fall
	sounds 59-61, collision mesh 62, second model pool 66, camera fade 64,
	occlusion fade 65, camera fade radius 67, minimum opacity 68 (float bits),
	unseen animation 69, proximity category 78, model set 79, initial
	resource 112 (float bits), maximum resource 113, regrowth 114-115 (float
	bits), harvest rates 116-117, loads 118-119, resource kind 120, burnable
	121, fire thresholds 122-124, resistance 125, decay 126, maximum 127.
	The companion's columns: cloth 80, drawn unculled 81, default attachment
	masks 82, base decal type 83, side decal size 84 (float bits), ground
	snap 85, per-vertex fog 86, terrain texture 87, shadow 88, always
	transparent 89, separate list 90, highlight effect 91, sway 92, sway mass,
	wind gain, spring and damping 93-96 (float bits), selection radius 97
	(float bits), occluder 98 (a unit behind it from the camera shows its
	silhouette).

===============================================================================
*/

struct ObjectTypeValues {
	int32_t nameText, descriptionText, portrait;
	int32_t classValue;
	bool	secondaryCuller; // also the walkable-mesh flag
	int32_t lifetimeSeconds, expiryEffect;
	int32_t meshPathLookup; // entry of the route tables of a walkable-mesh type; -1 none
	bool	fogReveal;
	int32_t startEffect;
	int32_t limitPerPlayer;
	bool	limitReplacement;
	int32_t gatherSlotCount;
	bool	slotGroundSnap;
	int32_t activationEffect;
	bool	modelOption;
	int32_t placesOfPower[3];
	int32_t startBattleGear;
	bool	objectButton;
	int32_t buttonImage; // the card's slot 0 for the button or the gear (texture-animation index, -1 none)
	int32_t maxHealth;
	float	armour;
	bool	remains, walkable, destroyable;
	int32_t removalTimeMs;
	bool	selectionExclusion, owned;
	float	radius;
	bool	fall;
	int32_t fallWeapon;
	bool	hiddenUntilSeen;
	int32_t categories[2];
	bool	watcher;
	float	radiusValue;
	bool	clearedByBuildings, unitObstacle;
	int32_t damageEffect, deathEffect, fallEffect;
	int32_t damageSound, deathSound, fallSound;
	bool	collisionMesh, secondModelPool, cameraFade, occlusionFade;
	int32_t cameraFadeRadius;
	float	minimumOpacity;
	bool	unseenAnimation;
	int32_t proximityCategory;
	int32_t modelSet;
	float	initialResource, maximumResource;
	float	regrowth[2], harvestRate[2], harvestLoad[2];
	int32_t resourceKind; // -1 none, 0 food, 1 ore
	bool	burnable;
	float	fireThresholds[3];
	float	fireResistance, fireDecayRate, maxFireValue;
	// What the drawn companion reads.
	bool	cloth, drawnUnculled, defaultAttachmentMasks;
	int32_t baseDecalType;
	float	sideDecalSize;
	bool	groundSnap, perVertexFog, terrainTexture, shadow, alwaysTransparent, separateList, highlightEffect;
	bool	sway;
	float	swayMass, swayWindGain, swaySpring, swayDamping;
	float	selectionRadius;
	bool	occluder; // hides units behind it from the camera: they draw as silhouettes
	// Combat: the object stops shots (line of fire) and detects hidden units near it (columns 43 and 44).
	bool	blocksShots;
	bool	detectsHidden;
};

// A model-set entry (table 62): ten { model resource id, weight } pairs.
struct ObjectModelSet {
	int32_t models[10];
	int32_t weights[10];
};

constexpr int32_t NUM_OBJECT_TYPES = 562;

// The values of a present type; null otherwise.
const ObjectTypeValues *GetObjectTypeValues( int32_t type );
// Reads every present row of tables 33 and 62 from the loaded database (nothing without one).
void					LoadObjectTypes();
// Defines or (null) removes a type's values; the model set of a type's model-set index likewise.
void					DefineObjectType( int32_t type, const ObjectTypeValues *values );
void					DefineObjectModelSet( int32_t set, const ObjectModelSet *entries );
const ObjectModelSet   *GetObjectModelSet( int32_t set );
// Forgets every type and model set.
void					ClearObjectTypes();
// A type with no model, no resource, 100 health and every reference -1; a start for definitions.
ObjectTypeValues		MakeObjectTypeValues();

#endif
