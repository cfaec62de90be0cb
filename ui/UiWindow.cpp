/*
 * Runs one interface screen: it builds controls, groups, input regions and tooltips from a screen
 * template, plays the screen's timeline, routes mouse and keys, and draws. The controls live by
 * value in one list per class, while children holds pointers to them in a single order shared by
 * drawing, searching and hit testing. CreateFromTemplate fills the lists, Update advances timeline
 * and tooltip, and Draw queues the 3D controls before the 2D ones. Focus, capture, hover and the
 * current tooltip are plain pointers into these lists, so removing an element has to clear them
 * first. Unload gives the resources back, and EnsureCreated builds the screen again from its
 * layout id.
 */
#include "ui/UiWindow.h"

#include <vector>

#include "base/Q_Math.h"
#include "base/Q_Timing.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "ui/InterfaceRenderer.h"
#include "ui/WindowManager.h"

// Rewritten by Draw3DPass at each call from the view then in force, so its contents belong to the
// window drawn last.
InterfaceCamera		   g_InterfaceCamera;
// The callbacks may be unset; RunActions tests each one before calling it.
InterfaceSoundServices g_InterfaceSoundServices;

void Q_RunActions( UiWindow &window, const Q_ValueList<UiAction> &actions ) {
	window.RunActions( actions );
}

UiWindow::UiWindow()
	: screenTemplate( nullptr ), hidden( false ), tooltipsEnabled( true ), textTable( nullptr ), focusControl( nullptr ),
	  captureControl( nullptr ), hoveredControl( nullptr ), timelineDuration( 0 ), timelinePlaying( false ),
	  timelineStartTime( 0 ), lastUpdateTime( 0 ), restartClock( true ), timelinePosition( 0.0f ),
	  previousPosition( 0.0f ), inputBlocked( false ), acceptsInput( true ), noSkip( false ), layoutId( -1 ),
	  enabled( true ), drawnLast( false ), created( false ), children( 1, 1 ), currentTooltip( nullptr ) {
	// The block sizes have to be set before Clear runs, because Clear reads them back from each
	// list to initialise it again.
	imageControls.Init( 1, 1 );
	buttonControls.Init( 1, 1 );
	textControls.Init( 1, 1 );
	editControls.Init( 1, 1 );
	listControls.Init( 1, 1 );
	tableControls.Init( 1, 1 );
	comboControls.Init( 1, 1 );
	checkBoxControls.Init( 1, 1 );
	optionListControls.Init( 1, 1 );
	progressBarControls.Init( 1, 1 );
	sliderControls.Init( 1, 1 );
	modelViewControls.Init( 1, 1 );
	effectControls.Init( 1, 1 );
	tooltips.Init( 1, 1 );
	groups.Init( 1, 1 );
	regions.Init( 1, 1 );
	// Sets the remaining state to its defaults. The layout id, enabled, drawnLast and created are
	// not touched by Clear, so the initialiser list has to give them their values.
	Clear();
}

/*
================
UiWindow::~UiWindow

Frees the lists with their controls; the template and the resources were given back by Unload. The text
table the window holds is released.
================
*/
UiWindow::~UiWindow() {
	if ( textTable != nullptr ) {
		Q_TextTable::Release( textTable );
		textTable = nullptr;
	}
	// The child nodes point at elements of the typed lists below, so the pointers go before the
	// objects.
	children.RemoveAll();
	imageControls.Clear();
	buttonControls.Clear();
	textControls.Clear();
	editControls.Clear();
	listControls.Clear();
	tableControls.Clear();
	comboControls.Clear();
	checkBoxControls.Clear();
	optionListControls.Clear();
	progressBarControls.Clear();
	sliderControls.Clear();
	modelViewControls.Clear();
	effectControls.Clear();
	tooltips.Clear();
	groups.Clear();
	regions.Clear();
}

/*
================
UiWindow::Clear

The controls, groups and regions go with every reference to them; the layout id, enabled, drawn last and
created stay. A clear of the manager's capture window ends that capture too.
================
*/
void UiWindow::Clear() {
	children.Init( children.GetFirstBlockSize(), children.GetLaterBlockSize() );
	imageControls.Reinitialize( imageControls.GetFirstBlockSize(), imageControls.GetLaterBlockSize() );
	buttonControls.Reinitialize( buttonControls.GetFirstBlockSize(), buttonControls.GetLaterBlockSize() );
	textControls.Reinitialize( textControls.GetFirstBlockSize(), textControls.GetLaterBlockSize() );
	editControls.Reinitialize( editControls.GetFirstBlockSize(), editControls.GetLaterBlockSize() );
	listControls.Reinitialize( listControls.GetFirstBlockSize(), listControls.GetLaterBlockSize() );
	tableControls.Reinitialize( tableControls.GetFirstBlockSize(), tableControls.GetLaterBlockSize() );
	comboControls.Reinitialize( comboControls.GetFirstBlockSize(), comboControls.GetLaterBlockSize() );
	checkBoxControls.Reinitialize( checkBoxControls.GetFirstBlockSize(), checkBoxControls.GetLaterBlockSize() );
	optionListControls.Reinitialize( optionListControls.GetFirstBlockSize(), optionListControls.GetLaterBlockSize() );
	progressBarControls.Reinitialize( progressBarControls.GetFirstBlockSize(), progressBarControls.GetLaterBlockSize() );
	sliderControls.Reinitialize( sliderControls.GetFirstBlockSize(), sliderControls.GetLaterBlockSize() );
	modelViewControls.Reinitialize( modelViewControls.GetFirstBlockSize(), modelViewControls.GetLaterBlockSize() );
	effectControls.Reinitialize( effectControls.GetFirstBlockSize(), effectControls.GetLaterBlockSize() );
	tooltips.Reinitialize( tooltips.GetFirstBlockSize(), tooltips.GetLaterBlockSize() );
	currentTooltip = nullptr;
	groups.Reinitialize( groups.GetFirstBlockSize(), groups.GetLaterBlockSize() );
	regions.Reinitialize( regions.GetFirstBlockSize(), regions.GetLaterBlockSize() );
	// Has to be tested before captureControl is cleared below; afterwards nothing would tell that
	// the manager's capture came from here.
	if ( captureControl != nullptr && g_CaptureWindow == this ) {
		g_CaptureWindow = nullptr;
	}
	// Both handles are dropped without a release. A caller that still holds a reference through
	// them has to save them first, as CreateFromTemplate does.
	screenTemplate = nullptr;
	textTable = nullptr;
	focusControl = nullptr;
	captureControl = nullptr;
	hoveredControl = nullptr;
	hidden = false;
	tooltipsEnabled = true;
	timelineDuration = 0;
	timelinePlaying = false;
	timelineStartTime = 0;
	lastUpdateTime = 0;
	restartClock = true;
	timelinePosition = 0.0f;
	previousPosition = 0.0f;
	inputBlocked = false;
	acceptsInput = true;
	noSkip = false;
}

/*
================
UiWindow::CreateFromTemplate

The handle given is built from before the one held is released, so rebuilding from the same template keeps
it alive. The text table the window held is released after the new one is acquired.
================
*/
bool UiWindow::CreateFromTemplate( Q_ScreenTemplateHandle handle ) {
	// Clear sets both members to null, so the old handles are saved here for the release at the
	// end.
	const Q_ScreenTemplateHandle old = screenTemplate;
	const Q_TextTableHandle		 oldTable = textTable;
	Clear();
	// Without a template the window is left empty, and the old references are still given back.
	if ( handle == nullptr ) {
		if ( old != nullptr ) {
			Q_ScreenTemplateManager::ReleaseTemplate( old );
		}
		if ( oldTable != nullptr ) {
			Q_TextTable::Release( oldTable );
		}
		return false;
	}
	screenTemplate = handle;
	BuildFromTemplate();
	// The Add methods sort before the new control has its definition. This is the first sort with
	// all definitions in place.
	SortControls();
	// Members are looked up by unique id among the children, so all controls have to exist by now.
	BindModelViewGroups();
	created = true;
	if ( old != nullptr ) {
		Q_ScreenTemplateManager::ReleaseTemplate( old );
	}
	if ( oldTable != nullptr ) {
		Q_TextTable::Release( oldTable );
	}
	return true;
}

bool UiWindow::CreateFromTemplateCopy( const Q_ScreenTemplate &source ) {
	return CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( source ) );
}

// A negative layout gives a null template, which empties the window and returns false. The id is
// stored in any case, and EnsureCreated uses it to build the window again after Unload.
bool UiWindow::Create( int32_t layout ) {
	layoutId = layout;
	return CreateFromTemplate( layout >= 0 ? Q_ScreenTemplateManager::GetTemplate( static_cast<uint32_t>( layout ) ) : nullptr );
}

// The layout id is not changed here. A window whose layoutId is still -1 can't be rebuilt by
// EnsureCreated after an Unload and has to be created by name again.
bool UiWindow::CreateByName( const Q_String &fileName ) {
	return CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateByName( fileName ) );
}

