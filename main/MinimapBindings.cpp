#include "main/MinimapBindings.h"

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "audio/AudioManager.h"
#include "base/Q_TextTable.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "database/DatLoader.h"
#include "hud/CinematicTextOverlay.h"
#include "hud/ConsoleAlerts.h"
#include "hud/DialoguePortraitPanel.h"
#include "hud/GameConsole.h"
#include "hud/GameCamera.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/IconSpritePool.h"
#include "hud/InfoPanel.h"
#include "hud/Minimap.h"
#include "hud/MinimapPanel.h"
#include "hud/MinimapView.h"
#include "hud/Objectives.h"
#include "hud/PortraitView.h"
#include "hud/ScriptCamera.h"
#include "hud/SelectionManager.h"
#include "main/ConsoleBindings.h"
#include "menus/MenuManager.h"
#include "net/CommandServices.h"
#include "net/GameCommandQueue.h"
#include "powers/BattleGearManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "platform/win/Clock.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/models/Q_ModelManager.h"
#include "terrain/Q_Terrain.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitPresentation.h"
#include "world/FlammableObject.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t TEXT_TABLE_INTERFACE = 29;
constexpr int32_t TEXT_QUICK_MESSAGE_FIRST = 1098;
constexpr int32_t NOTICE_FIELDS = 6; // four attack notices, signal A, signal B
constexpr int32_t SCRIPT_MINIMAP_CLICK = 86;

Q_TextTableHandle s_Texts = nullptr;

bool InterfaceText( int32_t id, Q_String &out ) {
	if ( s_Texts == nullptr ) {
		s_Texts = Q_TextTable::Acquire( TEXT_TABLE_INTERFACE );
	}
	return s_Texts != nullptr && id >= 0 && s_Texts->data->GetText( static_cast<uint32_t>( id ), out );
}

int32_t LocalSlot() { return g_PlayerManager.GetLocalPlayerSlot(); }

const Player *SlotPlayer( int32_t slot ) { return slot >= 0 && slot < Player::NUM_SLOTS ? g_PlayerManager.GetPlayer( slot ) : nullptr; }

int32_t LocalSide() {
	const Player *p = SlotPlayer( LocalSlot() );
	return p != nullptr ? p->side : 1;
}

// The local side record's attack notices (fields 60 to 63) and signal notices (64 A, 65 B).
int32_t SideNotice( int32_t which ) {
	const SideRecord *row = SideRow( LocalSide() );
	if ( row == nullptr || which < 0 || which >= NOTICE_FIELDS ) {
		return -1;
	}
	const int32_t fields[NOTICE_FIELDS] = { row->field60, row->field61, row->field62, row->field63, row->field64, row->field65 };
	return fields[which];
}

/*
================
WorldMinimapSource

The local player's fog and the visual buildings and units as the minimap weighs them.
================
*/
class WorldMinimapSource : public MinimapSource {
public:
	int32_t	 GetLocalSlot() override { return LocalSlot(); }
	bool	 HasFog() override { return g_FogOfWar.IsFogEnabled() && g_FogOfWar.GetSharedSightPlane( LocalSlot() ) != nullptr; }
	uint32_t GetShroudColour() override {
		Q_Color c;
		g_FogOfWar.GetShroudColor( c );
		return c.value;
	}
	int32_t GetFogAt( float x, float y ) override {
		if ( g_FogOfWar.IsShroudEnabled() && g_FogOfWar.IsPointShrouded( x, y ) ) {
			return FOG_SHROUDED;
		}
		return g_FogOfWar.IsPointVisible( LocalSlot(), x, y ) ? FOG_SEEN : FOG_UNSEEN;
	}
	void ForEachBuilding( void ( *visit )( const MinimapBuilding &, void * ), void *data ) override {
		Q_List<VisualBuilding>::Node *it = nullptr;
		for ( VisualBuilding *v = g_VisualBuildingManager.GetFirst( &it ); v != nullptr;
			  it = it != nullptr ? it->next : nullptr, v = it != nullptr ? it->data : nullptr ) {
			MinimapBuilding b;
			Q_Vector		p;
			v->GetPosition( p );
			b.x = p.x;
			b.y = p.y;
			b.owner = v->GetOwner();
			b.revealed = v->IsSeen();
			b.destroyed = v->GetBuilding() != nullptr && v->GetBuilding()->GetState() == Building::STATE_DESTROYED;
			const Player *owner = SlotPlayer( b.owner );
			b.colour = owner != nullptr ? owner->color.value : 0xFFFFFFFFu;
			visit( b, data );
		}
	}
	void ForEachUnit( void ( *visit )( const MinimapUnit &, void * ), void *data ) override {
		const int32_t local = LocalSlot();
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			MinimapUnit m;
			Q_Vector	p;
			u->GetPosition( p );
			m.x = p.x;
			m.y = p.y;
			m.owner = u->GetPlayer();
			const Player *owner = SlotPlayer( m.owner );
			m.hasPlayer = owner != nullptr && owner->active;
			m.hidden = u->IsHidden();
			m.detected = u->IsDetectedByPlayer( local );
			m.deadOrIncapacitated = u->IsDeadOrIncapacitated();
			m.behaviourState = u->GetBehaviourState();
			m.seenByLocal = m.owner == local || g_FogOfWar.IsPointVisible( local, p.x, p.y );
			m.colour = owner != nullptr ? owner->color.value : 0xFFFFFFFFu;
			visit( m, data );
		}
	}
};

