#include "world/ProximityIndex.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <emmintrin.h>

#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Fatal.h"
#include "world/BaseObject.h"

static constexpr uint32_t MAX_ENTRIES = 0xFFFF; // entry links are 16-bit with 0xFFFF for none
static constexpr uint32_t MAX_QUANTISED = 65535;
static constexpr uint32_t TIE_MIDDLE = 0x80000000u;
static constexpr uint32_t TIE_GAP = 0x1000u; // 65535 entries of one coordinate fit 2^28
static constexpr uint32_t MAX_GRID_CELLS = 1u << 16;
static constexpr uint32_t GRID_ALWAYS_CELLS = 64; // a query over this many cells or fewer always reads the grid

/*
================
ProximityIndex::ProximityIndex
================
*/
ProximityIndex::ProximityIndex() : freeSlots( nullptr ), xList( nullptr ), yList( nullptr ), setA( nullptr ), setB( nullptr ),
								   axisDistance( nullptr ), xCounts( nullptr ), yCounts( nullptr ), forwardFound( nullptr ),
								   yTies( nullptr ), cellHeads( nullptr ), slotNext( nullptr ), slotPrevious( nullptr ),
								   slotCell( nullptr ), xFirstAt( nullptr ), yFirstAt( nullptr ) {
	Clear();
}

/*
================
ProximityIndex::~ProximityIndex
================
*/
ProximityIndex::~ProximityIndex() {
	Reset();
}

/*
================
ProximityIndex::Clear

Every field 0, the result and cursor fields NONE; the arrays must be freed already.
================
*/
void ProximityIndex::Clear() {
	idCapacity = 0;
	maximumObjects = 0;
	width = 0.0f;
	height = 0.0f;
	largestWidth = 0.0f;
	largestHeight = 0.0f;
	step = 0.0f;
	halfStep = 0.0f;
	inverseStep = 0.0f;
	xSpacing = 0.0f;
	ySpacing = 0.0f;
	inverseXSpacing = 0.0f;
	inverseYSpacing = 0.0f;
	quantisedXSpacing = 0;
	quantisedYSpacing = 0;
	xBucketScale = 0;
	yBucketScale = 0;
	xMarkers = 0;
	yMarkers = 0;
	usedSlots = 0;
	firstXMarker = 0;
	lastXMarker = 0;
	firstYMarker = 0;
	lastYMarker = 0;
	freeSlots = nullptr;
	xList = nullptr;
	yList = nullptr;
	nearestBest = NONE;
	cursorXBack = NONE;
	cursorXForward = NONE;
	cursorYBack = NONE;
	cursorYForward = NONE;
	nearestQx = 0;
	nearestQy = 0;
	bestSquaredDistance = 0;
	squaredLimit = 0;
	largestSquaredExtent = 0;
	bitSetWords = 0;
	setA = nullptr;
	setB = nullptr;
	axisDistance = nullptr;
	xCounts = nullptr;
	yCounts = nullptr;
	forwardFound = nullptr;
	yTies = nullptr;
	filter = nullptr;
	filterData = nullptr;
	querying = false;
	removedPair = NONE;
	for ( uint16_t &n : removedNear ) {
		n = NONE;
	}
	cellShift = 0;
	gridColumns = 0;
	gridRows = 0;
	gridSpanX = 0;
	gridSpanY = 0;
	cellHeads = nullptr;
	slotNext = nullptr;
	slotPrevious = nullptr;
	slotCell = nullptr;
	xFirstAt = nullptr;
	yFirstAt = nullptr;
}

/*
================
ProximityIndex::Reset
================
*/
void ProximityIndex::Reset() {
	delete[] freeSlots;
	delete[] xList;
	delete[] yList;
	delete[] setA;
	delete[] setB;
	delete[] axisDistance;
	delete[] xCounts;
	delete[] yCounts;
	delete[] forwardFound;
	delete[] yTies;
	delete[] cellHeads;
	delete[] slotNext;
	delete[] slotPrevious;
	delete[] slotCell;
	delete[] xFirstAt;
	delete[] yFirstAt;
	Clear();
}

/*
================
ProximityIndex::Quantise
================
*/
static inline uint16_t QuantiseWith( float halfStep, float inverseStep, float v ) {
	const float t = ( v + halfStep ) * inverseStep;
	if ( !( t > 0.0f ) ) {
		return 0;
	}
	if ( t >= static_cast<float>( MAX_QUANTISED ) ) {
		return static_cast<uint16_t>( MAX_QUANTISED );
	}
	return static_cast<uint16_t>( t );
}

/*
================
ClampAndQuantise

QuantiseWith( ClampX( v ) ) of four values at once (each lane's limit the width or the height), with the same operations
lane by lane: below 0 or not a number clamps to 0, above the limit to it; a step count not above 0 (or not a
number) quantises to 0, one of 65535 or more to 65535, any other is truncated.
================
*/
static inline void ClampAndQuantise( const float v[4], __m128 limits, float halfStep, float inverseStep, uint16_t out[4] ) {
	const __m128		  zero = _mm_setzero_ps();
	const __m128		  x = _mm_loadu_ps( v );
	const __m128		  clamped = _mm_and_ps( _mm_cmpge_ps( x, zero ), _mm_min_ps( x, limits ) );
	const __m128		  t = _mm_mul_ps( _mm_add_ps( clamped, _mm_set1_ps( halfStep ) ), _mm_set1_ps( inverseStep ) );
	const __m128i		  steps = _mm_cvttps_epi32( _mm_min_ps( t, _mm_set1_ps( static_cast<float>( MAX_QUANTISED ) ) ) );
	const __m128i		  q = _mm_and_si128( _mm_castps_si128( _mm_cmpgt_ps( t, zero ) ), steps );
	alignas( 16 ) int32_t lanes[4];
	_mm_store_si128( reinterpret_cast<__m128i *>( lanes ), q );
	for ( int i = 0; i < 4; i++ ) {
		out[i] = static_cast<uint16_t>( lanes[i] );
	}
}

uint16_t ProximityIndex::Quantise( float v ) const {
	return QuantiseWith( halfStep, inverseStep, v );
}

/*
================
ProximityIndex::Init
================
*/
bool ProximityIndex::Init( float w, float h, float bucketSize, uint32_t ids, uint32_t maximum ) {
	Reset();
	if ( !( w >= 0.0f ) || !( h >= 0.0f ) || !( bucketSize > 0.0f ) || !( w / bucketSize < 32768.0f ) || !( h / bucketSize < 32768.0f ) || ids == 0 || ids > MAX_ENTRIES || maximum == 0 || maximum > MAX_ENTRIES / 2 ) {
		return false;
	}
	idCapacity = ids;
	maximumObjects = maximum;
	width = w;
	height = h;
	step = ( w > h ? w : h ) / 65535.0f;
	halfStep = step * 0.5f;
	inverseStep = 1.0f / step;
	SetBucketSize( bucketSize );
	if ( 2 * maximumObjects + ( xMarkers > yMarkers ? xMarkers : yMarkers ) > MAX_ENTRIES ) {
		Clear();
		return false;
	}
	InitFreeSlots();
	return InitLists();
}

/*
================
ProximityIndex::SetBucketSize
================
*/
void ProximityIndex::SetBucketSize( float bucketSize ) {
	xMarkers = width < bucketSize ? 2 : static_cast<uint32_t>( width / bucketSize ) + 1;
	yMarkers = height < bucketSize ? 2 : static_cast<uint32_t>( height / bucketSize ) + 1;
	xSpacing = width / static_cast<float>( xMarkers - 1 );
	ySpacing = height / static_cast<float>( yMarkers - 1 );
	inverseXSpacing = 1.0f / xSpacing;
	inverseYSpacing = 1.0f / ySpacing;
	quantisedXSpacing = Quantise( xSpacing );
	quantisedYSpacing = Quantise( ySpacing );
	xBucketScale = static_cast<uint32_t>( 0xFFFFFFFFu / ( quantisedXSpacing != 0 ? quantisedXSpacing : 1u ) );
	yBucketScale = static_cast<uint32_t>( 0xFFFFFFFFu / ( quantisedYSpacing != 0 ? quantisedYSpacing : 1u ) );
}

/*
================
ProximityIndex::InitFreeSlots
================
*/
void ProximityIndex::InitFreeSlots() {
	usedSlots = 0;
	freeSlots = new uint16_t[maximumObjects];
	for ( uint32_t i = 0; i < maximumObjects; i++ ) {
		freeSlots[i] = static_cast<uint16_t>( 2 * i );
	}
}

