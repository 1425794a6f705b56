#pragma once
// Connects the space curves of the 3D documents with the rest of the application: the curve
// hooks of the 3D view and document, and the open 2D documents whose line sets the 3D view can
// lay along a curve.
void installCurveWiring();
