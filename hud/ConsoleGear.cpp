#include "hud/GameConsole.h"
#include "hud/ConsoleLayout.h"

#include "base/Q_BitArray.h"
#include "hud/IconSpritePool.h"
#include "net/GameCommandQueue.h"
#include "ui/Q_Control.h"

/*
===============================================================================

	The unit card's gear slots (slots 0 to 3 with their purchase overlays):
	which selected unit's gear a slot stands for, what it shows, and what a
	press sends. Purchases and uses leave as commands 31, 49 and 59; the
	executors test again.

===============================================================================
*/

namespace {


constexpr int32_t  GEAR_SLOTS = 4;
constexpr uint32_t MAX_TECHNIQUES = 69;
constexpr int32_t  OVERLAY_READY = 963, OVERLAY_FOR_SALE_GOOD = 966, OVERLAY_FOR_SALE_EVIL = 965;

using namespace ConsoleLayout;

uint32_t SelectedCount() { return g_GameConsoleServices.getSelectedUnitCount != nullptr ? g_GameConsoleServices.getSelectedUnitCount() : 0; }

bool Selected( uint32_t i, ConsoleUnitView &out ) { return g_GameConsoleServices.getSelectedUnit != nullptr && g_GameConsoleServices.getSelectedUnit( i, out ); }

// The unit's gear of the type; false when it carries none.
bool GearOfType( uint32_t unit, int32_t type, ConsoleGearView &out ) {
	if ( g_GameConsoleServices.getUnitGear == nullptr ) {
		return false;
	}
	for ( uint32_t k = 0; k < 64 && g_GameConsoleServices.getUnitGear( unit, k, out ); k++ ) {
		if ( out.type == type ) {
			return true;
		}
	}
	return false;
}

int32_t FocusType( const ConsoleUnitView &first ) { return g_GameConsoleServices.getFocusType != nullptr ? g_GameConsoleServices.getFocusType() : first.type; }

} // namespace

/*
================
GameConsole::FocusUnit

The first selected unit of the focus type.
================
*/
bool GameConsole::FocusUnit( ConsoleUnitView &out ) const {
	ConsoleUnitView first;
	if ( !Selected( 0, first ) ) {
		return false;
	}
	const int32_t  focus = FocusType( first );
	const uint32_t n = SelectedCount();
	for ( uint32_t i = 0; i < n; i++ ) {
		if ( Selected( i, out ) && out.type == focus ) {
			return true;
		}
	}
	return false;
}

/*
================
GameConsole::FindGearUser

The first unit of the focus type must carry the gear (later units are not tried otherwise); from it on, while
the units are of the focus type, a living, able unit whose gear is strictly readier takes its place.
================
*/
bool GameConsole::FindGearUser( int32_t gearType, ConsoleUnitView &user, ConsoleGearView &gear ) const {
	ConsoleUnitView first;
	if ( !Selected( 0, first ) ) {
		return false;
	}
	const int32_t	focus = FocusType( first );
	const uint32_t	n = SelectedCount();
	uint32_t		start = 0;
	ConsoleUnitView u;
	while ( start < n && !( Selected( start, u ) && u.type == focus ) ) {
		start++;
	}
	if ( start >= n || !GearOfType( u.handle, gearType, gear ) ) {
		return false;
	}
	user = u;
	float best = gear.readiness;
	for ( uint32_t i = start + 1; i < n; i++ ) {
		ConsoleGearView g;
		if ( !Selected( i, u ) || u.type != focus ) {
			break;
		}
		if ( !u.dead && !u.incapacitated && GearOfType( u.handle, gearType, g ) && g.readiness > best ) {
			best = g.readiness;
			user = u;
			gear = g;
		}
	}
	return true;
}

/*
================
GameConsole::FocusGearOfSlot

The gear type of the card slot on the focus unit, then the best user of that type.
================
*/
bool GameConsole::FocusGearOfSlot( int32_t slot, ConsoleUnitView &user, ConsoleGearView &gear ) const {
	ConsoleUnitView focus;
	if ( g_GameConsoleServices.getUnitGear == nullptr || !FocusUnit( focus ) ) {
		return false;
	}
	ConsoleGearView g;
	for ( uint32_t k = 0; k < 64 && g_GameConsoleServices.getUnitGear( focus.handle, k, g ); k++ ) {
		if ( g.cardSlot == slot ) {
			return FindGearUser( g.type, user, gear );
		}
	}
	return false;
}