/*
================
ProximityIndex::InitLists
================
*/
bool ProximityIndex::InitLists() {
	const uint32_t first = 2 * maximumObjects;
	xList = new ProximityEntry[first + xMarkers];
	yList = new ProximityEntry[first + yMarkers];
	std::memset( xList, 0xFF, sizeof( ProximityEntry ) * ( first + xMarkers ) );
	std::memset( yList, 0xFF, sizeof( ProximityEntry ) * ( first + yMarkers ) );
	firstXMarker = first;
	lastXMarker = first + xMarkers - 1;
	firstYMarker = first;
	lastYMarker = first + yMarkers - 1;
	xFirstAt = new uint16_t[MAX_QUANTISED + 1];
	yFirstAt = new uint16_t[MAX_QUANTISED + 1];
	std::memset( xFirstAt, 0xFF, sizeof( uint16_t ) * ( MAX_QUANTISED + 1 ) );
	std::memset( yFirstAt, 0xFF, sizeof( uint16_t ) * ( MAX_QUANTISED + 1 ) );
	for ( int axis = 0; axis < 2; axis++ ) {
		ProximityEntry *list = axis == 0 ? xList : yList;
		uint16_t	   *firstAt = axis == 0 ? xFirstAt : yFirstAt;
		const uint32_t	markers = axis == 0 ? xMarkers : yMarkers;
		const float		spacing = axis == 0 ? xSpacing : ySpacing;
		for ( uint32_t i = 0; i < markers; i++ ) {
			ProximityEntry &marker = list[first + i];
			marker.id = NONE;
			marker.coordinate = Quantise( static_cast<float>( i ) * spacing );
			marker.previous = i == 0 ? NONE : static_cast<uint16_t>( first + i - 1 );
			marker.next = i + 1 == markers ? NONE : static_cast<uint16_t>( first + i + 1 );
			if ( i == 0 || list[first + i - 1].coordinate != marker.coordinate ) {
				firstAt[marker.coordinate] = static_cast<uint16_t>( first + i );
			}
		}
	}
	bitSetWords = idCapacity / 8 + 1;
	setA = new uint32_t[bitSetWords]();
	setB = new uint32_t[bitSetWords]();
	axisDistance = new uint16_t[idCapacity]();
	xCounts = new uint32_t[xMarkers]();
	yCounts = new uint32_t[yMarkers]();
	forwardFound = new uint64_t[2 * maximumObjects];
	yTies = new uint32_t[first + yMarkers];
	for ( uint32_t i = 0; i < first + yMarkers; i++ ) {
		yTies[i] = TIE_MIDDLE;
	}
	InitGrid();
	return true;
}

/*
================
ProximityIndex::InitGrid

Cells of a power of two in quantised steps, at most a bucket wide, and at most MAX_GRID_CELLS of them.
================
*/
void ProximityIndex::InitGrid() {
	const uint32_t bucket = quantisedXSpacing < quantisedYSpacing ? quantisedXSpacing : quantisedYSpacing;
	cellShift = 0;
	while ( cellShift < 15 && ( 2u << cellShift ) <= bucket ) {
		cellShift++;
	}
	const uint32_t highX = Quantise( width );
	const uint32_t highY = Quantise( height );
	while ( ( ( highX >> cellShift ) + 1 ) * ( ( highY >> cellShift ) + 1 ) > MAX_GRID_CELLS ) {
		cellShift++;
	}
	gridColumns = ( highX >> cellShift ) + 1;
	gridRows = ( highY >> cellShift ) + 1;
	cellHeads = new uint16_t[gridColumns * gridRows];
	std::memset( cellHeads, 0xFF, sizeof( uint16_t ) * gridColumns * gridRows );
	slotNext = new uint16_t[maximumObjects];
	slotPrevious = new uint16_t[maximumObjects];
	slotCell = new uint32_t[maximumObjects];
	gridSpanX = 0;
	gridSpanY = 0;
}

/*
================
ProximityIndex::CellOf

The cell of the pair's lower corner; widens the grid's reach to the pair's spans.
================
*/
inline uint32_t ProximityIndex::CellOf( uint16_t pair ) {
	const uint16_t xa = xList[pair].coordinate;
	const uint16_t xb = xList[pair + 1].coordinate;
	const uint16_t ya = yList[pair].coordinate;
	const uint16_t yb = yList[pair + 1].coordinate;
	const uint16_t x = xa < xb ? xa : xb;
	const uint16_t y = ya < yb ? ya : yb;
	const uint16_t spanX = static_cast<uint16_t>( ( xa < xb ? xb : xa ) - x );
	const uint16_t spanY = static_cast<uint16_t>( ( ya < yb ? yb : ya ) - y );
	gridSpanX = spanX > gridSpanX ? spanX : gridSpanX;
	gridSpanY = spanY > gridSpanY ? spanY : gridSpanY;
	const uint32_t column = x >> cellShift;
	const uint32_t row = y >> cellShift;
	return ( row < gridRows ? row : gridRows - 1 ) * gridColumns + ( column < gridColumns ? column : gridColumns - 1 );
}

/*
================
ProximityIndex::FileInCell
================
*/
inline void ProximityIndex::FileInCell( uint16_t pair, uint32_t cell ) {
	const uint16_t slot = static_cast<uint16_t>( pair >> 1 );
	const uint16_t head = cellHeads[cell];
	slotCell[slot] = cell;
	slotPrevious[slot] = NONE;
	slotNext[slot] = head;
	if ( head != NONE ) {
		slotPrevious[head] = slot;
	}
	cellHeads[cell] = slot;
}

/*
================
ProximityIndex::UnfileFromCell
================
*/
inline void ProximityIndex::UnfileFromCell( uint16_t pair ) {
	const uint16_t slot = static_cast<uint16_t>( pair >> 1 );
	const uint16_t previous = slotPrevious[slot];
	const uint16_t next = slotNext[slot];
	if ( previous != NONE ) {
		slotNext[previous] = next;
	} else {
		cellHeads[slotCell[slot]] = next;
	}
	if ( next != NONE ) {
		slotPrevious[next] = previous;
	}
}

/*
================
ProximityIndex::GetAxis
================
*/
ProximityIndex::Axis ProximityIndex::GetAxis( bool y ) const {
	if ( y ) {
		return Axis{ yList, yMarkers, firstYMarker, lastYMarker, inverseYSpacing, quantisedYSpacing, height, yCounts, yBucketScale, yFirstAt };
	}
	return Axis{ xList, xMarkers, firstXMarker, lastXMarker, inverseXSpacing, quantisedXSpacing, width, xCounts, xBucketScale, xFirstAt };
}

/*
================
ProximityIndex::ClampX
================
*/
inline float ProximityIndex::ClampX( float v ) const {
	return !( v >= 0.0f ) ? 0.0f : ( v > width ? width : v );
}

/*
================
ProximityIndex::ClampY
================
*/
inline float ProximityIndex::ClampY( float v ) const {
	return !( v >= 0.0f ) ? 0.0f : ( v > height ? height : v );
}

/*
================
ProximityIndex::GetInterval

The object's ends (x0, x1, y0, y1) clamped into the map and quantised; the full sizes are taken before clamping.
The bounds are GetProximityBounds' without the box: centre the position, half extents the scaled extents.
================
*/
inline void ProximityIndex::GetInterval( const BaseObject *object, uint16_t q[4], float &fullWidth, float &fullHeight ) const {
	const float	   cx = object->position.x;
	const float	   cy = object->position.y;
	const Q_Vector e = object->GetScaledExtents();
	const float	   ex = e.x;
	const float	   ey = e.y;
	const float	   v[4] = { cx - ex, cx + ex, cy - ey, cy + ey };
	ClampAndQuantise( v, _mm_setr_ps( width, width, height, height ), halfStep, inverseStep, q );
	fullWidth = 2.0f * ex;
	fullHeight = 2.0f * ey;
}

/*
================
ProximityIndex::GrowLargest
================
*/
inline void ProximityIndex::GrowLargest( float fullWidth, float fullHeight ) {
	bool grew = false;
	if ( fullWidth > largestWidth ) {
		largestWidth = fullWidth;
		grew = true;
	}
	if ( fullHeight > largestHeight ) {
		largestHeight = fullHeight;
		grew = true;
	}
	if ( grew ) {
		const uint64_t qw = Quantise( largestWidth );
		const uint64_t qh = Quantise( largestHeight );
		largestSquaredExtent = qw * qw > qh * qh ? qw * qw : qh * qh;
	}
}

/*
================
ProximityIndex::Unlink

Takes the entry out of its list, and out of the first-of-coordinate table under its coordinate.
================
*/
inline void ProximityIndex::Unlink( const Axis &axis, uint16_t entry ) {
	ProximityEntry *list = axis.list;
	ProximityEntry &e = list[entry];
	if ( axis.firstAt[e.coordinate] == entry ) {
		axis.firstAt[e.coordinate] = e.next != NONE && list[e.next].coordinate == e.coordinate ? e.next : NONE;
	}
	if ( e.previous != NONE ) {
		list[e.previous].next = e.next;
	}
	if ( e.next != NONE ) {
		list[e.next].previous = e.previous;
	}
	e.previous = NONE;
	e.next = NONE;
}

/*
================
ProximityIndex::Linked

An entry just linked under its coordinate heads that coordinate's run unless its previous entry shares it.
================
*/
inline void ProximityIndex::Linked( const Axis &axis, uint16_t entry ) {
	const ProximityEntry &e = axis.list[entry];
	if ( e.previous == NONE || axis.list[e.previous].coordinate != e.coordinate ) {
		axis.firstAt[e.coordinate] = entry;
	}
}

/*
================
ProximityIndex::InsertBefore
================
*/
inline void ProximityIndex::InsertBefore( const Axis &axis, uint16_t entry, uint16_t before ) {
	ProximityEntry *list = axis.list;
	ProximityEntry &e = list[entry];
	e.previous = list[before].previous;
	e.next = before;
	if ( e.previous != NONE ) {
		list[e.previous].next = entry;
	}
	list[before].previous = entry;
	Linked( axis, entry );
}

