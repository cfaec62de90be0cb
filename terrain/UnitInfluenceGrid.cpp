#include "terrain/UnitInfluenceGrid.h"

#include <cstring>

#include "base/Q_Math.h"
#include "base/Q_OrientedBox.h"

UnitInfluenceSource g_UnitInfluenceSource = {};
UnitInfluenceGrid	g_UnitInfluenceGrid;

namespace {

// Truncation toward zero of a value already clamped into int range.
int32_t Truncate( float v ) {
	const float c = ClampFloat( v, -1.0e6f, 1.0e6f );
	return c == c ? static_cast<int32_t>( c ) : -1;
}

} // namespace

/*
================
UnitInfluenceGrid::UnitInfluenceGrid
================
*/
UnitInfluenceGrid::UnitInfluenceGrid() : queued( 0 ), originX( 0.0f ), originY( 0.0f ) {
	std::memset( cells, 0, sizeof( cells ) );
	std::memset( counts, 0, sizeof( counts ) );
}

/*
================
UnitInfluenceGrid::Clear
================
*/
void UnitInfluenceGrid::Clear( float targetX, float targetY ) {
	queued = 0;
	ClearCells( targetX, targetY );
}

void UnitInfluenceGrid::ClearCells( float targetX, float targetY ) {
	for ( int32_t c = 0; c < CELLS; c++ ) {
		for ( int32_t r = 0; r < CELLS; r++ ) {
			cells[c][r][0].valid = false;
			counts[c][r] = 0;
		}
	}
	originX = targetX;
	originY = targetY;
}

/*
================
UnitInfluenceGrid::Fill
================
*/
void UnitInfluenceGrid::Fill( uint32_t gameTime ) {
	Q_Vector target( originX, originY, 0.0f );
	if ( g_UnitInfluenceSource.getCameraTarget != nullptr ) {
		g_UnitInfluenceSource.getCameraTarget( target );
	}
	ClearCells( target.x, target.y );
	for ( int32_t i = 0; i < queued; i++ ) {
		AddUnit( queue[i].p, queue[i].velocity, queue[i].radius );
	}
	queued = 0;
	if ( g_UnitInfluenceSource.addBuildings != nullptr ) {
		g_UnitInfluenceSource.addBuildings( *this, gameTime );
	}
}

/*
================
UnitInfluenceGrid::QueueUnit
================
*/
void UnitInfluenceGrid::QueueUnit( const Q_Vector &p, const Q_Vector &velocity, float footprintRadius ) {
	if ( queued >= QUEUED_UNITS ) {
		return;
	}
	queue[queued].p = p;
	queue[queued].velocity = velocity;
	queue[queued].radius = footprintRadius;
	queued++;
}

/*
================
UnitInfluenceGrid::AddEntry

The entry after the last filled one is marked invalid, so readers stop there.
================
*/
bool UnitInfluenceGrid::AddEntry( int32_t column, int32_t row, float x, float y, float z, float size, int32_t kind ) {
	if ( column < 0 || column >= CELLS || row < 0 || row >= CELLS ) {
		return false;
	}
	uint8_t &n = counts[column][row];
	if ( n >= ENTRIES ) {
		return false;
	}
	UnitInfluenceEntry &e = cells[column][row][n];
	e.x = x;
	e.y = y;
	e.z = z;
	e.size = size;
	e.kind = kind;
	e.valid = true;
	n++;
	if ( n < ENTRIES ) {
		cells[column][row][n].valid = false;
	}
	return true;
}

/*
================
UnitInfluenceGrid::GetEntries
================
*/
const UnitInfluenceEntry *UnitInfluenceGrid::GetEntries( int32_t column, int32_t row, int32_t &count ) const {
	count = 0;
	if ( column < 0 || column >= CELLS || row < 0 || row >= CELLS ) {
		return nullptr;
	}
	count = counts[column][row];
	return cells[column][row];
}

/*
================
UnitInfluenceGrid::AddUnit

The size grows with speed (factor 0.2 × speed², within 1.5 to 2.5); the unit is taken a tenth of a second
ahead and recorded into every cell within reach of its own.
================
*/
void UnitInfluenceGrid::AddUnit( const Q_Vector &p, const Q_Vector &velocity, float footprintRadius ) {
	const float factor = ClampFloat( 0.2f * ( velocity.x * velocity.x + velocity.y * velocity.y ), 1.5f, 2.5f );
	const float size = footprintRadius * factor;
	const float x = p.x + velocity.x / 10.0f;
	const float y = p.y + velocity.y / 10.0f;
	const float z = p.z + velocity.z / 10.0f;

	const int32_t column = Truncate( ( x - originX + 20.0f ) * 0.5f - 0.5f );
	const int32_t row = Truncate( ( y - originY + 20.0f ) * 0.5f - 0.5f );
	if ( column < 0 || column >= CELLS || row < 0 || row >= CELLS ) {
		return;
	}
	const int32_t reach = Truncate( size * 0.5f ) + 1;
	for ( int32_t c = column - reach; c <= column + reach; c++ ) {
		for ( int32_t r = row - reach; r <= row + reach; r++ ) {
			AddEntry( c, r, x, y, z, size, KIND_PUSH );
		}
	}
}

/*
================
UnitInfluenceGrid::GetBuildingGrowth
================
*/
float UnitInfluenceGrid::GetBuildingGrowth( int32_t state, uint32_t msInState ) {
	float g = 1.0f;
	if ( state == 0 ) {
		g = static_cast<float>( msInState ) * 0.0001f;
	} else if ( state == 2 ) {
		g = 1.0f - static_cast<float>( msInState ) * 0.0001f;
	}
	return ClampFloat( g, 0.0f, 1.0f );
}

/*
================
UnitInfluenceGrid::AddBuilding

The attachment's axes scaled by 6 × growth make a box at the attachment's offset plus the building's
position relative to the grid; every cell whose centre lies inside gets a flatten record at the building.
================
*/
void UnitInfluenceGrid::AddBuilding( const Q_Vector &position, const Q_Vector axes[3], const Q_Vector &offset,
									 float growth ) {
	const float k = 6.0f * growth;
	Q_Vector	a[3];
	for ( int i = 0; i < 3; i++ ) {
		a[i] = axes[i].Scaled( k );
	}
	const float size = a[0].GetLength() * k;
	if ( !( size > 0.0f ) ) {
		return;
	}
	const float cx = offset.x + position.x - originX + 20.0f;
	const float cy = offset.y + position.y - originY + 20.0f;
	// The box's ground footprint: the point lies inside when its projection on each horizontal axis is within
	// that axis's length.
	for ( int32_t c = 0; c < CELLS; c++ ) {
		for ( int32_t r = 0; r < CELLS; r++ ) {
			const float dx = ( static_cast<float>( c ) + 0.5f ) * 2.0f - cx;
			const float dy = ( static_cast<float>( r ) + 0.5f ) * 2.0f - cy;
			bool		inside = true;
			for ( int i = 0; i < 2 && inside; i++ ) {
				const float l2 = a[i].x * a[i].x + a[i].y * a[i].y;
				if ( l2 <= 0.0f ) {
					inside = false;
					break;
				}
				const float t = ( dx * a[i].x + dy * a[i].y ) / l2;
				inside = t >= -1.0f && t <= 1.0f;
			}
			if ( inside ) {
				AddEntry( c, r, position.x, position.y, 0.0f, size, KIND_FLATTEN );
			}
		}
	}
}
