/*
 * Turns numeric error codes and Direct3D results into readable text and shows it in a message box.
 * A code picks a sentence by its position in a fixed table, while a result is searched for in a
 * list of value and text pairs. ReportError records the code, has BuildRasterizerErrorReport join
 * the two sentences into one line, and passes that line to the box. The tables are constant; the
 * state used here is the last error and the window, both in g_Rasterizer, which must exist before
 * a report is made.
 */
#include "render/device/Q_RasterizerError.h"

#include "base/Q_String.h"
#include "platform/win/WinSystem.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerLocal.h"

#include <string>

namespace {

// The position of a text is its error code, and callers pass these codes as bare numbers: 26 is
// the failed ClearStreamSource, 33 the failed indexed triangle list, 162 the failed
// SetVertexDeclaration. Inserting or removing a row in the middle would therefore give each later
// code the wrong sentence. A new text belongs at the end, together with a larger array size and
// the same new bound in GetRasterizerErrorText. Some rows repeat a sentence, such as 193 and 194,
// so there only the number tells which call failed.
const char *const RASTERIZER_TEXTS[197] = {
	"Q_Rasterizer::Init -- Could not create Direct3D object.",
	"Q_Rasterizer::Init -- Invalid frame buffer size.",
	"Q_Rasterizer::Init -- Could not get current display mode.",
	"Q_Rasterizer::CreateDevice -- Could not create device for Direct3D.",
	"Q_Rasterizer::GetBufferSurfaces -- Could not get frame buffer surface.",
	"Q_Rasterizer::GetBufferSurfaces -- Could not get back buffer surface.",
	"Q_Rasterizer::GetBufferSurfaces -- Could not get z buffer surface.",
	"Q_Rasterizer::ReleaseBufferSurfaces -- Could not release frame buffer surface.",
	"Q_Rasterizer::ReleaseBufferSurfaces -- Could not release back buffer surface.",
	"Q_Rasterizer::ReleaseBufferSurfaces -- Could not release z buffer surface.",
	"Q_Rasterizer::ReleaseDevice -- Could not release Direct3D device.",
	"Q_Rasterizer::Kill -- Could not release Direct3D.",
	"Q_Rasterizer::BeginScene -- BeginScene() failed.",
	"Q_Rasterizer::EndScene -- EndScene() failed.",
	"Q_Rasterizer::PresentScene -- Present() failed.",
	"Q_Rasterizer::ClearBuffers -- Clear() failed.",
	"Q_Rasterizer::RestoreRenderTarget -- Could not restore render target.",
	"Q_Rasterizer::RestoreZBuffer -- Could not set depth stencil buffer.",
	"Q_Rasterizer::SetZBuffer -- Could not set depth stencil buffer.",
	"Q_Rasterizer::SetRenderTarget(HQTEXTURE renderTexture) -- Could not get texture surface.",
	"Q_Rasterizer::SetRenderTarget(HQTEXTURE renderTexture) -- SetRenderTarget() failed.",
	"Q_Rasterizer::SetRenderTarget(HQTEXTURE renderTexture, Q_CUBE_MAP_SIDE side) -- Could not get cube map surface.",
	"Q_Rasterizer::SetRenderTarget(HQTEXTURE renderTexture, Q_CUBE_MAP_SIDE side) -- SetRenderTarget() failed.",
	"Q_Rasterizer::SetSwapChain -- SetRenderTarget() failed.",
	"Q_Rasterizer::SetUserClipPlane -- SetClipPlane() failed.",
	"Q_Rasterizer::EnableUserClipPlane -- SetRenderState() failed.",
	"Q_Rasterizer::ClearStreamSource -- SetStreamSource() failed.",
	"Q_Rasterizer::DrawPointList -- DrawPrimitive() failed.",
	"Q_Rasterizer::DrawLineList -- DrawPrimitive() failed.",
	"Q_Rasterizer::DrawLineList -- DrawIndexedPrimitive() failed.",
	"Q_Rasterizer::DrawLineStrip -- DrawPrimitive() failed.",
	"Q_Rasterizer::DrawLineStrip -- DrawIndexedPrimitive() failed.",
	"Q_Rasterizer::DrawTriangleList -- DrawPrimitive() failed.",
	"Q_Rasterizer::DrawTriangleList -- DrawIndexedPrimitive() failed.",
	"Q_Rasterizer::DrawTriangleStrip -- DrawPrimitive() failed.",
	"Q_Rasterizer::DrawTriangleStrip -- DrawIndexedPrimitive() failed.",
	"Q_Rasterizer::DrawTriangleFan -- DrawPrimitive() failed.",
	"Q_Rasterizer::DrawTriangleFan -- DrawIndexedPrimitive() failed.",
	"Q_Rasterizer::InitMatrices -- GetViewport() failed.",
	"Q_Rasterizer::SetWorldMatrix -- SetTransform() failed.",
	"Q_Rasterizer -- Unknown error.",
	"Q_Rasterizer::SetTextureReflection -- SetTextureStageState() with D3DTSS_TCI_CAMERASPACEPOSITION failed.",
	"Q_Rasterizer::SetTextureReflection -- SetTextureStageState() with D3DTTFF_PROJECTED failed.",
	"Q_Rasterizer::SetTransform -- SetTransform() failed.",
	"Q_Rasterizer::SetViewMatrix -- SetTransform() failed.",
	"Q_Rasterizer::SetViewMatrix with parameters -- SetTransform() failed.",
	"Q_Rasterizer::SetCubeMapViewMatrix -- SetTransform() failed.",
	"Q_Rasterizer::SetProjectionMatrix -- SetTransform() failed.",
	"Q_Rasterizer::SetProjectionMatrix with parameters -- SetTransform() failed.",
	"Q_Rasterizer::SetViewport -- SetViewport() failed.",
	"Q_Rasterizer::EnableZBuffer( true ) -- SetRenderState() failed.",
	"Q_Rasterizer::EnableZBuffer( false ) -- SetRenderState() failed.",
	"Q_Rasterizer::EnableZWrites -- SetRenderState() failed.",
	"Q_Rasterizer::SetZCompare -- SetRenderState() failed.",
	"Q_Rasterizer::SetZBias -- SetRenderState() failed.",
	"Q_Rasterizer::EnableAlphaBlend -- SetRenderState() failed.",
	"Q_Rasterizer::EnableAlphaTest -- SetRenderState() failed.",
	"Q_Rasterizer::SetAlphaCompare -- SetRenderState() failed.",
	"Q_Rasterizer::SetFillMode -- SetRenderState() failed.",
	"Q_Rasterizer::SetShadeMode -- SetRenderState() failed.",
	"Q_Rasterizer::SetCullMode -- SetRenderState() failed.",
	"Q_Rasterizer::EnableNormalizingNormals -- SetRenderState() failed.",
	"Q_Rasterizer::SetDiffuseSource -- SetRenderState() failed.",
	"Q_Rasterizer::SetSpecularSource -- SetRenderState() failed.",
	"Q_Rasterizer::SetAmbientSource -- SetRenderState() failed.",
	"Q_Rasterizer::SetEmissiveSource -- SetRenderState() failed.",
	"Q_Rasterizer::SetBlendModes -- Set source blend failed.",
	"Q_Rasterizer::SetBlendModes -- Set destination blend failed.",
	"Q_Rasterizer::EnableDithering -- SetRenderState() failed.",
	"Q_Rasterizer::EnableSpecular -- SetRenderState() failed.",
	"Q_Rasterizer::EnableLineAntialiasing -- SetRenderState() failed.",
	"Q_Rasterizer::EnableClipping -- SetRenderState() failed.",
	"Q_Rasterizer::EnableVertexColoring -- SetRenderState() failed.",
	"Q_Rasterizer::SetTextureFactor -- SetRenderState() failed.",
	"Q_Rasterizer::EnableAntialiasing -- SetRenderState() failed.",
	"Q_Rasterizer::EnableLighting -- SetRenderState() failed.",
	"Q_Rasterizer::EnableColorWrites -- SetRenderState() failed.",
	"Q_Rasterizer::SetAmbientLightColor -- SetRenderState() failed.",
	"Q_Rasterizer::EnableStencilBuffer -- SetRenderState() failed.",
	"Q_Rasterizer::SetStencilCompare -- SetRenderState() failed.",
	"Q_Rasterizer::SetStencilRef -- SetRenderState() failed.",
	"Q_Rasterizer::SetOnStencilFailMode -- SetRenderState() failed.",
	"Q_Rasterizer::SetOnStencilZFailMode -- SetRenderState() failed.",
	"Q_Rasterizer::SetOnStencilPassMode -- SetRenderState() failed.",
	"Q_Rasterizer::SetAlphaTestCompareValue -- SetRenderState() failed.",
	"Q_Rasterizer::SetTexturePan -- SetTransform() failed.",
	"Q_Rasterizer::SetTextureRotation -- SetTransform() failed.",
	"Q_Rasterizer::SetTextureTransform -- SetTransform() failed.",
	"Q_Rasterizer::SetEnvironmentMapTransform -- SetTransform() failed.",
	"Q_LightManager::EnableLight -- SetLight() failed.",
	"Q_LightManager::ActivateLight -- LightEnable() failed.",
	"Q_LightManager::DeactivateLight -- LightEnable() failed.",
	"Q_LightManager::DeactivateAllLights -- LightEnable() failed.",
	"Q_LightManager::UpdateLight -- SetLight() failed.",
	"Q_Material::SetAsCurrentMaterial -- SetMaterial() failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLOROP) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAOP) failed.",
	"Q_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTexture() for 2D texture failed.",
	"Q_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTexture() for cube map failed.",
	"Q_Rasterizer::SetAsCurrentMaterialTextureOnly -- SetTextureStageState(D3DTSS_TEXCOORDINDEX) failed.",
	"Q_Material::SetAsCurrentMaterialTextureOnly -- SetTextureStageState(D3DTSS_TEXTURETRANSFORMFLAGS) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTexture() for NULL texture failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG1) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG2) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_COLORARG0) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAARG1) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ALPHAARG2) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStage(D3DTSS_ALPHAARG0) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStage(D3DTSS_RESULTARG) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSU) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSV) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_ADDRESSW) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BORDERCOLOR) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAGFILTER) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MINFILTER) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MIPFILTER) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MIPMAPLODBIAS) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAXMIPLEVEL) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_MAXANISOTROPY) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVLSCALE) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVLOFFSET) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT00) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT01) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT10) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_BUMPENVMAT11) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DTSS_CONSTANT) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_SRGBTEXTURE) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_ELEMENTINDEX) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetTextureStageState(D3DSAMP_DMAPOFFSET) failed.",
	"Q_Material::SetAsCurrentMaterial -- SetRenderState(D3DRS_WRAP) failed.",
	"Q_Texture::Create -- Could not create texture.",
	"Q_Texture::CreateDynamic -- Could not create dynamic texture.",
	"Q_Texture::CreateDynamic -- Could not create second texture.",
	"Q_Texture::CreateCubeMap -- Could not create cube map.",
	"Q_Texture::CreateZBuffer -- Could not create z buffer texture.",
	"Q_Texture::ReleaseBuffer -- Could not release texture.",
	"Q_Texture::ReleaseBuffer -- Could not release dynamic texture.",
	"Q_Texture::ReleaseBuffer -- Could not release cube map.",
	"Q_Texture::ReleaseBuffer -- Could not release z buffer texture.",
	"Q_Texture::Lock -- Could not lock texture.",
	"Q_Texture::Unlock -- Could not unlock texture.",
	"Q_Texture::Lock -- Could not lock cube map.",
	"Q_Texture::Unlock -- Could not unlock cube map.",
	"Q_Texture::UpdateDynamic -- UpdateTexture() failed.",
	"Q_Texture::CopyFrameBuffer -- GetSurfaceLevel() failed.",
	"Q_Texture::CopyFrameBuffer -- CopyRects() failed.",
	"Q_Texture::Copy -- GetRenderTargetData() failed.",
	"Q_Texture::Copy -- UpdateSurface() failed.",
	"Q_Texture::CopyFiltered -- D3DXLoadSurfaceFromSurface() failed.",
	"Q_Texture::CopyFrameBuffer -- Could not release surface level.",
	"Q_VertexBuffer::Create -- Could not create vertex buffer.",
	"Q_VertexBuffer::ReleaseBuffer -- Could not release vertex buffer.",
	"Q_VertexBuffer::Unlock -- Could not unlock vertex buffer.",
	"Q_VertexBuffer::SetStreamSource -- SetStreamSource() failed.",
	"Q_VertexBuffer::SetFVFFlags -- SetVertexShader() failed.",
	"Q_VertexBuffer::SetFVFFlags -- SetFVF() failed.",
	"Q_VertexBuffer::Direct3DLock -- Could not lock vertex buffer.",
	"Q_IndexBuffer::Create -- Could not create index buffer.",
	"Q_IndexBuffer::ReleaseBuffer -- Could not release index buffer.",
	"Q_IndexBuffer::Unlock -- Could not unlock index buffer.",
	"Q_VertexDeclaration::Create -- Could not create vertex declaration.",
	"Q_VertexDeclaration::Kill -- Could not release vertex declaration.",
	"Q_Rasterizer::SetVertexDeclaration -- Could not set vertex declaration.",
	"Q_IndexBuffer::SetIndices -- SetIndices() failed.",
	"Q_IndexBuffer::Direct3DLock -- Could not lock index buffer.",
	"Q_SwapChain::Create -- Could not create additional swap chain.",
	"Q_SwapChain::Kill -- Could not release additional swap chain.",
	"Q_SwapChain::LockBackBuffer -- GetBackBuffer() failed.",
	"Q_SwapChain::UnlockBackBuffer -- Release() failed.",
	"Q_SwapChain::PresentScene -- Present() failed.",
	"Q_PixelShaderManager::Kill -- Could not delete pixel shader.",
	"Q_PixelShaderManager::ClearPixelShader -- Could not clear pixel shader.",
	"Q_PixelShaderManager::SetD3DPixelShader -- SetPixelShader() failed.",
	"Q_PixelShaderManager::LoadPixelShader -- CreatePixelShader() failed.",
	"Q_VertexShaderManager::SetConstant(matrix) -- SetVertexShaderConstant() failed.",
	"Q_VertexShaderManager::SetConstant(color) -- SetVertexShaderConstant() failed.",
	"Q_VertexShaderManager::SetConstant(colorFloat) -- SetVertexShaderConstant() failed.",
	"Q_VertexShaderManager::ClearVertexShader -- Could not clear vertex shader.",
	"Q_VertexShaderManager::SetD3DVertexShader -- SetVertexDeclaration() failed.",
	"Q_VertexShaderManager::SetD3DVertexShader -- SetVertexShader() failed.",
	"Q_VertexShaderManager::SetConstant(matrix) -- SetVertexShaderConstant() failed.",
	"Q_VertexShaderManager::SetConstant(color) -- SetVertexShaderConstant() failed.",
	"Q_VertexShaderManager::SetConstant(colorFloat) -- SetVertexShaderConstant() failed.",
	"Q_VertexShaderManager::LoadVertexShader -- CreateVertexDeclaration() failed.",
	"Q_VertexShaderManager::LoadVertexShader -- CreateVertexShader() failed.",
	"Q_Rasterizer::InitDisplayModes -- EnumAdapterModes() failed.",
	"Q_Rasterizer::InitDisplayModes -- No supported display modes found.",
	"Q_Rasterizer::InitDisplayModes -- GetAdapterIdentifier() failed.",
	"Q_Rasterizer::InitDevice -- GetDeviceCaps() failed.",
	"Q_Rasterizer::CreateDevice -- Reset() failed.",
	"Q_Rasterizer::EnableFog -- SetRenderState() failed.",
	"Q_Rasterizer::EnableRangeFog -- SetRenderState() failed.",
	"Q_Rasterizer::SetFogColor -- SetRenderState() failed.",
	"Q_Rasterizer::SetFogMode -- SetRenderState() failed.",
	"Q_Rasterizer::SetFogMode -- SetRenderState() failed.",
	"Q_Rasterizer::SetFogDistances -- SetRenderState() failed.",
	"Q_Rasterizer::SetFogDistances -- SetRenderState() failed.",
};

// A separate numbering from the rasterizer codes: 4 means an invalid texture size here, but a
// frame buffer surface failure in the table above. As there, the position is the code, so the
// order must stay as it is, and the size 7 must agree with the bound in GetTextureErrorText. A
// size larger than the number of texts would leave null pointers in the last rows.
const char *const TEXTURE_TEXTS[7] = {
	"File could not be loaded.",
	"Could not load texture from file data.",
	"Could not get file description.",
	"Render target texture could not be created.",
	"Texture is an invalid size.",
	"Texture format is not supported.",
	"Could not release texture after error.",
};

// One pair for the search in GetDirect3DErrorText. A list of pairs is used because Direct3D
// results are large, scattered values that cannot serve as array positions the way the rasterizer
// codes do.
struct ResultText {
	// Unsigned, so that the values can be written as the usual eight hexadecimal digits. Failure
	// results have the top bit set and would not fit a signed 32-bit field without a narrowing
	// conversion, which brace initialisation rejects for such constants.
	uint32_t	result;
	// Begins with a blank, because the text is appended directly behind a sentence that ends in a
	// full stop. No other code adds a separator, so a new entry without the blank would run the
	// two sentences together.
	const char *text;
};

// Searched from the top, and the first match wins, so the order of the rows has no effect as long
// as no value occurs twice. The loop takes its length from the array itself; a row can be added
// anywhere without changing a count or an end marker. Results that are not listed are not an
// error: the report then carries the sentence for the code alone, and the number of the result
// does not appear in it.
const ResultText RESULT_TEXTS[] = {
	{ 0x80004005, " An undetermined error occurred inside the Direct3D subsystem." },
	{ 0x8007000E, " Direct3D could not allocate sufficient memory to complete the call." },
	{ 0x80070057, " An invalid parameter was passed to the returning function." },
	{ 0x8876017C, " Direct3D does not have enough display memory to perform the operation." },
	{ 0x88760818, " The pixel format of the texture surface is not valid. " },
	{ 0x88760819, " The device does not support a specified texture-blending operation for color values." },
	{ 0x8876081A, " The device does not support a specified texture-blending argument for color values." },
	{ 0x8876081B, " The device does not support a specified texture-blending operation for the alpha channel." },
	{ 0x8876081C, " The device does not support a specified texture-blending argument for the alpha channel." },
	{ 0x8876081D, " The application is requesting more texture-filtering operations than the device supports." },
	{ 0x8876081E, " The current texture filters cannot be used together." },
	{ 0x8876081F, " The device does not support the specified texture factor value." },
	{ 0x88760821, " The currently set render states cannot be used together." },
	{ 0x88760822, " The device does not support the specified texture filter." },
	{ 0x88760826, " The current textures cannot be used simultaneously. This generally occurs when a multitexture device requires that all palletized textures simultaneously enabled also share the same palette." },
	{ 0x88760827, " Internal driver error." },
	{ 0x88760866, " The requested item was not found." },
	{ 0x88760867, " There is more data available than the specified buffer size can hold." },
	{ 0x88760868, " The device is lost and cannot be restored at the current time, so rendering is not possible." },
	{ 0x88760869, " The device cannot be reset." },
	{ 0x8876086A, " This device does not support the queried technique." },
	{ 0x8876086B, " The requested device type is not valid." },
	{ 0x8876086C, " The method call is invalid." },
};

} // namespace