/*
================
ProximityIndex::InsertAfter
================
*/
inline void ProximityIndex::InsertAfter( const Axis &axis, uint16_t entry, uint16_t after ) {
	ProximityEntry *list = axis.list;
	ProximityEntry &e = list[entry];
	e.previous = after;
	e.next = list[after].next;
	if ( e.next != NONE ) {
		list[e.next].previous = entry;
	}
	list[after].next = entry;
	Linked( axis, entry );
}

/*
================
ProximityIndex::Link

Coordinate 0 goes right after the first marker. Otherwise the walk starts at the marker the coordinate
falls to and stops before the first entry of equal or greater coordinate; it steps back over entries
that a rounded marker coordinate would leave out of order.
================
*/
void ProximityIndex::Link( const Axis &axis, uint16_t entry ) {
	const uint32_t marker = static_cast<uint32_t>( ( static_cast<uint64_t>( axis.list[entry].coordinate ) * ( axis.markers - 1 ) ) / MAX_QUANTISED );
	LinkFrom( axis, entry, static_cast<uint16_t>( axis.firstMarker + ( marker < axis.markers ? marker : axis.markers - 1 ) ) );
}

/*
================
ProximityIndex::LinkFrom

Link with the walk started at any linked entry: the list is sorted, so the place found is the same.
================
*/
inline void ProximityIndex::LinkFrom( const Axis &axis, uint16_t entry, uint16_t start ) {
	ProximityEntry *list = axis.list;
	const uint16_t	c = list[entry].coordinate;
	if ( c == 0 ) {
		InsertAfter( axis, entry, static_cast<uint16_t>( axis.firstMarker ) );
		return;
	}
	if ( axis.firstAt[c] != NONE ) {
		InsertBefore( axis, entry, axis.firstAt[c] );
		return;
	}
	uint16_t at = start;
	while ( list[at].previous != NONE && list[list[at].previous].coordinate >= c ) {
		at = list[at].previous;
	}
	while ( list[at].coordinate < c ) {
		if ( list[at].next == NONE ) {
			InsertAfter( axis, entry, at );
			return;
		}
		at = list[at].next;
	}
	InsertBefore( axis, entry, at );
}

/*
================
ProximityIndex::LinkStart

near when it is still linked (a marker, or an end of another filed pair), else NONE.
================
*/
inline uint16_t ProximityIndex::LinkStart( const Axis &axis, uint16_t near, uint16_t pair ) const {
	if ( near == NONE || ( near & ~1u ) == pair ) {
		return NONE;
	}
	return near >= axis.firstMarker || axis.list[near].id != NONE ? near : NONE;
}

/*
================
ProximityIndex::LowerBound

The first entry whose coordinate is q or more. The list is sorted, so the walk may start at any
entry: it starts at the marker nearest v, which halves the entries walked on average.
================
*/
uint16_t ProximityIndex::LowerBound( const Axis &axis, float v, uint16_t q ) const {
	const float t = v * axis.inverseSpacing;
	uint32_t	marker = 0;
	if ( t >= static_cast<float>( axis.markers - 1 ) ) {
		marker = axis.markers - 1;
	} else if ( t > 0.0f ) {
		marker = static_cast<uint32_t>( t + 0.5f );
	}
	const ProximityEntry *list = axis.list;
	uint16_t			  at = static_cast<uint16_t>( axis.firstMarker + marker );
	while ( list[at].previous != NONE && list[list[at].previous].coordinate >= q ) {
		at = list[at].previous;
	}
	while ( at != NONE && list[at].coordinate < q ) {
		at = list[at].next;
	}
	return at;
}

/*
================
ProximityIndex::AssignTie

Gives a y entry just placed a tie between those of its neighbours of equal coordinate, so that the ties
of each run of one coordinate increase along the list; a run without room is numbered again.
================
*/
inline void ProximityIndex::AssignTie( uint16_t entry ) {
	const ProximityEntry &e = yList[entry];
	const bool			  low = e.previous != NONE && yList[e.previous].coordinate == e.coordinate;
	const bool			  high = e.next != NONE && yList[e.next].coordinate == e.coordinate;
	if ( !low && !high ) {
		yTies[entry] = TIE_MIDDLE;
	} else if ( low && !high && yTies[e.previous] <= UINT32_MAX - TIE_GAP ) {
		yTies[entry] = yTies[e.previous] + TIE_GAP;
	} else if ( !low && high && yTies[e.next] >= TIE_GAP ) {
		yTies[entry] = yTies[e.next] - TIE_GAP;
	} else if ( low && high && yTies[e.next] - yTies[e.previous] >= 2 ) {
		yTies[entry] = yTies[e.previous] + ( yTies[e.next] - yTies[e.previous] ) / 2;
	} else {
		RenumberTies( entry );
	}
}

/*
================
ProximityIndex::AssignHeadTie

AssignTie for a y end ToRunHead just moved: at a coordinate above 0 its previous entry has a lower coordinate and
its next entry, the run's old head, the same one, so it takes a tie a gap below that head's when there is room.
================
*/
inline void ProximityIndex::AssignHeadTie( uint16_t entry ) {
	const ProximityEntry &e = yList[entry];
	if ( e.coordinate != 0 && yTies[e.next] >= TIE_GAP ) {
		yTies[entry] = yTies[e.next] - TIE_GAP;
	} else {
		AssignTie( entry );
	}
}

/*
================
ProximityIndex::Refile

Remove and Insert in one while the ends keep their coordinates: the ends are unlinked and linked again in
Insert's order, walking from a neighbour each had, with Insert's ties and free-slot entry; the bucket counts
stay as they are. Ends that stand where that would link them stay linked. The pair stays filed in its cell
where Insert would file it at the head of the cell's pairs: the grid reads sort what they find, so the order
within a cell reaches no answer.
================
*/
bool ProximityIndex::Refile( BaseObject *object, uint32_t id ) {
	const uint32_t p = object->proximityEntry;
	id &= 0xFFFFu;
	if ( !IsInitialised() || p >= 2 * maximumObjects || usedSlots == 0 || id >= idCapacity ) {
		return false;
	}
	uint16_t q[4];
	float	 fullWidth, fullHeight;
	GetInterval( object, q, fullWidth, fullHeight );
	const uint16_t p0 = static_cast<uint16_t>( p );
	const uint16_t p1 = static_cast<uint16_t>( p + 1 );
	if ( q[0] != xList[p0].coordinate || q[1] != xList[p1].coordinate || q[2] != yList[p0].coordinate || q[3] != yList[p1].coordinate ) {
		return false;
	}
	xList[p0].id = xList[p1].id = yList[p0].id = yList[p1].id = static_cast<uint16_t>( id );
	freeSlots[usedSlots - 1] = p0;
	bool inPlace;
	if ( xList[p0].coordinate != xList[p1].coordinate && yList[p0].coordinate != yList[p1].coordinate ) {
		// Each end is alone in its pair's coordinate runs: relinking the pair puts it at the head of its run.
		const uint16_t fx = static_cast<uint16_t>( firstXMarker );
		const uint16_t fy = static_cast<uint16_t>( firstYMarker );
		ToRunHead( xList, xFirstAt, fx, p0 );
		ToRunHead( xList, xFirstAt, fx, p1 );
		if ( ToRunHead( yList, yFirstAt, fy, p0 ) ) {
			AssignHeadTie( p0 );
		}
		if ( ToRunHead( yList, yFirstAt, fy, p1 ) ) {
			AssignHeadTie( p1 );
		}
		inPlace = true;
	} else {
		// Linking them again would give the same lists; the y ties keep their order along the runs.
		inPlace = EndsInPlace( xList, p0, firstXMarker ) && EndsInPlace( yList, p0, firstYMarker );
	}
	if ( inPlace ) {
		// the pair was filed in the cell of these coordinates, and the grid's reach grew to their spans, when they
		// were given (Insert and Update file it anew whenever they change)
		removedPair = NONE;
		GrowLargest( fullWidth, fullHeight );
		return true;
	}
	const Axis	ax = GetAxis( false );
	const Axis	ay = GetAxis( true );
	const Axis *axes[4] = { &ax, &ax, &ay, &ay };
	uint16_t	near[4];
	for ( uint32_t k = 0; k < 4; k++ ) {
		const ProximityEntry &e = axes[k]->list[p + ( k & 1u )];
		near[k] = ( e.previous & ~1u ) != p ? e.previous : e.next;
	}
	// The ends keep their coordinates and so the pair its cell (checked all the same).
	const bool sameCell = CellOf( p0 ) == slotCell[p0 >> 1];
	if ( !sameCell ) {
		UnfileFromCell( p0 );
	}
	Unlink( ax, p0 );
	Unlink( ax, p1 );
	Unlink( ay, p0 );
	Unlink( ay, p1 );
	LinkPair( p0, axes, near, fullWidth, fullHeight, !sameCell );
	return true;
}

