/*
 * Reads and writes the three small option files of the 3D form (material, texture coordinates,
 * picked elements) through one tokenizer over the whole text. Each writer holds a
 * ClassicStreamLocale on its stream while it writes and emits the layout its reader expects. Each
 * reader pulls words and numbers from a Tokens object and checks them before touching its target.
 * The material reader fills a copy, the texture reader buffers every pair, and the picked reader
 * buffers each part's indices, so a failure leaves that target or part as it was. Both mesh
 * readers call ensureIndexed first so the handle vectors their indices address are filled.
 */
#include "mesh3d/OptionFiles.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <iterator>
#include <locale>
#include <ostream>
#include <vector>

#include "mesh3d/MeshPicking.h"
#include "mesh3d/StreamLocale.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/core/Text.h"

namespace {

using ClassicLocale = ClassicStreamLocale;

// White-space separated words of a whole text, each with its line number.
class Tokens {
public:
    // The whole stream is copied into m_text up front, so words may be of any length and line()
    // can count newlines back from any position.
    explicit Tokens(std::istream& in) : m_text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) {}

    // The next word, or false at the end.
    bool next(std::string& word)
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            return false;
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos]))
            ++m_pos;
        word.assign(m_text, start, m_pos - start);
        return true;
    }
    // One non-blank character.
    bool nextChar(char& c)
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            return false;
        c = m_text[m_pos++];
        return true;
    }
    // A number at the current place (a word or the start of one).
    bool nextNumber(double& value)
    {
        skipBlanks();
        const char* b = m_text.data() + m_pos;
        const char* e = m_text.data() + m_text.size();
        // from_chars does not take a leading '+', so it is stepped over here. A number followed by
        // other characters, as in "0.5,0.25", stops at the comma and leaves it for nextChar.
        if (b < e && *b == '+')
            ++b;
        const auto r = std::from_chars(b, e, value);
        // Infinities and NaNs, which from_chars accepts, are refused; on any failure m_pos stays
        // where the blanks ended.
        if (r.ec != std::errc() || !std::isfinite(value))
            return false;
        m_pos = static_cast<std::size_t>(r.ptr - m_text.data());
        return true;
    }
    bool nextInt(long long& value)
    {
        std::string w;
        if (!next(w))
            return false;
        // Unlike nextNumber, the whole word must be the integer: "4x" consumes the word and fails,
        // and a '+' sign is not accepted.
        const auto r = std::from_chars(w.data(), w.data() + w.size(), value);
        return r.ec == std::errc() && r.ptr == w.data() + w.size();
    }
    void skipLine()
    {
        while (m_pos < m_text.size() && m_text[m_pos] != '\n')
            ++m_pos;
    }
    // Line of the current place (1-based).
    int line() const
    {
        // Rescans the text from its start on each call; the readers call it only while building an
        // error message.
        int l = 1;
        for (std::size_t i = 0; i < m_pos && i < m_text.size(); ++i)
            if (m_text[i] == '\n')
                ++l;
        return l;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
    }
    std::string m_text;
    std::size_t m_pos = 0;
};

}  // namespace

// ---- material

void writeMaterial(std::ostream& out, const GlMaterial& m)
{
    ClassicLocale classic(out);
    // Every colour is written with a count of 4, the larger of the two counts readMaterial
    // accepts.
    auto colour = [&out](const char* name, const float* c) {
        out << name << " " << 4;
        for (int k = 0; k < 4; ++k)
            out << " " << c[k];
        out << "\n";
    };
    colour("amb", m.ambient);
    colour("diff", m.diffuse);
    colour("spec", m.specular);
    out << "shin " << 1 << " " << m.shininess << "\n";
}

namespace {

// The material is kept in floats: a value beyond their range is refused.
bool fitsFloat(double v)
{
    return std::fabs(v) <= std::numeric_limits<float>::max();
}

}  // namespace