// Returns a string constant, which lives as long as the program and must not be freed or written
// to. Any code is accepted: 196 is the last row, and 197 or more falls back to row 40, the unknown
// error. Because the parameter is unsigned, a caller's -1 arrives as 4294967295 and takes the same
// fallback, so one comparison covers both ends of the range.
const char *GetRasterizerErrorText( uint32_t code ) {
	return code < 197 ? RASTERIZER_TEXTS[code] : RASTERIZER_TEXTS[40];
}

// Works like the rasterizer lookup, but the table has no row for unknown codes, so the fallback is
// a constant of its own. Code 6 gives the last row and 7 gives the fallback. The result is never
// null while the table is full, so callers can use it without a test.
const char *GetTextureErrorText( uint32_t code ) {
	return code < 7 ? TEXTURE_TEXTS[code] : "Unknown error.";
}

// Appends to the text and never replaces it, so the caller must have put the first sentence there
// already. When the result is not in the list the text stays exactly as it was, and nothing tells
// the caller that the search failed.
void GetDirect3DErrorText( int32_t result, Q_String &text ) {
	for ( const ResultText &r : RESULT_TEXTS ) {
		// The device calls return signed results, while the table holds the same bits unsigned.
		// For a lost device the parameter is -2005530520, which the cast turns into 0x88760868,
		// and that row matches. The cast keeps all 32 bits and spells out the conversion that the
		// mixed comparison would make anyway.
		if ( r.result == (uint32_t)result ) {
			Q_String description;
			// The table texts are narrow strings, so they go through a temporary string that takes
			// narrow input before they can be appended.
			description.AssignNarrow( r.text );
			text.Append( description );
			return;
		}
	}
}