/*
================
ProximityIndex::ToRunHead

Moves a linked end, whose pair's other end has another coordinate, to where unlinking both ends and linking
them again in Insert's order puts it: right after the first marker at coordinate 0, else at the head of its
coordinate's run (the other end is in neither run, so the place is the same with it linked). True when it moved;
an end that stays keeps its tie, which lies between its neighbours' as a new one would.
================
*/
[[gnu::always_inline]] inline bool ProximityIndex::ToRunHead( ProximityEntry *list, uint16_t *firstAt, uint16_t firstMarker,
															  uint16_t entry ) {
	ProximityEntry &e = list[entry];
	const uint16_t	c = e.coordinate;
	const uint16_t	head = c == 0 ? firstMarker : firstAt[c];
	if ( c == 0 ? e.previous == head : head == entry ) {
		return false;
	}
	// Not at the head of its run, so it has a previous entry and is not the run's first entry.
	const uint16_t previous = e.previous;
	const uint16_t next = e.next;
	list[previous].next = next;
	if ( next != NONE ) {
		list[next].previous = previous;
	}
	if ( c == 0 ) {
		// right after the first marker, which heads the run of 0 and has a next entry (one before this end)
		const uint16_t after = list[head].next;
		e.previous = head;
		e.next = after;
		list[after].previous = entry;
		list[head].next = entry;
	} else {
		// before the run's head, whose previous entry (a marker at least) has a lower coordinate
		const uint16_t before = list[head].previous;
		e.previous = before;
		e.next = head;
		list[before].next = entry;
		list[head].previous = entry;
		firstAt[c] = entry;
	}
	return true;
}

/*
================
ProximityIndex::EndsInPlace

Whether unlinking the pair's ends from the list and linking them again in Insert's order (the low end, then
the high end) leaves the list as it is: a linked end goes right after the first marker at coordinate 0, else
at the head of its coordinate's run, so each end must head its run now, the low end in the list without the
high end.
================
*/
bool ProximityIndex::EndsInPlace( const ProximityEntry *list, uint16_t p0, uint32_t firstMarker ) {
	const uint16_t p1 = static_cast<uint16_t>( p0 + 1 );
	const auto	   heads = [&]( uint16_t before, uint16_t c ) {
		return c == 0 ? before == firstMarker : before != NONE && list[before].coordinate < c;
	};
	const uint16_t beforeLow = list[p0].previous == p1 ? list[p1].previous : list[p0].previous;
	return heads( beforeLow, list[p0].coordinate ) && heads( list[p1].previous, list[p1].coordinate );
}

/*
================
ProximityIndex::RenumberTies
================
*/
void ProximityIndex::RenumberTies( uint16_t entry ) {
	const uint16_t c = yList[entry].coordinate;
	uint16_t	   at = entry;
	uint32_t	   count = 1;
	while ( yList[at].previous != NONE && yList[yList[at].previous].coordinate == c ) {
		at = yList[at].previous;
		count++;
	}
	for ( uint16_t n = yList[entry].next; n != NONE && yList[n].coordinate == c; n = yList[n].next ) {
		count++;
	}
	uint32_t tie = TIE_MIDDLE - ( count / 2 ) * TIE_GAP;
	for ( ; at != NONE && yList[at].coordinate == c; at = yList[at].next ) {
		yTies[at] = tie;
		tie += TIE_GAP;
	}
}

/*
================
ProximityIndex::Insert
================
*/
bool ProximityIndex::Insert( BaseObject *object, uint32_t id ) {
	id &= 0xFFFFu;
	if ( !IsInitialised() || usedSlots >= maximumObjects || id >= idCapacity ) {
		return false;
	}
	const uint16_t p = freeSlots[usedSlots];
	usedSlots++;
	object->proximityEntry = p;
	uint16_t q[4];
	float	 fullWidth, fullHeight;
	GetInterval( object, q, fullWidth, fullHeight );
	const uint16_t p1 = static_cast<uint16_t>( p + 1 );
	xList[p].id = xList[p1].id = yList[p].id = yList[p1].id = static_cast<uint16_t>( id );
	xList[p].coordinate = q[0];
	xList[p1].coordinate = q[1];
	yList[p].coordinate = q[2];
	yList[p1].coordinate = q[3];
	const Axis ax = GetAxis( false );
	const Axis ay = GetAxis( true );
	Count( ax, xList[p].coordinate, 1 );
	Count( ax, xList[p1].coordinate, 1 );
	Count( ay, yList[p].coordinate, 1 );
	Count( ay, yList[p1].coordinate, 1 );
	// A pair freed just before (a marker filed again) is linked by walking from its old neighbours.
	const Axis *axes[4] = { &ax, &ax, &ay, &ay };
	LinkPair( p, axes, p == removedPair ? removedNear : nullptr, fullWidth, fullHeight, true );
	return true;
}

/*
================
ProximityIndex::LinkPair

Links both ends of a pair into the x and y lists (each walking from its entry in near when there is one, else
from the list's bucket), gives the y ends their ties, files the pair in its cell (when file) and grows the
largest extents.
================
*/
void ProximityIndex::LinkPair( uint16_t p, const Axis *const axes[4], const uint16_t *near, float fullWidth,
							   float fullHeight, bool file ) {
	for ( uint32_t k = 0; k < 4; k++ ) {
		const Axis	  &axis = *axes[k];
		const uint16_t entry = static_cast<uint16_t>( p + ( k & 1u ) );
		const uint16_t c = axis.list[entry].coordinate;
		// the places LinkFrom and Link find alike, without a walk: after the first marker, or at the run's head
		if ( c == 0 ) {
			InsertAfter( axis, entry, static_cast<uint16_t>( axis.firstMarker ) );
		} else if ( axis.firstAt[c] != NONE ) {
			InsertBefore( axis, entry, axis.firstAt[c] );
		} else {
			const uint16_t start = near != nullptr ? LinkStart( axis, near[k], p ) : NONE;
			if ( start != NONE ) {
				LinkFrom( axis, entry, start );
			} else {
				Link( axis, entry );
			}
		}
		if ( k >= 2 ) {
			AssignTie( entry );
		}
	}
	removedPair = NONE;
	if ( file ) {
		FileInCell( p, CellOf( p ) );
	}
	GrowLargest( fullWidth, fullHeight );
}

/*
================
ProximityIndex::Remove
================
*/
void ProximityIndex::Remove( BaseObject *object ) {
	const uint32_t p = object->proximityEntry;
	if ( !IsInitialised() || p >= 2 * maximumObjects || usedSlots == 0 ) {
		return;
	}
	object->proximityEntry = BaseObject::NO_PROXIMITY_ENTRY;
	ProximityEntry *lists[4] = { xList, xList, yList, yList };
	for ( uint32_t k = 0; k < 4; k++ ) {
		const ProximityEntry &e = lists[k][p + ( k & 1u )];
		removedNear[k] = ( e.previous & ~1u ) != p ? e.previous : e.next;
	}
	removedPair = static_cast<uint16_t>( p );
	UnfileFromCell( static_cast<uint16_t>( p ) );
	const Axis ax = GetAxis( false );
	const Axis ay = GetAxis( true );
	Count( ax, xList[p].coordinate, -1 );
	Count( ax, xList[p + 1].coordinate, -1 );
	Count( ay, yList[p].coordinate, -1 );
	Count( ay, yList[p + 1].coordinate, -1 );
	Unlink( ax, static_cast<uint16_t>( p ) );
	Unlink( ax, static_cast<uint16_t>( p + 1 ) );
	Unlink( ay, static_cast<uint16_t>( p ) );
	Unlink( ay, static_cast<uint16_t>( p + 1 ) );
	xList[p].id = xList[p + 1].id = yList[p].id = yList[p + 1].id = NONE;
	usedSlots--;
	freeSlots[usedSlots] = static_cast<uint16_t>( p );
}

/*
================
ProximityIndex::MoveEnd

A move past the neighbour by more than one marker spacing relinks through the markers; a shorter one
walks from the old place.
================
*/
void ProximityIndex::MoveEnd( const Axis &axis, uint16_t entry, uint16_t c ) {
	ProximityEntry *list = axis.list;
	ProximityEntry &e = list[entry];
	const uint16_t	old = e.coordinate;
	const uint32_t	oldBucket = Bucket( axis, old );
	const uint32_t	newBucket = Bucket( axis, c );
	if ( oldBucket != newBucket ) {
		axis.counts[oldBucket]--;
		axis.counts[newBucket]++;
	}
	if ( e.next != NONE && c > list[e.next].coordinate ) {
		if ( static_cast<uint32_t>( c - old ) > axis.quantisedSpacing ) {
			Unlink( axis, entry );
			e.coordinate = c;
			Link( axis, entry );
			return;
		}
		uint16_t at = list[e.next].next;
		uint16_t last = e.next;
		while ( at != NONE && list[at].coordinate < c ) {
			last = at;
			at = list[at].next;
		}
		Unlink( axis, entry );
		e.coordinate = c;
		if ( at == NONE ) {
			InsertAfter( axis, entry, last );
		} else {
			InsertBefore( axis, entry, at );
		}
	} else if ( e.previous != NONE && c < list[e.previous].coordinate ) {
		if ( static_cast<uint32_t>( old - c ) > axis.quantisedSpacing ) {
			Unlink( axis, entry );
			e.coordinate = c;
			Link( axis, entry );
			return;
		}
		uint16_t at = list[e.previous].previous;
		while ( at != NONE && list[at].coordinate > c ) {
			at = list[at].previous;
		}
		Unlink( axis, entry );
		e.coordinate = c;
		// the first marker has coordinate 0, so the walk always stops on an entry
		InsertAfter( axis, entry, at == NONE ? static_cast<uint16_t>( axis.firstMarker ) : at );
	} else if ( c != old ) {
		// stays in place between its neighbours: only its coordinate's runs change
		if ( axis.firstAt[old] == entry ) {
			axis.firstAt[old] = e.next != NONE && list[e.next].coordinate == old ? e.next : NONE;
		}
		e.coordinate = c;
		Linked( axis, entry );
	}
}