// The local template ends with this function; the window holds the handle of the copy made from
// it.
bool UiWindow::CreateFromEmptyTemplate() {
	Q_ScreenTemplate empty;
	return CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( empty ) );
}

/*
================
UiWindow::BuildFromTemplate

Lists sized to the template's counts; a definition list whose control class does not exist yet is skipped.
================
*/
void UiWindow::BuildFromTemplate() {
	Q_ScreenTemplate *t = GetTemplate();
	if ( t == nullptr ) {
		return;
	}
	Q_TextTableHandle table = nullptr;
	// A negative id means that the screen has no text table; SetTextTable then stores null and
	// reloads nothing.
	if ( t->TextTableId >= 0 ) {
		table = Q_TextTable::Acquire( static_cast<uint32_t>( t->TextTableId ) );
	}
	SetTextTable( table );
	// Has to come before the lists are initialised again, because that drops the controls.
	// Straight after Clear there are none left to visit.
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->ReleaseResources();
	}
	// An empty definition list still gets a block size of 1, the smallest the window uses.
	const auto size = []( uint32_t n ) { return n > 0 ? n : 1u; };
	// The first block is sized to hold all the template's controls; controls added later are
	// allocated one at a time.
	children.Init( size( t->GetControlCount() ), 1 );
	imageControls.Reinitialize( size( t->Images.Used.GetCount() ), 1 );
	buttonControls.Reinitialize( size( t->Buttons.Used.GetCount() ), 1 );
	textControls.Reinitialize( size( t->Texts.Used.GetCount() ), 1 );
	editControls.Reinitialize( size( t->Edits.Used.GetCount() ), 1 );
	listControls.Reinitialize( size( t->Lists.Used.GetCount() ), 1 );
	tableControls.Reinitialize( size( t->Tables.Used.GetCount() ), 1 );
	comboControls.Reinitialize( size( t->Combos.Used.GetCount() ), 1 );
	checkBoxControls.Reinitialize( size( t->CheckBoxes.Used.GetCount() ), 1 );
	optionListControls.Reinitialize( size( t->OptionLists.Used.GetCount() ), 1 );
	progressBarControls.Reinitialize( size( t->ProgressBars.Used.GetCount() ), 1 );
	sliderControls.Reinitialize( size( t->Sliders.Used.GetCount() ), 1 );
	modelViewControls.Reinitialize( size( t->ModelViews.Used.GetCount() ), 1 );
	effectControls.Reinitialize( size( t->Effects.Used.GetCount() ), 1 );
	tooltips.Reinitialize( size( t->Tooltips.Used.GetCount() ), 1 );
	currentTooltip = nullptr;
	groups.Reinitialize( size( t->ControlGroups.GetCount() ), 1 );
	regions.Reinitialize( size( t->InputRegions.GetCount() ), 1 );

	// The window works on its own groups and regions: ComputeGroupBounds overwrites the rectangle,
	// and the region calls change Disabled, without writing to the template.
	for ( Q_ValueList<ControlGroup>::Node *n = t->ControlGroups.GetHeadNode(); n != nullptr; n = n->next ) {
		UiControlGroup g;
		g.GroupId = n->data.GroupId;
		g.Flag = n->data.Flag;
		g.Members = n->data.Members;
		g.X = n->data.X;
		g.Y = n->data.Y;
		g.Width = n->data.Width;
		g.Height = n->data.Height;
		groups.Append( g );
	}
	for ( Q_ValueList<InputRegion>::Node *n = t->InputRegions.GetHeadNode(); n != nullptr; n = n->next ) {
		UiInputRegion r;
		r.Id = n->data.Id;
		r.Rect = n->data.Rect;
		r.Disabled = n->data.Disabled;
		regions.Append( r );
	}
	// In this loop and those after it, the Add method returns the child node of a new control, and
	// the definition goes to the control behind that node. List position does not depend on the
	// order of the loops, as the children are sorted afterwards.
	for ( Q_List<Q_ImageDefinition>::Node *n = t->Images.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddImageControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_ButtonDefinition>::Node *n = t->Buttons.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddButtonControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_CheckBoxDefinition>::Node *n = t->CheckBoxes.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddCheckBoxControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_OptionListDefinition>::Node *n = t->OptionLists.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddOptionListControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_TextDefinition>::Node *n = t->Texts.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddTextControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_EditDefinition>::Node *n = t->Edits.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddEditControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_ListDefinition>::Node *n = t->Lists.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddListControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_TableDefinition>::Node *n = t->Tables.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddTableControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_ComboDefinition>::Node *n = t->Combos.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddComboControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_ProgressBarDefinition>::Node *n = t->ProgressBars.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddProgressBarControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_SliderDefinition>::Node *n = t->Sliders.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddSliderControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_ModelViewDefinition>::Node *n = t->ModelViews.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddModelViewControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_EffectControlDefinition>::Node *n = t->Effects.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		GetControlFromNode( AddEffectControl() )->SetDefinition( n->data );
	}
	for ( Q_List<Q_TooltipDefinition>::Node *n = t->Tooltips.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		// Tooltips are not children: they stay out of the sort, the hit tests and the control
		// searches, and they take their definition at once.
		if ( Q_Tooltip *tip = GetTooltipFromNode( AddTooltip() ) ) {
			tip->ApplyDefinition( n->data );
		}
	}
	// A negative duration counts as 0, which the timeline methods treat as having no timeline.
	SetTimelineDuration( t->TimelineDuration > 0 ? static_cast<uint32_t>( t->TimelineDuration ) : 0u );
	// A second pass, so that ApplyDefinition runs when the window already holds all its controls.
	// Animation position 0 then puts them in their starting pose.
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->ApplyDefinition();
		n->data->ApplyAnimation( 0.0f );
	}
}

// The pattern for all the Add methods: make a control, give it its window, append it to its typed
// list, link it into children and sort. The node returned leads to the new control wherever the
// sort put it.
UiChildNode *UiWindow::AddImageControl() {
	Q_ImageControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_ImageControl>::Node *element = imageControls.Append( made );
	// The child has to point at the element inside the typed list; the local control is gone when
	// the function returns.
	UiChildNode						  *node = children.Append( &element->data );
	SortControls();
	return node;
}

UiChildNode *UiWindow::AddButtonControl() {
	Q_ButtonControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_ButtonControl>::Node *element = buttonControls.Append( made );
	UiChildNode						   *node = children.Append( &element->data );
	SortControls();
	return node;
}

UiChildNode *UiWindow::AddTextControl() {
	Q_TextControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_TextControl>::Node *element = textControls.Append( made );
	UiChildNode						 *node = children.Append( &element->data );
	SortControls();
	return node;
}

UiChildNode *UiWindow::AddEditControl() {
	Q_EditControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_EditControl>::Node *element = editControls.Append( made );
	UiChildNode						 *node = children.Append( &element->data );
	SortControls();
	return node;
}

UiChildNode *UiWindow::AddListControl() {
	Q_ListControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_ListControl>::Node *element = listControls.Append( made );
	UiChildNode						 *node = children.Append( &element->data );
	SortControls();
	return node;
}

UiChildNode *UiWindow::AddTableControl() {
	Q_TableControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_TableControl>::Node *element = tableControls.Append( made );
	UiChildNode						  *node = children.Append( &element->data );
	SortControls();
	return node;
}

UiChildNode *UiWindow::AddComboControl() {
	Q_ComboControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_ComboControl>::Node *element = comboControls.Append( made );
	UiChildNode						  *node = children.Append( &element->data );
	SortControls();
	return node;
}

UiChildNode *UiWindow::AddCheckBoxControl() {
	Q_CheckBoxControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_CheckBoxControl>::Node *element = checkBoxControls.Append( made );
	UiChildNode							 *node = children.Append( &element->data );
	SortControls();
	return node;
}

// The pattern for the Destroy methods: find the element by address, release its resources, then
// remove it. A control that is not in this list changes nothing. RemoveControlAt has already
// unlinked the child node by then.
void UiWindow::DestroyCheckBoxControl( Q_Control *control ) {
	for ( Q_ValueList<Q_CheckBoxControl>::Node *n = checkBoxControls.GetHeadNode(); n != nullptr; n = n->next ) {
		// The element's address converts to a Q_Control pointer here just as it did when it was
		// appended to children, so the two compare equal for the same control.
		if ( &n->data == control ) {
			// Has to come before RemoveNode, which ends the element's life.
			n->data.ReleaseResources();
			checkBoxControls.RemoveNode( n );
			// The loop can't go on, since n has just been removed and its next pointer may no
			// longer be read.
			return;
		}
	}
}

UiChildNode *UiWindow::AddOptionListControl() {
	Q_OptionListControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_OptionListControl>::Node *element = optionListControls.Append( made );
	UiChildNode							   *node = children.Append( &element->data );
	SortControls();
	return node;
}