/*
================
GameConsole::ShowGearSlots

For each gear of the focus unit, its slot shows the best user's gear: the recharge image while recharging, the
on image while switched on, else the normal image; a purchased gear is dimmed unless it can act and is ready
(its overlay then marks it), a gear for sale is dimmed unless the player can buy it.
================
*/
void GameConsole::ShowGearSlots( const ConsoleUnitView &focus ) {
	if ( g_GameConsoleServices.getUnitGear == nullptr ) {
		return;
	}
	const int32_t	local = LocalSlot();
	ConsoleGearView own;
	for ( uint32_t k = 0; k < 64 && g_GameConsoleServices.getUnitGear( focus.handle, k, own ); k++ ) {
		const int32_t slot = own.cardSlot;
		if ( slot < 0 || slot >= GEAR_SLOTS || ( slot == 0 && focus.type == UNIT_TYPE_BUILDS_HALL ) ) {
			continue;
		}
		ConsoleUnitView user;
		ConsoleGearView g;
		if ( !FindGearUser( own.type, user, g ) ) {
			continue;
		}
		int32_t image = g.image;
		bool	white = false;
		if ( g.recharging ) {
			image = g.rechargeImage;
		} else if ( g.on && g.activation != 0 ) {
			image = g.onImage;
			white = true;
		} else if ( g.activation == 0 ) {
			white = true;
		}
		Q_Control *button = Control( FIRST_SLOT + slot );
		Q_Control *overlay = Control( FIRST_OVERLAY + slot );
		SetImage( button, image, true );
		if ( button != nullptr && white ) {
			button->SetSecondaryColor( Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ) );
		}
		bool dimmed = true;
		if ( g.purchased ) {
			if ( g.activation >= 0 && g.ready ) {
				SetImage( overlay, OVERLAY_READY, false );
				FadeImageControl( overlay, true, false );
				dimmed = false;
			} else {
				FadeImageControl( overlay, false, false );
			}
		} else {
			SetImage( overlay, side == 2 ? OVERLAY_FOR_SALE_EVIL : OVERLAY_FOR_SALE_GOOD, false );
			FadeImageControl( overlay, true, false );
			dimmed = g_GameConsoleServices.canPurchaseGear == nullptr || !g_GameConsoleServices.canPurchaseGear( g.type, local );
		}
		FadeImageControl( button, true, dimmed );
		ShowRechargeIcon( g );
	}
}

/*
================
GameConsole::ShowRechargeIcon

The gear's timed icon is drawn this frame while it still belongs to the gear; otherwise the gear forgets it.
================
*/
void GameConsole::ShowRechargeIcon( const ConsoleGearView &gear ) {
	if ( gear.rechargeIcon == 0 ) {
		return;
	}
	const HICONSPRITE icon = g_IconSpritePool.FindLive( gear.rechargeIcon );
	const IconSprite *sprite = ResolvePoolHandle( icon );
	if ( sprite != nullptr && sprite->battleGear == gear.id ) {
		g_IconSpritePool.Show( icon );
	} else if ( g_GameConsoleServices.forgetGearIcon != nullptr ) {
		g_GameConsoleServices.forgetGearIcon( gear.id );
	}
}

/*
================
GameConsole::PlaceRechargeIcon

A free timed icon over card slot `slot`, running the gear's recharge animation for `ms`, linked to the gear.
================
*/
uint32_t GameConsole::PlaceRechargeIcon( uint32_t ms, const ConsoleGearView &gear, int32_t slot ) {
	Q_Control *button = slot >= 0 && slot < GEAR_SLOTS ? Control( FIRST_SLOT + slot ) : nullptr;
	if ( button == nullptr || gear.id < 0 ) {
		return 0;
	}
	// an icon of an earlier recharge goes quietly: the gear takes the new one
	const HICONSPRITE earlier = g_IconSpritePool.FindLive( gear.rechargeIcon );
	if ( IconSprite *old = ResolvePoolHandle( earlier ) ) {
		if ( old->battleGear == gear.id ) {
			old->battleGear = -1;
			g_IconSpritePool.Release( earlier );
		}
	}
	const HICONSPRITE icon = g_IconSpritePool.Acquire();
	IconSprite		 *sprite = ResolvePoolHandle( icon );
	if ( sprite == nullptr ) {
		return 0;
	}
	float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
	button->GetPosition( x, y );
	button->GetSize( w, h );
	sprite->SetPosition( x, y );
	sprite->SetSize( w, h );
	sprite->SetImage( gear.rechargeAnimation );
	sprite->SetDuration( ms );
	sprite->LinkBattleGear( gear.id );
	return IconSpritePool::GetHandleWord( icon );
}

uint32_t GameConsole::OnUnitGearRecharge( uint32_t ms, const ConsoleGearView &gear, uint32_t unit ) {
	if ( g_GameConsoleServices.getUnitGear == nullptr ) {
		return 0;
	}
	ConsoleGearView g;
	for ( uint32_t k = 0; k < 64 && g_GameConsoleServices.getUnitGear( unit, k, g ); k++ ) {
		if ( g.type == gear.type ) {
			return PlaceRechargeIcon( ms, gear, g.cardSlot );
		}
	}
	return 0;
}

/*
================
GameConsole::ObjectGear

The gear of the object type's gear type that the object carries; none while a place of power on the object
belongs to no ally of the local player.
================
*/
bool GameConsole::ObjectGear( const ConsoleObjectView &object, ConsoleGearView &gear ) const {
	return object.gearType >= 0 && !object.placeDenied && g_GameConsoleServices.getObjectGear != nullptr &&
		   g_GameConsoleServices.getObjectGear( object.handle, object.gearType, gear ) && gear.type == object.gearType;
}

