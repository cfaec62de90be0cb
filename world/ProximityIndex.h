#ifndef WORLD_PROXIMITYINDEX_H
#define WORLD_PROXIMITYINDEX_H

#include <cstdint>

class BaseObject;
class Q_ByteReader;
class Q_ByteWriter;
class StateHash;

/*
===============================================================================

	ProximityIndex

	Sweep and prune on the ground plane: every indexed object has an interval
	along x and along y, quantised to 16 bits, whose ends are kept in two
	sorted doubly linked lists threaded through fixed arrays, with marker
	entries every bucket that bound the search for a coordinate. An end goes
	before other ends of the same coordinate when it is linked.

	Queries report by callback (id, user data); for QueryRect and QueryPoint
	the result means "go on" and ends the query when false and the stop flag
	is set; for FindNearest it accepts the object as a candidate (a null
	filter accepts all). Results depend only on the indexed data and the
	order of calls: the index is simulation state.

	Nothing is allocated after Init. The queries share the index's scratch
	sets, so a query started from a callback on the same index is fatal.

===============================================================================
*/

struct ProximityEntry {
	uint16_t id;		 // the object's id; NONE for a marker
	uint16_t coordinate; // quantised coordinate of this end
	uint16_t previous;	 // previous entry in coordinate order; NONE at the start
	uint16_t next;		 // next entry; NONE at the end
};

typedef bool ( *ProximityCallback )( uint32_t id, void *userData );

class ProximityIndex {
public:
	static constexpr uint16_t NONE = 0xFFFF;

	ProximityIndex();
	~ProximityIndex();
	ProximityIndex( const ProximityIndex & ) = delete;
	ProximityIndex &operator=( const ProximityIndex & ) = delete;

	// Sets the index up over x in [0, width], y in [0, height]; ids are below idCapacity.
	// False, the index left empty, when the sizes do not fit 16-bit entry links.
	bool Init( float width, float height, float bucketSize, uint32_t idCapacity, uint32_t maximumObjects );
	// Frees the arrays and clears every field.
	void Reset();

	// Files object under id (the low 16 bits of its handle); false when full or the id is out of range.
	bool Insert( BaseObject *object, uint32_t id );
	// Unfiles object; nothing when it is not indexed.
	void Remove( BaseObject *object );
	// Re-files object after it moved or changed size; nothing when it is not indexed.
	void Update( BaseObject *object );
	// Remove( object ) followed at once by Insert( object, id ), when the object is filed and its ends keep their
	// coordinates; false, nothing done, otherwise.
	bool Refile( BaseObject *object, uint32_t id );

	// Every object overlapping the rectangle (corners in any order), each once.
	void	 QueryRect( ProximityCallback callback, void *userData, const float rect[4], bool stop );
	// The objects with an x end before x and one at or after it, and the same in y.
	void	 QueryPoint( ProximityCallback callback, void *userData, float x, float y, bool stop );
	// The id of the accepted object nearest to ( x, y ), within radius when above 0; NONE when none.
	uint32_t FindNearest( ProximityCallback filter, void *userData, float x, float y, float radius = 0.0f );
	// FindNearest's answer when the filter can accept only the objects filed at the given pairs (the others of the
	// index it must reject): from the candidates' distances alone, unless equally near candidates or the radius
	// leave it to the walk's order, when it is FindNearest's own.
	uint32_t FindNearestAmong( const uint16_t *pairs, uint32_t count, ProximityCallback filter, void *userData, float x, float y,
							   float radius = 0.0f );

	// Used slots, then the ids in x-list order.
	void AddToStateHash( StateHash &hash ) const;

	// The order of both lists for a saved game: the used slots, per list its entries in list order (an object's
	// end as its id and end 0 or 1, a marker as NONE and its number), then the largest extents. Ends of equal
	// coordinates keep the order their history gave them, which filing the objects again does not make.
	void WriteOrder( Q_ByteWriter &out ) const;
	// Reads what WriteOrder wrote; false when it is malformed (nothing changes then). When it names exactly the
	// ends filed now, in an order their coordinates keep, the lists take that order (the y ties numbered again,
	// the largest extents raised to the saved ones) and applied is true; otherwise the lists stay as they are.
	bool ReadOrder( Q_ByteReader &in, bool &applied );

