// The unit manager's frame: render updates of the units in view, the draw lists and passes, silhouettes,
// health bars and icons; picking, highlight and selection, which reach the game only through queued commands.

#include <cmath>
#include <vector>

#include "app/GameClock.h"
#include "app/TurnController.h"
#include "base/Q_BitArray.h"
#include "base/Q_List.h"
#include "base/Q_Ray.h"
#include "net/GameCommandQueue.h"
#include "render/device/Q_Material.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

// Draws the units in view each frame and turns clicks and drag boxes into a selection.
// RenderUpdate runs first and refreshes the units; DrawPass then sorts them into lists held in one
// lazily created UnitFrameLists, and the later passes draw and empty those lists. Picking walks
// the same view, filters units by their relation to the local player and goes through the
// Selection helpers, which use the bound selection manager or else a local array. The local array
// reports its changes through the command queue.
static constexpr uint32_t SILHOUETTE_SHARED_MATERIAL = 11;
static constexpr float	  SILHOUETTE_ALPHA = 0.3f;
// Bars and icons of a unit whose selectionAlpha is below this are skipped, since they could not be
// seen.
static constexpr float	  BAR_ALPHA_MINIMUM = 1e-8f;
// Tested with &, so either bit of the group is enough: 0x4 and 0x8 both count as the add modifier.
static constexpr uint32_t ADD_MODIFIER = 0xC;
static constexpr uint32_t OTHER_MODIFIER = 0x3;
static constexpr int32_t  KEY_LEFT_SHIFT = 42;
static constexpr int32_t  KEY_RIGHT_SHIFT = 54;

// The draw lists of one frame; filled and emptied within it.
struct UnitFrameLists {
	std::vector<Unit *>	  flashing;	   // DrawList1
	std::vector<Unit *>	  translucent; // DrawList2
	std::vector<Unit *>	  overlay;	   // DrawList3
	std::vector<Unit *>	  silhouettes;
	std::vector<Unit *>	  dragSelect;
	std::vector<uint32_t> newUnits; // handle words: a unit deleted before the frame no longer resolves
	std::vector<uint32_t> limbo;	// handle words of the stored units fading at a door this frame
	// Owned here; ReleaseSilhouetteMaterial must destroy it before the lists are deleted, or the
	// handle is lost.
	HQMATERIAL			  silhouetteClone = nullptr;
	// Set before the one attempt to clone, so a failed clone is not tried again each frame.
	bool				  cloneTried = false;
	Q_Material			  silhouetteDefault;

	UnitFrameLists() {
		flashing.reserve( UnitManagerClass::NUM_UNITS );
		translucent.reserve( UnitManagerClass::NUM_UNITS );
		overlay.reserve( UnitManagerClass::NUM_UNITS );
		silhouettes.reserve( UnitManagerClass::NUM_UNITS );
		limbo.reserve( UnitManagerClass::NUM_UNITS );
		silhouetteDefault.SetDefaults();
	}
};

// Takes the manager's pointer by reference so that the first user creates the lists. The const
// counters cannot do that and test for null themselves.
static UnitFrameLists &FrameLists( UnitFrameLists *&frame ) {
	if ( frame == nullptr ) {
		frame = new UnitFrameLists;
	}
	return *frame;
}

/*
===============================================================================

	The units' own local selection, used while no selection manager is bound:
	up to 100 units, announced through the command queue.

===============================================================================
*/

namespace {
// The first count entries are in use, without gaps and in the order they were added. Entry 0
// matters: CurrentClass takes the class of the whole selection from it.
struct LocalSelection {
	Unit	*units[UnitManagerClass::MAX_SELECTION] = {};
	uint32_t count = 0;
};
LocalSelection g_LocalSelection;
} // namespace

// Clears the flags and the array but sends no command; SelectionClear adds that. Every stored
// pointer is written through, so a unit has to leave the selection before it is destroyed.
void ClearUnitLocalSelection() {
	for ( uint32_t i = 0; i < g_LocalSelection.count; i++ ) {
		g_LocalSelection.units[i]->isSelected = 0;
	}
	g_LocalSelection.count = 0;
}

// In the local selection false means only that it is full. A unit already selected gives true
// without a second entry or command. Callers that send their own commands pass announce as false.
static bool SelectionAdd( Unit *u, bool announce ) {
	if ( g_UnitPresentation.addToSelection != nullptr ) {
		return g_UnitPresentation.addToSelection( u, announce );
	}
	if ( u->isSelected != 0 ) {
		return true;
	}
	if ( g_LocalSelection.count >= UnitManagerClass::MAX_SELECTION ) {
		return false;
	}
	g_LocalSelection.units[g_LocalSelection.count++] = u;
	u->isSelected = 1;
	if ( announce ) {
		g_GameCommandQueue.WriteSelectUnit( u->GetObjectHandle().word );
	}
	return true;
}