void UiWindow::DestroyOptionListControl( Q_Control *control ) {
	for ( Q_ValueList<Q_OptionListControl>::Node *n = optionListControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			optionListControls.RemoveNode( n );
			return;
		}
	}
}

UiChildNode *UiWindow::AddProgressBarControl() {
	Q_ProgressBarControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_ProgressBarControl>::Node *element = progressBarControls.Append( made );
	UiChildNode								*node = children.Append( &element->data );
	SortControls();
	return node;
}

void UiWindow::DestroyProgressBarControl( Q_Control *control ) {
	for ( Q_ValueList<Q_ProgressBarControl>::Node *n = progressBarControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			// Released while the element is still in its list, as in the other Destroy methods.
			n->data.ReleaseResources();
			progressBarControls.RemoveNode( n );
			return;
		}
	}
}

UiChildNode *UiWindow::AddSliderControl() {
	Q_SliderControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_SliderControl>::Node *element = sliderControls.Append( made );
	UiChildNode						   *node = children.Append( &element->data );
	SortControls();
	return node;
}

void UiWindow::DestroySliderControl( Q_Control *control ) {
	for ( Q_ValueList<Q_SliderControl>::Node *n = sliderControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			sliderControls.RemoveNode( n );
			return;
		}
	}
}

UiChildNode *UiWindow::AddModelViewControl() {
	Q_ModelViewControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_ModelViewControl>::Node *element = modelViewControls.Append( made );
	UiChildNode							  *node = children.Append( &element->data );
	SortControls();
	return node;
}

void UiWindow::DestroyModelViewControl( Q_Control *control ) {
	for ( Q_ValueList<Q_ModelViewControl>::Node *n = modelViewControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			modelViewControls.RemoveNode( n );
			return;
		}
	}
}

UiChildNode *UiWindow::AddEffectControl() {
	Q_EffectControl made;
	made.SetOwnerWindow( this );
	Q_ValueList<Q_EffectControl>::Node *element = effectControls.Append( made );
	UiChildNode						   *node = children.Append( &element->data );
	SortControls();
	return node;
}

void UiWindow::DestroyEffectControl( Q_Control *control ) {
	for ( Q_ValueList<Q_EffectControl>::Node *n = effectControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			effectControls.RemoveNode( n );
			return;
		}
	}
}

void UiWindow::DestroyComboControl( Q_Control *control ) {
	for ( Q_ValueList<Q_ComboControl>::Node *n = comboControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			comboControls.RemoveNode( n );
			return;
		}
	}
}

void UiWindow::DestroyTableControl( Q_Control *control ) {
	for ( Q_ValueList<Q_TableControl>::Node *n = tableControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			tableControls.RemoveNode( n );
			return;
		}
	}
}

void UiWindow::DestroyListControl( Q_Control *control ) {
	for ( Q_ValueList<Q_ListControl>::Node *n = listControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			listControls.RemoveNode( n );
			return;
		}
	}
}

void UiWindow::DestroyEditControl( Q_Control *control ) {
	for ( Q_ValueList<Q_EditControl>::Node *n = editControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			editControls.RemoveNode( n );
			return;
		}
	}
}

void UiWindow::DestroyButtonControl( Q_Control *control ) {
	for ( Q_ValueList<Q_ButtonControl>::Node *n = buttonControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			buttonControls.RemoveNode( n );
			return;
		}
	}
}

void UiWindow::DestroyTextControl( Q_Control *control ) {
	for ( Q_ValueList<Q_TextControl>::Node *n = textControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			textControls.RemoveNode( n );
			return;
		}
	}
}

void UiWindow::DestroyImageControl( Q_Control *control ) {
	if ( control == nullptr ) {
		return;
	}
	for ( Q_ValueList<Q_ImageControl>::Node *n = imageControls.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == control ) {
			n->data.ReleaseResources();
			imageControls.RemoveNode( n );
			return;
		}
	}
}

// The window, its manager and the hovered slot forget a control that goes.
void UiWindow::ForgetControl( const Q_Control *control ) {
	// The slots are emptied without KillFocus or OnMouseLeave, so the control gets no further
	// callback on its way out.
	if ( focusControl == control ) {
		focusControl = nullptr;
	}
	if ( hoveredControl == control ) {
		hoveredControl = nullptr;
	}
	if ( captureControl == control ) {
		captureControl = nullptr;
		// The manager's capture is ended only if it belongs to this window; another window's
		// capture stays.
		if ( g_CaptureWindow == this ) {
			g_CaptureWindow = nullptr;
		}
	}
}

// The order matters: the slots and lists that point at the control are cleared while it still
// exists, and the object itself is destroyed last. A node that gives no control is ignored.
void UiWindow::RemoveControlAt( UiChildNode *node ) {
	Q_Control *control = GetControlFromNode( node );
	if ( control == nullptr ) {
		return;
	}
	ForgetControl( control );
	children.Remove( node );
	// Model views keep their own list of embedded controls. A member left there would be drawn by
	// RenderModelViews after it was destroyed.
	for ( Q_ValueList<Q_ModelViewControl>::Node *v = modelViewControls.GetHeadNode(); v != nullptr; v = v->next ) {
		if ( UiChildNode *member = v->data.GetEmbeddedControls().FindNode( control ) ) {
			v->data.GetEmbeddedControls().Remove( member );
		}
	}
	// The type picks the typed list that holds the object. A type without a case, such as 7, is
	// unlinked from children and nothing more.
	switch ( control->GetControlType() ) {
		case 0: DestroyImageControl( control ); break;
		case 1: DestroyButtonControl( control ); break;
		case 2: DestroyTextControl( control ); break;
		case 3: DestroyEditControl( control ); break;
		case 4: DestroyListControl( control ); break;
		case 5: DestroyTableControl( control ); break;
		case 6: DestroyComboControl( control ); break;
		case 8: DestroyCheckBoxControl( control ); break;
		case 9: DestroySliderControl( control ); break;
		case 10: DestroyOptionListControl( control ); break;
		case 11: DestroyProgressBarControl( control ); break;
		case 12: DestroyModelViewControl( control ); break;
		case 13: DestroyEffectControl( control ); break;
		default: break;
	}
	SortControls();
}

// Takes the control's address instead of its node. A control that is not a child has no node to
// find, and RemoveControlAt receives whatever FindNode returned for it.
void UiWindow::RemoveControl( Q_Control *control ) {
	if ( control != nullptr ) {
		RemoveControlAt( FindChildNode( control ) );
	}
}

UiChildNode *UiWindow::FindChildNode( const Q_Control *control ) const {
	return children.FindNode( control );
}

// Tags are compared as unsigned numbers, so a tag of -1 counts as 4294967295 and ranks above a tag
// of 5. Comparing instead of subtracting keeps the result right for tags that lie far apart.
static int CompareTags( const Q_Control *a, const Q_Control *b ) {
	const uint32_t ta = static_cast<uint32_t>( a->GetTag() );
	const uint32_t tb = static_cast<uint32_t>( b->GetTag() );
	return ta < tb ? -1 : ( ta > tb ? 1 : 0 );
}

// The order made here decides what covers what: DrawPass walks the list from head to tail and
// CandidateAt from tail to head, so the control drawn last is also the first to be hit.
void UiWindow::SortControls() {
	if ( children.GetCount() < 2 ) {
		return;
	}
	children.SetCompareFunction( CompareTags );
	children.Sort( 0 );
}

/*
================
UiWindow::BindModelViewGroups

Members without a control are skipped.
================
*/
void UiWindow::BindModelViewGroups() {
	for ( Q_ValueList<Q_ModelViewControl>::Node *v = modelViewControls.GetHeadNode(); v != nullptr; v = v->next ) {
		Q_ModelViewControl &view = v->data;
		const int32_t		groupId = view.GetEmbeddedGroupId();
		// -1 means that the view shows no group.
		if ( groupId == -1 ) {
			continue;
		}
		// Emptied first, so that binding twice does not list a member twice.
		view.GetEmbeddedControls().RemoveAll();
		// The search does not stop at the first match; groups that share an id all add their
		// members.
		for ( Q_ValueList<UiControlGroup>::Node *g = groups.GetHeadNode(); g != nullptr; g = g->next ) {
			if ( g->data.GroupId != groupId ) {
				continue;
			}
			for ( Q_ValueList<uint32_t>::Node *m = g->data.Members.GetHeadNode(); m != nullptr; m = m->next ) {
				Q_Control *member = FindControlByUniqueId( static_cast<int32_t>( m->data ) );
				// The view itself is left out, since it would otherwise be drawn into its own
				// target. SetEmbedded makes DrawPass pass over the member, leaving its drawing to
				// RenderModelViews.
				if ( member != nullptr && member != &view ) {
					view.GetEmbeddedControls().Append( member );
					member->SetEmbedded( true );
				}
			}
		}
	}
}