	bool				  IsInitialised() const { return xList != nullptr; }
	uint32_t			  GetUsedSlots() const { return usedSlots; }
	uint32_t			  GetMaximumObjects() const { return maximumObjects; }
	uint32_t			  GetIdCapacity() const { return idCapacity; }
	uint32_t			  GetXMarkers() const { return xMarkers; }
	uint32_t			  GetYMarkers() const { return yMarkers; }
	uint32_t			  GetQuantisedXSpacing() const { return quantisedXSpacing; }
	float				  GetLargestWidth() const { return largestWidth; }
	float				  GetLargestHeight() const { return largestHeight; }
	const ProximityEntry *GetXList() const { return xList; }
	const ProximityEntry *GetYList() const { return yList; }
	uint32_t			  GetFirstXMarker() const { return firstXMarker; }
	uint32_t			  GetFirstYMarker() const { return firstYMarker; }
	// The first entry of the x (or y) list with coordinate c; NONE when none has it.
	uint16_t			  GetFirstEntryAt( bool y, uint16_t c ) const { return ( y ? yFirstAt : xFirstAt )[c]; }
	uint32_t			  GetGridColumns() const { return gridColumns; }
	uint32_t			  GetGridRows() const { return gridRows; }
	// v clamped into [0, 65535 steps] and rounded to the nearest step.
	uint16_t			  Quantise( float v ) const;

private:
	// The quantised range of a rectangle query along one axis, and that range widened by the largest size.
	struct Range {
		uint16_t low;
		uint16_t high;
		uint16_t wideLow;
		uint16_t wideHigh;
	};
	struct Axis {
		ProximityEntry *list;
		uint32_t		markers;
		uint32_t		firstMarker;
		uint32_t		lastMarker;
		float			inverseSpacing;
		uint32_t		quantisedSpacing;
		float			size;
		uint32_t	   *counts;		 // object ends per bucket of about quantisedSpacing, for choosing the walked list
		uint32_t		bucketScale; // 2^32 / quantisedSpacing: the bucket of c is c * bucketScale >> 32
		uint16_t	   *firstAt;	 // per coordinate: the first entry of the list with it, NONE when none
	};

	uint32_t		  idCapacity;
	uint32_t		  maximumObjects;
	float			  width;
	float			  height;
	float			  largestWidth;
	float			  largestHeight;
	float			  step;
	float			  halfStep;
	float			  inverseStep;
	float			  xSpacing;
	float			  ySpacing;
	float			  inverseXSpacing;
	float			  inverseYSpacing;
	uint32_t		  quantisedXSpacing;
	uint32_t		  quantisedYSpacing;
	uint32_t		  xBucketScale;
	uint32_t		  yBucketScale;
	uint32_t		  xMarkers;
	uint32_t		  yMarkers;
	uint32_t		  usedSlots;
	uint32_t		  firstXMarker;
	uint32_t		  lastXMarker;
	uint32_t		  firstYMarker;
	uint32_t		  lastYMarker;
	uint16_t		 *freeSlots;
	ProximityEntry	 *xList;
	ProximityEntry	 *yList;
	uint16_t		  nearestBest;
	uint16_t		  cursorXBack;
	uint16_t		  cursorXForward;
	uint16_t		  cursorYBack;
	uint16_t		  cursorYForward;
	uint32_t		  nearestQx;
	uint32_t		  nearestQy;
	uint64_t		  bestSquaredDistance; // 64 bits: two squared 16-bit distances overflow 32
	uint64_t		  squaredLimit;
	uint64_t		  largestSquaredExtent;
	uint32_t		  bitSetWords;
	uint32_t		 *setA;
	uint32_t		 *setB;
	uint16_t		 *axisDistance;
	uint32_t		 *xCounts;
	uint32_t		 *yCounts;
	uint64_t		 *forwardFound; // query scratch: sort keys of the entries to report, in two halves
	uint32_t		 *yTies;		// per y entry: increasing along each run of equal coordinates
	ProximityCallback filter;
	void			 *filterData;
	bool			  querying;
	uint16_t		  removedPair;	  // the pair last freed, which the next insert takes
	uint16_t		  removedNear[4]; // an entry beside each of its ends when it was freed (x, x, y, y)
	uint32_t		  cellShift;	  // a quantised coordinate c lies in grid column or row c >> cellShift
	uint32_t		  gridColumns;
	uint32_t		  gridRows;
	uint16_t		  gridSpanX; // the largest quantised span filed along x: the grid's reach below a query
	uint16_t		  gridSpanY;
	uint16_t		 *cellHeads; // per cell: the first filed pair / 2, NONE when empty
	uint16_t		 *slotNext;	 // per pair / 2: the next pair / 2 of its cell
	uint16_t		 *slotPrevious;
	uint32_t		 *slotCell; // per pair / 2: its cell
	uint16_t		 *xFirstAt; // per quantised coordinate: the first x entry of it, NONE when none
	uint16_t		 *yFirstAt;