static void SelectionRemove( Unit *u, bool quiet ) {
	if ( g_UnitPresentation.removeFromSelection != nullptr ) {
		g_UnitPresentation.removeFromSelection( u, quiet );
		return;
	}
	for ( uint32_t i = 0; i < g_LocalSelection.count; i++ ) {
		if ( g_LocalSelection.units[i] != u ) {
			continue;
		}
		// Closes the gap by moving the later units down one place, which keeps their order and so
		// the first selected unit.
		for ( uint32_t k = i + 1; k < g_LocalSelection.count; k++ ) {
			g_LocalSelection.units[k - 1] = g_LocalSelection.units[k];
		}
		g_LocalSelection.count--;
		break;
	}
	u->isSelected = 0;
	if ( !quiet ) {
		g_GameCommandQueue.WriteDeselectUnit( u->GetObjectHandle().word );
	}
}

static void SelectionClear() {
	if ( g_UnitPresentation.clearSelection != nullptr ) {
		g_UnitPresentation.clearSelection();
		return;
	}
	// An empty selection is left alone, so repeated clicks on bare ground send no clear commands.
	if ( g_LocalSelection.count != 0 ) {
		ClearUnitLocalSelection();
		g_GameCommandQueue.WriteClearUnitSelection();
	}
}

static void SelectionRefresh() {
	if ( g_UnitPresentation.refreshSelection != nullptr ) {
		g_UnitPresentation.refreshSelection();
	}
}

static bool SelectionFull() {
	if ( g_UnitPresentation.isSelectionFull != nullptr ) {
		return g_UnitPresentation.isSelectionFull();
	}
	return g_LocalSelection.count >= UnitManagerClass::MAX_SELECTION;
}

static Unit *SelectionFirst() {
	if ( g_UnitPresentation.getFirstSelected != nullptr ) {
		return g_UnitPresentation.getFirstSelected();
	}
	return g_LocalSelection.count != 0 ? g_LocalSelection.units[0] : nullptr;
}

static void HighlightAdd( Unit *u ) {
	if ( g_UnitPresentation.addHighlight != nullptr ) {
		g_UnitPresentation.addHighlight( u );
	}
	// Set with or without a service, because RemoveHighlight does nothing while this flag is 0.
	u->isHighlighted = 1;
}

/*
================
Unit::RemoveFromSelection
================
*/
void Unit::RemoveFromSelection( bool quiet ) {
	// The flag is tested first so that a unit outside the selection sends no deselect command.
	if ( isSelected != 0 ) {
		SelectionRemove( this, quiet );
	}
}

/*
================
Unit::RemoveHighlight
================
*/
void Unit::RemoveHighlight() {
	if ( isHighlighted == 0 ) {
		return;
	}
	if ( g_UnitPresentation.removeHighlight != nullptr ) {
		g_UnitPresentation.removeHighlight( this );
	}
	isHighlighted = 0;
}

// Declared ahead of its definition because DrawLimboUnit needs it.
static bool IsSeenLocally( const Unit *u );

// ---- the view ----

Unit *GetFirstViewUnit( void **iterator ) {
	// The iterator holds a list node when the culler is initialised and a Unit pointer otherwise.
	// GetNextViewUnit makes the same test again to know which it is, so the culler's state must
	// not change during a walk.
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		Q_List<void>::Node *n = g_ObjectVisibilityCuller.GetVisibleList( OBJECT_KIND_UNIT ).GetHeadNode();
		*iterator = n;
		return n != nullptr ? static_cast<Unit *>( static_cast<BaseObject *>( n->data ) ) : nullptr;
	}
	Unit *u = g_UnitManager.GetFirstActiveUnit();
	*iterator = u;
	return u;
}

Unit *GetNextViewUnit( void **iterator ) {
	// A finished walk stays finished: further calls keep giving null.
	if ( *iterator == nullptr ) {
		return nullptr;
	}
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		// The next node is read from the current one at this moment, so the current unit must
		// still be in the list when the walk moves on.
		Q_List<void>::Node *n = static_cast<Q_List<void>::Node *>( *iterator )->next;
		*iterator = n;
		return n != nullptr ? static_cast<Unit *>( static_cast<BaseObject *>( n->data ) ) : nullptr;
	}
	Unit *u = UnitManagerClass::GetNextInList( static_cast<Unit *>( *iterator ) );
	*iterator = u;
	return u;
}

// ---- frame ----

