// The generated model drawing functions. Each draws its whole model as one
// GL_TRIANGLES batch of normal, texture-coordinate and vertex calls with literal
// arguments, and changes no other state: the caller sets texture, matrices, lighting,
// culling, blending and texture generation.
#pragma once

void DrawMeshSkySphere();
void DrawMeshTunnel();
void DrawMeshChromeCore();
void DrawMeshMachinePiece();
void DrawMeshNeuron();