	void	 Clear();
	void	 InitGrid();
	uint32_t CellOf( uint16_t pair );
	void	 FileInCell( uint16_t pair, uint32_t cell );
	void	 UnfileFromCell( uint16_t pair );
	// The grid columns and rows a rectangle query reads: from the cells of its lower ranges less the largest spans
	// filed to those of its upper ranges.
	struct CellSpan {
		uint32_t firstColumn;
		uint32_t lastColumn;
		uint32_t firstRow;
		uint32_t lastRow;
	};
	bool		QueryGrid( ProximityCallback callback, void *userData, const Range &xr, const Range &yr, const CellSpan &span,
						   bool stop );
	void		QueryPointGrid( ProximityCallback callback, void *userData, const Range &xr, const Range &yr, bool stop );
	void		Keep( uint16_t entry, const Range &yr, uint32_t &forwardCount, uint32_t &backwardCount );
	void		SetBucketSize( float bucketSize );
	void		InitFreeSlots();
	bool		InitLists();
	Axis		GetAxis( bool y ) const;
	float		ClampX( float v ) const;
	float		ClampY( float v ) const;
	void		GetInterval( const BaseObject *object, uint16_t q[4], float &fullWidth, float &fullHeight ) const;
	void		GrowLargest( float fullWidth, float fullHeight );
	void		Link( const Axis &axis, uint16_t entry );
	void		LinkFrom( const Axis &axis, uint16_t entry, uint16_t start );
	void		LinkPair( uint16_t pair, const Axis *const axes[4], const uint16_t *near, float fullWidth, float fullHeight,
						  bool file );
	uint16_t	LinkStart( const Axis &axis, uint16_t near, uint16_t pair ) const;
	static bool EndsInPlace( const ProximityEntry *list, uint16_t p0, uint32_t firstMarker );
	static bool ToRunHead( ProximityEntry *list, uint16_t *firstAt, uint16_t firstMarker, uint16_t entry );
	static void Unlink( const Axis &axis, uint16_t entry );
	static void Linked( const Axis &axis, uint16_t entry );
	static void InsertBefore( const Axis &axis, uint16_t entry, uint16_t before );
	static void InsertAfter( const Axis &axis, uint16_t entry, uint16_t after );
	void		MoveEnd( const Axis &axis, uint16_t entry, uint16_t c );
	uint16_t	LowerBound( const Axis &axis, float v, uint16_t q ) const;
	bool		BeginQuery( const char16_t *function );
	void		ClearSet( uint32_t *set ) const;
	static bool InSet( const uint32_t *set, uint32_t id ) { return ( set[id >> 5] >> ( id & 31 ) ) & 1u; }
	static void AddToSet( uint32_t *set, uint32_t id ) { set[id >> 5] |= 1u << ( id & 31 ); }
	static void RemoveFromSet( uint32_t *set, uint32_t id ) { set[id >> 5] &= ~( 1u << ( id & 31 ) ); }
	bool		NearestStep( bool yAxis, bool forward, uint16_t &cursor );
	static bool Passes( const ProximityEntry *list, const Range &range, uint16_t entry );
	uint32_t	Bucket( const Axis &axis, uint16_t c ) const;
	void		Count( const Axis &axis, uint16_t c, int32_t change );
	uint32_t	CountWalked( const Axis &axis, const Range &range ) const;
	bool		QueryAlongY( ProximityCallback callback, void *userData, float y0, const Range &xr, const Range &yr, bool stop );
	bool		QueryAlongX( ProximityCallback callback, void *userData, float x0, const Range &xr, const Range &yr, bool stop );
	bool		QueryAlongBoth( ProximityCallback callback, void *userData, float x0, float y0, const Range &xr, const Range &yr,
								bool stop );
	bool		ReportInListOrder( ProximityCallback callback, void *userData, uint64_t *keys, uint32_t count, bool stop );
	uint64_t	SortKey( uint16_t entry, bool backward ) const;
	void		AssignTie( uint16_t entry );
	void		AssignHeadTie( uint16_t entry );
	void		RenumberTies( uint16_t entry );
};

#endif