/*
================
UnitManagerClass::RenderUpdate
================
*/
void UnitManagerClass::RenderUpdate( uint32_t renderTime ) {
	UnitFrameLists &f = FrameLists( frame );
	// Worked out before lastRenderTime is overwritten and before the units update. A frame that
	// lasts FADE_STEP_MS gives exactly 1.
	fadeStep = static_cast<float>( GameClock::TimeDifference( lastRenderTime, renderTime ) ) / FADE_STEP_MS;
	lastRenderTime = renderTime;
	// DrawSilhouettes empties the list too; clearing it here keeps it from growing over frames in
	// which that pass does not run.
	f.silhouettes.clear();
	if ( units == nullptr ) {
		return;
	}
	ForEachVisibleUnit( [renderTime]( Unit *u ) { u->UpdateRender( renderTime ); } );
}

void UnitManagerClass::AddNewUnit( const Unit *unit ) {
	FrameLists( frame ).newUnits.push_back( unit->GetObjectHandle().word );
}

void UnitManagerClass::AddSilhouette( Unit *unit ) {
	FrameLists( frame ).silhouettes.push_back( unit );
}

uint32_t UnitManagerClass::GetSilhouetteCount() const {
	return frame != nullptr ? static_cast<uint32_t>( frame->silhouettes.size() ) : 0;
}

/*
================
UnitManagerClass::SortUnitsForDrawing

A flashing unit goes to the flash list and the translucent list: it is drawn, then drawn again in its colour.
================
*/
void UnitManagerClass::SortUnitsForDrawing() {
	UnitFrameLists &f = FrameLists( frame );
	ForEachVisibleUnit( [&f]( Unit *u ) {
		// Written as a negated test so that an alpha that is not a number is skipped as well.
		if ( !( u->modelAlpha > 0.0f ) ) {
			return;
		}
		if ( u->IsFlashing() ) {
			f.flashing.push_back( u );
			f.translucent.push_back( u );
		} else if ( u->IsDrawnTranslucent() ) {
			f.translucent.push_back( u );
		} else if ( u->IsDrawnAsOverlay() ) {
			f.overlay.push_back( u );
		} else {
			// Opaque units are drawn during the sorting itself, so they are already on screen when
			// pass 4 blends the translucent ones over them.
			u->Draw( nullptr );
		}
	} );
}

/*
================
UnitManagerClass::DrawFlashingUnits
================
*/
void UnitManagerClass::DrawFlashingUnits() {
	UnitFrameLists &f = FrameLists( frame );
	if ( f.flashing.empty() ) {
		return;
	}
	// This is the same material DrawSilhouettes uses, so each unit's own colour is handed over
	// with the draw call.
	Q_Material *material = GetSilhouetteMaterial();
	for ( Unit *u : f.flashing ) {
		const UnitColor c = u->GetFlashColor();
		u->DrawWithColor( c, c, material );
	}
	f.flashing.clear();
}

/*
================
UnitManagerClass::DrawNewAndTranslucentUnits
================
*/
void UnitManagerClass::DrawNewAndTranslucentUnits() {
	UnitFrameLists &f = FrameLists( frame );
	const uint32_t	t = g_GameClock.GetRenderTime();
	// New units come first because a translucent one joins the list that the next loop draws.
	for ( uint32_t word : f.newUnits ) {
		Unit *u = GetUnitByHandleWord( word );
		// The unit may have been deleted or moved to another list since it was filed, hence both
		// tests.
		if ( u == nullptr || u->listId != LIST_ACTIVE ) {
			continue;
		}
		// Updated before the alpha test below, so that the test sees this frame's value.
		u->UpdateRender( t );
		if ( u->modelAlpha > 0.0f ) {
			if ( u->IsDrawnTranslucent() ) {
				f.translucent.push_back( u );
			} else {
				u->Draw( nullptr );
			}
		}
	}
	f.newUnits.clear();
	for ( Unit *u : f.translucent ) {
		u->Draw( nullptr );
	}
	f.translucent.clear();
	for ( uint32_t word : f.limbo ) {
		Unit *u = GetUnitByHandleWord( word );
		// A unit that has left the stored list since DrawLimboUnit filed it is skipped.
		if ( u != nullptr && u->listId == LIST_STORED ) {
			u->Draw( nullptr );
		}
	}
	f.limbo.clear();
}

void UnitManagerClass::SetLimboFade( Unit *unit, float fade ) {
	// Only stored units take the fade, which is held to 0..1: 1.4 becomes 1. DrawLimboUnit refuses
	// a unit at 0, so a visible fade has to be set before it is called.
	if ( unit != nullptr && unit->listId == LIST_STORED ) {
		unit->modelAlpha = fade < 0.0f ? 0.0f : ( fade > 1.0f ? 1.0f : fade );
	}
}

