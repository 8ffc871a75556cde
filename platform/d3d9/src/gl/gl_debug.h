// The driver's own reports (errors, undefined behaviour, performance warnings) through the layer's
// debug output, when the environment variable AQUA_GL_DEBUG is "1". Contexts are then created as debug
// contexts and every report arrives synchronously, on the thread of the GL call that caused it.
#pragma once

#include <string>

namespace d3d9impl {

bool GlDebugRequested();
// On the current context: sends the driver's reports to OutputDebugStringA, one line each,
// "Direct3D layer: GL <type>: <message>". Does nothing unless requested or when the driver has no
// debug output; true when it is on.
bool EnableGlDebugOutput();
// The line for one report (types and severities are GL's numbers).
std::string GlDebugLine(unsigned type, unsigned severity, unsigned id, const char* message, int length);

}  // namespace d3d9impl