/*
================
UiWindow::ComputeGroupBounds

The smallest rectangle round the members found; false when it has no width or no height (nothing to map).
================
*/
bool UiWindow::ComputeGroupBounds( UiControlGroup &group ) const {
	// The rectangle starts inside out, so the first member on the screen sets all four edges. If
	// no member is found, right - left is -1, the width becomes 0 and the result is false.
	float left = 1.0f, top = 1.0f, right = 0.0f, bottom = 0.0f;
	for ( Q_ValueList<uint32_t>::Node *m = group.Members.GetHeadNode(); m != nullptr; m = m->next ) {
		const Q_Control *c = FindControlByUniqueId( static_cast<int32_t>( m->data ) );
		if ( c == nullptr ) {
			continue;
		}
		// Two members at x 0.2 with width 0.3 and x 0.4 with width 0.4 give left 0.2 and right
		// 0.8, so the group is 0.6 wide.
		left = c->GetX() < left ? c->GetX() : left;
		top = c->GetY() < top ? c->GetY() : top;
		right = c->GetX() + c->GetWidth() > right ? c->GetX() + c->GetWidth() : right;
		bottom = c->GetY() + c->GetHeight() > bottom ? c->GetY() + c->GetHeight() : bottom;
	}
	group.X = left;
	group.Y = top;
	group.Width = right - left > 0.0f ? right - left : 0.0f;
	group.Height = bottom - top > 0.0f ? bottom - top : 0.0f;
	return group.Width > 0.0f && group.Height > 0.0f;
}

/*
================
UiWindow::RenderModelViews

Each view with a group and a render target: the target cleared white, then the embedded members drawn into
the target image's rectangle, mapped from their group's rectangle. A group without extent is not drawn (its
mapping would divide by zero). What other windows queued this frame is set aside and queued again after, and
the render target and viewport are restored.
================
*/
void UiWindow::RenderModelViews() {
	if ( hidden || !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	uint32_t rw = 0, rh = 0;
	Q_Rasterizer::GetRenderAreaSize( rw, rh );
	std::vector<Q_DrawItem *> queued;
	bool					  setAside = false;
	for ( Q_ValueList<Q_ModelViewControl>::Node *v = modelViewControls.GetHeadNode(); v != nullptr; v = v->next ) {
		Q_ModelViewControl &view = v->data;
		const int32_t		groupId = view.GetEmbeddedGroupId();
		if ( groupId == -1 || view.GetRenderTarget() == nullptr ) {
			continue;
		}
		// The shared draw list is emptied at the first view that needs it, so a window without
		// such views leaves the list alone.
		if ( !setAside ) {
			while ( Q_DrawItem *item = g_InterfaceDrawList.PopFront() ) {
				queued.push_back( item );
			}
			setAside = true;
		}
		// Read before the target changes, because the old viewport is needed again at the end of
		// this round.
		const Q_Viewport saved = Q_Rasterizer::GetViewport();
		// No target was set in this case, so there is none to restore.
		if ( !Q_Rasterizer::SetRenderTarget( view.GetRenderTarget() ) ) {
			continue;
		}
		Q_Color previous;
		// The clear colour is shared state; the previous one is put back right after the clear.
		Q_Rasterizer::SetClearColor( Q_Color( 0xFFFFFFFFu ), previous );
		Q_Rasterizer::ClearBuffers( 1 );
		Q_Color unused;
		Q_Rasterizer::SetClearColor( previous, unused );
		InterfacePixelRect target;
		Q_List<Q_Control> &members = view.GetEmbeddedControls();
		// A view without members, or one whose target rectangle can't be had, keeps its freshly
		// cleared target.
		if ( !members.IsEmpty() && view.GetTargetRect( target ) ) {
			for ( Q_ValueList<UiControlGroup>::Node *g = groups.GetHeadNode(); g != nullptr; g = g->next ) {
				// ComputeGroupBounds also refreshes the group's rectangle, so members that have
				// moved since the last frame are mapped from where they are now.
				if ( g->data.GroupId != groupId || !ComputeGroupBounds( g->data ) ) {
					continue;
				}
				const UiControlGroup &b = g->data;
				// Fractions of the screen become pixels. At a render width of 1280, X 0.25 and
				// Width 0.5 give left 320 and right 960.
				g_InterfaceMapSourceRect.left = FloatToIntCurrentMode( b.X * static_cast<float>( rw ) );
				g_InterfaceMapSourceRect.top = FloatToIntCurrentMode( b.Y * static_cast<float>( rh ) );
				g_InterfaceMapSourceRect.right = FloatToIntCurrentMode( ( b.X + b.Width ) * static_cast<float>( rw ) );
				g_InterfaceMapSourceRect.bottom = FloatToIntCurrentMode( ( b.Y + b.Height ) * static_cast<float>( rh ) );
				g_InterfaceMapTargetRect = target;
				const int32_t tw = target.right - target.left, th = target.bottom - target.top;
				// Edges and sizes below 0 are raised to 0 before the cast, as a negative value
				// would turn into a huge unsigned one.
				Q_Rasterizer::SetViewport( Q_Viewport( static_cast<uint32_t>( target.left > 0 ? target.left : 0 ),
													   static_cast<uint32_t>( target.top > 0 ? target.top : 0 ),
													   static_cast<uint32_t>( tw > 0 ? tw : 0 ), static_cast<uint32_t>( th > 0 ? th : 0 ), 0.0f, 1.0f ) );
				// Members were appended in the order of the group's ids; sorting them by tag gives
				// the same layering as in the window itself.
				if ( members.GetCount() > 1 ) {
					members.SetCompareFunction( CompareTags );
					members.Sort( 0 );
				}
				for ( Q_List<Q_Control>::Node *m = members.GetHeadNode(); m != nullptr; m = m->next ) {
					// 3D members are left out here, as this path renders the flat draw list.
					if ( !m->data->IsHidden() && !m->data->Is3D() ) {
						m->data->Draw();
					}
				}
				// Rendered before the next group overwrites the mapping rectangles and the
				// viewport.
				InterfaceRenderer::Render( true );
			}
		}
		// The target goes back first, so that the saved viewport is applied to the target it was
		// read from.
		Q_Rasterizer::RestoreRenderTarget();
		Q_Rasterizer::SetViewport( saved );
	}
	// Items were taken from the front and are appended in the same sequence, which keeps their
	// original order.
	for ( Q_DrawItem *item : queued ) {
		g_InterfaceDrawList.Append( item );
	}
}

/*
================
UiWindow::Unload
================
*/
void UiWindow::Unload() {
	// The controls and tooltips stay in their lists with their resources released. The text table
	// is kept too; the next CreateFromTemplate or the destructor releases it. The layout id
	// survives, so EnsureCreated can build the window again.
	if ( screenTemplate != nullptr ) {
		Q_ScreenTemplateManager::ReleaseTemplate( screenTemplate );
		screenTemplate = nullptr;
	}
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->ReleaseResources();
	}
	for ( Q_ValueList<Q_Tooltip>::Node *n = tooltips.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.ReleaseResources();
	}
	created = false;
}

// Builds the window on demand. A window that was never given a layout id has nothing to build
// from, so the result is false.
bool UiWindow::EnsureCreated() {
	if ( created ) {
		return true;
	}
	if ( layoutId == -1 ) {
		return false;
	}
	return Create( layoutId );
}

// The window takes over the handle it is given and holds it until CreateFromTemplate or the
// destructor releases it.
void UiWindow::SetTextTable( Q_TextTableHandle table ) {
	textTable = table;
	ReloadTexts();
}

void UiWindow::ReloadTexts() {
	// Without a table the controls keep the texts they have.
	if ( textTable == nullptr ) {
		return;
	}
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->ReloadTexts( textTable );
	}
}

/*
===============================================================================

	Timeline

===============================================================================
*/

void UiWindow::StartTimeline() {
	// The position is not rewound, so a stopped timeline goes on from where it stood. restartClock
	// makes the next Update count no elapsed time, which keeps the pause from being played at
	// once.
	if ( timelineDuration != 0 ) {
		timelineStartTime = lastUpdateTime;
		timelinePlaying = true;
		restartClock = true;
	}
}

void UiWindow::StopTimeline() {
	if ( timelineDuration != 0 ) {
		timelinePlaying = false;
	}
}

// Both positions are set, so the event search goes on strictly after p, and an event exactly at p
// is not found by it.
void UiWindow::SetTimelinePosition( float p ) {
	// Written as a negation, so that NaN is turned into 0 as well.
	if ( !( p >= 0.0f ) ) {
		p = 0.0f;
	} else if ( p > 1.0f ) {
		p = 1.0f;
	}
	timelinePosition = p;
	previousPosition = p;
	// An exact comparison is enough, because values above 1 were set to exactly 1.0 above.
	// Arriving at the end stops the timeline.
	if ( p == 1.0f ) {
		timelinePlaying = false;
	}
}

void UiWindow::ApplyTimeline() {
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->ApplyAnimation( timelinePosition );
	}
}