WorldMinimapSource s_Source;

// The level's picture and camera margins (low x, high y, high x, low y).
bool InitMinimapFromLevel() {
	const Q_Terrain *t = g_Level.GetTerrain();
	if ( t == nullptr ) {
		g_Minimap.Release();
		return false;
	}
	MinimapTerrain m;
	m.extentX = t->GetWorldWidth();
	m.extentY = t->GetWorldHeight();
	m.cellSize = t->GetCellSize();
	m.columns = t->GetCellsAcross();
	m.rows = t->GetCellsDown();
	return g_Minimap.Init( m, g_Level.GetPicture(), g_Level.GetCameraMargins() );
}

FlammableObject *Burning( uint32_t word, bool &isBuilding ) {
	const ObjectHandle h( word );
	isBuilding = h.GetKind() == OBJECT_KIND_BUILDING;
	if ( isBuilding ) {
		return g_BuildingManager.Resolve( h );
	}
	if ( h.GetKind() == OBJECT_KIND_MAP_OBJECT ) {
		return g_ObjectManager.Resolve( h );
	}
	return nullptr;
}

// The console is built for every game with a window stack but shown only with the in-game interface: the menu
// scene's game has one that never goes on the stack, and neither its alerts nor its minimap may show over the menus.
bool IsConsoleOffStack() {
	const GameInterface &gi = g_GameInterface;
	return gi.console != nullptr && WindowManager::IsWindowStackStarted() && !WindowManager::IsWindowOpen( gi.console );
}