uint32_t GameConsole::OnObjectGearRecharge( uint32_t ms, const ConsoleGearView &gear, int32_t objectGearType ) {
	return objectGearType >= 0 && objectGearType == gear.type ? PlaceRechargeIcon( ms, gear, 0 ) : 0;
}

/*
================
GameConsole::ShowTechniqueMarks

Each technique applied to the focus unit that names a unit-card slot marks it with its icon: white, dimmed, a
read-only mark.
================
*/
void GameConsole::ShowTechniqueMarks( const ConsoleUnitView &focus ) {
	if ( g_GameConsoleServices.getUnitTechnique == nullptr ) {
		return;
	}
	int32_t slot = 0, icon = -1;
	for ( uint32_t k = 0; k < MAX_TECHNIQUES && g_GameConsoleServices.getUnitTechnique( focus.handle, k, slot, icon ); k++ ) {
		if ( slot <= 0 || slot >= CARD_SLOTS ) {
			continue;
		}
		Q_Control *button = Control( FIRST_SLOT + slot );
		SetImage( button, icon, true );
		if ( button != nullptr ) {
			button->SetSecondaryColor( Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ) );
		}
		FadeImageControl( button, true, true );
	}
}

/*
================
GameConsole::UseGearSlot

Not purchased: command 31 when the purchase is allowed. Purchased and ready: a switchable gear switches
(59 off, 49 on), an aimed gear starts the gear targeting with its range preview, one used at once sends 49.
================
*/
void GameConsole::UseGearSlot( int32_t slot, uint32_t modifiers ) {
	ConsoleUnitView user;
	ConsoleGearView g;
	const int32_t	local = LocalSlot();
	if ( local < 0 || !FocusGearOfSlot( slot, user, g ) || user.owner != local ) {
		return;
	}
	if ( !g.purchased ) {
		if ( g_GameConsoleServices.canPurchaseGear != nullptr && g_GameConsoleServices.canPurchaseGear( g.type, local ) ) {
			g_GameCommandQueue.WritePurchaseBattleGear( static_cast<uint16_t>( g.type ), g.id >= 0, static_cast<uint16_t>( g.id ), local );
		}
		return;
	}
	if ( g.activation < 0 || g.activation == 0 || g.activation == 3 || !g.ready ) {
		return;
	}
	Q_BitArray units;
	if ( g_GameConsoleServices.getFocusUnitSet != nullptr ) {
		g_GameConsoleServices.getFocusUnitSet( local, user.type, units );
	}
	const int32_t key = g_GameConsoleServices.getCommandKey != nullptr ? g_GameConsoleServices.getCommandKey() : 0;
	if ( g.switchable ) {
		if ( g.on ) {
			g_GameCommandQueue.WriteSwitchOffBattleGear( ComputeModifierWord( modifiers ), static_cast<uint16_t>( local ), key, g.type, units );
		} else {
			g_GameCommandQueue.WriteUseBattleGear( modifiers, static_cast<uint16_t>( local ), key, user.handle, static_cast<uint16_t>( g.type ), units );
		}
		return;
	}
	if ( g.activation == 1 ) {
		if ( g_GameConsoleServices.setGearRangePreview != nullptr ) {
			g_GameConsoleServices.setGearRangePreview( g.id, true );
		}
		if ( g_ConsoleTargeting.aimGear != nullptr ) {
			g_ConsoleTargeting.aimGear( g.type );
		}
	} else if ( g.activation == 2 ) {
		g_GameCommandQueue.WriteUseBattleGear( modifiers, static_cast<uint16_t>( local ), key, user.handle, static_cast<uint16_t>( g.type ), units );
	}
}

/*
================
GameConsole::PreviewGearSlot

A gear for sale previews its power cost; gear used at once or passive shows its range.
================
*/
void GameConsole::PreviewGearSlot( int32_t slot ) {
	ConsoleUnitView user;
	ConsoleGearView g;
	if ( !FocusGearOfSlot( slot, user, g ) ) {
		return;
	}
	if ( !g.purchased ) {
		PreviewPowerCost( g.purchasePower );
	}
	if ( ( g.activation == 2 || g.activation == 0 ) && g_GameConsoleServices.setGearRangePreview != nullptr ) {
		g_GameConsoleServices.setGearRangePreview( g.id, true );
	}
}

void GameConsole::EndGearPreview( int32_t slot ) {
	RefreshPowerIcons( true );
	ConsoleUnitView user;
	ConsoleGearView g;
	if ( FocusGearOfSlot( slot, user, g ) && ( g.activation == 2 || g.activation == 0 ) && g_GameConsoleServices.setGearRangePreview != nullptr ) {
		g_GameConsoleServices.setGearRangePreview( g.id, false );
	}
}
