#pragma once
// The one measure of size on the screen that the 3D side uses: how many model units one window
// pixel spans at a model point, for the camera and projection of a view. Everything the user sees
// or does at a size given on the screen (pick bounds, curve handles, frame arrows, the normal ball)
// is given in pixels and turned into model units here, so it is the same at every mesh size,
// window size, zoom and projection.
//
// One pixel spans an affine function of the model point: a constant in the orthographic projection,
// the point's eye depth times a constant in perspective.
#include <array>

using Vec3 = std::array<double, 3>;

struct PixelScale {
    // Model units per pixel at p = gradient . p + offset. The default spans one model unit per pixel.
    Vec3 gradient{0.0, 0.0, 0.0};
    double offset = 1.0;

    double at(const Vec3& p) const { return gradient[0] * p[0] + gradient[1] * p[1] + gradient[2] * p[2] + offset; }

    // From the matrices of a camera (OpenGL order) and the viewport height: model-view with a
    // uniform scale (the zoom), an orthographic or perspective projection with square pixels.
    static PixelScale fromMatrices(const double modelView[16], const double projection[16], int viewportHeight);
};

// The squared distance of P from the ray O + t d (d of unit length) and the depth t of the ray
// point it is measured from. With `pixels`, in window pixels, measured in the plane through P
// parallel to the screen (so the depth is that of P's eye depth on the ray); without, in model
// units, perpendicular to the ray. Points the pixels cannot measure (behind the eye, zoom 0) are
// infinitely far.
double rayDistance2(const Vec3& P, const Vec3& O, const Vec3& d, const PixelScale* pixels, double& depth);

// The box pick's test: P lies in the prism on the near-plane rectangle at A with edges e1, e2 and
// depth direction e3 (every direction of some length counts, however short: the box of a few
// pixels over a mesh a hundredth of a unit across is shorter than a ten-thousandth of a unit).
bool inPickPrism(const Vec3& P, const Vec3& A, Vec3 e1, Vec3 e2, Vec3 e3);

// The pick of a ray among candidates: the one nearest the ray within the squared bound, of
// candidates as near the nearest to the eye (two points on one line of sight: the front one).
// Candidates at or behind the ray's origin are never taken.
class NearestPick {
public:
    explicit NearestPick(double bound2) : m_bound2(bound2), m_best2(bound2) {}
    // True when the candidate becomes the pick.
    bool offer(double distance2, double depth)
    {
        if (!(depth > 0.0))
            return false;
        const double tie = 1e-9 * m_bound2;
        const bool nearer = m_found ? distance2 < m_best2 - tie : distance2 < m_best2;
        const bool asNearInFront = m_found && distance2 <= m_best2 + tie && depth < m_bestDepth;
        if (!nearer && !asNearInFront)
            return false;
        m_found = true;
        m_best2 = distance2;
        m_bestDepth = depth;
        return true;
    }
    bool found() const { return m_found; }
    // True when the candidate could be taken by some order of offers (within the bound, before
    // the ray's origin): the candidates worth keeping for a later choice among them.
    bool within(double distance2, double depth) const
    {
        return depth > 0.0 && distance2 <= m_bound2 + 1e-9 * m_bound2;
    }

private:
    double m_bound2;
    double m_best2;
    double m_bestDepth = 0.0;
    bool m_found = false;
};