/*
================
UnitManagerClass::DrawLimboUnit

Filed once per frame: a building asks every frame, and the list is emptied only by the pass that draws it.
================
*/
void UnitManagerClass::DrawLimboUnit( Unit *unit ) {
	if ( unit == nullptr || unit->listId != LIST_STORED || !( unit->modelAlpha > 0.0f ) || !IsSeenLocally( unit ) ) {
		return;
	}
	UnitFrameLists &f = FrameLists( frame );
	const uint32_t	word = unit->GetObjectHandle().word;
	for ( uint32_t w : f.limbo ) {
		if ( w == word ) {
			return;
		}
	}
	// The list reserved NUM_UNITS places, so with this bound it never has to reallocate.
	if ( f.limbo.size() < NUM_UNITS ) {
		f.limbo.push_back( word );
	}
}

uint32_t UnitManagerClass::GetLimboDrawCount() const {
	return frame != nullptr ? static_cast<uint32_t>( frame->limbo.size() ) : 0;
}

void UnitManagerClass::DrawOverlayUnits() {
	UnitFrameLists &f = FrameLists( frame );
	// The pointers were filed by pass 2 of the same frame, so no unit may be deleted between the
	// two passes.
	for ( Unit *u : f.overlay ) {
		u->Draw( nullptr );
	}
	f.overlay.clear();
}

/*
================
UnitManagerClass::DrawSilhouettes

The owner's colour at 0.3 x modelAlpha through the silhouette material; the list is empty afterwards.
================
*/
void UnitManagerClass::DrawSilhouettes() {
	UnitFrameLists &f = FrameLists( frame );
	if ( !f.silhouettes.empty() ) {
		Q_Material *material = GetSilhouetteMaterial();
		material->emissive = gfx::D3DCOLORVALUE{ 0.0f, 0.0f, 0.0f, 0.0f };
		for ( Unit *u : f.silhouettes ) {
			const Player *p = g_PlayerManager.GetPlayer( u->GetPlayer() );
			// A unit whose player is not found is drawn in the default white.
			UnitColor	  c = p != nullptr ? UnitColor( p->color ) : UnitColor();
			// A unit at half alpha gets 0.3 * 0.5 = 0.15, so its silhouette fades along with it.
			c.a = SILHOUETTE_ALPHA * u->modelAlpha;
			// All silhouettes share one material, so its colours are rewritten before each draw.
			material->diffuse = gfx::D3DCOLORVALUE{ c.r, c.g, c.b, c.a };
			material->ambient = material->diffuse;
			u->DrawWithColor( c, c, material );
		}
	}
	f.silhouettes.clear();
}

// Never gives null: when there is no shared material or no clone, the default material held in the
// lists is used.
Q_Material *UnitManagerClass::GetSilhouetteMaterial() {
	UnitFrameLists &f = FrameLists( frame );
	if ( !f.cloneTried ) {
		f.cloneTried = true;
		HQSHAREDMATERIAL shared = Q_MaterialManager::GetSharedMaterial( SILHOUETTE_SHARED_MATERIAL );
		if ( shared != nullptr ) {
			f.silhouetteClone = Q_MaterialManager::CloneSharedMaterial( shared );
			// The shared material was needed only for cloning, so it is given back at once; later
			// colour changes go to the clone.
			Q_MaterialManager::ReleaseSharedMaterial( shared );
		}
	}
	Q_Material *clone = f.silhouetteClone != nullptr ? Q_MaterialManager::GetMaterial( f.silhouetteClone ) : nullptr;
	return clone != nullptr ? clone : &f.silhouetteDefault;
}

void UnitManagerClass::ReleaseSilhouetteMaterial() {
	if ( frame == nullptr ) {
		return;
	}
	if ( frame->silhouetteClone != nullptr ) {
		Q_MaterialManager::DestroyMaterial( frame->silhouetteClone );
	}
	// Drops any pending lists too. The next FrameLists call builds new ones with cloneTried false,
	// so the clone is tried again.
	delete frame;
	frame = nullptr;
}

void UnitManagerClass::UpdateUnitAttachments() {
	const uint32_t t = g_GameClock.GetRenderTime();
	// One render time is read for the whole walk, so each matrix and its attachments belong to the
	// same moment.
	ForEachVisibleUnit( [t]( Unit *u ) {
		Q_Matrix m;
		u->GetRenderMatrix( t, m );
		u->UpdateAttachments( t, m );
	} );
}

void UnitManagerClass::ResetUnitModels() {
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		u->InitModel();
	}
}

void UnitManagerClass::SetModelDetail( uint32_t level, uint32_t time ) {
	// Stored units are included, so a unit that comes out of a building already has the new detail
	// level.
	for ( Unit *list : { activeUnits.head, storedUnits.head } ) {
		for ( Unit *u = list; u != nullptr; u = u->listNext ) {
			if ( WorldModel *m = u->GetModel() ) {
				m->SetDetail( static_cast<int32_t>( level ), time );
			}
		}
	}
}