void BindAlerts() {
	ConsoleAlertServices &a = g_ConsoleAlertServices;
	a.isConsoleHidden = [] { return g_GameInterface.IsConsoleHidden() || IsConsoleOffStack(); };
	a.isPausedClock = [] { return g_GameClock.IsPaused(); };
	a.isOutsideView = []( const Q_Vector &p ) { return Q_Rasterizer::IsInitialised() && !Q_Rasterizer::IsPointInFrustum( p ); };
	a.getLocalSide = LocalSide;
	a.playSound = []( int32_t sound ) { g_AudioManager.PlaySound( sound, -1.0f, 0.0f ); };
	a.playNotice = []( int32_t sound ) { g_AudioManager.PlayNotice( sound, true ); };
	a.getSideNotice = SideNotice;
	a.addMessage = []( int32_t text, const Q_Color &colour ) {
		Q_String line;
		if ( InterfaceText( text, line ) ) {
			g_MessageOverlay.AddLine( line, colour );
		}
	};
	a.stopFollowing = [] { g_GameCamera.StopFollowing(); };
	a.centreCamera = []( float x, float y ) { g_GameCamera.CentreOn( x, y ); };
	a.getObject = []( uint32_t word, Q_Vector &position, bool &isBuilding ) {
		FlammableObject *o = Burning( word, isBuilding );
		if ( o == nullptr ) {
			return false;
		}
		o->GetPosition( position );
		return true;
	};
	a.isFireOut = []( uint32_t word ) {
		bool			 isBuilding = false;
		FlammableObject *o = Burning( word, isBuilding );
		return o == nullptr || o->IsDead() || o->GetFireValue() <= 0.0f;
	};
	a.getPointerGround = []( float &x, float &y ) {
		Q_Vector p;
		if ( g_GameMouseMarkerServices.groundPoint == nullptr ||
			 !g_GameMouseMarkerServices.groundPoint( g_GameMouse.GetPointerX(), g_GameMouse.GetPointerY(), p ) ) {
			return false;
		}
		x = p.x;
		y = p.y;
		return true;
	};
	a.selectNextIdleWorker = SelectNextIdleWorker;
	a.selectNextBurningBuilding = SelectNextBurningBuilding;
	a.sendSignal = []( int32_t which, float x, float y ) {
		which == 0 ? g_GameCommandQueue.WriteMinimapPingB( x, y ) : g_GameCommandQueue.WriteMinimapPingA( x, y );
	};

	// the entry points of the damage, fire and building code and of the command executors
	g_UnitServices.raiseAttackAlert = []( int32_t kind, const Q_Vector &position, Unit * ) {
		g_ConsoleAlerts.AddAttackPing( position, kind );
	};
	g_BuildingServices.raiseAlert = []( int32_t kind, const Q_Vector &position, const Building * ) {
		g_ConsoleAlerts.AddAttackPing( position, kind );
	};
	g_BuildingServices.removeAlertsFor = []( const Building *b ) {
		if ( b != nullptr ) {
			g_ConsoleAlerts.RemoveFireAlert( b->GetHandle().word );
		}
	};
	g_BuildingServices.addEventPosition = []( const Q_Vector &p ) { g_ConsoleAlerts.RememberEventPosition( p ); };
	g_FireServices.addFireAlert = []( ObjectHandle h ) { g_ConsoleAlerts.AddFireAlert( h.word ); };
	g_FireServices.removeFireAlert = []( ObjectHandle h ) { g_ConsoleAlerts.RemoveFireAlert( h.word ); };
	// signal A travels as command 48, B as 47; the executor passes 0 for 47 and 1 for 48
	g_CommandServices.showMinimapSignal = []( int32_t kind, float x, float y ) {
		const Q_Vector p( x, y, 0.0f, 1.0f );
		kind == 0 ? g_ConsoleAlerts.ShowSignalB( p ) : g_ConsoleAlerts.ShowSignalA( p );
	};
	g_CommandServices.showTeamAlert = []( int32_t sender, int32_t kind ) {
		const Player *p = SlotPlayer( sender );
		if ( p == nullptr || kind < 1 || kind > 5 ) {
			return;
		}
		const SideRecord *row = SideRow( p->side );
		if ( row != nullptr ) {
			const int32_t notices[5] = { row->field71, row->field70, row->field67, row->field68, row->field69 };
			if ( notices[kind - 1] != -1 ) {
				g_AudioManager.PlayNotice( notices[kind - 1], true );
			}
		}
		Q_String text, line;
		InterfaceText( TEXT_QUICK_MESSAGE_FIRST + kind - 1, text );
		Q_String arrow;
		arrow.AssignNarrow( ">> " );
		line = p->name;
		line.Append( arrow );
		line.Append( text );
		g_MessageOverlay.AddLine( line );
	};
}

void UnbindAlerts() {
	g_ConsoleAlertServices = ConsoleAlertServices();
	g_UnitServices.raiseAttackAlert = nullptr;
	g_BuildingServices.raiseAlert = nullptr;
	g_BuildingServices.removeAlertsFor = nullptr;
	g_BuildingServices.addEventPosition = nullptr;
	g_FireServices.addFireAlert = nullptr;
	g_FireServices.removeFireAlert = nullptr;
	g_CommandServices.showMinimapSignal = nullptr;
	g_CommandServices.showTeamAlert = nullptr;
}

