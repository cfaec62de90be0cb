/*
 * Connects the game mouse to the rest of the game by filling tables of function pointers. Input
 * arrives through the interface hooks, passes an in-game check and reaches the game mouse, which
 * calls back through its services for pick rays, selection, hover and camera control. The unit,
 * building and object managers get selection tests and hover and select callbacks from here in
 * return. A simulation step client drops what the local player can no longer see from the
 * selection. BindGameMouse must run before these tables are used, and UnbindGameMouse takes the
 * entries out again.
 */
#include "main/GameMouseBindings.h"

#include <cstdio>

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/MainFrame.h"
#include "app/Q_Input.h"
#include "app/SimulationStep.h"
#include "audio/AudioManager.h"
#include "base/Q_Frustum.h"
#include "base/Q_OrientedBox.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "hud/GameCamera.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/ScriptCamera.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "platform/win/Clock.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

namespace {

// The map object that carries the hover flag, at most one at a time. It is kept as a handle and
// resolved at each use, so no pointer to an object is held between calls.
ObjectHandle s_HoverObject = ObjectHandle::None();

// Gate for the input hooks and the cursor: only a running local or network game passes, so clicks
// and moves made in other application states do not reach the game mouse.
bool InGame() {
	const int32_t state = g_ApplicationObject.GetState();
	return state == APP_STATE_LOCAL_GAME || state == APP_STATE_NETWORK_GAME;
}

// Leaves 0 x 0 while the rasterizer is not up; PickRay takes a zero size as a reason to refuse.
void RenderSize( uint32_t &w, uint32_t &h ) {
	w = h = 0;
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetRenderAreaSize( w, h );
	}
}

bool ScriptCameraActive() {
	return g_ScriptCamera.IsEnabled();
}

// From the eye of the camera in control through the pixel of the game camera's viewport.
bool PickRay( int32_t x, int32_t y, Q_Ray &ray ) {
	// Both the rasterizer and the eye service are needed for a ray. On any false return the
	// caller's ray is left untouched, so it must test the result before using it.
	if ( !Q_Rasterizer::IsInitialised() || g_AppServices.getCameraEye == nullptr ) {
		return false;
	}
	uint32_t w = 0, h = 0;
	g_GameCamera.GetViewportSize( w, h );
	// The camera may not have a viewport size yet; the whole render area stands in for it, and if
	// that is empty too there is no ray.
	if ( w == 0 || h == 0 ) {
		RenderSize( w, h );
	}
	if ( w == 0 || h == 0 ) {
		return false;
	}
	const Q_ScreenRect rect = { 0, 0, static_cast<int32_t>( w ), static_cast<int32_t>( h ) };
	Q_Vector		   direction;
	// Negative pixels are clamped to 0 before the cast, since -5 as an unsigned value would become
	// 4294967291. The far edges are not clamped here.
	Q_Rasterizer::GetPixelRayDirection( rect, direction, static_cast<uint32_t>( x < 0 ? 0 : x ), static_cast<uint32_t>( y < 0 ? 0 : y ) );
	Q_Vector eye;
	// The flag is true while the game camera leads and false while the script camera does, so the
	// ray starts at the eye of the view that is on screen.
	g_AppServices.getCameraEye( !ScriptCameraActive(), eye );
	ray.origin = eye;
	ray.direction = direction;
	return true;
}

void Project( const Q_Vector &p, int32_t &x, int32_t &y ) {
	Q_Rasterizer::ProjectToScreen( p, x, y );
}

// The ground height under the box's centre goes along with the box, and Project is handed over as
// the callback that turns world points into pixels. Without a rasterizer nothing can be projected,
// so no box matches.
bool BoxInRect( const Q_OrientedBox &box, const float rect[4] ) {
	if ( !Q_Rasterizer::IsInitialised() ) {
		return false;
	}
	return GameMouse::IsBoxInSelectionRect( box, rect, UnitGroundHeight( box.center.x, box.center.y ), Project );
}