/*
================
UnitManagerClass::DrawPass

The shell's unit passes in frame order: 1 silhouettes (depth compare greater-equal, behind what hides them),
2 the opaque units and the sorting, 3 the move-queue markers, 4 new and translucent units, 5 the flash
colour over flashing units (no depth writes), 6 overlay units, 7 the attachments' final transforms.
================
*/
void UnitManagerClass::DrawPass( int32_t pass ) {
	// Pass 2 has to run before 4, 5 and 6, which draw and empty the lists it fills. Numbers
	// outside 1 to 7 do nothing.
	switch ( pass ) {
		case 1:
			DrawSilhouettes();
			break;
		case 2:
			SortUnitsForDrawing();
			break;
		case 3:
			DrawSelectionQueueMarkers();
			break;
		case 4:
			DrawNewAndTranslucentUnits();
			break;
		case 5:
			DrawFlashingUnits();
			break;
		case 6:
			DrawOverlayUnits();
			break;
		case 7:
			UpdateUnitAttachments();
			break;
		default:
			break;
	}
}

// ---- overlays ----

static void ScreenTop( const Unit *u, Q_Vector &out ) {
	// The service can also decline; the fallback is then the world point scaledTopHeight above the
	// unit's render position.
	if ( g_UnitPresentation.getScreenTop != nullptr && g_UnitPresentation.getScreenTop( u, out ) ) {
		return;
	}
	out = Q_Vector( u->renderPosition.x, u->renderPosition.y, u->renderPosition.z + u->scaledTopHeight );
}

static bool IsSeenLocally( const Unit *u ) {
	if ( g_UnitPresentation.isUnitVisible != nullptr ) {
		return g_UnitPresentation.isUnitVisible( UnitLocalPlayer(), u );
	}
	// The fog is asked about the unit's simulated position, not the render position the drawing
	// code uses.
	return g_FogOfWar.IsPointVisible( UnitLocalPlayer(), u->position.x, u->position.y );
}

/*
================
UnitManagerClass::DrawHealthBars
================
*/
void UnitManagerClass::DrawHealthBars() {
	const int32_t local = UnitLocalPlayer();
	ForEachVisibleUnit( [local]( Unit *u ) {
		if ( !IsSeenLocally( u ) || u->selectionAlpha < BAR_ALPHA_MINIMUM ) {
			return;
		}
		Q_Vector top;
		ScreenTop( u, top );
		const float			  maximum = u->GetMaxHealth();
		// A share from the current health: 30 of 120 gives 0.25, and a maximum of 0 gives an empty
		// bar instead of a division by zero.
		const float			  health = maximum > 0.0f ? u->health / maximum : 0.0f;
		const bool			  noDamageOverTime = g_UnitPresentation.hasDamageOverTime == nullptr ? !u->HasDamageOverTime() : !g_UnitPresentation.hasDamageOverTime( u );
		const UnitTypeRecord *row = u->GetTypeRecord();
		// Only the local player's own workers show what they carry; a worker of another player
		// falls through to the plain health bar.
		if ( u->GetPlayer() == local && u->IsWorkerType() && row != nullptr ) {
			float		carry = 0.0f;
			const float food = UnitTypeValue::FoodCapacity( *row );
			const float ore = UnitTypeValue::OreCapacity( *row );
			// Food is looked at first, and ore only when there is no food. 15 food with a capacity
			// of 20 gives 0.75; a capacity of 0 gives 0.
			if ( u->carriedFood > 0.0f ) {
				carry = food > 0.0f ? u->carriedFood / food : 0.0f;
			} else if ( u->carriedOre > 0.0f ) {
				carry = ore > 0.0f ? u->carriedOre / ore : 0.0f;
			}
			if ( g_UnitPresentation.drawHealthAndCarryBar != nullptr ) {
				g_UnitPresentation.drawHealthAndCarryBar( u, top, health, carry, noDamageOverTime, u->selectionAlpha );
			}
		} else if ( g_UnitPresentation.drawHealthBar != nullptr ) {
			g_UnitPresentation.drawHealthBar( u, top, health, noDamageOverTime, u->selectionAlpha );
		}
	} );
}