// The building whose rally points the minimap draws: the local player's own, named when its selection reached the
// command stream; drawn while it stands, stays the local player's and is still that player's selected building.
uint32_t s_RallyBuilding = 0xFFFFFFFFu;

void ShowRallyPoints( uint32_t word ) {
	const Building *b = g_BuildingManager.Resolve( ObjectHandle( word ) );
	if ( b != nullptr && !b->IsDestroyed() && b->GetOwner() == g_PlayerManager.GetLocalPlayerSlot() ) {
		s_RallyBuilding = word;
	}
}

// The building's position, then each of its rally points in order.
uint32_t RallyLine( Q_Vector *points, uint32_t max ) {
	const int32_t	local = g_PlayerManager.GetLocalPlayerSlot();
	const Building *b = g_BuildingManager.Resolve( ObjectHandle( s_RallyBuilding ) );
	if ( b == nullptr || b->IsDestroyed() || b->GetOwner() != local || max == 0 ||
		 g_SelectionManager.GetPlayerBuilding( local ).word != s_RallyBuilding ) {
		return 0;
	}
	b->GetPosition( points[0] );
	uint32_t n = 1;
	for ( int32_t i = 0; i < b->GetGatherPointCount() && n < max; i++ ) {
		if ( b->GetGatherPointPosition( i, points[n] ) ) {
			n++;
		}
	}
	return n;
}

// The minimap's markers: each place of power at the map object or building that carries it (kind 4), then the
// resource objects, food (3) and ore (2), up to the first dead one; none where the shroud covers the point.
void CollectMarkers( void ( *add )( const Q_Vector &position, int32_t kind, void *data ), void *data ) {
	const auto shrouded = []( const Q_Vector &p ) { return g_FogOfWar.IsInitialised() && g_FogOfWar.IsPointShrouded( p.x, p.y ); };
	for ( const PlaceOfPower *place = g_PlaceOfPowerManager.GetFirst(); place != nullptr; place = g_PlaceOfPowerManager.GetNext( place ) ) {
		Q_Vector p;
		if ( const Object *o = place->hostObject != PlaceOfPower::NO_HOST ? g_ObjectManager.Resolve( ObjectHandle( place->hostObject ) ) : nullptr ) {
			p = o->position;
		} else if ( const Building *b = place->hostBuilding != PlaceOfPower::NO_HOST ? g_BuildingManager.Resolve( ObjectHandle( place->hostBuilding ) ) : nullptr ) {
			p = b->position;
		} else {
			continue;
		}
		if ( !shrouded( p ) ) {
			add( p, 4, data );
		}
	}
	for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( !o->ContainsResource() ) {
			continue;
		}
		if ( o->IsDead() ) {
			break;
		}
		if ( !shrouded( o->position ) ) {
			add( o->position, o->IsFoodSource() ? 3 : 2, data );
		}
	}
}

// The focus unit's position, then its queued destinations, when it has more than one.
uint32_t WaypointLine( Q_Vector *points, uint32_t max ) {
	const GameConsole *c = static_cast<const GameConsole *>( g_GameInterface.console );
	ConsoleUnitView	   focus;
	const Unit		  *u = c != nullptr && c->FocusUnit( focus ) ? g_UnitManager.GetUnitByHandleWord( focus.handle ) : nullptr;
	if ( u == nullptr || u->queueMarkerCount < 2 || max == 0 ) {
		return 0;
	}
	points[0] = u->position;
	uint32_t n = 1;
	for ( uint32_t i = 0; i < u->queueMarkerCount && n < max; i++ ) {
		points[n++] = u->queueMarkers[i];
	}
	return n;
}