/*
================
UiWindow::Update

The first update after the clock restarted (a push, a timeline start) counts as no time passed, so a window
back on the stack does not jump by the time it spent off it.
================
*/
void UiWindow::Update( uint32_t time ) {
	// Has to be computed before lastUpdateTime is overwritten at the end.
	const uint32_t elapsed = restartClock ? 0u : TickDifference( lastUpdateTime, time );
	restartClock = false;
	previousPosition = timelinePosition;
	// Playing is tested before the advance, so the update that reaches the end and stops the
	// timeline still applies the final position to the controls.
	if ( timelinePlaying ) {
		AdvanceTimeline( elapsed );
		ApplyTimeline();
	}
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->SetCurrentTime( time );
	}
	if ( tooltipsEnabled ) {
		UpdateTooltip( time );
	}
	lastUpdateTime = time;
}

// Returns the first key in track order that lies strictly after the position, so the track has to
// be in rising time order for that to be the nearest one. The strict test keeps an event from
// running again while the position rests on it.
static const TimedEvent *FirstEventAfter( const Q_ScreenTemplate &t, float position ) {
	for ( const Q_KeyframeTrack::KeyNode *n = t.EventTrack.GetFirstKey(); n != nullptr; n = n->next ) {
		const TimedEvent *event = static_cast<const TimedEvent *>( n->data );
		if ( event != nullptr && event->Time > position ) {
			return event;
		}
	}
	return nullptr;
}

// Moves the position on by the elapsed share of the duration and runs the events passed on the
// way, stopping at each in turn so that its actions see the timeline at the event's own time.
void UiWindow::AdvanceTimeline( uint32_t elapsed ) {
	if ( timelineDuration == 0 ) {
		return;
	}
	// With a duration of 2000, an elapsed time of 400 is an advance of 0.2.
	float					advance = static_cast<float>( elapsed ) / static_cast<float>( timelineDuration );
	const Q_ScreenTemplate *t = GetTemplate();
	if ( t != nullptr && t->EventTrack.GetFirstKey() != nullptr ) {
		float base = previousPosition;
		for ( ;; ) {
			const TimedEvent *event = FirstEventAfter( *t, previousPosition );
			if ( event == nullptr || advance <= 0.0f ) {
				break;
			}
			// From position 0.5 with an advance of 0.2, an event at 0.6 has a gap of 0.1 and runs,
			// leaving 0.1. The next one at 0.9 has a gap of 0.3 and is not reached, so the
			// position ends at 0.7. A gap equal to the advance still runs its event.
			const float gap = event->Time - base;
			if ( gap > advance ) {
				break;
			}
			advance -= gap;
			OnTimedEvent( *event );
			// The event stopped the timeline, by an action or by reaching 1.0. The unused time is
			// dropped, so the position stays where the event left it.
			if ( !timelinePlaying ) {
				advance = 0.0f;
				break;
			}
			// Taken again from the member because an action may have jumped to another label; the
			// rest of the advance is then spent from there.
			base = previousPosition;
		}
	}
	SetTimelinePosition( advance + previousPosition );
}

// The two input flags hold until another event sets them. The position is set before the actions
// run, since a jump among them would be overwritten if it came after.
void UiWindow::OnTimedEvent( const TimedEvent &event ) {
	inputBlocked = event.BlockInput != 0;
	noSkip = event.NoSkip != 0;
	SetTimelinePosition( event.Time );
	RunActions( event.Actions );
}

// Runs the actions in list order: 0 jumps to a labelled event, 1 stops the timeline, 2 plays a
// sound and 3 stops all sounds. Other kinds are passed over.
void UiWindow::RunActions( const Q_ValueList<UiAction> &actions ) {
	for ( Q_ValueList<UiAction>::Node *n = actions.GetHeadNode(); n != nullptr; n = n->next ) {
		const UiAction &a = n->data;
		switch ( a.Kind ) {
			case 0:
				if ( const Q_ScreenTemplate *t = GetTemplate() ) {
					// A label that is not found leaves the position alone. The jump lands on the
					// event's time without running its actions, because the search for events
					// starts strictly after the position.
					if ( const TimedEvent *target = t->FindEventByLabel( a.Label ) ) {
						SetTimelinePosition( target->Time );
					}
				}
				break;
			case 1: StopTimeline(); break;
			case 2:
				if ( g_InterfaceSoundServices.playSound ) {
					g_InterfaceSoundServices.playSound( a.SoundId );
				}
				break;
			case 3:
				if ( g_InterfaceSoundServices.stopAllSounds ) {
					g_InterfaceSoundServices.stopAllSounds();
				}
				break;
			default: break;
		}
	}
}

void UiWindow::SkipToNextEvent() {
	if ( noSkip ) {
		return;
	}
	// Searches from the current position, so repeated skips go from event to event. When none is
	// left the position becomes 1.0, which also stops the timeline.
	const Q_ScreenTemplate *t = GetTemplate();
	const TimedEvent	   *event = t != nullptr ? FirstEventAfter( *t, previousPosition ) : nullptr;
	SetTimelinePosition( event != nullptr ? event->Time : 1.0f );
}

/*
===============================================================================

	Controls by id, tag and group

===============================================================================
*/

Q_Control *UiWindow::FindControl( int32_t id ) const {
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->GetId() == id ) {
			return n->data;
		}
	}
	return nullptr;
}

// The lookup the groups use: their member lists hold unique ids, not the ids that FindControl
// compares.
Q_Control *UiWindow::FindControlByUniqueId( int32_t uniqueId ) const {
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->GetUniqueId() == uniqueId ) {
			return n->data;
		}
	}
	return nullptr;
}

// CONDITION is evaluated inside the loop and may use its variable n, as the tag tests below do, so
// that name can't change alone. ACTION is the name of a Q_Control method that is called without
// arguments.
#define FOR_CONTROLS( CONDITION, ACTION )                                        \
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) { \
		if ( CONDITION ) {                                                       \
			n->data->ACTION();                                                   \
		}                                                                        \
	}

void UiWindow::ShowAllControls() {
	FOR_CONTROLS( true, Show )
}
void UiWindow::ShowControlsWithTag( int32_t tag ) {
	FOR_CONTROLS( n->data->GetTag() == tag, Show )
}
void UiWindow::HideAllControls() {
	FOR_CONTROLS( true, Hide )
}
void UiWindow::HideControlsWithTag( int32_t tag ) {
	FOR_CONTROLS( n->data->GetTag() == tag, Hide )
}
void UiWindow::EnableAllControls() {
	FOR_CONTROLS( true, Enable )
}
void UiWindow::EnableControlsWithTag( int32_t tag ) {
	FOR_CONTROLS( n->data->GetTag() == tag, Enable )
}
void UiWindow::DisableAllControls() {
	FOR_CONTROLS( true, Disable )
}
void UiWindow::DisableControlsWithTag( int32_t tag ) {
	FOR_CONTROLS( n->data->GetTag() == tag, Disable )
}

#undef FOR_CONTROLS

// Tooltips go idle in their own UpdateLayout, so one that is on show disappears, and the next
// UpdateTooltip clears currentTooltip.
void UiWindow::UpdateLayout() {
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->UpdateLayout();
	}
	for ( Q_ValueList<Q_Tooltip>::Node *n = tooltips.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.UpdateLayout();
	}
}

/*
===============================================================================

	Tooltips

===============================================================================
*/

Q_ValueList<Q_Tooltip>::Node *UiWindow::AddTooltip() {
	Q_Tooltip made;
	// The owner is set before Append, so that the copy in the list carries it. The local tooltip
	// holds no picture or font yet, so nothing has to be released when it ends.
	made.owner = this;
	return tooltips.Append( made );
}

void UiWindow::RemoveTooltipAt( Q_ValueList<Q_Tooltip>::Node *node ) {
	Q_Tooltip *tip = GetTooltipFromNode( node );
	if ( tip == nullptr ) {
		return;
	}
	// Has to be cleared before the node goes, since Update, Draw and OnMouseMove follow this
	// pointer.
	if ( currentTooltip == tip ) {
		currentTooltip = nullptr;
	}
	// Gives back the picture and font while the tooltip can still be reached.
	tip->ReleaseResources();
	tooltips.RemoveNode( node );
}

Q_Tooltip *UiWindow::FindTooltip( int32_t tooltipId ) {
	// A tooltip without a definition carries the id -1, so searching for -1 would find one of
	// those.
	if ( tooltipId == -1 ) {
		return nullptr;
	}
	for ( Q_ValueList<Q_Tooltip>::Node *n = tooltips.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data.TooltipId == tooltipId ) {
			return &n->data;
		}
	}
	return nullptr;
}

// The node is compared by address with those in the list and not read before it matches, so a node
// that has already been removed gives null.
Q_Tooltip *UiWindow::GetTooltipFromNode( Q_ValueList<Q_Tooltip>::Node *node ) {
	if ( node == nullptr ) {
		return nullptr;
	}
	for ( Q_ValueList<Q_Tooltip>::Node *n = tooltips.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n == node ) {
			return &n->data;
		}
	}
	return nullptr;
}

