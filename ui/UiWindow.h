#ifndef UI_UIWINDOW_H
#define UI_UIWINDOW_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_TextTable.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"
#include "ui/Q_Control.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_EffectControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_ModelViewControl.h"
#include "ui/Q_OptionListControl.h"
#include "ui/Q_ProgressBarControl.h"
#include "ui/Q_SliderControl.h"
#include "ui/Q_TableControl.h"
#include "ui/Q_TextControl.h"
#include "ui/Q_Tooltip.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/Q_ScreenTemplate.h"

/*
===============================================================================

	UiWindow

	The base of every screen and panel. A window is built from a screen
	template: it owns the controls made from the template's definitions (one
	typed list per control class, and a child list sorted by tag, largest
	first, that drawing walks from its head and input from its tail), copies
	of the template's control groups and input regions, and plays the
	template's timeline with its timed events. It keeps the keyboard focus,
	the mouse capture and the hovered control, routes the events the window
	manager gives it to its controls, and draws its controls: 3D controls at
	once through the interface model context, 2D parts queued for the
	interface renderer.

	Every input handler first drops the event while input is blocked (a
	timed event set it) or the window is disabled. The window refers to the
	template's definitions and events; the template cache keeps them while
	the window holds its handle.

===============================================================================
*/

struct UiControlGroup {
	int32_t				  GroupId = -1;
	int32_t				  Flag = 0;
	Q_ValueList<uint32_t> Members;
	float				  X = 0.0f, Y = 0.0f, Width = 0.0f, Height = 0.0f;

	UiControlGroup() { Members.Init( 32, 32 ); }
};

struct UiInputRegion {
	int32_t Id = 0;
	Q_Rect	Rect;
	uint8_t Disabled = 0;
};

// The interface camera the 3D controls place themselves with (set by each 3D pass).
struct InterfaceCamera {
	Q_Vector origin;
	Q_Vector right;
	Q_Vector up;
	Q_Vector forward;
};
extern InterfaceCamera g_InterfaceCamera;

// The sounds of the template actions; null entries do nothing.
struct InterfaceSoundServices {
	void ( *playSound )( int32_t soundId ) = nullptr; // at its definition's volume
	void ( *stopAllSounds )() = nullptr;			  // at once
};
extern InterfaceSoundServices g_InterfaceSoundServices;

typedef Q_List<Q_Control>::Node UiChildNode;

class UiWindow {
public:
	UiWindow();
	virtual ~UiWindow();
	UiWindow( const UiWindow & ) = delete;
	UiWindow &operator=( const UiWindow & ) = delete;

	// Creation
	virtual void				   Clear();
	virtual bool				   CreateFromTemplate( Q_ScreenTemplateHandle handle );
	virtual bool				   CreateFromTemplateCopy( const Q_ScreenTemplate &source );
	virtual bool				   Create( int32_t layout );
	virtual bool				   CreateByName( const Q_String &fileName );
	virtual bool				   CreateFromEmptyTemplate();
	virtual void				   RewindTimeline() { SetTimelinePosition( 0.0f ); }
	virtual void				   BuildFromTemplate();
	virtual void				   Unload();
	virtual Q_ScreenTemplate	  *GetTemplate() const { return Q_ScreenTemplateManager::Get( screenTemplate ); }
	virtual Q_ScreenTemplateHandle GetTemplateHandle() const { return screenTemplate; }
	virtual void				   SetLayoutId( int32_t layout ) { layoutId = layout; }
	virtual bool				   EnsureCreated();
	virtual bool				   IsCreated() const { return created; }
	virtual void				   Enable() { enabled = true; }
	virtual void				   Disable() { enabled = false; }
	virtual bool				   IsEnabled() const { return enabled; }
	virtual bool				   IsInputBlocked() const { return inputBlocked; }
	virtual bool				   AcceptsInput() const { return acceptsInput; }
	virtual bool				   IsDrawnLast() const { return drawnLast; }

	// Timeline
	virtual void StartTimeline();
	virtual void Update( uint32_t time );
	virtual void ApplyTimeline();
	virtual void StopTimeline();
	virtual bool IsTimelinePlaying() const { return timelinePlaying; }
	virtual void SkipToNextEvent();