void BindView() {
	MinimapViewServices &v = g_MinimapViewServices;
	v.isConsoleHidden = [] { return g_GameInterface.IsConsoleHidden() || !g_GameInterface.hudActive || IsConsoleOffStack(); };
	v.isScriptCameraActive = [] { return g_ScriptCamera.IsEnabled(); };
	v.getMenuState = [] { return g_MenuManager.GetState(); };
	v.getResolution = []( uint32_t &w, uint32_t &h ) { Q_Rasterizer::GetRenderAreaSize( w, h ); };
	v.getTickCount = [] { return static_cast<uint32_t>( win::GetTickCount() ); };
	v.drawIconSprites = [] { g_IconSpritePool.Draw(); };
	g_PortraitServices.animateUnit = []( Unit &unit, uint32_t time ) { unit.UpdateRenderOnce( time ); };
	v.centreCamera = []( float x, float y ) { g_GameCamera.CentreOn( x, y ); };
	v.getCameraTarget = []( float &x, float &y ) {
		if ( !g_GameCamera.IsActive() ) {
			return false;
		}
		x = g_GameCamera.GetTargetX();
		y = g_GameCamera.GetTargetY();
		return true;
	};
	v.getMouseMode = [] { return g_GameMouse.GetMode(); };
	v.clearMouseMode = [] {
		g_GameMouse.SetMode( 0 );
		g_GameMouse.SetCursor( 0 );
	};
	v.selectedBuildingHasCatapult = [] {
		const Building *b = g_SelectionManager.GetSelectedBuilding();
		return b != nullptr && b->GetCatapultController() != nullptr;
	};
	v.getGroundHeight = []( float x, float y ) { return g_GameCamera.GetGroundHeight( x, y ); };
	v.writeCatapultShot = []( float x, float y ) {
		const Building *b = g_SelectionManager.GetSelectedBuilding();
		if ( b != nullptr ) {
			g_GameCommandQueue.WriteFireCatapult( static_cast<uint16_t>( b->GetOwner() ), x, y, 0.0f );
		}
	};
	v.getRallyLine = RallyLine;
	v.collectMarkers = CollectMarkers;
	v.getWaypointLine = WaypointLine;
	v.hasSelectedUnits = [] { return g_SelectionManager.GetUnitCount() != 0; };
	// a move by the minimap answers as one on the ground does: the first local unit's order response
	v.playMoveResponse = [] {
		const Unit *u = g_SelectionManager.GetUnitCount() != 0 ? g_SelectionManager.GetUnit( 0 ) : nullptr;
		if ( u != nullptr && u->GetPlayer() == g_PlayerManager.GetLocalPlayerSlot() ) {
			g_AudioManager.PlayUnitResponse( u->GetUnitType(), 1 );
		}
	};
	g_CommandServices.showRallyPoints = ShowRallyPoints;
	v.writeRallyEdit = []( uint32_t m ) { g_GameCommandQueue.WriteSetOrderSecondFlag( static_cast<uint16_t>( m ), 0xFFFFFFFFu ); };
	v.writeMove = []( uint32_t m, float x, float y, float z, int32_t mode ) {
		if ( g_SelectionManager.GetUnitCount() != 0 ) {
			g_GameCommandQueue.WriteActOnLocation( m, x, y, z, mode );
		}
	};
	v.writeMinimapClick = []( float x, float y ) { g_GameCommandQueue.WriteScriptInput( SCRIPT_MINIMAP_CLICK, 0, x, y, 0.0f ); };
	v.getDragBoxColours = []( uint32_t &outer, uint32_t &inner ) {
		if ( const GameConsole *c = static_cast<const GameConsole *>( g_GameInterface.console ) ) {
			outer = c->GetDragBoxOuter().value;
			inner = c->GetDragBoxInner().value;
		}
	};
	v.getSelectionRect = []( float rect[4] ) {
		if ( !g_GameMouse.IsBoxSelecting() ) {
			return false;
		}
		g_GameMouse.GetSelectionRect( rect );
		return true;
	};
}

// The console's hint controls: the new item's picture and text, and the hint text.
constexpr int32_t HINT_ITEM_PICTURE = 1882, HINT_ITEM_TEXT = 1880, HINT_TEXT = 1879;

Q_Control *ConsoleControl( int32_t id ) {
	return g_GameInterface.console != nullptr ? g_GameInterface.console->FindControl( id ) : nullptr;
}