// A unit's selection boxes (its model's kind-1 points) against the screen rectangle.
bool UnitInScreenRect( const Unit *u, float x0, float y0, float x1, float y1 ) {
	const WorldModel *model = u != nullptr ? u->GetModel() : nullptr;
	if ( model == nullptr ) {
		return false;
	}
	const float	   rect[4] = { x0, y0, x1, y1 };
	const uint32_t count = model->CountAttachmentPoints( 1 );
	// One box inside the rectangle is enough to select the unit. A unit without such points is
	// never matched, and a point that cannot be read is skipped.
	for ( uint32_t i = 0; i < count; i++ ) {
		WorldModelPoint point;
		if ( !model->GetAttachmentPoint( 1, static_cast<int32_t>( i ), point ) ) {
			continue;
		}
		// The point's centre is relative to the unit, so it is turned with the unit first and then
		// moved to its position. For an unturned unit at (100, 50, 0), a centre of (0, 0, 2) gives
		// a box at (100, 50, 2). Adding the position before turning would swing the box around the
		// world origin.
		Q_Vector c = point.centre;
		u->orientation.RotateVector( c );
		Q_OrientedBox box;
		box.SetCenterExtents( Q_Vector( u->position.x + c.x, u->position.y + c.y, u->position.z + c.z ), point.halfExtents );
		if ( BoxInRect( box, rect ) ) {
			return true;
		}
	}
	return false;
}

bool ShiftDown() {
	return ( Q_Input::GetModifierState() & Q_Input::MOD_SHIFT ) != 0;
}

int32_t LocalPlayer() {
	return g_PlayerManager.GetLocalPlayerSlot();
}

// Only the first selected unit answers, however many are selected, and only if it belongs to the
// local player; selecting a foreign unit stays silent.
void PlaySelectionResponse() {
	const Unit *first = g_SelectionManager.GetFirstSelected();
	if ( first != nullptr && first->GetPlayer() == LocalPlayer() ) {
		g_AudioManager.PlayUnitResponse( first->GetUnitType(), 4 );
	}
}

// ---- map objects: the hover and the local selection ----

void ClearHoverObject( ObjectHandle handle ) {
	if ( Object *o = g_ObjectManager.Resolve( handle ) ) {
		o->ClearHovered();
	}
	// The handle passed in need not be the remembered one, so the memory is reset only on a match.
	// This happens even if the object no longer resolves, which keeps a vanished object from
	// staying the hovered one.
	if ( handle == s_HoverObject ) {
		s_HoverObject = ObjectHandle::None();
	}
}

void SetHoverObject( ObjectHandle handle ) {
	// The old object loses its flag before the new one gains it, which keeps the hover to one
	// object. Hovering the same object again skips the clearing. If the new handle does not
	// resolve, the old hover is still gone and nothing is hovered.
	if ( s_HoverObject != handle ) {
		ClearHoverObject( s_HoverObject );
	}
	if ( Object *o = g_ObjectManager.Resolve( handle ) ) {
		o->SetHovered();
		s_HoverObject = handle;
	}
}

void SelectObject( ObjectHandle handle ) {
	// The previous object is released first, with its own command, so the queue holds the clear
	// before the select. Choosing the same object again therefore writes both commands, and a
	// handle that does not resolve leaves just the deselection.
	if ( Object *previous = g_ObjectManager.Resolve( g_SelectionManager.GetSelectedObject() ) ) {
		previous->ClearSelected();
		g_SelectionManager.ClearSelectedObject();
		g_GameCommandQueue.WriteClearObjectSelection();
	}
	if ( Object *o = g_ObjectManager.Resolve( handle ) ) {
		o->SetSelected();
		g_SelectionManager.SetSelectedObject( handle );
		g_GameCommandQueue.WriteSelectObject( handle.word );
	}
}

// ---- hover cursor facts ----

bool AnyRanged( bool synchronised ) {
	// The two branches read different lists: the selection manager's per-player list for the local
	// slot, or the local selection. A ranged weapon of -1 means the unit has none, and the first
	// unit with one settles the answer.
	if ( synchronised ) {
		const int32_t slot = LocalPlayer();
		for ( const Unit *u = g_SelectionManager.GetFirstPlayerUnit( slot ); u != nullptr;
			  u = g_SelectionManager.GetPlayerUnitAfter( slot, u ) ) {
			if ( u->GetRangedWeapon() != -1 ) {
				return true;
			}
		}
		return false;
	}
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
		if ( g_SelectionManager.GetUnit( i )->GetRangedWeapon() != -1 ) {
			return true;
		}
	}
	return false;
}