// Needs a hovered control, whose strings become the text. OnMouseMove sets hoveredControl before
// it calls OnMouseEnter, so a control can ask for its tooltip from there.
void UiWindow::ShowTooltip( int32_t tooltipId ) {
	if ( tooltipId == -1 || hoveredControl == nullptr ) {
		return;
	}
	Q_Tooltip *tip = FindTooltip( tooltipId );
	if ( tip == nullptr ) {
		return;
	}
	// A different tooltip that was on show is dropped at once, without its fade-out, because only
	// the current one is updated and drawn. Asking for the same one again starts its wait over.
	currentTooltip = tip;
	tip->Begin( hoveredControl );
}

// The pointer stays set, since the tooltip still needs updates to fade out; UpdateTooltip clears
// it once the state is idle.
void UiWindow::HideTooltip() {
	if ( currentTooltip != nullptr && currentTooltip->state != TOOLTIP_IDLE ) {
		currentTooltip->End();
	}
}

void UiWindow::UpdateTooltip( uint32_t time ) {
	if ( currentTooltip == nullptr ) {
		return;
	}
	currentTooltip->Update( time );
	if ( currentTooltip->state == TOOLTIP_IDLE ) {
		currentTooltip = nullptr;
	}
}

void UiWindow::DrawTooltip() {
	if ( currentTooltip != nullptr ) {
		currentTooltip->Draw();
	}
}

UiControlGroup *UiWindow::FindControlGroup( int32_t groupId ) {
	for ( Q_ValueList<UiControlGroup>::Node *n = groups.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data.GroupId == groupId ) {
			return &n->data;
		}
	}
	return nullptr;
}

// Passes a text size on to the other members of the control's groups. Groups with Flag 0 are
// passed over, and a control in several groups reaches the members of each.
void UiWindow::OnGroupTextSize( Q_Control *control, float size ) {
	if ( control == nullptr ) {
		return;
	}
	const uint32_t unique = static_cast<uint32_t>( control->GetUniqueId() );
	for ( Q_ValueList<UiControlGroup>::Node *g = groups.GetHeadNode(); g != nullptr; g = g->next ) {
		if ( g->data.Flag == 0 || g->data.Members.Find( unique ) == nullptr ) {
			continue;
		}
		for ( Q_ValueList<uint32_t>::Node *m = g->data.Members.GetHeadNode(); m != nullptr; m = m->next ) {
			Q_Control *member = FindControlByUniqueId( static_cast<int32_t>( m->data ) );
			// The sender is skipped, so the size does not come back to the control that reported
			// it.
			if ( member != nullptr && member != control ) {
				member->OnGroupTextSize( size );
			}
		}
	}
}

// The loop does not stop at the first match, so all regions that share the id are switched
// together.
void UiWindow::EnableInputRegion( int32_t id ) {
	for ( Q_ValueList<UiInputRegion>::Node *n = regions.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data.Id == id ) {
			n->data.Disabled = 0;
		}
	}
}

void UiWindow::DisableInputRegion( int32_t id ) {
	for ( Q_ValueList<UiInputRegion>::Node *n = regions.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data.Id == id ) {
			n->data.Disabled = 1;
		}
	}
}

bool UiWindow::HitTest( float x, float y ) const {
	// A window without regions takes input everywhere. Once it has regions, a point must lie in an
	// enabled one, so disabling them all makes every point miss.
	if ( regions.IsEmpty() ) {
		return true;
	}
	for ( Q_ValueList<UiInputRegion>::Node *n = regions.GetHeadNode(); n != nullptr; n = n->next ) {
		const Q_Rect &r = n->data.Rect;
		// The edges belong to the region on all four sides.
		if ( n->data.Disabled == 0 && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom ) {
			return true;
		}
	}
	return false;
}

/*
===============================================================================

	Focus

===============================================================================
*/

void UiWindow::SetFocus( Q_Control *control ) {
	if ( control == focusControl ) {
		// Focusing the same control again gives it no second KillFocus or SetFocus.
		return;
	}
	if ( focusControl != nullptr ) {
		focusControl->KillFocus();
	}
	if ( control != nullptr && control->IsDisabled() ) {
		return;
	}
	// While KillFocus and SetFocus run on the controls, focusControl still names the previous one;
	// the slot changes last.
	if ( control != nullptr ) {
		control->SetFocus();
	}
	focusControl = control;
}

void UiWindow::KillFocus() {
	if ( focusControl != nullptr ) {
		SetFocus( nullptr );
	}
}

// Both levels are set: the window remembers which control has the capture, and the manager's
// global remembers which window.
void UiWindow::SetCapture( Q_Control *control ) {
	captureControl = control;
	g_CaptureWindow = this;
}

void UiWindow::ReleaseCapture() {
	captureControl = nullptr;
	g_CaptureWindow = nullptr;
}

// The order is kept in the control's definition; a control without one reports -1, the value for
// not being in the focus order.
static int32_t FocusOrderOf( const Q_Control *c ) {
	const Q_ElementDefinition *d = c->GetDefinition();
	return d != nullptr ? d->FocusOrder : -1;
}

static bool IsFocusCandidate( const Q_Control *c ) {
	return !c->IsDisabled() && FocusOrderOf( c ) != -1;
}

// Asks the controls' own CanFocus, while the searches below use IsFocusCandidate, so the count can
// differ from the number of controls the Tab key visits.
int32_t UiWindow::GetFocusableCount() const {
	int32_t count = 0;
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		count += n->data->CanFocus() ? 1 : 0;
	}
	return count;
}

// The candidate with the smallest order wins. On a tie the strict comparison keeps the one earlier
// in the child list; without candidates the result is null.
Q_Control *UiWindow::GetFirstFocusControl() const {
	Q_Control *best = nullptr;
	int32_t	   order = INT32_MAX;
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( IsFocusCandidate( n->data ) && FocusOrderOf( n->data ) < order ) {
			order = FocusOrderOf( n->data );
			best = n->data;
		}
	}
	return best;
}

// The mirror of GetFirstFocusControl: the search starts from the lowest value and keeps the
// largest order.
Q_Control *UiWindow::GetLastFocusControl() const {
	Q_Control *best = nullptr;
	int32_t	   order = INT32_MIN;
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( IsFocusCandidate( n->data ) && FocusOrderOf( n->data ) > order ) {
			order = FocusOrderOf( n->data );
			best = n->data;
		}
	}
	return best;
}

// Finds the smallest order above the given one and wraps to the first. With orders 1, 3 and 7, 3
// leads to 7 and 7 leads back to 1; -1 means no starting point and gives the first.
Q_Control *UiWindow::GetNextFocusControl( int32_t order ) const {
	if ( order == -1 ) {
		return GetFirstFocusControl();
	}
	Q_Control *best = nullptr;
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		const int32_t o = FocusOrderOf( n->data );
		// The comparison is strict, so of two controls with the same order one would be passed
		// over; SetFocusOrderAt swaps orders to keep them distinct.
		if ( IsFocusCandidate( n->data ) && o > order && ( best == nullptr || o < FocusOrderOf( best ) ) ) {
			best = n->data;
		}
	}
	return best != nullptr ? best : GetFirstFocusControl();
}

// Finds the largest order below the given one and wraps to the last: with orders 1, 3 and 7, 1
// leads to 7.
Q_Control *UiWindow::GetPreviousFocusControl( int32_t order ) const {
	if ( order == -1 ) {
		return GetLastFocusControl();
	}
	Q_Control *best = nullptr;
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		const int32_t o = FocusOrderOf( n->data );
		if ( IsFocusCandidate( n->data ) && o < order && ( best == nullptr || o > FocusOrderOf( best ) ) ) {
			best = n->data;
		}
	}
	return best != nullptr ? best : GetLastFocusControl();
}

void UiWindow::FocusNextControl() {
	if ( hoveredControl != nullptr ) {
		// Without a focus the hovered control becomes the starting point. If it has order 3 among
		// 1, 3 and 7, it is focused briefly and the focus then moves on to 7.
		if ( focusControl == nullptr ) {
			SetFocus( hoveredControl );
		}
		// Emptied without OnMouseLeave; if the mouse is still over the control, the next
		// OnMouseMove sends it OnMouseEnter again.
		hoveredControl = nullptr;
	}
	SetFocus( GetNextFocusControl( focusControl != nullptr ? FocusOrderOf( focusControl ) : -1 ) );
}

void UiWindow::FocusPreviousControl() {
	if ( hoveredControl != nullptr ) {
		if ( focusControl == nullptr ) {
			SetFocus( hoveredControl );
		}
		hoveredControl = nullptr;
	}
	// With no focus and no hovered control the order passed is -1, so moving backwards starts at
	// the last control.
	SetFocus( GetPreviousFocusControl( focusControl != nullptr ? FocusOrderOf( focusControl ) : -1 ) );
}

