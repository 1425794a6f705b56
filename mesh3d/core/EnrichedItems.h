/*
 * Each of the three item types adds plain fields to its CGAL base, exposed through accessor pairs:
 * the non-const one returns a reference that callers assign through, the const one returns a copy.
 * Nothing here computes a value, so every field holds its default until a mesh operation writes
 * it. Enriched_items hands the three types to Polyhedron_3 through the wrapper templates it looks
 * up, and Traits::Vector_3 and Point_3 resolve to the double kernel's types.
 */
#pragma once
// The items of the mesh's halfedge structure: vertices, halfedges and facets carrying the
// numbering, scratch tags, normals and per-item measures that the mesh operations keep.
#include <CGAL/HalfedgeDS_face_base.h>
#include <CGAL/HalfedgeDS_halfedge_base.h>
#include <CGAL/HalfedgeDS_vertex_base.h>
#include <CGAL/Polyhedron_items_3.h>
#include <CGAL/Simple_cartesian.h>

#include <cstdint>

using Enriched_kernel = CGAL::Simple_cartesian<double>;

// Tag_true gives each facet a halfedge handle, so a walk around the facet can start from it.
template <class Refs, class Traits>
class Enriched_facet : public CGAL::HalfedgeDS_face_base<Refs, CGAL::Tag_true> {
public:
    using Vector = typename Traits::Vector_3;

    Enriched_facet() = default;

    int& index() { return m_index; }
    int index() const { return m_index; }
    int& tag() { return m_tag; }
    int tag() const { return m_tag; }
    Vector& normal() { return m_normal; }
    const Vector& normal() const { return m_normal; }
    double& area() { return m_area; }
    double area() const { return m_area; }

private:
    // Starts at 0, whereas vertex and halfedge indices start at -1.
    int m_index = 0;
    int m_tag = 0;
    // Zero vector until a normal computation writes it.
    Vector m_normal = Vector(0.0, 0.0, 0.0);
    double m_area = 0.0;
};

template <class Refs, class Traits>
class Enriched_halfedge : public CGAL::HalfedgeDS_halfedge_base<Refs> {
public:
    using Vector = typename Traits::Vector_3;

    int& index() { return m_index; }
    int index() const { return m_index; }
    int& tag() { return m_tag; }
    int tag() const { return m_tag; }
    // The normal used at this halfedge's vertex inside this halfedge's facet.
    Vector& cornerNormal() { return m_cornerNormal; }
    const Vector& cornerNormal() const { return m_cornerNormal; }
    double& length() { return m_length; }
    double length() const { return m_length; }
    // Point of this halfedge's vertex minus point of the opposite's vertex.
    Vector& edgeVector() { return m_edgeVector; }
    const Vector& edgeVector() const { return m_edgeVector; }
    // Angle (radians) of the facet corner opposite this halfedge; 0 on the border.
    double& angle() { return m_angle; }
    double angle() const { return m_angle; }

private:
    // -1 until indexItems numbers the halfedges in list order.
    int m_index = -1;
    int m_tag = 0;
    Vector m_cornerNormal = Vector(0.0, 0.0, 0.0);
    double m_length = 0.0;
    Vector m_edgeVector = Vector(0.0, 0.0, 0.0);
    double m_angle = 0.0;
};

template <class Refs, class Traits>
class Enriched_vertex : public CGAL::HalfedgeDS_vertex_base<Refs, CGAL::Tag_true, typename Traits::Point_3> {
public:
    using Point = typename Traits::Point_3;
    using Vector = typename Traits::Vector_3;
    using Base = CGAL::HalfedgeDS_vertex_base<Refs, CGAL::Tag_true, Point>;

    Enriched_vertex() = default;
    // Lets a vertex be built straight from its point, which the vertex base then stores.
    explicit Enriched_vertex(const Point& p) : Base(p) {}

    int& index() { return m_index; }
    int index() const { return m_index; }
    int& tag() { return m_tag; }
    int tag() const { return m_tag; }
    // 1 when the corner normals at this vertex were split (sharp or border edges), else 0.
    std::int16_t& sharp() { return m_sharp; }
    std::int16_t sharp() const { return m_sharp; }
    Vector& normal() { return m_normal; }
    const Vector& normal() const { return m_normal; }
    Vector& spare1() { return m_spare1; }
    Vector& spare2() { return m_spare2; }
    double& u() { return m_u; }
    double u() const { return m_u; }
    double& v() { return m_v; }
    double v() const { return m_v; }
    bool& boundary() { return m_boundary; }
    bool boundary() const { return m_boundary; }
    int& interiorId() { return m_interiorId; }
    int interiorId() const { return m_interiorId; }
    int& boundaryId() { return m_boundaryId; }
    int boundaryId() const { return m_boundaryId; }

private:
    // -1 until indexItems numbers the vertices in list order.
    int m_index = -1;
    int m_tag = 0;
    // buildVertexBuffers gives a vertex with a nonzero value one buffer slot per corner, instead
    // of a single shared slot.
    std::int16_t m_sharp = 0;
    Vector m_normal = Vector(0.0, 0.0, 0.0);
    Vector m_spare1 = Vector(0.0, 0.0, 0.0);
    Vector m_spare2 = Vector(0.0, 0.0, 0.0);
    double m_u = 0.0;
    double m_v = 0.0;
    // indexVertices sets this for a vertex without a halfedge, and indexItems sets it for the
    // vertex of every border halfedge.
    bool m_boundary = false;
    // numberBoundaryAndInteriorVertices sets exactly one of these two ids to a position in its
    // list and the other to -1.
    int m_interiorId = -1;
    int m_boundaryId = -1;
};

// Derives from Polyhedron_items_3 and replaces all three wrappers, so Polyhedron_3 builds these
// enriched types instead of its defaults.
struct Enriched_items : public CGAL::Polyhedron_items_3 {
    template <class Refs, class Traits>
    struct Vertex_wrapper {
        using Vertex = Enriched_vertex<Refs, Traits>;
    };
    template <class Refs, class Traits>
    struct Halfedge_wrapper {
        using Halfedge = Enriched_halfedge<Refs, Traits>;
    };
    template <class Refs, class Traits>
    struct Face_wrapper {
        using Face = Enriched_facet<Refs, Traits>;
    };
};