	// Visibility and the controls
	virtual void			  Hide() { hidden = true; }
	virtual void			  Show() { hidden = false; }
	virtual bool			  IsHidden() const { return hidden; }
	virtual Q_Control		 *FindControl( int32_t id ) const;
	virtual Q_Control		 *GetControlFromNode( UiChildNode *node ) const { return node != nullptr ? node->data : nullptr; }
	virtual Q_Control		 *FindControlByUniqueId( int32_t uniqueId ) const;
	virtual void			  ShowAllControls();
	virtual void			  ShowControlsWithTag( int32_t tag );
	virtual void			  HideAllControls();
	virtual void			  HideControlsWithTag( int32_t tag );
	virtual void			  EnableAllControls();
	virtual void			  EnableControlsWithTag( int32_t tag );
	virtual void			  DisableAllControls();
	virtual void			  DisableControlsWithTag( int32_t tag );
	virtual void			  SetFocusOrder( Q_Control *control, int32_t order );
	virtual void			  SetFocusOrderAt( UiChildNode *node, int32_t order );
	virtual Q_Control		 *GetControlByFocusOrder( int32_t order ) const;
	virtual void			  SortControls();
	virtual void			  BindModelViewGroups();
	virtual void			  RenderModelViews();
	virtual void			  Draw( bool includeHidden );
	virtual void			  DrawTag( int32_t tag, bool includeHidden );
	virtual void			  UpdateLayout();
	virtual void			  SetTextTable( Q_TextTableHandle table );
	virtual Q_TextTableHandle GetTextTable() const { return textTable; }
	virtual int32_t			  GetFocusableCount() const;
	virtual Q_Control		 *GetFirstFocusControl() const;
	virtual Q_Control		 *GetLastFocusControl() const;
	virtual Q_Control		 *GetNextFocusControl( int32_t order ) const;
	virtual Q_Control		 *GetPreviousFocusControl( int32_t order ) const;
	virtual void			  ClearFocusOrder();

	// Tooltips
	virtual void						  DrawTooltip();
	virtual void						  UpdateTooltip( uint32_t time );
	virtual void						  ShowTooltip( int32_t tooltipId );
	virtual void						  HideTooltip();
	virtual Q_Tooltip					 *FindTooltip( int32_t tooltipId );
	virtual Q_Tooltip					 *GetTooltipFromNode( Q_ValueList<Q_Tooltip>::Node *node );
	virtual uint32_t					  GetTooltipCount() const { return tooltips.GetCount(); }
	virtual Q_ValueList<Q_Tooltip>::Node *AddTooltip();
	virtual void						  RemoveTooltipAt( Q_ValueList<Q_Tooltip>::Node *node );
	virtual void						  SetTooltipsEnabled( bool on ) { tooltipsEnabled = on; }
	virtual bool						  AreTooltipsEnabled() const { return tooltipsEnabled; }

	// Focus and capture
	virtual void	   SetFocus( Q_Control *control );
	virtual void	   KillFocus();
	virtual Q_Control *GetFocus() const { return focusControl; }
	virtual void	   SetCapture( Q_Control *control );
	virtual void	   ReleaseCapture();
	virtual Q_Control *GetCapture() const { return captureControl; }

	virtual void			SetTimelineDuration( uint32_t ms ) { timelineDuration = ms; }
	virtual uint32_t		GetTimelineDuration() const { return timelineDuration; }
	virtual void			SetTimelinePosition( float position );
	virtual float			GetTimelinePosition() const { return timelinePosition; }
	virtual void			EnableInputRegion( int32_t id );
	virtual void			DisableInputRegion( int32_t id );
	// True without input regions; otherwise inside an enabled region, edges included.
	virtual bool			HitTest( float x, float y ) const;
	virtual UiControlGroup *FindControlGroup( int32_t groupId );
	virtual void			OnTimedEvent( const TimedEvent &event );
	virtual void			OnGroupTextSize( Q_Control *control, float size );
	virtual void			OnInit() {}
	virtual void			OnExit() {}
	virtual void			OnCommand( int32_t, Q_Control *, uint32_t ) {}