void DescribeHover( const Q_Ray &ray, HoverFacts &f ) {
	const int32_t local = LocalPlayer();
	const Unit	 *first = g_SelectionManager.GetFirstSelected();
	f.firstUnitForeign = first != nullptr && first->GetPlayer() != local;
	const uint32_t count = g_SelectionManager.GetUnitCount();
	const Unit	  *target = g_UnitManager.FindUnitUnderRay( ray, true );
	// The first unit is passed only when it is the whole selection; with three units selected the
	// test gets null and judges by the count.
	f.attackableUnit = GameMouse::IsAttackableUnit( target, local, count, count == 1 ? first : nullptr );
	// The selection is walked only once the target has proved attackable.
	f.anyRanged = f.attackableUnit && AnyRanged( false );
	const Building *b = g_BuildingManager.PickBuilding( ray, false );
	// Any unit under the pointer takes precedence over the building behind it, even one that
	// cannot be attacked, so attackableUnit and hostileBuilding are not both true unless the unit
	// test accepts a null target.
	f.hostileBuilding = target == nullptr && b != nullptr && !b->IsDead() && g_PlayerManager.AreEnemies( local, b->GetOwner() );
	// For buildings the per-player list is asked, while the unit case above asks the local
	// selection.
	f.syncRanged = f.hostileBuilding && AnyRanged( true );
	f.passive = ( Q_Input::GetModifierState() & Q_Input::MOD_CONTROL ) != 0;
}

// ---- input the game interface passes on (presses and releases no panel takes) ----

void OnButton( int32_t button, bool down, int32_t x, int32_t y, uint32_t modifiers ) {
	if ( !InGame() ) {
		return;
	}
	switch ( button ) {
		case 0:
			down ? g_GameMouse.OnLeftButtonDown( x, y, modifiers ) : g_GameMouse.OnLeftButtonUp( x, y, modifiers );
			break;
		case 1:
			down ? g_GameMouse.OnMiddleButtonDown( x, y ) : g_GameMouse.OnMiddleButtonUp( x, y );
			break;
		case 2:
			down ? g_GameMouse.OnRightButtonDown( x, y, modifiers ) : g_GameMouse.OnRightButtonUp( x, y, modifiers );
			break;
		// Further mouse buttons are ignored.
		default:
			break;
	}
}

void BindInterfaceHooks() {
	GameMouseHooks &h = g_GameMouseHooks;
	h.onButtonDown = []( int32_t button, int32_t x, int32_t y, uint32_t m ) { OnButton( button, true, x, y, m ); };
	h.onButtonUp = []( int32_t button, int32_t x, int32_t y, uint32_t m ) { OnButton( button, false, x, y, m ); };
	h.onMouseMove = []( int32_t x, int32_t y ) {
		if ( InGame() ) {
			g_GameMouse.OnMouseMove( x, y );
		}
	};
	h.onWheel = []( int32_t delta ) {
		if ( InGame() ) {
			g_GameMouse.OnWheel( delta );
		}
	};
	// The frame update also needs an initialised game mouse, unlike the button, move and wheel
	// hooks, which test only the application state.
	h.update = []( uint32_t now ) {
		if ( InGame() && g_GameMouse.IsInitialised() ) {
			g_GameMouse.Update( now );
		}
	};
	// Not tied to a running game: the arrow can be set in any state once the game mouse is
	// initialised.
	h.setDefaultCursor = [] {
		if ( g_GameMouse.IsInitialised() ) {
			g_GameMouse.SetCursor( 0 ); // the arrow
		}
	};
	h.suppressCursor = []( bool suppressed ) { suppressed ? g_GameMouse.HideCursor() : g_GameMouse.ShowCursor(); };
}

// The local selection's step: what the local player no longer sees leaves it, announced.
class SelectionStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t, uint32_t ) override {
		// The callback returns true for a unit that is seen. While no visibility service is bound
		// every unit counts as seen, so a missing binding cannot empty the selection.
		g_SelectionManager.DropUnseenUnits( []( const Unit *u ) {
			return g_UnitPresentation.isUnitVisible == nullptr || g_UnitPresentation.isUnitVisible( LocalPlayer(), u );
		} );
		// The building is dropped through the building services rather than directly, and only if
		// both the visibility test and the clearing entry are bound; otherwise it stays selected.
		Building *b = g_SelectionManager.GetSelectedBuilding();
		if ( b != nullptr && g_BuildingServices.isVisibleToLocalPlayer != nullptr && !g_BuildingServices.isVisibleToLocalPlayer( b ) &&
			 g_BuildingServices.clearSelectedBuilding != nullptr ) {
			g_BuildingServices.clearSelectedBuilding( b );
		}
	}
};