void UiWindow::SetFocusOrder( Q_Control *control, int32_t order ) {
	if ( control != nullptr ) {
		SetFocusOrderAt( FindChildNode( control ), order );
	}
}

// Gives the control an order and hands its old one to the control that had the new one. If A has 2
// and B has 5, setting A to 5 gives B 2; if A had none, B drops out of the order.
void UiWindow::SetFocusOrderAt( UiChildNode *node, int32_t order ) {
	Q_Control *control = GetControlFromNode( node );
	if ( control == nullptr || !control->CanFocus() || control->GetDefinition() == nullptr ) {
		return;
	}
	Q_ElementDefinition *d = control->GetDefinition();
	const int32_t		 old = d->FocusOrder;
	if ( old == order ) {
		return;
	}
	d->FocusOrder = order;
	// Taking a control out of the order is no swap. Many controls may hold -1, and the first of
	// them would otherwise receive the old order.
	if ( order == -1 ) {
		return;
	}
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data != control && n->data->GetDefinition() != nullptr && n->data->GetDefinition()->FocusOrder == order ) {
			n->data->GetDefinition()->FocusOrder = old;
			return;
		}
	}
}

Q_Control *UiWindow::GetControlByFocusOrder( int32_t order ) const {
	// Controls outside the order share -1, so a negative order does not name a particular control.
	if ( order < 0 ) {
		return nullptr;
	}
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( FocusOrderOf( n->data ) == order ) {
			return n->data;
		}
	}
	return nullptr;
}

void UiWindow::ClearFocusOrder() {
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->GetDefinition() != nullptr ) {
			n->data->GetDefinition()->FocusOrder = -1;
		}
	}
}

/*
===============================================================================

	Mouse and keys

===============================================================================
*/

Q_Control *UiWindow::CandidateAt( float x, float y ) const {
	// Walks from the tail, so of overlapping controls the one drawn last gets the mouse. Disabled
	// and mouse-transparent controls let the point through to those behind them.
	for ( UiChildNode *n = children.GetTailNode(); n != nullptr; n = n->prev ) {
		Q_Control *c = n->data;
		if ( !c->IsDisabled() && !c->IsMouseTransparent() && c->HitTest( x, y ) ) {
			return c;
		}
	}
	return nullptr;
}

// Shared by the press and double-click handlers, which pass in the control method to call. While
// input is blocked the press is reported as taken; a window that is not enabled reports it as not
// taken.
bool UiWindow::Press( float x, float y, uint32_t modifiers, bool ( Q_Control::*op )( float, float, uint32_t ) ) {
	if ( inputBlocked ) {
		return true;
	}
	if ( !enabled ) {
		return false;
	}
	Q_Control *hit = CandidateAt( x, y );
	// The focus moves before the control sees the press, so its handler already runs with the
	// focus in place. A press on an empty spot passes null and clears the focus.
	SetFocus( hit );
	return hit != nullptr ? ( hit->*op )( x, y, modifiers ) : false;
}

// The release goes to the capture control when it may have it; true when it took it.
bool UiWindow::ReleaseToCapture( float x, float y, uint32_t modifiers, void ( Q_Control::*op )( float, float, uint32_t ) ) {
	if ( captureControl == nullptr ) {
		return false;
	}
	if ( !captureControl->IsDisabled() || captureControl->IsMouseTransparent() ) {
		( captureControl->*op )( x, y, modifiers );
		// The capture is not ended here; that is left to the control or to a later call.
		return true;
	}
	// A control that is disabled and not mouse-transparent loses the capture, and the caller goes
	// on to test what lies under the mouse.
	ReleaseCapture();
	return false;
}

bool UiWindow::OnLeftButtonDown( float x, float y, uint32_t m ) {
	return Press( x, y, m, &Q_Control::OnLeftButtonDown );
}
bool UiWindow::OnLeftDoubleClick( float x, float y, uint32_t m ) {
	return Press( x, y, m, &Q_Control::OnLeftDoubleClick );
}
bool UiWindow::OnMiddleButtonDown( float x, float y, uint32_t m ) {
	return Press( x, y, m, &Q_Control::OnMiddleButtonDown );
}
bool UiWindow::OnMiddleDoubleClick( float x, float y, uint32_t m ) {
	return Press( x, y, m, &Q_Control::OnMiddleDoubleClick );
}
bool UiWindow::OnRightButtonDown( float x, float y, uint32_t m ) {
	return Press( x, y, m, &Q_Control::OnRightButtonDown );
}
bool UiWindow::OnRightDoubleClick( float x, float y, uint32_t m ) {
	return Press( x, y, m, &Q_Control::OnRightDoubleClick );
}

// A release does not change the focus. The capture control comes first, so that a control pressed
// and then left by the mouse still hears the button come up.
void UiWindow::OnLeftButtonUp( float x, float y, uint32_t m ) {
	if ( !Admits() || ReleaseToCapture( x, y, m, &Q_Control::OnLeftButtonUp ) ) {
		return;
	}
	if ( Q_Control *hit = CandidateAt( x, y ) ) {
		hit->OnLeftButtonUp( x, y, m );
	}
}

void UiWindow::OnMiddleButtonUp( float x, float y, uint32_t m ) {
	if ( !Admits() || ReleaseToCapture( x, y, m, &Q_Control::OnMiddleButtonUp ) ) {
		return;
	}
	if ( Q_Control *hit = CandidateAt( x, y ) ) {
		hit->OnMiddleButtonUp( x, y, m );
	}
}

// Unlike the other two releases this one reports whether it was taken, and without a capture it
// goes through Press, so it moves the focus as a press does.
bool UiWindow::OnRightButtonUp( float x, float y, uint32_t m ) {
	if ( inputBlocked ) {
		return true;
	}
	if ( !enabled ) {
		return false;
	}
	if ( captureControl != nullptr ) {
		if ( !captureControl->IsDisabled() || captureControl->IsMouseTransparent() ) {
			return captureControl->OnRightButtonUp( x, y, m );
		}
		ReleaseCapture();
	}
	return Press( x, y, m, &Q_Control::OnRightButtonUp );
}

// The front-most control under the mouse becomes the hovered one, but the move itself goes to all
// controls that are neither disabled nor mouse-transparent, hit or not.
void UiWindow::OnMouseMove( float x, float y, uint32_t m ) {
	if ( !Admits() ) {
		return;
	}
	bool hitOne = false;
	for ( UiChildNode *n = children.GetTailNode(); n != nullptr; n = n->prev ) {
		Q_Control *c = n->data;
		if ( c->IsDisabled() || c->IsMouseTransparent() ) {
			continue;
		}
		if ( !hitOne && c->HitTest( x, y ) ) {
			hitOne = true;
			// Enter and leave are sent only when the hovered control changes. The old one hears
			// first, and the slot is set before OnMouseEnter because ShowTooltip reads it.
			if ( hoveredControl != c ) {
				if ( hoveredControl != nullptr ) {
					hoveredControl->OnMouseLeave();
				}
				hoveredControl = c;
				c->OnMouseEnter();
			}
		}
		c->OnMouseMove( x, y, m );
	}
	if ( !hitOne && hoveredControl != nullptr ) {
		hoveredControl->OnMouseLeave();
		hoveredControl = nullptr;
	}
	// A tooltip begun by OnMouseEnter above is already current here, so it gets the mouse position
	// before it is first drawn.
	if ( currentTooltip != nullptr ) {
		currentTooltip->SetMousePosition( x, y );
		// A tooltip placed at the mouse has to follow each move; the others keep their place.
		if ( currentTooltip->Placement == 2 ) {
			currentTooltip->Layout();
		}
	}
}

void UiWindow::OnMouseLeaveWindow() {
	if ( hoveredControl != nullptr ) {
		hoveredControl->OnMouseLeave();
		hoveredControl = nullptr;
	}
}

// A control that was disabled or made mouse-transparent while it had the focus loses it at the
// next key. The slot is emptied without a KillFocus call.
Q_Control *UiWindow::UsableFocus() {
	if ( focusControl != nullptr && ( focusControl->IsDisabled() || focusControl->IsMouseTransparent() ) ) {
		focusControl = nullptr;
	}
	return focusControl;
}

// Contains a plain return, so it fits void handlers only; OnChar, OnReturnKey and OnEscapeKey
// return a bool and spell the same steps out.
#define KEY_TO_FOCUS( NAME, ... )         \
	if ( !Admits() ) {                    \
		return;                           \
	}                                     \
	if ( Q_Control *c = UsableFocus() ) { \
		c->NAME( __VA_ARGS__ );           \
	}