	// Input from the window manager (screen units)
	virtual bool OnLeftButtonDown( float x, float y, uint32_t modifiers );
	virtual void OnLeftButtonUp( float x, float y, uint32_t modifiers );
	virtual bool OnLeftDoubleClick( float x, float y, uint32_t modifiers );
	virtual bool OnMiddleButtonDown( float x, float y, uint32_t modifiers );
	virtual void OnMiddleButtonUp( float x, float y, uint32_t modifiers );
	virtual bool OnMiddleDoubleClick( float x, float y, uint32_t modifiers );
	virtual bool OnRightButtonDown( float x, float y, uint32_t modifiers );
	virtual bool OnRightButtonUp( float x, float y, uint32_t modifiers );
	virtual bool OnRightDoubleClick( float x, float y, uint32_t modifiers );
	virtual void OnMouseMove( float x, float y, uint32_t modifiers );
	virtual void OnMouseWheel( int32_t amount );
	virtual bool OnChar( uint16_t character );
	virtual void OnBackspaceKey( uint32_t modifiers );
	virtual void OnDeleteKey( uint32_t modifiers );
	virtual void OnHomeKey( uint32_t modifiers );
	virtual void OnEndKey( uint32_t modifiers );
	virtual void OnInsertKey( uint32_t modifiers );
	virtual bool OnReturnKey( uint32_t modifiers );
	virtual void OnReturnKeyUp();
	virtual bool OnEscapeKey( uint32_t modifiers );
	virtual void OnTabKey( uint32_t modifiers );
	virtual void OnLeftArrowKey( uint32_t modifiers );
	virtual void OnRightArrowKey( uint32_t modifiers );
	virtual void OnUpArrowKey( uint32_t modifiers );
	virtual void OnDownArrowKey( uint32_t modifiers );
	virtual void OnCutKey();
	virtual void OnCopyKey();
	virtual void OnPasteKey();
	virtual void OnSelectAllKey();
	virtual void SkipTimeline() { SkipToNextEvent(); }
	virtual void OnMouseLeaveWindow();

	// Building (the lists of the control classes that exist)
	virtual UiChildNode *AddImageControl();
	virtual UiChildNode *AddButtonControl();
	virtual UiChildNode *AddTextControl();
	virtual UiChildNode *AddEditControl();
	virtual UiChildNode *AddListControl();
	virtual UiChildNode *AddTableControl();
	virtual UiChildNode *AddComboControl();
	virtual UiChildNode *AddCheckBoxControl();
	virtual UiChildNode *AddOptionListControl();
	virtual UiChildNode *AddProgressBarControl();
	virtual UiChildNode *AddSliderControl();
	virtual UiChildNode *AddModelViewControl();
	virtual UiChildNode *AddEffectControl();
	virtual void		 RemoveControlAt( UiChildNode *node );
	virtual void		 RemoveControl( Q_Control *control );
	virtual void		 ReloadTexts();
	virtual void		 FocusNextControl();
	virtual void		 FocusPreviousControl();
	virtual void		 DrawControls();
	virtual void		 DrawAllControls();
	virtual void		 DrawControlsWithTag( int32_t tag );
	virtual void		 DrawAllControlsWithTag( int32_t tag );
	virtual void		 Draw3DControls();
	virtual void		 DrawAll3DControls();
	virtual void		 Draw3DControlsWithTag( int32_t tag );
	virtual void		 DrawAll3DControlsWithTag( int32_t tag );
	virtual void		 DestroyImageControl( Q_Control *control );
	virtual void		 DestroyButtonControl( Q_Control *control );
	virtual void		 DestroyTextControl( Q_Control *control );
	virtual void		 DestroyEditControl( Q_Control *control );
	virtual void		 DestroyListControl( Q_Control *control );
	virtual void		 DestroyTableControl( Q_Control *control );
	virtual void		 DestroyComboControl( Q_Control *control );
	virtual void		 DestroyCheckBoxControl( Q_Control *control );
	virtual void		 DestroyOptionListControl( Q_Control *control );
	virtual void		 DestroyProgressBarControl( Q_Control *control );
	virtual void		 DestroySliderControl( Q_Control *control );
	virtual void		 DestroyModelViewControl( Q_Control *control );
	virtual void		 DestroyEffectControl( Q_Control *control );

	// Runs template actions against this window.
	void RunActions( const Q_ValueList<UiAction> &actions );
	// The next Update counts as no time passed (the window manager's push sets it).
	void RestartClock() { restartClock = true; }