// Registered by address, so it has static lifetime and outlasts its registration between bind and
// unbind.
SelectionStep s_SelectionStep;

} // namespace

void FormatSelectionTrace( char *out, uint32_t size ) {
	const uint32_t n = g_SelectionManager.GetUnitCount();
	float		   x = 0.0f, y = 0.0f;
	for ( uint32_t i = 0; i < n; i++ ) {
		x += g_SelectionManager.GetUnit( i )->position.x;
		y += g_SelectionManager.GetUnit( i )->position.y;
	}
	// The sum is divided as a float and then cut towards zero: units at x = 10 and x = 13 give 23
	// / 2 = 11.5, printed as 11. The test on n also prevents a division by zero for an empty
	// selection.
	const int32_t mx = n != 0 ? static_cast<int32_t>( x / static_cast<float>( n ) ) : -1;
	const int32_t my = n != 0 ? static_cast<int32_t>( y / static_cast<float>( n ) ) : -1;
	std::snprintf( out, size, "selunits=%u selkind=%d selmean=%d,%d lastcmd=%d", n, g_SelectionManager.GetSelectionKind( false ), mx,
				   my, g_GameCommandQueue.GetLastWrittenId() );
}

// In the menus' plain and scene states the game mouse's frame does not run (its cursor would stand where it
// was last moved, the top-left corner after a start) and the menus draw their own pointer: no game cursor there.
void DrawGameMouseCursor() {
	// An unbound menu service counts as no menu, so the cursor then depends on the other two
	// conditions alone.
	const bool menus = g_GameInterfaceServices.isMenuFrameless != nullptr && g_GameInterfaceServices.isMenuFrameless();
	if ( InGame() && g_GameInterface.inputEnabled != 0 && !menus ) {
		g_GameMouse.DrawCursor();
	}
}