void SetHintText( int32_t which, const Q_String &text, int32_t icon ) {
	if ( Q_TextControl *t = dynamic_cast<Q_TextControl *>( ConsoleControl( which == 0 ? HINT_ITEM_TEXT : HINT_TEXT ) ) ) {
		t->SetText( text );
	}
	if ( which == 0 ) {
		if ( Q_ImageControl *picture = dynamic_cast<Q_ImageControl *>( ConsoleControl( HINT_ITEM_PICTURE ) ) ) {
			picture->SetImage( icon );
		}
	}
}

// A hint's fade: the new item's picture white at the alpha, its text's background half a step fainter; the hint
// text's colour white at the alpha; shown and enabled while visible, hidden once faded out.
void ApplyHint( int32_t which, float alpha, bool visible ) {
	const auto apply = [visible]( Q_Control *c ) {
		if ( c == nullptr ) {
			return;
		}
		if ( visible ) {
			c->Show();
			c->Enable();
		} else {
			c->Hide();
		}
	};
	const Q_Color white( 1.0f, 1.0f, 1.0f, alpha );
	Q_Control	 *text = ConsoleControl( which == 0 ? HINT_ITEM_TEXT : HINT_TEXT );
	if ( Q_TextControl *t = dynamic_cast<Q_TextControl *>( text ) ) {
		t->SetTextColor( white );
		if ( which == 0 ) {
			t->SetColor( Q_Color( 1.0f, 1.0f, 1.0f, alpha - 0.5f > 0.0f ? alpha - 0.5f : 0.0f ) );
		}
	}
	apply( text );
	if ( which == 0 ) {
		Q_Control *picture = ConsoleControl( HINT_ITEM_PICTURE );
		if ( picture != nullptr ) {
			picture->SetColor( white );
		}
		apply( picture );
	}
}

// A new item's name and picture from its type's row: a unit's portrait, a spell's panel image, a gear's card
// image, a building's icon, a technique's card icon (techniques have no name of their own).
bool NewItem( int32_t kind, int32_t type, Q_String &text, int32_t &icon ) {
	text = Q_String();
	icon = -1;
	switch ( kind ) {
		case 0: {
			const UnitTypeRecord *row = ProducedUnitRow( type );
			if ( row == nullptr ) {
				return false;
			}
			text = row->field4;
			icon = UnitHealthValue::PortraitImage( *row );
			return true;
		}
		case 1: {
			const NameTwentyValueRecord *row = GetGlobalSpellRow( type );
			if ( row == nullptr ) {
				return false;
			}
			// the spell panel's images: spells 0 to 9
			constexpr int32_t SPELL_IMAGES[10] = { 1227, 1251, 1239, 1242, 1245, 1254, 1248, 1233, 1230, 1236 };
			text = row->field3;
			icon = type >= 0 && type < 10 ? SPELL_IMAGES[type] : -1;
			return true;
		}
		case 2: {
			const BattleGearTypeRecord *row = GetBattleGearRow( type );
			if ( row == nullptr ) {
				return false;
			}
			text = row->field3;
			icon = BattleGearFields::InactiveIcon( *row );
			return true;
		}
		case 3: {
			const BuildingTypeRecord *row = BuildingTypeRow( type );
			if ( row == nullptr ) {
				return false;
			}
			text = row->field3;
			icon = row->field91;
			return true;
		}
		case 4: {
			const TechniqueTypeRecord *row = TechniqueRow( type );
			if ( row == nullptr ) {
				return false;
			}
			icon = row->field45;
			return true;
		}
		default: return false;
	}
}

// A script takes the objectives slide-out away: the information panel's box goes first.
void PopObjectivesScreen() {
	if ( InfoPanel *panel = g_GameInterface.GetInfoPanel() ) {
		panel->Update();
	}
	MenuManager::PopObjectivesScreen();
}

void BindObjectives() {
	ObjectiveServices &o = g_ObjectiveServices;
	o.getNewItem = NewItem;
	o.popObjectivesScreen = PopObjectivesScreen;
	o.setHintText = SetHintText;
	o.applyHint = ApplyHint;
	o.getText = InterfaceText;
	o.playSound = []( int32_t sound ) { g_AudioManager.PlaySound( sound, -1.0f, 0.0f ); };
	o.postNotice = []( const Q_String &text ) { g_NoticeOverlay.AddLine( text ); };
}