	int32_t							   GetLayoutId() const { return layoutId; }
	void							   SetDrawnLast( bool on ) { drawnLast = on; }
	void							   SetAcceptsInput( bool on ) { acceptsInput = on; }
	Q_Control						  *GetHoveredControl() const { return hoveredControl; }
	const Q_List<Q_Control>			  &GetChildren() const { return children; }
	const Q_ValueList<Q_ImageControl> &GetImageControls() const { return imageControls; }
	Q_ValueList<Q_EditControl>		  &GetEditControls() { return editControls; }
	Q_ValueList<Q_ListControl>		  &GetListControls() { return listControls; }
	Q_ValueList<Q_TableControl>		  &GetTableControls() { return tableControls; }
	Q_ValueList<Q_ComboControl>		  &GetComboControls() { return comboControls; }
	Q_ValueList<Q_ModelViewControl>	  &GetModelViewControls() { return modelViewControls; }
	Q_Tooltip						  *GetCurrentTooltip() const { return currentTooltip; }
	Q_ValueList<UiControlGroup>		  &GetControlGroups() { return groups; }
	Q_ValueList<UiInputRegion>		  &GetInputRegions() { return regions; }

protected:
	// The guard of every input handler: false while input is blocked or the window is disabled.
	bool		 Admits() const { return !inputBlocked && enabled; }
	// The focus control when usable; a disabled or transparent one is forgotten.
	Q_Control	*UsableFocus();
	UiChildNode *FindChildNode( const Q_Control *control ) const;
	// The front-most candidate (not disabled, not transparent) under the point.
	Q_Control	*CandidateAt( float x, float y ) const;
	bool		 Press( float x, float y, uint32_t modifiers, bool ( Q_Control::*op )( float, float, uint32_t ) );
	bool		 ReleaseToCapture( float x, float y, uint32_t modifiers, void ( Q_Control::*op )( float, float, uint32_t ) );
	uint32_t	 DrawPass( bool threeD, bool includeHidden, bool byTag, int32_t tag );
	void		 Draw3DPass( bool includeHidden, bool byTag, int32_t tag );
	void		 AdvanceTimeline( uint32_t elapsed );
	void		 ForgetControl( const Q_Control *control );
	// The group's rectangle from its members; false without width or height.
	bool		 ComputeGroupBounds( UiControlGroup &group ) const;

	Q_ScreenTemplateHandle			  screenTemplate;
	bool							  hidden;
	bool							  tooltipsEnabled;
	Q_TextTableHandle				  textTable;
	Q_Control						 *focusControl;
	Q_Control						 *captureControl;
	Q_Control						 *hoveredControl;
	uint32_t						  timelineDuration;
	bool							  timelinePlaying;
	uint32_t						  timelineStartTime;
	uint32_t						  lastUpdateTime;
	bool							  restartClock; // the next Update counts as no time passed
	float							  timelinePosition;
	float							  previousPosition;
	bool							  inputBlocked;
	bool							  acceptsInput;
	bool							  noSkip;
	int32_t							  layoutId;
	bool							  enabled;
	bool							  drawnLast;
	bool							  created;
	Q_List<Q_Control>				  children;
	Q_ValueList<Q_ImageControl>		  imageControls;
	Q_ValueList<Q_ButtonControl>	  buttonControls;
	Q_ValueList<Q_TextControl>		  textControls;
	Q_ValueList<Q_EditControl>		  editControls;
	Q_ValueList<Q_ListControl>		  listControls;
	Q_ValueList<Q_TableControl>		  tableControls;
	Q_ValueList<Q_ComboControl>		  comboControls;
	Q_ValueList<Q_CheckBoxControl>	  checkBoxControls;
	Q_ValueList<Q_OptionListControl>  optionListControls;
	Q_ValueList<Q_ProgressBarControl> progressBarControls;
	Q_ValueList<Q_SliderControl>	  sliderControls;
	Q_ValueList<Q_ModelViewControl>	  modelViewControls;
	Q_ValueList<Q_EffectControl>	  effectControls;
	Q_ValueList<Q_Tooltip>			  tooltips;
	Q_Tooltip						 *currentTooltip;
	Q_ValueList<UiControlGroup>		  groups;
	Q_ValueList<UiInputRegion>		  regions;
};

#endif