void BindGameMouse() {
	// The slot is emptied before it is filled, so binding again replaces the client instead of
	// adding to an occupied slot.
	g_SimulationStep.Unregister( SIM_SELECTION );
	g_SimulationStep.Register( SIM_SELECTION, &s_SelectionStep );
	BindInterfaceHooks();
	GameMouseServices &m = g_GameMouseServices;
	m.getRenderSize = RenderSize;
	m.getGameViewSize = []( uint32_t &w, uint32_t &h ) { g_GameCamera.GetViewportSize( w, h ); };
	m.isWindowActive = [] { return g_ApplicationObject.IsActive(); };
	m.isScriptCameraActive = ScriptCameraActive;
	m.getTickCount = [] { return static_cast<uint32_t>( win::GetTickCount() ); };
	m.getPickRay = PickRay;
	// All four edge flags are overwritten on each call, so passing false for a side is what ends
	// the scrolling there.
	m.scroll = []( bool up, bool down, bool left, bool right ) {
		GameCamera::KeyFlags &k = g_GameCamera.Keys();
		k.edgeUp = up;
		k.edgeDown = down;
		k.edgeLeft = left;
		k.edgeRight = right;
	};
	m.beginCameraDrag = [] { g_GameCamera.BeginDragScroll(); };
	m.endCameraDrag = [] { g_GameCamera.Keys().drag = false; };
	m.getCameraPitch = [] { return g_GameCamera.GetPitch(); };
	m.setCameraTilt = []( float pitch, float extent ) {
		g_GameCamera.SetPendingPitch( pitch );
		g_GameCamera.SetViewExtent( extent );
	};
	m.clickSelectUnits = []( const Q_Ray &ray ) { g_UnitManager.ClickSelect( ray ); };
	m.boxSelectUnits = []( const float r[4] ) { g_UnitManager.DragSelect( r[0], r[1], r[2], r[3], false ); };
	m.selectSameType = []( const Q_Ray &ray ) { g_UnitManager.ClickSelectType( ray ); };
	m.clickSelectBuilding = []( const Q_Ray &ray ) { g_BuildingManager.SelectBuildingAtRay( ray ); };
	m.boxSelectBuilding = []( const float r[4] ) { g_BuildingManager.SelectBuildingInRect( r ); };
	m.clickSelectObject = []( const Q_Ray &ray ) { g_ObjectManager.ClickSelect( ray ); };
	m.boxSelectObject = []( const float r[4] ) { g_ObjectManager.RectSelect( r ); };
	// Every manager gets the ray, so each can update its own hover; no precedence between units,
	// buildings and objects is decided here.
	m.hoverAtRay = []( const Q_Ray &ray ) {
		g_UnitManager.UpdateHighlight( ray );
		g_BuildingManager.UpdateHoverBuilding( ray );
		g_ObjectManager.UpdateHover( ray );
	};
	m.hoverInRect = []( const float r[4] ) {
		g_UnitManager.UpdateRectangleHighlight( r[0], r[1], r[2], r[3] );
		g_BuildingManager.UpdateHoverBuildingInRect( r );
		g_ObjectManager.RectHover( r );
	};
	m.playSelectionResponse = PlaySelectionResponse;
	// the spell panel's kind while nothing is selected: the pointer then targets the panel's spell
	m.getSelectionKind = [] {
		return g_SelectionManager.GetSelectionKind( g_GameMouseServices.isSpellPanelOpen != nullptr && g_GameMouseServices.isSpellPanelOpen() );
	};
	m.hasSelectedUnits = [] { return g_SelectionManager.GetUnitCount() != 0; };
	m.hasSelectedBuilding = [] { return g_SelectionManager.GetSelectedBuilding() != nullptr; };
	m.describeHover = DescribeHover;
	// This call adds further entries to g_GameMouseServices, among them isSpellPanelOpen, which
	// getSelectionKind above looks up at each call and not at bind time.
	BindGameMouseOrders();
	BindHudPanels();

	g_SelectionServices.playSound = []( int32_t definition ) { return g_AudioManager.PlaySound( definition, -1.0f, 0.0f ); };
	g_SelectionServices.isSoundPlaying = []( uint32_t handle ) { return g_AudioManager.IsSoundPlaying( handle ); };
	g_UnitPresentation.isUnitInScreenRect = UnitInScreenRect;
	g_BuildingServices.hasSelectedUnits = [] { return g_SelectionManager.GetUnitCount() != 0; };
	g_BuildingServices.isShiftHeld = ShiftDown;
	g_BuildingServices.isBoxInSelectionRect = BoxInRect;
	g_ObjectServices.clearHover = ClearHoverObject;
	g_ObjectServices.setHoverObject = SetHoverObject;
	g_ObjectServices.selectObject = SelectObject;
	g_ObjectServices.hasSelectedObject = [] { return !g_SelectionManager.GetSelectedObject().IsNone(); };
	g_ObjectServices.selectionHasUnits = [] { return g_SelectionManager.GetUnitCount() != 0; };
	g_ObjectServices.isShiftDown = ShiftDown;
	g_ObjectServices.isBoxInSelectionRect = BoxInRect;
	g_GameCameraServices.canEdgeScroll = [] { return g_GameMouse.CanEdgeScroll(); };
	g_GameCameraServices.getDragOffset = []( float &x, float &y ) { g_GameMouse.GetCameraDragOffset( x, y ); };
}

void UnbindGameMouse() {
	g_SimulationStep.Unregister( SIM_SELECTION );
	// Resets the whole table, including the entries that BindGameMouseOrders put there;
	// UnbindGameMouseOrders does not clear those itself.
	g_GameMouseServices = GameMouseServices();
	UnbindGameMouseOrders();
	UnbindHudPanels();
	g_SelectionServices = SelectionServices();
	// From here single entries are cleared, because these tables also hold entries set elsewhere,
	// such as isUnitVisible. An entry newly bound above needs its own line here.
	g_UnitPresentation.isUnitInScreenRect = nullptr;
	g_BuildingServices.hasSelectedUnits = nullptr;
	g_BuildingServices.isShiftHeld = nullptr;
	g_BuildingServices.isBoxInSelectionRect = nullptr;
	g_ObjectServices.clearHover = nullptr;
	g_ObjectServices.setHoverObject = nullptr;
	g_ObjectServices.selectObject = nullptr;
	g_ObjectServices.hasSelectedObject = nullptr;
	g_ObjectServices.selectionHasUnits = nullptr;
	g_ObjectServices.isShiftDown = nullptr;
	g_ObjectServices.isBoxInSelectionRect = nullptr;
	g_GameCameraServices.canEdgeScroll = nullptr;
	g_GameCameraServices.getDragOffset = nullptr;
	g_GameMouseHooks = GameMouseHooks();
	// Forgets the handle without touching the object's flag, so a later bind starts with no
	// remembered hover.
	s_HoverObject = ObjectHandle::None();
}