// The console's share that the alerts, flashes, markers and hints take every frame.
void ( *s_UpdateInterface )( uint32_t ) = nullptr;
void UpdateInterfaceAndMinimap( uint32_t now ) {
	if ( s_UpdateInterface != nullptr ) {
		s_UpdateInterface( now );
	}
	if ( !g_Minimap.IsInitialised() ) {
		return;
	}
	const uint32_t frame = g_GameClock.GetRenderTime();
	g_ConsoleAlerts.UpdateAlerts( frame );
	g_MinimapView.CollectMarkers();
	g_ConsoleAlerts.UpdateMinimapFlashes( frame );
	g_Objectives.UpdateHints( g_GameClock.GetGameTime() );
	g_ConsoleAlerts.SetNow( frame );
}

// One enabled portrait: its actor brought to the frame (animated wherever it stands) and drawn into its viewport,
// lit by the speaker's player colour, the unit alpha fading it. The fog colour is the view area's; the fog itself
// stays off, the eye standing a few units from the unit.
void DrawPortrait( PortraitView &view, const Q_Control *area, float unitAlpha, uint32_t now ) {
	view.Update( now );
	Unit *actor = view.GetActor();
	if ( actor == nullptr || unitAlpha <= 0.0f ) {
		return;
	}
	view.Apply();
	Q_Color previousFog, previousAmbient;
	Q_Color fog( 0xFF000000u );
	if ( area != nullptr ) {
		area->GetColor( fog );
	}
	Q_Rasterizer::SetFogColor( fog, previousFog );
	const Player *speaker = g_PlayerManager.GetPlayer( actor->GetPlayer() );
	const Q_Color ambient = speaker != nullptr ? Q_Color( speaker->color ) : Q_Color( 0xFFFFFFFFu );
	Q_Rasterizer::SetAmbientLightColor( ambient, previousAmbient );
	Q_Rasterizer::EnableFog( false );
	Q_Rasterizer::EnableZBuffer( true );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::SetZCompare( 4 ); // less or equal
	Q_Rasterizer::EnableAlphaBlend( unitAlpha < 1.0f );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	Q_Rasterizer::EnableLighting( true );
	if ( g_AppServices.setUpTimeOfDayLight != nullptr ) {
		g_AppServices.setUpTimeOfDayLight();
	}
	const UnitColor colour( 1.0f, 1.0f, 1.0f, unitAlpha );
	actor->DrawWithColor( UnitColor( ambient ) * colour, colour, nullptr );
	g_ModelManagerWorld.Flush();
	Q_Rasterizer::EnableLighting( false );
	Q_Rasterizer::EnableAlphaBlend( true );
	Q_Color replaced;
	Q_Rasterizer::SetAmbientLightColor( previousAmbient, replaced );
	Q_Rasterizer::SetFogColor( previousFog, replaced );
}

// The right portrait, then the left, while the panel (the cinematic bars) is on the window stack; the game
// camera's full-screen view again for the fader after them.
void DrawPortraits() {
	DialoguePortraitPanel *p = GetDialoguePortraitPanel();
	if ( p == nullptr || !p->IsCreated() || !WindowManager::IsWindowOpen( p ) ) {
		return;
	}
	const uint32_t now = g_GameClock.GetRenderTime();
	bool		   drawn = false;
	if ( p->IsRightPortraitEnabled() ) {
		DrawPortrait( p->GetRightView(), p->FindControl( DialoguePortraitPanel::ID_RIGHT_VIEW ), p->GetRightUnitAlpha(), now );
		drawn = true;
	}
	if ( p->IsLeftPortraitEnabled() ) {
		DrawPortrait( p->GetLeftView(), p->FindControl( DialoguePortraitPanel::ID_LEFT_VIEW ), p->GetLeftUnitAlpha(), now );
		drawn = true;
	}
	if ( drawn && g_AppServices.applyCamera != nullptr ) {
		g_AppServices.applyCamera( true );
	}
}