/*
================
UnitManagerClass::DrawUnitIcons
================
*/
void UnitManagerClass::DrawUnitIcons() {
	const int32_t local = UnitLocalPlayer();
	if ( g_UnitPresentation.drawOverheadIcon == nullptr || g_UnitPresentation.projectToScreen == nullptr ) {
		return;
	}
	ForEachVisibleUnit( [local]( Unit *u ) {
		if ( u->GetPlayer() != local || u->overheadIcon == -1 || !IsSeenLocally( u ) || u->selectionAlpha < BAR_ALPHA_MINIMUM ) {
			return;
		}
		Q_Vector top;
		ScreenTop( u, top );
		// Left unset because they are read only after projectToScreen has returned true.
		float x, y;
		if ( g_UnitPresentation.projectToScreen( top, x, y ) ) {
			g_UnitPresentation.drawOverheadIcon( u->overheadIcon, x, y, u->selectionAlpha );
		}
	} );
}

// ---- picking ----

// The model's collision boxes through the service; else a sphere of the unit's radius around its middle.
static bool IsHitByRay( const Unit *u, const Q_Ray &ray ) {
	if ( g_UnitPresentation.isUnitHitByRay != nullptr ) {
		return g_UnitPresentation.isUnitHitByRay( u, ray );
	}
	// Small units get a radius of at least 0.5, so they can still be hit. The centre sits one
	// radius above the render position, so the sphere rests on that point.
	const float radius = u->GetRadius() > 0.5f ? u->GetRadius() : 0.5f;
	const float ox = ray.origin.x - u->renderPosition.x;
	const float oy = ray.origin.y - u->renderPosition.y;
	const float oz = ray.origin.z - ( u->renderPosition.z + radius );
	// Terms of the ray and sphere equation with b halved, so the direction need not have unit
	// length. Direction (1, 0, 0), a centre 10 ahead and radius 1 give a = 1, b = -10, c = 99 and
	// 100 - 99 = 1, a hit. With the centre 2 to the side c is 103 and the result -3, a miss.
	const float a = ray.direction.x * ray.direction.x + ray.direction.y * ray.direction.y + ray.direction.z * ray.direction.z;
	const float b = ox * ray.direction.x + oy * ray.direction.y + oz * ray.direction.z;
	const float c = ox * ox + oy * oy + oz * oz - radius * radius;
	if ( !( a > 0.0f ) ) {
		return false;
	}
	// The ray starts inside the sphere, which is a hit in any direction; past this test b must be
	// negative, or the sphere lies behind.
	if ( c <= 0.0f ) {
		return true;
	}
	return b < 0.0f && b * b - a * c >= 0.0f;
}

static bool IsInScreenRect( const Unit *u, float x0, float y0, float x1, float y1 ) {
	// Without the service no unit is ever in the box, so drag selection finds nothing.
	if ( g_UnitPresentation.isUnitInScreenRect == nullptr ) {
		return false;
	}
	// Sorts the corners so the box may be dragged any way: (300, 200) to (100, 50) is passed on as
	// 100, 50, 300, 200.
	return g_UnitPresentation.isUnitInScreenRect( u, x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0,
												  y0 < y1 ? y1 : y0 );
}

// Selection classes relative to the local player.
enum selectionClass_t : int32_t {
	// Means no restriction. ClassOf never returns it, so it cannot be mistaken for the class of a
	// unit.
	CLASS_ANY = -1,
	CLASS_NONE = 0,
	CLASS_OWN = 1,
	CLASS_ENEMY = 2,
	CLASS_ALLY = 3
};

static int32_t ClassOf( const Unit *u ) {
	const int32_t local = UnitLocalPlayer();
	if ( u->GetPlayer() == local ) {
		return CLASS_OWN;
	}
	// Enemies are asked about before allies; a unit that is neither is CLASS_NONE.
	if ( g_PlayerManager.AreEnemies( local, u->GetPlayer() ) ) {
		return CLASS_ENEMY;
	}
	return g_PlayerManager.AreAllies( local, u->GetPlayer() ) ? CLASS_ALLY : CLASS_NONE;
}

// A selection that already has units limits what may join it to the class of its first unit; an
// empty one accepts any class.
static int32_t CurrentClass() {
	const Unit *first = SelectionFirst();
	return first != nullptr ? ClassOf( first ) : CLASS_ANY;
}

static void ClearHighlights() {
	// Walks every active unit, not just those in view, because a highlighted unit may have moved
	// out of view since.
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		u->RemoveHighlight();
	}
}

static uint32_t ModifierKeys() {
	return g_UnitPresentation.getModifierKeys != nullptr ? g_UnitPresentation.getModifierKeys() : 0;
}

static bool IsShiftDown() {
	return g_UnitPresentation.isKeyDown != nullptr &&
		   ( g_UnitPresentation.isKeyDown( KEY_LEFT_SHIFT ) || g_UnitPresentation.isKeyDown( KEY_RIGHT_SHIFT ) );
}

