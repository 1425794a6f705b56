#pragma once
// The common set-up of the tests that show a 3D view on a real OpenGL canvas.
class CMosk_3Ddoc;
class CMosk_3Dview;
class MoskFalAppSettings;

namespace meshtest {

// Gives `settings` a black background and the source tree as start folder (also for the GL
// support files) and makes them current; returns the settings current before.
MoskFalAppSettings* installGLViewSettings(MoskFalAppSettings& settings);
// Attaches `view` to `doc`, shows it at size x size pixels and runs its GL set-up; false when the
// window is never exposed or the GL set-up did not run.
bool showView(CMosk_3Dview& view, CMosk_3Ddoc& doc, int size);

}  // namespace meshtest