bool readMaterial(std::istream& in, GlMaterial& m, std::string& error)
{
    Tokens t(in);
    // Items land in this copy, which replaces m only after the whole text has been read without
    // error.
    GlMaterial work;
    std::string word;
    auto readColour = [&t](float* c) {
        long long count = 0;
        // With a count of 3 the fourth component keeps what work holds: 1 from GlMaterial's
        // default, or the alpha of an earlier item of the same kind.
        if (!t.nextInt(count) || (count != 3 && count != 4))
            return false;
        for (int k = 0; k < count; ++k) {
            double v;
            if (!t.nextNumber(v) || !fitsFloat(v))
                return false;
            c[k] = static_cast<float>(v);
        }
        return true;
    };
    while (t.next(word)) {
        if (word == "amb" || word == "diff" || word == "spec") {
            float* target = word == "amb" ? work.ambient : word == "diff" ? work.diffuse : work.specular;
            if (!readColour(target)) {
                error = word == "amb"    ? "Bad item: ambient!"
                        : word == "diff" ? "Bad item: diffuse!"
                                         : "Bad item: specular!";
                return false;
            }
        } else if (word == "shin") {
            long long count = 0;
            double v = 0.0;
            // shin must be followed by the count 1 and one number, e.g. "shin 1 32".
            if (!t.nextInt(count) || count != 1 || !t.nextNumber(v) || !fitsFloat(v)) {
                error = "Bad item: shininess!";
                return false;
            }
            work.shininess = static_cast<float>(v);
        }
        // Anything after an item on its line is discarded, as is the rest of a line that starts
        // with an unknown word.
        t.skipLine();
    }
    m = work;
    return true;
}

unsigned materialByte(float c)
{
    // Examples: 1.0 gives 255; 2.0 gives 510, reduced mod 256 to 254; -0.01 gives -2.55, truncated
    // to -2, remainder -2, plus 256 gives 254.
    const double scaled = static_cast<double>(c) * 255.0;
    if (!std::isfinite(scaled))
        return 0;
    // The low eight bits of the truncated value, also beyond the range of any integer type (where
    // they are 0): fmod is exact, a negative remainder is the two's-complement byte.
    double low = std::fmod(std::trunc(scaled), 256.0);
    if (low < 0.0)
        low += 256.0;
    return static_cast<unsigned>(low);
}

// ---- texture coordinates

void writeTexcoords(std::ostream& out, Enriched_polyhedron& mesh)
{
    ClassicLocale classic(out);
    // ensureIndexed fills m_vertexHandles, and readTexcoords assigns the pairs back in that same
    // order.
    mesh.ensureIndexed();
    out << "Texcoords\n" << mesh.m_vertexHandles.size() << "\n";
    for (const auto& v : mesh.m_vertexHandles)
        out << v->u() << "," << v->v() << "\n";
}

bool readTexcoords(std::istream& in, Enriched_polyhedron& mesh, std::string& error)
{
    mesh.ensureIndexed();
    Tokens t(in);
    std::string word;
    if (!t.next(word) || word != "Texcoords") {
        error = platform::formatString("load texcoords : error type head at %d line.", 1);
        return false;
    }
    // count stays -1 when the second word is not an integer, and the error message then reports
    // -1.
    long long count = -1;
    const bool counted = t.nextInt(count);
    const long long n = static_cast<long long>(mesh.m_vertexHandles.size());
    // A file made for a mesh with a different vertex count is refused before any pair is read; an
    // n of 0 reads no pairs.
    if (!counted || count != n) {
        error =
            platform::formatString("load texcoords : vertices' number %lld not equal to size of vertices at %d line.",
                                   counted ? count : -1, 2);
        return false;
    }
    // Every pair is parsed into this buffer and copied to the vertices only after the last one has
    // read, so a failure changes no vertex.
    std::vector<double> uv(static_cast<std::size_t>(2 * n));
    for (long long i = 0; i < n; ++i) {
        // The character between the two numbers may be any single non-blank character, such as the
        // "," that writeTexcoords puts there.
        char separator = 0;
        if (!t.nextNumber(uv[2 * i]) || !t.nextChar(separator) || !t.nextNumber(uv[2 * i + 1])) {
            error =
                platform::formatString("load texcoords : no pair of numbers for vertex %lld at %d line.", i, t.line());
            return false;
        }
    }
    for (long long i = 0; i < n; ++i) {
        mesh.m_vertexHandles[i]->u() = uv[2 * i];
        mesh.m_vertexHandles[i]->v() = uv[2 * i + 1];
    }
    // The version is raised only on success, marking that the vertices' texture coordinates
    // changed.
    ++mesh.m_texCoordVersion;
    return true;
}