void UiWindow::OnMouseWheel( int32_t amount ) {
	KEY_TO_FOCUS( OnMouseWheel, amount )
}
void UiWindow::OnBackspaceKey( uint32_t m ) {
	KEY_TO_FOCUS( OnBackspaceKey, m )
}
void UiWindow::OnDeleteKey( uint32_t m ) {
	KEY_TO_FOCUS( OnDeleteKey, m )
}
void UiWindow::OnHomeKey( uint32_t m ) {
	KEY_TO_FOCUS( OnHomeKey, m )
}
void UiWindow::OnEndKey( uint32_t m ) {
	KEY_TO_FOCUS( OnEndKey, m )
}
void UiWindow::OnInsertKey( uint32_t m ) {
	KEY_TO_FOCUS( OnInsertKey, m )
}
void UiWindow::OnReturnKeyUp() {
	KEY_TO_FOCUS( OnReturnKeyUp )
}
void UiWindow::OnCutKey() {
	KEY_TO_FOCUS( OnCutKey )
}
void UiWindow::OnCopyKey() {
	KEY_TO_FOCUS( OnCopyKey )
}
void UiWindow::OnPasteKey() {
	KEY_TO_FOCUS( OnPasteKey )
}
void UiWindow::OnSelectAllKey() {
	KEY_TO_FOCUS( OnSelectAllKey )
}

#undef KEY_TO_FOCUS

bool UiWindow::OnChar( uint16_t character ) {
	// A blocked window swallows the character. Without a usable focus the result is false, which
	// tells the caller that nobody took it.
	if ( inputBlocked ) {
		return true;
	}
	if ( !enabled ) {
		return false;
	}
	Q_Control *c = UsableFocus();
	return c != nullptr ? c->OnChar( character ) : false;
}

bool UiWindow::OnReturnKey( uint32_t m ) {
	if ( inputBlocked ) {
		return true;
	}
	if ( !enabled ) {
		return false;
	}
	Q_Control *c = UsableFocus();
	return c != nullptr ? c->OnReturnKey( m ) : false;
}

// Follows the same rules as OnReturnKey: true while input is blocked, false when the window is not
// enabled or has no usable focus, and otherwise the control's own answer.
bool UiWindow::OnEscapeKey( uint32_t m ) {
	if ( inputBlocked ) {
		return true;
	}
	if ( !enabled ) {
		return false;
	}
	Q_Control *c = UsableFocus();
	return c != nullptr ? c->OnEscapeKey( m ) : false;
}

void UiWindow::OnTabKey( uint32_t m ) {
	if ( !Admits() ) {
		return;
	}
	// Either of the bits 0x4 and 0x8 turns the direction round: m = 0x8 goes back, m = 0x1 goes
	// forward.
	if ( ( m & 0xC ) != 0 ) {
		FocusPreviousControl();
	} else {
		FocusNextControl();
	}
}

// Without a focus an arrow key moves it, and with one the key belongs to the focused control. If
// that control is no longer usable, the key only clears the focus, and the next arrow key moves
// it.
#define ARROW_KEY( NAME, MOVE )                      \
	void UiWindow::NAME( uint32_t m ) {              \
		if ( !Admits() ) {                           \
			return;                                  \
		}                                            \
		if ( focusControl == nullptr ) {             \
			MOVE();                                  \
		} else if ( Q_Control *c = UsableFocus() ) { \
			c->NAME( m );                            \
		}                                            \
	}

// Left and up go back through the focus order, right and down go forward.
ARROW_KEY( OnLeftArrowKey, FocusPreviousControl )
ARROW_KEY( OnRightArrowKey, FocusNextControl )
ARROW_KEY( OnUpArrowKey, FocusPreviousControl )
ARROW_KEY( OnDownArrowKey, FocusNextControl )

#undef ARROW_KEY

/*
===============================================================================

	Drawing

===============================================================================
*/

void UiWindow::Draw( bool includeHidden ) {
	// A hidden window draws nothing, even when hidden controls are asked for; includeHidden
	// applies to the controls alone.
	if ( hidden ) {
		return;
	}
	if ( includeHidden ) {
		DrawAllControls();
	} else {
		DrawControls();
	}
	// The tooltip is queued after the controls, so that it lies over them.
	if ( tooltipsEnabled ) {
		DrawTooltip();
	}
}

void UiWindow::DrawTag( int32_t tag, bool includeHidden ) {
	if ( hidden ) {
		return;
	}
	if ( includeHidden ) {
		DrawAllControlsWithTag( tag );
	} else {
		DrawControlsWithTag( tag );
	}
	DrawTooltip();
}

// The 2D controls in child-list order (largest tag first, so the front-most are queued last).
uint32_t UiWindow::DrawPass( bool threeD, bool includeHidden, bool byTag, int32_t tag ) {
	// Counts what it drew, which Draw3DPass uses to decide whether there is anything to flush.
	uint32_t drawn = 0;
	for ( UiChildNode *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_Control *c = n->data;
		// The four tests are the kind of pass, visibility, embedding and tag. Embedded controls
		// stay out even when hidden ones are included, because RenderModelViews draws them into
		// their view.
		if ( c->Is3D() == threeD && ( includeHidden || !c->IsHidden() ) && !c->IsEmbedded() && ( !byTag || c->GetTag() == tag ) ) {
			c->Draw();
			drawn++;
		}
	}
	return drawn;
}

/*
================
UiWindow::Draw3DPass

The interface camera from the current view, the 3D controls, then the interface model context flushed with
blending, vertex colour and lighting on, specular off and white ambient light; the five states are restored.
Without a 3D control to draw there is nothing to flush and no state changes.
================
*/
void UiWindow::Draw3DPass( bool includeHidden, bool byTag, int32_t tag ) {
	if ( hidden ) {
		return;
	}
	Q_Vector eye, target, up;
	Q_Rasterizer::GetViewVectors( eye, target, up );
	const Q_Matrix &view = Q_Rasterizer::GetViewMatrix();
	g_InterfaceCamera.origin = eye;
	// The view matrix holds the camera's axes in its columns, so they are read out directly
	// without an inverse. The third column points backwards, hence the minus signs: a column of
	// (0, 0, 1) gives a forward of (0, 0, -1).
	g_InterfaceCamera.right = Q_Vector( view.m[0], view.m[4], view.m[8] );
	g_InterfaceCamera.up = Q_Vector( view.m[1], view.m[5], view.m[9] );
	g_InterfaceCamera.forward = Q_Vector( -view.m[2], -view.m[6], -view.m[10] );
	g_InterfaceCamera.right.FastNormalize();
	g_InterfaceCamera.up.FastNormalize();
	g_InterfaceCamera.forward.FastNormalize();
	// Runs before the window's own 3D controls, so the targets of the model views are filled by
	// the time the views are drawn.
	RenderModelViews();
	// DrawPass stands first in the condition, so the 3D controls are visited even if the
	// rasterizer is not ready; only the flush is left out then.
	if ( DrawPass( true, includeHidden, byTag, tag ) == 0 || !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	// The Enable calls return the setting they replace; these values are kept for the restore
	// below.
	const bool blending = Q_Rasterizer::EnableAlphaBlend( true );
	const bool vertexColor = Q_Rasterizer::EnableVertexColoring( true );
	const bool specular = Q_Rasterizer::EnableSpecular( false );
	const bool lighting = Q_Rasterizer::EnableLighting( true );
	Q_Color	   ambient;
	Q_Rasterizer::SetAmbientLightColor( Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ), ambient );
	// The models queued by the 3D controls are drawn here, so the states above have to be in force
	// now and not earlier, when DrawPass ran.
	g_ModelManagerInterface.Flush();
	Q_Color unused;
	Q_Rasterizer::SetAmbientLightColor( ambient, unused );
	Q_Rasterizer::EnableLighting( lighting );
	Q_Rasterizer::EnableSpecular( specular );
	Q_Rasterizer::EnableVertexColoring( vertexColor );
	Q_Rasterizer::EnableAlphaBlend( blending );
}

// The 3D controls are flushed first, and the flat controls are queued afterwards and come out on
// top. The three variants below keep the same order.
void UiWindow::DrawControls() {
	if ( hidden ) {
		return;
	}
	Draw3DControls();
	DrawPass( false, false, false, 0 );
}

void UiWindow::DrawAllControls() {
	if ( hidden ) {
		return;
	}
	DrawAll3DControls();
	DrawPass( false, true, false, 0 );
}

void UiWindow::DrawControlsWithTag( int32_t tag ) {
	if ( hidden ) {
		return;
	}
	Draw3DControlsWithTag( tag );
	DrawPass( false, false, true, tag );
}

void UiWindow::DrawAllControlsWithTag( int32_t tag ) {
	if ( hidden ) {
		return;
	}
	DrawAll3DControlsWithTag( tag );
	DrawPass( false, true, true, tag );
}

void UiWindow::Draw3DControls() {
	// Without a tag filter the last argument is ignored, so the 0 does not select tag 0.
	Draw3DPass( false, false, 0 );
}
void UiWindow::DrawAll3DControls() {
	Draw3DPass( true, false, 0 );
}
void UiWindow::Draw3DControlsWithTag( int32_t tag ) {
	Draw3DPass( false, true, tag );
}
void UiWindow::DrawAll3DControlsWithTag( int32_t tag ) {
	Draw3DPass( true, true, tag );
}