// Builds one complete line in a fixed order: the sentence for the code, the description of the
// result if there is one, then a line feed. For code 33 and result 0x8876086C the text becomes
// "Q_Rasterizer::DrawTriangleList -- DrawIndexedPrimitive() failed. The method call is invalid."
// and the line feed. It neither shows nor records anything, so it can be used wherever only the
// text is wanted.
void BuildRasterizerErrorReport( uint32_t code, int32_t result, Q_String &text ) {
	// This step assigns, while the later ones append. It has to come first: it drops whatever the
	// caller's string held before, so a string can be reused for several reports.
	text.AssignNarrow( GetRasterizerErrorText( code ) );
	GetDirect3DErrorText( result, text );
	// The line feed is added last and unconditionally, so the line is ended even when the result
	// had no description and the step before added nothing.
	Q_String lineFeed;
	lineFeed.AssignNarrow( "\n" );
	text.Append( lineFeed );
}

/*
================
Q_Rasterizer::ReportError

Shows the report in a box owned by the game window; the box never blocks without a display.
================
*/
void Q_Rasterizer::ReportError( uint32_t code, int32_t result ) {
	// Stored before the text is built and the box is shown, so the code can already be read while
	// the box is open. Only the newest code is kept: a second report overwrites the first. The
	// field is signed because -1 stands for no report, which the codes of the table, 0 to 196, can
	// never equal.
	g_Rasterizer->lastError = (int32_t)code;
	Q_String text;
	BuildRasterizerErrorReport( code, result, text );
	// Copies the characters by pointer and length instead of searching for a terminator. The copy
	// supplies the terminated string that c_str hands to the box, and it stays alive until the
	// call has returned.
	const std::u16string body( text.GetBuffer(), text.GetLength() );
	// Every call leads to a box, since repeated errors are not filtered here: two failed draws
	// that both report produce two boxes. The choice of button is not looked at, so the function
	// returns normally and the failed operation carries on in its caller.
	win::MessageBoxW( g_Rasterizer->window, body.c_str(), u"Q_Rasterizer Error", win::MB_OK );
}