/*
================
ProximityIndex::Update
================
*/
void ProximityIndex::Update( BaseObject *object ) {
	const uint32_t p = object->proximityEntry;
	if ( !IsInitialised() || p >= 2 * maximumObjects ) {
		return;
	}
	uint16_t q[4];
	float	 fullWidth, fullHeight;
	GetInterval( object, q, fullWidth, fullHeight );
	const Axis ax = GetAxis( false );
	const Axis ay = GetAxis( true );
	MoveEnd( ax, static_cast<uint16_t>( p ), q[0] );
	MoveEnd( ax, static_cast<uint16_t>( p + 1 ), q[1] );
	for ( uint32_t k = 0; k < 2; k++ ) {
		const uint16_t entry = static_cast<uint16_t>( p + k );
		const uint16_t c = q[2 + k];
		if ( c != yList[entry].coordinate ) {
			MoveEnd( ay, entry, c );
			AssignTie( entry );
		}
	}
	const uint32_t cell = CellOf( static_cast<uint16_t>( p ) );
	if ( cell != slotCell[p >> 1] ) {
		UnfileFromCell( static_cast<uint16_t>( p ) );
		FileInCell( static_cast<uint16_t>( p ), cell );
	}
	GrowLargest( fullWidth, fullHeight );
}

/*
================
ProximityIndex::BeginQuery
================
*/
bool ProximityIndex::BeginQuery( const char16_t *function ) {
	if ( querying ) {
		FatalAssert( u"ProximityIndex query started inside a query callback.", function, u"ProximityIndex", __LINE__ );
		return false;
	}
	if ( !IsInitialised() ) {
		return false;
	}
	querying = true;
	return true;
}

/*
================
ProximityIndex::ClearSet
================
*/
void ProximityIndex::ClearSet( uint32_t *set ) const {
	std::memset( set, 0, sizeof( uint32_t ) * bitSetWords );
}

/*
================
ProximityIndex::Bucket
================
*/
uint32_t ProximityIndex::Bucket( const Axis &axis, uint16_t c ) const {
	const uint32_t b = static_cast<uint32_t>( ( static_cast<uint64_t>( c ) * axis.bucketScale ) >> 32 );
	return b < axis.markers ? b : axis.markers - 1;
}

/*
================
ProximityIndex::Count
================
*/
void ProximityIndex::Count( const Axis &axis, uint16_t c, int32_t change ) {
	axis.counts[Bucket( axis, c )] += static_cast<uint32_t>( change );
}

/*
================
ProximityIndex::CountWalked

About the number of object ends a walk of the list over the range visits.
================
*/
uint32_t ProximityIndex::CountWalked( const Axis &axis, const Range &r ) const {
	const uint32_t first = Bucket( axis, r.wideLow < r.low ? r.wideLow : r.low );
	const uint32_t last = Bucket( axis, r.high );
	uint32_t	   n = 0;
	for ( uint32_t b = first; b <= last; b++ ) {
		n += axis.counts[b];
	}
	return n;
}

/*
================
ProximityIndex::Passes

The entry's object has an end inside the range along the list's axis, or one below it and one above it
within the widened range: the objects a walk of that list over the widened range gathers.
================
*/
inline bool ProximityIndex::Passes( const ProximityEntry *list, const Range &r, uint16_t entry ) {
	const uint32_t pair = entry & ~1u;
	const uint16_t a = list[pair].coordinate;
	const uint16_t b = list[pair + 1].coordinate;
	if ( ( a >= r.low && a <= r.high ) || ( b >= r.low && b <= r.high ) ) {
		return true;
	}
	const bool aBelow = a < r.low && a >= r.wideLow;
	const bool bBelow = b < r.low && b >= r.wideLow;
	const bool aAbove = a > r.high && a <= r.wideHigh;
	const bool bAbove = b > r.high && b <= r.wideHigh;
	return ( aBelow && bAbove ) || ( bBelow && aAbove );
}

/*
================
ProximityIndex::QueryRect

An object passes along an axis with an end inside the range, or with one end on each side of it (within the
largest size); one passing both is reported in y-list order: at its first end inside the y range, or after
those, in reverse order of its lower end when it spans that range. Either list may be walked to find the
objects, the other tested through the entry's pair, which shares its index; the list with far fewer ends over
its range is walked, or both when they are alike. A query over few grid cells, or over fewer cells than the
ends a walk would visit, reads the grid instead.
================
*/
void ProximityIndex::QueryRect( ProximityCallback callback, void *userData, const float rect[4], bool stop ) {
	if ( !BeginQuery( u"ProximityIndex::QueryRect" ) ) {
		return;
	}
	if ( usedSlots == 0 ) {
		querying = false; // nothing filed, nothing to report
		return;
	}
	const float xLow = rect[0] < rect[2] ? rect[0] : rect[2];
	const float xHigh = rect[0] < rect[2] ? rect[2] : rect[0];
	const float yLow = rect[1] < rect[3] ? rect[1] : rect[3];
	const float yHigh = rect[1] < rect[3] ? rect[3] : rect[1];
	float		ax = rect[2] - largestWidth;
	float		bx = rect[0] + largestWidth;
	if ( ax > bx ) {
		const float t = ax;
		ax = bx;
		bx = t;
	}
	float ay = rect[3] - largestHeight;
	float by = rect[1] + largestHeight;
	if ( ay > by ) {
		const float t = ay;
		ay = by;
		by = t;
	}
	const float xs[4] = { xLow, xHigh, ax, bx };
	const float ys[4] = { yLow, yHigh, ay, by };
	uint16_t	qx[4];
	uint16_t	qy[4];
	ClampAndQuantise( xs, _mm_set1_ps( width ), halfStep, inverseStep, qx );
	ClampAndQuantise( ys, _mm_set1_ps( height ), halfStep, inverseStep, qy );
	const Range	   xr = { qx[0], qx[1], qx[2], qx[3] };
	const Range	   yr = { qy[0], qy[1], qy[2], qy[3] };
	const CellSpan span = { ( xr.low > gridSpanX ? xr.low - gridSpanX : 0u ) >> cellShift, static_cast<uint32_t>( xr.high ) >> cellShift,
							( yr.low > gridSpanY ? yr.low - gridSpanY : 0u ) >> cellShift, static_cast<uint32_t>( yr.high ) >> cellShift };
	const uint32_t cells = ( span.lastColumn - span.firstColumn + 1 ) * ( span.lastRow - span.firstRow + 1 );
	if ( cells <= GRID_ALWAYS_CELLS ) {
		QueryGrid( callback, userData, xr, yr, span, stop );
		querying = false;
		return;
	}
	const float	   x0 = ClampX( xLow );
	const float	   y0 = ClampY( yLow );
	const uint32_t xEnds = CountWalked( GetAxis( false ), xr );
	const uint32_t yEnds = CountWalked( GetAxis( true ), yr );
	if ( cells < ( xEnds < yEnds ? xEnds : yEnds ) ) {
		QueryGrid( callback, userData, xr, yr, span, stop );
	} else if ( 3 * xEnds < 2 * yEnds ) {
		QueryAlongX( callback, userData, x0, xr, yr, stop );
	} else if ( 3 * yEnds < 2 * xEnds ) {
		QueryAlongY( callback, userData, y0, xr, yr, stop );
	} else {
		QueryAlongBoth( callback, userData, x0, y0, xr, yr, stop );
	}
	querying = false;
}

/*
================
ProximityIndex::QueryAlongBoth

Set A gathers the objects passing along x from a walk of the x list; the walk of the y list reports each
member at its first end inside the y range, or below it when its other end is above the range within the
widened one. For lists of about equal length: bit tests cost less than reading the other list's entries.
False when stopped.
================
*/
bool ProximityIndex::QueryAlongBoth( ProximityCallback callback, void *userData, float x0, float y0, const Range &xr, const Range &yr,
									 bool stop ) {
	ClearSet( setA );
	const uint16_t lowX = LowerBound( GetAxis( false ), x0, xr.low );
	for ( uint16_t at = lowX; at != NONE && xList[at].coordinate <= xr.high; at = xList[at].next ) {
		if ( xList[at].id != NONE ) {
			AddToSet( setA, xList[at].id );
		}
	}
	for ( uint16_t at = lowX == NONE ? NONE : xList[lowX].previous; at != NONE && xList[at].coordinate >= xr.wideLow; at = xList[at].previous ) {
		const uint16_t other = xList[at ^ 1u].coordinate;
		if ( xList[at].id != NONE && other > xr.high && other <= xr.wideHigh ) {
			AddToSet( setA, xList[at].id );
		}
	}
	const uint16_t lowY = LowerBound( GetAxis( true ), y0, yr.low );
	for ( uint16_t at = lowY; at != NONE && yList[at].coordinate <= yr.high; at = yList[at].next ) {
		const uint16_t id = yList[at].id;
		if ( id != NONE && InSet( setA, id ) ) {
			RemoveFromSet( setA, id );
			if ( !callback( id, userData ) && stop ) {
				return false;
			}
		}
	}
	for ( uint16_t at = lowY == NONE ? NONE : yList[lowY].previous; at != NONE && yList[at].coordinate >= yr.wideLow; at = yList[at].previous ) {
		const uint16_t id = yList[at].id;
		const uint16_t other = yList[at ^ 1u].coordinate;
		if ( id != NONE && other > yr.high && other <= yr.wideHigh && InSet( setA, id ) ) {
			RemoveFromSet( setA, id );
			if ( !callback( id, userData ) && stop ) {
				return false;
			}
		}
	}
	return true;
}