void ( *s_FinishSetUp )( bool ) = nullptr;
void FinishSetUpWithMinimap( bool newGame ) {
	if ( s_FinishSetUp != nullptr ) {
		s_FinishSetUp( newGame );
	}
	g_Minimap.SetSource( &s_Source );
	InitMinimapFromLevel();
}

void ( *s_TearDownGame )() = nullptr;
void TearDownGameWithMinimap() {
	g_Minimap.Release();
	g_ConsoleAlerts.Reset();
	g_MinimapView.Reset();
	// the interface caches may go after the game: their references are given back with it
	g_MinimapView.ReleaseImages();
	g_MinimapView.Attach( nullptr );
	g_Objectives.Reset();
	if ( s_Texts != nullptr ) {
		Q_TextTable::Release( s_Texts );
		s_Texts = nullptr;
	}
	if ( s_TearDownGame != nullptr ) {
		s_TearDownGame();
	}
}

} // namespace

bool RefreshMinimapFromLevel() { return InitMinimapFromLevel(); }

/*
================
BindMinimap
================
*/
void BindMinimap() {
	BindAlerts();
	BindView();
	BindObjectives();
	AppShellServices &s = g_AppServices;
	// the frame after the window was activated again
	s.refreshMinimap = [] { g_Minimap.Refresh( true ); };
	// the console's draw pass: its timed icons, then the minimap's marks (a level without a minimap: the icons)
	s.drawConsoleMarkers = [] {
		if ( g_Minimap.IsInitialised() ) {
			g_MinimapView.Draw();
		} else {
			g_IconSpritePool.Draw();
		}
	};
	s.drawConsoleOverlay = [] { g_MinimapView.DrawSelectionBox(); };
	s.drawPortraits = DrawPortraits;
	g_GameInterfaceServices.createMinimapPanel = []() -> UiWindow * {
		MinimapPanel *panel = new MinimapPanel();
		if ( !panel->CreatePanel() ) {
			delete panel;
			return nullptr;
		}
		// over the console's minimap control where the console has one: the panel takes its place and its clicks
		constexpr int32_t CONSOLE_MINIMAP_CONTROL = 29;
		if ( g_GameInterface.console != nullptr ) {
			if ( const Q_Control *c = g_GameInterface.console->FindControl( CONSOLE_MINIMAP_CONTROL ) ) {
				g_MinimapView.Attach( c );
			}
		}
		return panel;
	};
	if ( s.updateGameInterface != UpdateInterfaceAndMinimap ) {
		s_UpdateInterface = s.updateGameInterface;
		s.updateGameInterface = UpdateInterfaceAndMinimap;
	}
	GameInitServices &init = g_GameInitServices;
	if ( init.finishSetUp != FinishSetUpWithMinimap ) {
		s_FinishSetUp = init.finishSetUp;
		init.finishSetUp = FinishSetUpWithMinimap;
	}
	if ( init.tearDownGame != TearDownGameWithMinimap ) {
		s_TearDownGame = init.tearDownGame;
		init.tearDownGame = TearDownGameWithMinimap;
	}
}

void UnbindMinimap() {
	UnbindAlerts();
	g_MinimapViewServices = MinimapViewServices();
	g_PortraitServices = PortraitServices();
	g_CommandServices.showRallyPoints = nullptr;
	s_RallyBuilding = 0xFFFFFFFFu;
	g_ObjectiveServices = ObjectiveServices();
	g_GameInterfaceServices.createMinimapPanel = nullptr;
	AppShellServices &s = g_AppServices;
	if ( s.updateGameInterface == UpdateInterfaceAndMinimap ) {
		s.updateGameInterface = s_UpdateInterface;
	}
	GameInitServices &init = g_GameInitServices;
	if ( init.finishSetUp == FinishSetUpWithMinimap ) {
		init.finishSetUp = s_FinishSetUp;
	}
	if ( init.tearDownGame == TearDownGameWithMinimap ) {
		init.tearDownGame = s_TearDownGame;
	}
	s.refreshMinimap = nullptr;
	s.drawConsoleMarkers = nullptr;
	s.drawConsoleOverlay = nullptr;
	s.drawPortraits = nullptr;
	g_Minimap.SetSource( nullptr );
	g_Minimap.Release();
}
