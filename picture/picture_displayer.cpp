/*
 * Draws the texture as one quad whose corners are window points carried back through the current
 * projection with an identity modelview, so it covers the chosen rectangle from the window's
 * origin whatever the projection is.
 */
#include "zel_picturedisplayer.h"

#include <GL/gl.h>
#include <GL/glu.h>

void zel_cPictureDisplayer::Display(zel_cTexture* texture, const zel_sDisplayParams* params)
{
    if (texture == nullptr || params == nullptr || texture->GetPixels() == nullptr) return;
    if (texture->GetFormat() != PF_RGB24 && texture->GetFormat() != PF_RGBA32) return;
    if (texture->GetWidth() == 0 || texture->GetHeight() == 0) return;

    GLint viewport[4];
    // viewport[2] and viewport[3] hold its width and height, which size the quad when FillViewport
    // is set.
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double w = params->FillViewport ? viewport[2] : double(texture->GetWidth());
    const double h = params->FillViewport ? viewport[3] : double(texture->GetHeight());

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // With an identity modelview the unprojected corners are in eye coordinates, the space
    // DepthOffset is added in; the caller's matrix is restored at the end.
    glLoadIdentity();
    GLdouble modelview[16];
    GLdouble projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);

    // Window corners counter-clockwise from the bottom-left, counted from the
    // window's origin, at window depth 0.95.
    const double windowX[4] = {0.0, w, w, 0.0};
    const double windowY[4] = {0.0, 0.0, h, h};
    GLdouble corner[4][3] = {};
    for (int i = 0; i < 4; ++i)
        gluUnProject(windowX[i], windowY[i], 0.95, modelview, projection, viewport, &corner[i][0], &corner[i][1],
                     &corner[i][2]);
    // All four corners take the last corner's z.
    const double z = corner[3][2] + params->DepthOffset;

    // The texture is bound before glBegin, since OpenGL accepts no bind inside a begin-end pair.
    texture->Bind();
    // The top edge takes t = 0, where the texture holds the picture's top row.
    static const float texS[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float texT[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glColor4f(params->Red, params->Green, params->Blue, params->Alpha);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(texS[i], texT[i]);
        glVertex3d(corner[i][0], corner[i][1], z);
    }
    glEnd();
    glPopMatrix();
}