/*
================
ProximityIndex::QueryAlongY

Walks the y list; an object is reported at its first end inside the range, found from its other end's
coordinate (set A marks the objects of two equal ends). Below the range an end is taken when its other end
is above the range within the widened one. False when stopped.
================
*/
bool ProximityIndex::QueryAlongY( ProximityCallback callback, void *userData, float y0, const Range &xr, const Range &yr, bool stop ) {
	ClearSet( setA );
	const uint16_t lowY = LowerBound( GetAxis( true ), y0, yr.low );
	uint16_t	   at;
	for ( at = lowY; at != NONE && yList[at].coordinate <= yr.high; at = yList[at].next ) {
		const uint16_t id = yList[at].id;
		if ( id == NONE ) {
			continue;
		}
		const uint16_t other = yList[at ^ 1u].coordinate;
		if ( other >= yr.low && other <= yr.high ) {
			if ( other < yList[at].coordinate ) {
				continue;
			}
			if ( other == yList[at].coordinate ) {
				if ( InSet( setA, id ) ) {
					continue;
				}
				AddToSet( setA, id );
			}
		}
		if ( Passes( xList, xr, at ) && !callback( id, userData ) && stop ) {
			return false;
		}
	}
	for ( at = lowY == NONE ? NONE : yList[lowY].previous; at != NONE && yList[at].coordinate >= yr.wideLow; at = yList[at].previous ) {
		const uint16_t id = yList[at].id;
		if ( id == NONE ) {
			continue;
		}
		const uint16_t other = yList[at ^ 1u].coordinate;
		if ( other > yr.high && other <= yr.wideHigh && Passes( xList, xr, at ) && !callback( id, userData ) && stop ) {
			return false;
		}
	}
	return true;
}

/*
================
ProximityIndex::QueryAlongX

Walks the x list for the objects passing along x (inside the range, an object is taken at its odd end when
both are inside; below it, when its other end is above the range within the widened one), keeps the y entry
each is reported at, then reports them in y-list order; false when stopped.
================
*/
bool ProximityIndex::QueryAlongX( ProximityCallback callback, void *userData, float x0, const Range &xr, const Range &yr, bool stop ) {
	uint32_t	   forwardCount = 0;
	uint32_t	   backwardCount = 0;
	const uint16_t lowX = LowerBound( GetAxis( false ), x0, xr.low );
	for ( uint16_t at = lowX; at != NONE && xList[at].coordinate <= xr.high; at = xList[at].next ) {
		if ( xList[at].id == NONE ) {
			continue;
		}
		const uint16_t other = xList[at ^ 1u].coordinate;
		if ( ( at & 1u ) != 0 || other < xr.low || other > xr.high ) {
			Keep( at, yr, forwardCount, backwardCount );
		}
	}
	for ( uint16_t at = lowX == NONE ? NONE : xList[lowX].previous; at != NONE && xList[at].coordinate >= xr.wideLow; at = xList[at].previous ) {
		if ( xList[at].id == NONE ) {
			continue;
		}
		const uint16_t other = xList[at ^ 1u].coordinate;
		if ( other > xr.high && other <= xr.wideHigh ) {
			Keep( at, yr, forwardCount, backwardCount );
		}
	}
	return ( forwardCount == 0 || ReportInListOrder( callback, userData, forwardFound, forwardCount, stop ) ) &&
		   ( backwardCount == 0 || ReportInListOrder( callback, userData, forwardFound + maximumObjects, backwardCount, stop ) );
}

/*
================
ProximityIndex::QueryGrid

Reads the cells that may hold a lower corner of an object reaching the ranges (those within the largest
filed spans below them: the span's columns and rows), keeps the objects passing along both axes as QueryAlongX does, then reports them
in y-list order; false when stopped.
================
*/
bool ProximityIndex::QueryGrid( ProximityCallback callback, void *userData, const Range &xr, const Range &yr, const CellSpan &span,
								bool stop ) {
	uint32_t		forwardCount = 0;
	uint32_t		backwardCount = 0;
	const uint32_t	lastColumn = span.lastColumn;
	const uint32_t	lastRow = span.lastRow;
	const uint32_t	firstColumn = span.firstColumn;
	const uint32_t	firstRow = span.firstRow;
	// the cells of the rows and columns inside the grid, row by row
	const uint32_t	columns = ( lastColumn < gridColumns ? lastColumn + 1 : gridColumns ) - firstColumn;
	const uint32_t	endRow = lastRow < gridRows ? lastRow + 1 : gridRows;
	const uint16_t *rowHeads = cellHeads + firstRow * gridColumns + firstColumn;
	for ( uint32_t row = firstRow; row < endRow && firstColumn <= lastColumn && firstColumn < gridColumns; row++ ) {
		const uint16_t *end = rowHeads + columns;
		for ( const uint16_t *head = rowHeads; head != end; head++ ) {
			for ( uint16_t slot = *head; slot != NONE; slot = slotNext[slot] ) {
				const uint16_t pair = static_cast<uint16_t>( 2u * slot );
				if ( Passes( xList, xr, pair ) ) {
					Keep( pair, yr, forwardCount, backwardCount );
				}
			}
		}
		rowHeads += gridColumns;
	}
	if ( forwardCount + backwardCount == 1 ) {
		// one object: nothing to sort
		const uint64_t key = forwardFound[forwardCount == 1 ? 0 : maximumObjects];
		return callback( yList[static_cast<uint16_t>( key )].id, userData ) || !stop;
	}
	return ( forwardCount == 0 || ReportInListOrder( callback, userData, forwardFound, forwardCount, stop ) ) &&
		   ( backwardCount == 0 || ReportInListOrder( callback, userData, forwardFound + maximumObjects, backwardCount, stop ) );
}

/*
================
ProximityIndex::Keep

Files the sort key of the y entry an object passing along x is reported at: its first end inside the y
range (the forward keys), or its lower end when it spans that range (the backward keys); nothing when it
does not pass along y.
================
*/
[[gnu::always_inline]] inline void ProximityIndex::Keep( uint16_t entry, const Range &yr, uint32_t &forwardCount, uint32_t &backwardCount ) {
	const uint16_t pair = static_cast<uint16_t>( entry & ~1u );
	const uint16_t a = yList[pair].coordinate;
	const uint16_t b = yList[pair + 1].coordinate;
	const bool	   aIn = a >= yr.low && a <= yr.high;
	const bool	   bIn = b >= yr.low && b <= yr.high;
	if ( aIn && bIn ) {
		const uint64_t ka = SortKey( pair, false );
		const uint64_t kb = SortKey( static_cast<uint16_t>( pair + 1 ), false );
		forwardFound[forwardCount++] = ka < kb ? ka : kb;
	} else if ( aIn || bIn ) {
		forwardFound[forwardCount++] = SortKey( aIn ? pair : static_cast<uint16_t>( pair + 1 ), false );
	} else if ( a < yr.low && a >= yr.wideLow && b > yr.high && b <= yr.wideHigh ) {
		forwardFound[maximumObjects + backwardCount++] = SortKey( pair, true );
	} else if ( b < yr.low && b >= yr.wideLow && a > yr.high && a <= yr.wideHigh ) {
		forwardFound[maximumObjects + backwardCount++] = SortKey( static_cast<uint16_t>( pair + 1 ), true );
	}
}

/*
================
ProximityIndex::SortKey

The coordinate, then the tie, then the entry: keys in y-list order, reversed when backward.
================
*/
inline uint64_t ProximityIndex::SortKey( uint16_t entry, bool backward ) const {
	const uint64_t c = backward ? MAX_QUANTISED - yList[entry].coordinate : yList[entry].coordinate;
	const uint64_t tie = backward ? UINT32_MAX - yTies[entry] : yTies[entry];
	return c << 48 | tie << 16 | entry;
}

/*
================
ProximityIndex::ReportInListOrder

Reports the objects of the entries of the sort keys in key order; false when stopped.
================
*/
bool ProximityIndex::ReportInListOrder( ProximityCallback callback, void *userData, uint64_t *keys, uint32_t count, bool stop ) {
	// the keys differ (each holds its entry), so any sort gives the one order; a few are sorted by insertion
	if ( count > 16 ) {
		std::sort( keys, keys + count );
	} else {
		for ( uint32_t i = 1; i < count; i++ ) {
			const uint64_t k = keys[i];
			uint32_t	   j = i;
			for ( ; j > 0 && keys[j - 1] > k; j-- ) {
				keys[j] = keys[j - 1];
			}
			keys[j] = k;
		}
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !callback( yList[static_cast<uint16_t>( keys[i] )].id, userData ) && stop ) {
			return false;
		}
	}
	return true;
}