// ---- picked elements

void writePickedObjects(std::ostream& out, Enriched_polyhedron& mesh)
{
    ClassicLocale classic(out);
    // Each part is its head, its count and, when not empty, its indices on one line separated by
    // spaces; the last part ends without a newline.
    auto part = [&out](const char* head, const std::vector<int>& list, bool last) {
        out << head << "\n" << list.size() << "\n";
        if (list.empty())
            return;
        for (int id : list)
            out << id << " ";
        if (!last)
            out << "\n";
    };
    part("Vertex", mesh.m_pickedVertices, false);
    part("Face", mesh.m_pickedFacets, false);
    part("Edge", mesh.m_pickedEdges, true);
}

bool readPickedObjects(std::istream& in, Enriched_polyhedron& mesh, std::string& error)
{
    mesh.ensureIndexed();
    Tokens t(in);
    // L is the line an error is reported at: two lines for each part's head and count, then one
    // more per index read.
    int L = 0;
    struct Part {
        const char* head;
        const char* name;
        const char* kind;
        std::vector<int>* list;
        std::size_t size;
        void (*setTag)(Enriched_polyhedron&, int, int);
    };
    // The parts must come in this order; each knows its mesh list, the bound its indices must stay
    // below, and how to set an element's tag.
    const Part parts[] = {
        {"Vertex", "vertex", "vertices'", &mesh.m_pickedVertices, mesh.m_vertexHandles.size(),
         [](Enriched_polyhedron& m, int i, int tag) { m.m_vertexHandles[i]->tag() = tag; }},
        {"Face", "facet", "facets'", &mesh.m_pickedFacets, mesh.m_facetHandles.size(),
         [](Enriched_polyhedron& m, int i, int tag) { m.m_facetHandles[i]->tag() = tag; }},
        {"Edge", "edge", "edges'", &mesh.m_pickedEdges, mesh.m_halfedgeHandles.size(),
         [](Enriched_polyhedron& m, int i, int tag) { m.m_halfedgeHandles[i]->tag() = tag; }},
    };
    for (const Part& p : parts) {
        std::string word;
        if (!t.next(word) || word != p.head) {
            error = platform::formatString("load picked objects : error %s part head at %d line.", p.name, L + 1);
            return false;
        }
        long long n = 0;
        L += 2;
        // A count above the number of elements is refused before any index is read, e.g. 12 for a
        // mesh of 8 vertices.
        if (!t.nextInt(n) || n < 0 || n > static_cast<long long>(p.size)) {
            error = platform::formatString("load picked objects : %s number not valid range at %d line.", p.kind, L);
            return false;
        }
        // A count of 0 continues before the clearing below, so the mesh's current list and tags of
        // that kind stay as they are.
        if (n == 0)
            continue;
        std::vector<int> ids;
        ids.reserve(static_cast<std::size_t>(n));
        for (long long k = 0; k < n; ++k) {
            long long id = -1;
            ++L;
            if (!t.nextInt(id) || id < 0 || id >= static_cast<long long>(p.size)) {
                error = platform::formatString("load picked objects : %s index not valid at %d line.", p.name, L);
                return false;
            }
            ids.push_back(static_cast<int>(id));
        }
        // Every element of the kind has its whole tag set to 0, then each listed one gets
        // kPickedBit.
        for (std::size_t i = 0; i < p.size; ++i)
            p.setTag(mesh, static_cast<int>(i), 0);
        p.list->clear();
        std::vector<char> listed(p.size, 0);
        // Duplicates are dropped, keeping the first occurrence: indices 3 5 3 give the list {3,
        // 5}.
        for (int id : ids) {
            if (listed[id])
                continue;  // listed once, as picking would
            listed[id] = 1;
            p.list->push_back(id);
            p.setTag(mesh, id, kPickedBit);
        }
    }
    return true;
}
