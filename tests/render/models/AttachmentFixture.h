#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Q_Matrix.h"
#include "base/Q_Random.h"
#include "base/Q_Vector.h"
#include "render/models/Q_ClothServices.h"
#include "render/models/Q_ModelManager.h"

class Q_ModelInstance;

/*
===============================================================================

    AttachmentFixture: model files with attachments, and recording fakes of
    the effect system and the cloth services.

    The rig: bones root (origin), hand (1, 0, 0) and head (0, 0, 2). Skeletal
    animation 0 "swing" (1 s) moves the hand from (1, 0, 0) to (1, 2, 0);
    1 "rest" (1 s) keeps it at (1, 0, 0).

    "holder.qmd" on the rig: child 0 a blade on the hand (parent point kind 1,
    child point kind 0, flags A 1), child 1 a blade at the origin (flags A 2,
    B 1), effect attachment 0 on the hand 0.5 above it (definition of entry
    index 0). Animation 0 swing (loops; a child-0 key track: follow at 0,
    released from 0.6), animation 1 rest (loops), animation 2 throw (swing
    with a child-0 track released at 0 and 0.3, following from 0.8). All show
    both children and the effect.

    "blade.qmd": no skeleton, no meshes, one effect attachment at the origin.

    "clothed.qmd" on the rig: one cloth attachment from the model data,
    anchors [hand, head, bone 9] and collider group 0 = colliders [0, 1, 0, 7]
    (collider 0 type 0 on the hand, collider 1 type 1 at the origin); a second
    cloth attachment (a file) in the same group; animation 0 swing shows both.

    "bearer.qmd" on the rig, with a skinned flag mesh: child 0 "flag.qmd" (the
    flag mesh, no skeleton) shares the bearer's skeleton, child 1
    "rigged_flag.qmd" (the same on a rig of its own) does not.

===============================================================================
*/

namespace attach {

enum : int32_t {
	SWING = 0,
	REST = 1,
	THROW = 2
};

// Writes the fixture's files into the folder (host path).
void		WriteFiles( const std::string &folder );
// The engine path of a fixture file.
std::string EnginePath( const std::string &folder, const char *name );
// Installs the effect definition hooks and the collider shape readers the fixture's models need.
void		InstallModelHooks();
void		RemoveModelHooks();

struct FakeEffect : Q_ModelEffect {
	bool		 finished = false;
	bool		 running = false;
	int			 starts = 0;
	int			 stops = 0;
	int			 stopsEmitting = 0;
	uint32_t	 stopTime = 0;
	float		 size = 1.0f;
	Q_Vector	 position = Q_Vector( 0.0f, 0.0f, 0.0f );
	Q_Quaternion orientation;
	Q_Color		 color = Q_Color( 0xFFFFFFFFu );

	bool IsFinished() const override { return finished; }
	bool IsRunning() const override { return running && !finished; }
	void Start( uint32_t ) override {
		starts++;
		running = true;
	}
	void StopAt( uint32_t time ) override {
		stops++;
		stopTime = time;
	}
	void	StopEmitting() override { stopsEmitting++; }
	void	SetPosition( const Q_Vector &p ) override { position = p; }
	void	SetOrientation( const Q_Quaternion &q ) override { orientation = q; }
	void	SetSize( float s ) override { size = s; }
	Q_Color GetColor() const override { return color; }
	void	SetColor( const Q_Color &c ) override { color = c; }
};

// Effects live in a fixed table; a handle is its index + 1. Released handles are recorded.
struct FakeEffectSystem : Q_EffectSystem {
	std::vector<FakeEffect>		  effects = std::vector<FakeEffect>( 64 );
	uint32_t					  made = 0;
	std::vector<Q_EffectHandle *> released;
	std::vector<void *>			  definitions;

	Q_EffectHandle *CreateEffect( Q_EffectDefinition *definition ) override;
	Q_ModelEffect  *GetEffect( Q_EffectHandle *handle ) override;
	void			ReleaseEffect( Q_EffectHandle *handle ) override { released.push_back( handle ); }
	void			ReleaseAllEffects() override {}
	FakeEffect	   &Of( Q_EffectHandle *handle ) { return effects[reinterpret_cast<uintptr_t>( handle ) - 1]; }
};

// A recording cloth: pins on nodes, particle positions, the steps it was given, its scale.
struct FakeCloth {
	std::vector<int32_t>  pinNodes = { 0, 3 };
	std::vector<Q_Vector> particles = std::vector<Q_Vector>( 4, Q_Vector( 0.0f, 0.0f, 0.0f ) );
	std::vector<uint32_t> steps;
	std::vector<void *>	  colliders;
	float				  z = 1.0f;
	float				  restFactor = 1.0f;
	int					  queued = 0;
	int					  changed = 0;
	float				  fade = 0.0f;
	Q_Color				  keyColors[5];
	float				  keyFactor = 1.0f;
};

struct FakeBody {
	int32_t		 type = -1;
	int			 placed = 0;
	float		 scale = 1.0f;
	Q_Vector	 position = Q_Vector( 0.0f, 0.0f, 0.0f );
	Q_Quaternion rotation;
};

// The cloth services over fakes; Install fills g_ClothServices, Remove empties it. The fakes are freed
// when destroyed through the services.
struct FakeCloths {
	static std::vector<FakeCloth *> made;
	static std::vector<FakeBody *>	bodies;
	static int						destroyed;
	static int						bodiesDestroyed;
	static bool						refuse; // creates answer null

	static void		  Install();
	static void		  Remove();
	static FakeCloth &Of( Q_Cloth *cloth ) { return *reinterpret_cast<FakeCloth *>( cloth ); }
	static FakeBody	 &Of( Q_RigidBody *body ) { return *reinterpret_cast<FakeBody *>( body ); }
};

// The fixture's files in a folder, the hooks and fakes installed and a manager over them (fuzzing, seeds,
// benches).
struct World {
	Q_Random		 random;
	Q_Random		 second;
	Q_Random		 visual;
	Q_ModelManager	 manager;
	FakeEffectSystem effects;
	std::string		 folder;

	bool Open( const std::string &hostFolder );
	void Close();
	bool InitModel( Q_ModelInstance &instance, const char *name );
};

} // namespace attach