/*
================
ProximityIndex::QueryPoint
================
*/
void ProximityIndex::QueryPoint( ProximityCallback callback, void *userData, float x, float y, bool stop ) {
	if ( !( x >= 0.0f && x <= width && y >= 0.0f && y <= height ) ) {
		return;
	}
	if ( !BeginQuery( u"ProximityIndex::QueryPoint" ) ) {
		return;
	}
	const uint16_t qx = Quantise( x );
	const uint16_t qy = Quantise( y );
	const uint16_t qxHigh = Quantise( ClampX( x + largestWidth ) );
	const uint16_t qxLow = Quantise( ClampX( x - largestWidth ) );
	const uint16_t qyHigh = Quantise( ClampY( y + largestHeight ) );
	const uint16_t qyLow = Quantise( ClampY( y - largestHeight ) );
	if ( qx == 0 || qy == 0 ) {
		querying = false; // no end lies before the point
		return;
	}
	const uint32_t cells = ( ( ( qx - 1u ) >> cellShift ) - ( qxLow >> cellShift ) + 1 ) * ( ( ( qy - 1u ) >> cellShift ) - ( qyLow >> cellShift ) + 1 );
	if ( cells <= GRID_ALWAYS_CELLS ) {
		// low and high: the ranges of the lower end and of the upper end
		QueryPointGrid( callback, userData, Range{ qxLow, static_cast<uint16_t>( qx - 1u ), qx, qxHigh },
						Range{ qyLow, static_cast<uint16_t>( qy - 1u ), qy, qyHigh }, stop );
		querying = false;
		return;
	}
	ClearSet( setA );
	ClearSet( setB );
	const uint16_t lowX = LowerBound( GetAxis( false ), x, qx );
	uint16_t	   at;
	for ( at = lowX; at != NONE && xList[at].coordinate <= qxHigh; at = xList[at].next ) {
		if ( xList[at].id != NONE ) {
			AddToSet( setB, xList[at].id );
		}
	}
	for ( at = lowX == NONE ? NONE : xList[lowX].previous; at != NONE && xList[at].coordinate >= qxLow; at = xList[at].previous ) {
		if ( xList[at].id != NONE && InSet( setB, xList[at].id ) ) {
			AddToSet( setA, xList[at].id );
		}
	}

	ClearSet( setB );
	const uint16_t lowY = LowerBound( GetAxis( true ), y, qy );
	for ( at = lowY; at != NONE && yList[at].coordinate <= qyHigh; at = yList[at].next ) {
		if ( yList[at].id != NONE ) {
			AddToSet( setB, yList[at].id );
		}
	}
	for ( at = lowY == NONE ? NONE : yList[lowY].previous; at != NONE && yList[at].coordinate >= qyLow; at = yList[at].previous ) {
		const uint16_t id = yList[at].id;
		if ( id != NONE && InSet( setB, id ) && InSet( setA, id ) ) {
			const bool goOn = callback( id, userData );
			RemoveFromSet( setA, id );
			if ( stop && !goOn ) {
				break;
			}
		}
	}
	querying = false;
}

/*
================
ProximityIndex::QueryPointGrid

QueryPoint's objects from the cells that may hold their lower corners: along each axis one end in the range
low..high and the other in wideLow..wideHigh (below and from the point, within the largest size). The walks
report them in reverse y-list order of the lower y end; so do the backward sort keys. The ids of an index are
its objects', one each, as QueryRect's walks and grid reads assume alike.
================
*/
void ProximityIndex::QueryPointGrid( ProximityCallback callback, void *userData, const Range &xr, const Range &yr, bool stop ) {
	uint32_t	   count = 0;
	uint64_t	  *keys = forwardFound;
	const uint32_t lastColumn = xr.high >> cellShift;
	const uint32_t lastRow = yr.high >> cellShift;
	for ( uint32_t row = yr.low >> cellShift; row <= lastRow && row < gridRows; row++ ) {
		const uint16_t *heads = cellHeads + row * gridColumns;
		for ( uint32_t column = xr.low >> cellShift; column <= lastColumn && column < gridColumns; column++ ) {
			for ( uint16_t slot = heads[column]; slot != NONE; slot = slotNext[slot] ) {
				const uint16_t pair = static_cast<uint16_t>( 2u * slot );
				const uint16_t xa = xList[pair].coordinate;
				const uint16_t xb = xList[pair + 1].coordinate;
				const uint16_t ya = yList[pair].coordinate;
				const uint16_t yb = yList[pair + 1].coordinate;
				const auto	   split = []( uint16_t a, uint16_t b, const Range &r ) {
					return ( a >= r.low && a <= r.high && b >= r.wideLow && b <= r.wideHigh ) ||
						   ( b >= r.low && b <= r.high && a >= r.wideLow && a <= r.wideHigh );
				};
				if ( split( xa, xb, xr ) && split( ya, yb, yr ) ) {
					keys[count++] = SortKey( ya <= yr.high ? pair : static_cast<uint16_t>( pair + 1 ), true );
				}
			}
		}
	}
	if ( count != 0 ) {
		ReportInListOrder( callback, userData, keys, count, stop );
	}
}

/*
================
ProximityIndex::NearestStep

One step of a nearest-search cursor; true when it made progress. An object's distance along the first
axis it is met on is kept until it is met on the other axis, where the two give its squared distance.
================
*/
bool ProximityIndex::NearestStep( bool yAxis, bool forward, uint16_t &cursor ) {
	const ProximityEntry *list = yAxis ? yList : xList;
	const uint32_t		  qp = yAxis ? nearestQy : nearestQx;
	uint32_t			 *own = yAxis ? setB : setA;
	const uint32_t		 *other = yAxis ? setA : setB;
	const ProximityEntry &e = list[cursor];
	const uint16_t		  following = forward ? e.next : e.previous;
	const uint16_t		  id = e.id;
	if ( id == NONE || ( filter != nullptr && !filter( id, filterData ) ) ) {
		cursor = following;
		return true;
	}
	uint64_t d = e.coordinate > qp ? e.coordinate - qp : qp - e.coordinate;
	if ( d * d > squaredLimit ) {
		cursor = NONE;
		return false;
	}
	const uint32_t pair = cursor & ~1u;
	const uint16_t a = list[pair].coordinate;
	const uint16_t b = list[pair + 1].coordinate;
	if ( ( a <= qp && qp <= b ) || ( b <= qp && qp <= a ) ) {
		d = 0;
	}
	if ( !InSet( other, id ) ) {
		if ( !InSet( own, id ) ) {
			axisDistance[id] = static_cast<uint16_t>( d );
			AddToSet( own, id );
		} else if ( d < axisDistance[id] ) {
			axisDistance[id] = static_cast<uint16_t>( d );
		}
	} else {
		const uint64_t stored = axisDistance[id];
		const uint64_t total = stored * stored + d * d;
		if ( total < bestSquaredDistance ) {
			nearestBest = id;
			bestSquaredDistance = total;
			squaredLimit = total > largestSquaredExtent ? total : largestSquaredExtent;
		}
	}
	cursor = following;
	return true;
}

/*
================
ProximityIndex::FindNearest

Four cursors walk out from the point, one step each per pass, until none makes progress; ties keep the
object found first.
================
*/
uint32_t ProximityIndex::FindNearest( ProximityCallback nearestFilter, void *userData, float x, float y, float maxRadius ) {
	if ( !BeginQuery( u"ProximityIndex::FindNearest" ) ) {
		return NONE;
	}
	x = ClampX( x );
	y = ClampY( y );
	nearestQx = Quantise( x );
	nearestQy = Quantise( y );
	const uint16_t ix = LowerBound( GetAxis( false ), x, static_cast<uint16_t>( nearestQx ) );
	const uint16_t iy = LowerBound( GetAxis( true ), y, static_cast<uint16_t>( nearestQy ) );
	nearestBest = NONE;
	bestSquaredDistance = UINT64_MAX;
	squaredLimit = UINT64_MAX;
	if ( maxRadius > 0.0f ) {
		const uint64_t q = Quantise( maxRadius );
		squaredLimit = q * q;
	}
	filter = nearestFilter;
	filterData = userData;
	cursorXBack = ix == NONE ? NONE : xList[ix].previous;
	cursorXForward = ix;
	cursorYBack = iy == NONE ? NONE : yList[iy].previous;
	cursorYForward = iy;
	ClearSet( setA );
	ClearSet( setB );
	bool progress = true;
	while ( progress ) {
		progress = false;
		if ( cursorXBack != NONE && NearestStep( false, false, cursorXBack ) ) {
			progress = true;
		}
		if ( cursorXForward != NONE && NearestStep( false, true, cursorXForward ) ) {
			progress = true;
		}
		if ( cursorYBack != NONE && NearestStep( true, false, cursorYBack ) ) {
			progress = true;
		}
		if ( cursorYForward != NONE && NearestStep( true, true, cursorYForward ) ) {
			progress = true;
		}
	}
	filter = nullptr;
	filterData = nullptr;
	querying = false;
	return nearestBest;
}