/*
================
UnitManagerClass::UpdateHighlight
================
*/
void UnitManagerClass::UpdateHighlight( const Q_Ray &ray ) {
	const int32_t local = UnitLocalPlayer();
	ForEachVisibleUnit( [&ray, local]( Unit *u ) {
		if ( !u->IsPickableBy( local ) ) {
			return;
		}
		// Every unit the ray hits is highlighted, and one it no longer hits loses its highlight in
		// the same walk.
		if ( IsSeenLocally( u ) && IsHitByRay( u, ray ) ) {
			HighlightAdd( u );
		} else {
			u->RemoveHighlight();
		}
	} );
}

void UnitManagerClass::UpdateRectangleHighlight( float x0, float y0, float x1, float y1 ) {
	const int32_t local = UnitLocalPlayer();
	ForEachVisibleUnit( [=]( Unit *u ) {
		if ( !u->IsPickableBy( local ) ) {
			return;
		}
		if ( IsSeenLocally( u ) && IsInScreenRect( u, x0, y0, x1, y1 ) ) {
			HighlightAdd( u );
		} else {
			u->RemoveHighlight();
		}
	} );
}

/*
================
UnitManagerClass::ClickSelect
================
*/
void UnitManagerClass::ClickSelect( const Q_Ray &ray ) {
	ClearHighlights();
	const uint32_t keys = ModifierKeys();
	const bool	   add = ( keys & ADD_MODIFIER ) != 0;
	// Leaves before anything but the highlights has changed, since a full selection cannot take
	// another unit.
	if ( add && SelectionFull() ) {
		return;
	}
	// The add modifier wins when both groups are held; the other one alone selects by type.
	if ( !add && ( keys & OTHER_MODIFIER ) != 0 ) {
		ClickSelectType( ray );
		return;
	}
	if ( !add ) {
		SelectionClear();
	}
	// Read after the clear above, so a plain click on the local selection finds it empty and
	// accepts any class.
	const int32_t cls = CurrentClass();
	const int32_t local = UnitLocalPlayer();
	Unit		 *hit = nullptr;
	ForEachVisibleUnit( [&]( Unit *u ) {
		// The walk cannot stop early, so the null test keeps the first hit in view order and
		// passes over the rest.
		if ( hit == nullptr && u->IsPickableBy( local ) && ( cls == CLASS_ANY || ClassOf( u ) == cls ) && IsHitByRay( u, ray ) ) {
			hit = u;
		}
	} );
	if ( hit != nullptr ) {
		// With the add modifier a second click on a selected unit takes it out again.
		if ( hit->isSelected != 0 ) {
			SelectionRemove( hit, false );
		} else {
			SelectionAdd( hit, true );
		}
	}
	SelectionRefresh();
}

/*
================
UnitManagerClass::ClickSelectType
================
*/
void UnitManagerClass::ClickSelectType( const Q_Ray &ray ) {
	ClearHighlights();
	int32_t cls = CLASS_ANY;
	if ( ( ModifierKeys() & ADD_MODIFIER ) != 0 ) {
		if ( SelectionFull() ) {
			return;
		}
		cls = CurrentClass();
	} else {
		SelectionClear();
	}
	Unit *hit = nullptr;
	ForEachVisibleUnit( [&]( Unit *u ) {
		if ( hit == nullptr && !u->IsDeadOrIncapacitated() && IsSeenLocally( u ) && u->isAmbient == 0 &&
			 u->excludedFromPicking == 0 && ( cls == CLASS_ANY || ClassOf( u ) == cls ) && IsHitByRay( u, ray ) ) {
			hit = u;
		}
	} );
	// The hit unit is only the pattern: SelectAllOfType starts a new selection from its class and
	// type.
	if ( hit != nullptr ) {
		SelectAllOfType( hit );
	}
}

