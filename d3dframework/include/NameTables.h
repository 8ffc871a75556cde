// Direct3D values as text, for the device settings dialog and the frame statistics.
#pragma once

#include "DeviceSettings.h"
#include "d3d9/d3d9types.h"

// The D3DFORMAT enumerator's name, "D3DFMT_A8R8G8B8" or without the prefix "A8R8G8B8";
// "Unknown format" for a value without a name.
const WCHAR* FormatName(D3DFORMAT format, bool withPrefix);
const WCHAR* DeviceTypeName(D3DDEVTYPE devType);
const WCHAR* MultisampleTypeName(D3DMULTISAMPLE_TYPE type);
const WCHAR* VertexProcessingTypeName(VertexProcessingType type);
const WCHAR* PresentIntervalName(UINT interval);
// The vertex processing as the statistics and the device report show it: " (hw vp)", or
// " (simulated hw vp)" on a device type other than the hardware one.
const WCHAR* VertexProcessingText(VertexProcessingType type, bool hal);