/*
================
ProximityIndex::FindNearestAmong

The walk's squared distance of an object is dx^2 + dy^2 between the quantised point and its nearest interval ends
(0 on an axis whose interval holds the point), and a cursor reaches an object's first end along an axis when that
end's distance d along it has d^2 within the limit, which is the radius's before the first find and then the larger
of the best distance and the largest squared extent. So the one nearest candidate is the walk's answer when both of
its first ends are within those limits; when none has its first ends within the radius's, the walk finds none. Equal
nearest candidates are ordered by the walk, and a nearest one beyond the radius may be met after a farther one raised
the limit: those searches are the walk's.
================
*/
uint32_t ProximityIndex::FindNearestAmong( const uint16_t *pairs, uint32_t count, ProximityCallback nearestFilter, void *userData,
										   float x, float y, float maxRadius ) {
	if ( !IsInitialised() || querying ) {
		return FindNearest( nearestFilter, userData, x, y, maxRadius );
	}
	const uint32_t qx = Quantise( ClampX( x ) );
	const uint32_t qy = Quantise( ClampY( y ) );
	uint64_t	   radiusLimit = UINT64_MAX;
	if ( maxRadius > 0.0f ) {
		const uint64_t q = Quantise( maxRadius );
		radiusLimit = q * q;
	}
	// per axis: the distance for the total, and the distance of the end a cursor meets first
	const auto axisDistances = []( uint32_t a, uint32_t b, uint32_t p, uint64_t &total, uint64_t &reach ) {
		const uint64_t da = a > p ? a - p : p - a;
		const uint64_t db = b > p ? b - p : p - b;
		reach = da < db ? da : db;
		total = ( a <= p && p <= b ) || ( b <= p && p <= a ) ? 0 : reach;
	};
	uint32_t best = NONE;
	uint64_t bestTotal = UINT64_MAX;
	uint64_t bestReach = 0; // the larger squared first-end distance of the best
	bool	 tied = false;
	bool	 anyWithinRadius = false;
	querying = true;
	for ( uint32_t i = 0; i < count; i++ ) {
		const uint16_t pair = pairs[i];
		if ( pair >= firstXMarker || ( pair & 1u ) != 0 ) {
			continue;
		}
		const uint16_t id = xList[pair].id;
		if ( id == NONE || ( nearestFilter != nullptr && !nearestFilter( id, userData ) ) ) {
			continue;
		}
		uint64_t tx, rx, ty, ry;
		axisDistances( xList[pair].coordinate, xList[pair + 1].coordinate, qx, tx, rx );
		axisDistances( yList[pair].coordinate, yList[pair + 1].coordinate, qy, ty, ry );
		const uint64_t reach = rx * rx > ry * ry ? rx * rx : ry * ry;
		anyWithinRadius = anyWithinRadius || reach <= radiusLimit;
		const uint64_t total = tx * tx + ty * ty;
		if ( total < bestTotal ) {
			best = id;
			bestTotal = total;
			bestReach = reach;
			tied = false;
		} else if ( total == bestTotal ) {
			tied = true;
		}
	}
	querying = false;
	if ( !anyWithinRadius ) {
		return NONE;
	}
	const uint64_t afterFind = bestTotal > largestSquaredExtent ? bestTotal : largestSquaredExtent;
	if ( tied || bestReach > radiusLimit || bestReach > afterFind ) {
		return FindNearest( nearestFilter, userData, x, y, maxRadius );
	}
	return best;
}

/*
================
ProximityIndex::AddToStateHash
================
*/
void ProximityIndex::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( usedSlots );
	if ( !IsInitialised() ) {
		return;
	}
	for ( uint16_t at = static_cast<uint16_t>( firstXMarker ); at != NONE; at = xList[at].next ) {
		if ( xList[at].id != NONE ) {
			hash.AddU32( xList[at].id );
		}
	}
}

/*
================
ProximityIndex::WriteOrder
================
*/
void ProximityIndex::WriteOrder( Q_ByteWriter &out ) const {
	out.WriteU32( usedSlots );
	for ( int32_t axis = 0; axis < 2; axis++ ) {
		const ProximityEntry *list = axis == 0 ? xList : yList;
		const uint32_t		  firstMarker = axis == 0 ? firstXMarker : firstYMarker;
		const uint32_t		  markers = axis == 0 ? xMarkers : yMarkers;
		out.WriteU32( IsInitialised() ? 2 * usedSlots + markers : 0 );
		if ( !IsInitialised() ) {
			continue;
		}
		for ( uint16_t at = static_cast<uint16_t>( firstMarker ); at != NONE; at = list[at].next ) {
			out.WriteU16( list[at].id );
			out.WriteU16( static_cast<uint16_t>( at >= firstMarker ? at - firstMarker : at & 1u ) );
		}
	}
	out.WriteFloat( largestWidth );
	out.WriteFloat( largestHeight );
	out.WriteU64( largestSquaredExtent );
	out.WriteU16( gridSpanX );
	out.WriteU16( gridSpanY );
}

/*
================
ProximityIndex::ReadOrder

The saved entries are matched to the filed ones by id (the low 16 bits of the handle each object is filed
under, one pair each) and end. The grid's cells are left as they are: their reads sort what they find.
================
*/
bool ProximityIndex::ReadOrder( Q_ByteReader &in, bool &applied ) {
	applied = false;
	uint32_t						   used = 0;
	std::vector<std::vector<uint32_t>> saved( 2 );
	if ( !in.ReadU32( used ) ) {
		return false;
	}
	for ( int32_t axis = 0; axis < 2; axis++ ) {
		uint32_t	   count = 0;
		const uint32_t limit = IsInitialised() ? 2 * maximumObjects + ( axis == 0 ? xMarkers : yMarkers ) : 0;
		if ( !in.ReadCountMax( count, limit, 4 ) ) {
			return false;
		}
		saved[axis].resize( count );
		for ( uint32_t &word : saved[axis] ) {
			if ( !in.ReadU32( word ) ) {
				return false;
			}
		}
	}
	float	 width0 = 0.0f, height0 = 0.0f;
	uint64_t extent = 0;
	uint16_t spanX = 0, spanY = 0;
	if ( !in.ReadFloat( width0 ) || !in.ReadFloat( height0 ) || !in.ReadU64( extent ) || !in.ReadU16( spanX ) || !in.ReadU16( spanY ) ||
		 !( width0 >= 0.0f && width0 <= 1e30f ) || !( height0 >= 0.0f && height0 <= 1e30f ) ) {
		return false;
	}
	if ( !IsInitialised() || used != usedSlots ) {
		return true;
	}
	// the filed pairs by id
	std::vector<uint16_t> pairOf( idCapacity, NONE );
	for ( uint32_t i = 0; i < usedSlots; i++ ) {
		const uint16_t p = freeSlots[i];
		const uint16_t id = xList[p].id;
		if ( id >= idCapacity || pairOf[id] != NONE ) {
			return true;
		}
		pairOf[id] = p;
	}
	std::vector<std::vector<uint16_t>> order( 2 );
	for ( int32_t axis = 0; axis < 2; axis++ ) {
		const ProximityEntry *list = axis == 0 ? xList : yList;
		const uint32_t		  firstMarker = axis == 0 ? firstXMarker : firstYMarker;
		const uint32_t		  markers = axis == 0 ? xMarkers : yMarkers;
		if ( saved[axis].size() != 2 * usedSlots + markers ) {
			return true;
		}
		std::vector<bool> seen( firstMarker + markers, false );
		for ( uint32_t word : saved[axis] ) {
			const uint16_t id = static_cast<uint16_t>( word & 0xFFFFu );
			const uint16_t which = static_cast<uint16_t>( word >> 16 );
			uint32_t	   entry = 0;
			if ( id == NONE ) {
				if ( which >= markers ) {
					return true;
				}
				entry = firstMarker + which;
			} else {
				if ( id >= idCapacity || pairOf[id] == NONE || which > 1 ) {
					return true;
				}
				entry = pairOf[id] + which;
			}
			if ( seen[entry] || ( !order[axis].empty() && list[order[axis].back()].coordinate > list[entry].coordinate ) ) {
				return true;
			}
			seen[entry] = true;
			order[axis].push_back( static_cast<uint16_t>( entry ) );
		}
		if ( order[axis].front() != firstMarker ) {
			return true;
		}
	}
	for ( int32_t axis = 0; axis < 2; axis++ ) {
		const Axis					 a = GetAxis( axis == 1 );
		const std::vector<uint16_t> &o = order[axis];
		for ( size_t i = 0; i < o.size(); i++ ) {
			ProximityEntry &e = a.list[o[i]];
			e.previous = i == 0 ? NONE : o[i - 1];
			e.next = i + 1 == o.size() ? NONE : o[i + 1];
			if ( e.previous == NONE || a.list[e.previous].coordinate != e.coordinate ) {
				a.firstAt[e.coordinate] = o[i];
			}
		}
	}
	for ( uint16_t at = static_cast<uint16_t>( firstYMarker ); at != NONE; at = yList[at].next ) {
		if ( yFirstAt[yList[at].coordinate] == at ) {
			RenumberTies( at );
		}
	}
	largestWidth = std::max( largestWidth, width0 );
	largestHeight = std::max( largestHeight, height0 );
	largestSquaredExtent = std::max( largestSquaredExtent, extent );
	gridSpanX = std::max( gridSpanX, spanX );
	gridSpanY = std::max( gridSpanY, spanY );
	applied = true;
	return true;
}