/*
================
UnitManagerClass::DragSelect

Own units take precedence over enemy units and enemy units over allied ones; neutral units are never kept.
More than five own units leave as one select-by-bits command keyed with the turn number + 1 (its bits cover
only the local player's units); any other box as one add-unit command per kept unit. A bit array too large for
a command falls back to the add-unit commands, so the selection is never announced short.
================
*/
void UnitManagerClass::DragSelect( float x0, float y0, float x1, float y1, bool replace ) {
	UnitFrameLists &f = FrameLists( frame );
	ClearHighlights();
	int32_t cls = CLASS_ANY;
	// The present selection survives only when shift is held and replace is false; its class then
	// decides what the box may add.
	if ( !IsShiftDown() || replace ) {
		SelectionClear();
	} else {
		if ( SelectionFull() ) {
			return;
		}
		cls = CurrentClass();
	}
	const int32_t local = UnitLocalPlayer();
	f.dragSelect.clear();
	bool seenOwn = false, seenEnemy = false, seenAlly = false;
	ForEachVisibleUnit( [&]( Unit *u ) {
		if ( u->IsPickableBy( local ) && IsInScreenRect( u, x0, y0, x1, y1 ) ) {
			f.dragSelect.push_back( u );
			const int32_t c = ClassOf( u );
			seenOwn = seenOwn || c == CLASS_OWN;
			seenAlly = seenAlly || c == CLASS_ALLY;
			seenEnemy = seenEnemy || c == CLASS_ENEMY || c == CLASS_NONE;
		}
	} );
	// Chosen from the box only when the selection has not fixed it. A box with 3 own and 4 enemy
	// units keeps the 3 own ones.
	if ( cls == CLASS_ANY ) {
		cls = seenOwn ? CLASS_OWN : ( seenEnemy ? CLASS_ENEMY : ( seenAlly ? CLASS_ALLY : CLASS_ANY ) );
	}
	size_t kept = 0;
	for ( Unit *u : f.dragSelect ) {
		if ( cls != CLASS_ANY && ClassOf( u ) == cls ) {
			// Not announced here, because the commands follow below, either as one set or unit by
			// unit.
			SelectionAdd( u, false );
			// Packs the kept units to the front of the list being read. kept never passes the
			// reading position, so no unread entry is overwritten.
			f.dragSelect[kept++] = u;
		}
	}
	f.dragSelect.resize( kept );
	// Stays false for a small box, for a class other than the player's own and for a set command
	// that was not written; each of these falls back to single commands.
	bool sent = false;
	if ( kept >= DRAG_BITS_THRESHOLD && cls == CLASS_OWN ) {
		Q_BitArray bits;
		BuildSelectionBits( local, -1, bits );
		sent = g_GameCommandQueue.WriteSelectUnitSet( static_cast<uint16_t>( local ),
													  static_cast<int32_t>( g_TurnController.GetTurnNumber() + 1 ), bits );
	}
	if ( !sent ) {
		for ( Unit *u : f.dragSelect ) {
			g_GameCommandQueue.WriteSelectUnit( u->GetObjectHandle().word );
		}
	}
	f.dragSelect.clear();
	SelectionRefresh();
}

/*
================
UnitManagerClass::SelectAllOfType
================
*/
void UnitManagerClass::SelectAllOfType( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	// Class and type are taken before the selection is cleared, and they decide which units join.
	// The type matters only for own units: an enemy as pattern selects every pickable enemy in
	// view, whatever its type.
	const int32_t cls = ClassOf( unit );
	const int32_t type = unit->GetUnitType();
	const int32_t local = UnitLocalPlayer();
	SelectionClear();
	ForEachVisibleUnit( [&]( Unit *u ) {
		if ( u->IsPickableBy( local ) && ClassOf( u ) == cls && ( cls != CLASS_OWN || u->GetUnitType() == type ) ) {
			SelectionAdd( u, true );
		}
	} );
	SelectionRefresh();
}

void UnitManagerClass::SelectAllArmy() {
	const int32_t local = UnitLocalPlayer();
	SelectionClear();
	// Covers the view only, so army units elsewhere on the map are not selected.
	ForEachVisibleUnit( [local]( Unit *u ) {
		if ( u->GetPlayer() == local && u->IsPickableBy( local ) && !u->IsWorkerType() ) {
			SelectionAdd( u, true );
		}
	} );
	SelectionRefresh();
}

/*
================
UnitManagerClass::FindUnitUnderRay

Of the visible units the ray hits, the living one nearest to the ray's origin, else (unless livingOnly) the
nearest dead one: the pointer means the figure in front, not whichever unit the view list holds first, so a corpse
or a unit behind the one clicked does not take the click.
================
*/
Unit *UnitManagerClass::FindUnitUnderRay( const Q_Ray &ray, bool livingOnly ) const {
	Unit *hit[2] = { nullptr, nullptr }; // living, dead
	// Squared distances, which order the units as real distances would. An entry counts only once
	// its hit is set, so the starting 0 never beats a unit.
	float nearest[2] = { 0.0f, 0.0f };
	ForEachVisibleUnit( [&]( Unit *u ) {
		const int32_t k = u->IsDeadOrIncapacitated() ? 1 : 0;
		if ( ( livingOnly && k == 1 ) || !IsHitByRay( u, ray ) ) {
			return;
		}
		const float dx = u->renderPosition.x - ray.origin.x, dy = u->renderPosition.y - ray.origin.y,
					dz = u->renderPosition.z - ray.origin.z;
		const float d = dx * dx + dy * dy + dz * dz;
		if ( hit[k] == nullptr || d < nearest[k] ) {
			hit[k] = u;
			nearest[k] = d;
		}
	} );
	// A living unit wins at any distance: one 20 away (400) is returned over a dead one 5 away
	// (25).
	return hit[0] != nullptr ? hit[0] : hit[1];
}
