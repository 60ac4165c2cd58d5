// The shape operations of the batcher: they write straight into the buffers
// that StartFrame locked.
#include "engine/PrimitiveRenderStack.h"

#include "engine/Logger.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Cylinder turns by a fixed kPi / 8 per point, so 16 points make exactly one full turn; changing
// this count alone would leave a gap or an overlap.
constexpr int kCylinderSegments = 16;
// Rings between the poles, which Sphere adds as single points. The ring angle there is a multiple
// of kPi / 9, and 9 is this count plus one, so the two have to change together.
constexpr int kSphereRings = 8;
constexpr int kSpherePoints = 16;

// The point is taken with w = 1, so the translation in the matrix applies, and the result is
// divided by its transformed w.
D3DXVECTOR3 TransformPoint(const D3DXMATRIX& transform, float x, float y, float z) {
    D3DXVECTOR3 local(x, y, z);
    D3DXVECTOR3 world;
    D3DXVec3TransformCoord(&world, &local, &transform);
    return world;
}
}  // namespace

// Reserves two vertices at the high end of the adapter's buffer, while TakeTriangles fills the
// same buffer from the low end; both draw on freeVertices. back is the highest free vertex: with
// back at 99 the line gets 98 and 99, 98 is returned and back becomes 97. With fewer than two
// vertices free no counter changes, and -1 tells the caller to drop the line.
int PrimitiveRenderStack::TakeLine(unsigned int adapter, Batch batch, const char* outOfSpace) {
    DataPerVertexType::PerAdapter& entry = batches[batch]->perAdapter[adapter];
    if (entry.freeVertices < 2) {
        Logger::OutputLine(outOfSpace);
        return -1;
    }
    const int first = entry.back - 1;
    // When the lines reach vertex 0 the back wraps to the all-ones value and
    // back + 1 (taken as 16 bits) is 0 again.
    entry.back = static_cast<WORD>(entry.back - 2);
    ++entry.lineCount;
    entry.freeVertices -= 2;
    return first;
}

// Reserves vertices upwards from front. vertexCount has to be a multiple of three, because
// triangleCount grows by vertexCount / 3 and a remainder would use up vertices that no triangle
// counts. With front at 30, a request for 6 returns 30, moves front to 36 and adds 2 triangles.
int PrimitiveRenderStack::TakeTriangles(unsigned int adapter, Batch batch, int vertexCount, const char* outOfSpace) {
    DataPerVertexType::PerAdapter& entry = batches[batch]->perAdapter[adapter];
    if (entry.freeVertices < vertexCount) {
        Logger::OutputLine(outOfSpace);
        return -1;
    }
    const int first = entry.front;
    entry.front = static_cast<WORD>(entry.front + vertexCount);
    entry.triangleCount = static_cast<WORD>(entry.triangleCount + vertexCount / 3);
    entry.freeVertices = static_cast<WORD>(entry.freeVertices - vertexCount);
    return first;
}

// ---------------------------------------------------------------------------
// 2D
// ---------------------------------------------------------------------------
void PrimitiveRenderStack::Line(unsigned int adapter, const D3DXVECTOR2& a, const D3DXVECTOR2& b, D3DCOLOR colour) {
    // Tested before space is taken, so a call outside an open frame changes no counters.
    if (!FrameOpen(adapter)) return;
    const int first = TakeLine(adapter, BATCH_2D, "PrimitiveRenderStack::Line2D : Out of space");
    if (first < 0) return;
    D3DVertex2D* v = Vertices<D3DVertex2D>(BATCH_2D, adapter) + first;
    v[0].x = a.x;
    v[0].y = a.y;
    v[0].colour = colour;
    v[1].x = b.x;
    v[1].y = b.y;
    v[1].colour = colour;
}

void PrimitiveRenderStack::Triangle(unsigned int adapter, const D3DXVECTOR2& a, const D3DXVECTOR2& b,
                                    const D3DXVECTOR2& c, D3DCOLOR colour, bool wire) {
    if (!FrameOpen(adapter)) return;
    // The wire form goes to the line end of the buffer and needs six vertices instead of three.
    // Each Line reserves its own two, so a nearly full batch can keep some sides and drop the
    // others.
    if (wire) {
        Line(adapter, a, b, colour);
        Line(adapter, b, c, colour);
        Line(adapter, c, a, colour);
        return;
    }
    const int first = TakeTriangles(adapter, BATCH_2D, 3, "PrimitiveRenderStack::Triangle2D : Out of space");
    if (first < 0) return;
    D3DVertex2D* v = Vertices<D3DVertex2D>(BATCH_2D, adapter) + first;
    const D3DXVECTOR2* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        v[i].x = corners[i]->x;
        v[i].y = corners[i]->y;
        v[i].colour = colour;
    }
}

void PrimitiveRenderStack::Rectangle(unsigned int adapter, const D3DXVECTOR2& p1, const D3DXVECTOR2& p2,
                                     D3DCOLOR colour, bool wire) {
    if (!FrameOpen(adapter)) return;
    // The corners run round the rectangle from p1. For p1 (10, 20) and p2 (30, 50) they are e (10,
    // 20), f (30, 20), g (30, 50) and h (10, 50).
    const D3DXVECTOR2 e(p1.x, p1.y), f(p2.x, p1.y), g(p2.x, p2.y), h(p1.x, p2.y);
    if (wire) {
        Line(adapter, e, f, colour);
        Line(adapter, f, g, colour);
        Line(adapter, g, h, colour);
        Line(adapter, h, e, colour);
    } else {
        // The two halves share the diagonal e-g and are listed so that both wind the same way; a
        // different order in one of them would let culling remove half of the rectangle.
        Triangle(adapter, e, f, g, colour, false);
        Triangle(adapter, h, e, g, colour, false);
    }
}

void PrimitiveRenderStack::TexturedQuad(unsigned int adapter, const D3DXVECTOR2& p1, const D3DXVECTOR2& p2,
                                        D3DCOLOR colour, float uA, float vA, float uB, float vB) {
    if (!FrameOpen(adapter)) return;
    TextureRuns& adapterRuns = runs[adapter];
    // No texture selected in this frame: there is no run to put the quad in.
    if (adapterRuns.textures.empty()) return;
    // The six vertices are reserved in one request, so a quad is either stored whole or not at
    // all.
    const int first = TakeTriangles(adapter, BATCH_2D_TEXTURED, 6, "PrimitiveRenderStack::TexturedQuad : Out of space");
    if (first < 0) return;
    // Same two triangles and winding as in Rectangle, with (uA, vA) fixed to p1 and (uB, vB) to
    // p2.
    const struct {
        float x, y, u, v;
    } corners[6] = {
        {p1.x, p1.y, uA, vA}, {p2.x, p1.y, uB, vA}, {p2.x, p2.y, uB, vB},
        {p1.x, p2.y, uA, vB}, {p1.x, p1.y, uA, vA}, {p2.x, p2.y, uB, vB},
    };
    D3DVertex2DTextured* v = Vertices<D3DVertex2DTextured>(BATCH_2D_TEXTURED, adapter) + first;
    for (int i = 0; i < 6; ++i) {
        v[i].x = corners[i].x;
        v[i].y = corners[i].y;
        v[i].colour = colour;
        v[i].u = corners[i].u;
        v[i].v = corners[i].v;
    }
    // The last run belongs to the current texture and counts triangles, not vertices. It grows
    // after the space was granted, so a refused quad does not make the run claim vertices that
    // were never written.
    adapterRuns.triangleCounts.back() += 2;
}

// Draws one textured quad per character and moves the caller's position right by width each time,
// also when a quad was dropped, so a following call continues where this text ends. Line breaks
// get no special treatment.
void PrimitiveRenderStack::Text(unsigned int adapter, D3DXVECTOR2& position, D3DCOLOR colour, WORD width, WORD height,
                                const char* text) {
    if (!FrameOpen(adapter) || !text) return;
    // The font texture is a 16 x 8 grid of glyphs from the space on.
    for (const char* p = text; *p; ++p) {
        const int c = static_cast<signed char>(*p);
        // The space is code 32, a multiple of 16, so the low four bits give the column without
        // subtracting it first. 'A' is 65: column 1, and row (65 - 32) >> 4 = 2.
        const int column = c & 15;
        const int row = (c - 32) >> 4;
        // The left and top edges are moved inwards by 1/32 of a cell, and the right and bottom
        // edges land on the cell border. For 'A' u runs from 1/16 + 1/512 to 2/16, and v from 2/8
        // + 1/256 to 3/8.
        const float uA = column / 16.0f + 1.0f / 512.0f;
        const float vA = row / 8.0f + 1.0f / 256.0f;
        const float uB = uA + 1.0f / 16.0f - 1.0f / 512.0f;
        const float vB = vA + 1.0f / 8.0f - 1.0f / 256.0f;
        const D3DXVECTOR2 end(position.x + width, position.y + height);
        TexturedQuad(adapter, position, end, colour, uA, vA, uB, vB);
        position.x += width;
    }
}

// ---------------------------------------------------------------------------
// 3D
// ---------------------------------------------------------------------------
void PrimitiveRenderStack::Line(unsigned int adapter, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DCOLOR colour) {
    if (!FrameOpen(adapter)) return;
    // Lines of the 3D batch share their buffer with the solid triangles, so wire and solid shapes
    // compete for the same free vertices.
    const int first = TakeLine(adapter, BATCH_3D, "PrimitiveRenderStack::Line3D : Out of space");
    if (first < 0) return;
    D3DVertex3D* v = Vertices<D3DVertex3D>(BATCH_3D, adapter) + first;
    v[0].x = a.x;
    v[0].y = a.y;
    v[0].z = a.z;
    v[0].colour = colour;
    v[1].x = b.x;
    v[1].y = b.y;
    v[1].z = b.z;
    v[1].colour = colour;
}

// Gives all three corners the face normal, the cross product of the edges from a, so the corner
// order decides which way the face is lit. For a (0,0,0), b (1,0,0), c (0,1,0) the normal is
// (0,0,1); swapping b and c turns it to (0,0,-1).
void PrimitiveRenderStack::SolidTriangle3D(unsigned int adapter, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                                           const D3DXVECTOR3& c, D3DCOLOR colour) {
    const D3DXVECTOR3 e1 = b - a;
    const D3DXVECTOR3 e2 = c - a;
    D3DXVECTOR3 normal(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    D3DXVec3Normalize(&normal, &normal);
    const D3DVertex3D va{a.x, a.y, a.z, normal.x, normal.y, normal.z, colour};
    const D3DVertex3D vb{b.x, b.y, b.z, normal.x, normal.y, normal.z, colour};
    const D3DVertex3D vc{c.x, c.y, c.z, normal.x, normal.y, normal.z, colour};
    Triangle(adapter, va, vb, vc);
}

void PrimitiveRenderStack::Triangle(unsigned int adapter, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                                    const D3DXVECTOR3& c, D3DCOLOR colour) {
    if (!FrameOpen(adapter)) return;
    SolidTriangle3D(adapter, a, b, c, colour);
}

// Stores the vertices with the normals the caller supplies, so corners may differ in normal and
// colour. The solid shapes end up here one triangle at a time, which means a shape that meets a
// full buffer stays partly drawn.
void PrimitiveRenderStack::Triangle(unsigned int adapter, const D3DVertex3D& a, const D3DVertex3D& b,
                                    const D3DVertex3D& c) {
    if (!FrameOpen(adapter)) return;
    const int first = TakeTriangles(adapter, BATCH_3D, 3, "PrimitiveRenderStack::Triangle3D : Out of space");
    if (first < 0) return;
    D3DVertex3D* v = Vertices<D3DVertex3D>(BATCH_3D, adapter) + first;
    v[0] = a;
    v[1] = b;
    v[2] = c;
}

void PrimitiveRenderStack::Box(unsigned int adapter, const D3DXMATRIX& transform, float sx, float sy, float sz,
                               D3DCOLOR colour, bool wire) {
    if (!FrameOpen(adapter)) return;
    const float hx = sx / 2, hy = sy / 2, hz = sz / 2;
    D3DXVECTOR3 c[8];
    // The bits of the index pick the side: 4 for x, 2 for y, 1 for z. Corner 5 is therefore (+hx,
    // -hy, +hz). Both tables below depend on this numbering.
    for (int i = 0; i < 8; ++i)
        c[i] = TransformPoint(transform, (i & 4) ? hx : -hx, (i & 2) ? hy : -hy, (i & 1) ? hz : -hz);
    if (wire) {
        // The ends of an edge differ in exactly one bit. The first four edges lie at -hz, the next
        // four at +hz, and the last four join the two squares.
        static const int lines[12][2] = {{0, 4}, {4, 6}, {6, 2}, {2, 0}, {1, 5}, {5, 7},
                                         {7, 3}, {3, 1}, {0, 1}, {4, 5}, {6, 7}, {2, 3}};
        for (const auto& l : lines) Line(adapter, c[l[0]], c[l[1]], colour);
        return;
    }
    // Two triangles per face, ordered so that the normals from SolidTriangle3D point outwards for
    // positive sizes and a transform that does not mirror. For 0, 2, 6 the edges give a normal
    // along -z, the face that holds these corners.
    static const int triangles[12][3] = {{0, 2, 6}, {0, 6, 4}, {1, 7, 3}, {1, 5, 7}, {6, 2, 3}, {6, 3, 7},
                                         {0, 5, 1}, {0, 4, 5}, {6, 7, 5}, {6, 5, 4}, {0, 3, 2}, {0, 1, 3}};
    for (const auto& t : triangles) SolidTriangle3D(adapter, c[t[0]], c[t[1]], c[t[2]], colour);
}

// The axis is local z and the middle of the cylinder is the local origin. A solid one takes 60
// triangles, or 180 vertices; a wire one takes 48 lines, or 96 vertices.
void PrimitiveRenderStack::Cylinder(unsigned int adapter, const D3DXMATRIX& transform, float height, float radius,
                                    D3DCOLOR colour, bool wire, float startAngle) {
    if (!FrameOpen(adapter)) return;
    D3DXVECTOR3 bottom[kCylinderSegments], top[kCylinderSegments];
    for (int i = 0; i < kCylinderSegments; ++i) {
        // startAngle is in radians and turns the whole ring. With 0, point 0 lies on +y and point
        // 4, at 90 degrees, on +x.
        const float angle = startAngle + i * kPi / 8;
        const float x = std::sin(angle) * radius, y = std::cos(angle) * radius;
        bottom[i] = TransformPoint(transform, x, y, -height / 2);
        top[i] = TransformPoint(transform, x, y, height / 2);
    }
    for (int i = 0; i < kCylinderSegments; ++i) {
        // The wrap joins point 15 back to point 0 and closes the side.
        const int n = (i + 1) % kCylinderSegments;
        if (wire) {
            Line(adapter, bottom[i], bottom[n], colour);
            Line(adapter, top[i], top[n], colour);
            Line(adapter, bottom[i], top[i], colour);
            continue;
        }
        // Each cap is a fan around point 0, which needs two earlier points, so i = 2 to 15 gives
        // 14 triangles. The top swaps its last two corners because its normal has to point the
        // opposite way from the bottom's.
        if (i >= 2) {
            SolidTriangle3D(adapter, bottom[0], bottom[i - 1], bottom[i], colour);
            SolidTriangle3D(adapter, top[0], top[i], top[i - 1], colour);
        }
        SolidTriangle3D(adapter, bottom[i], top[i], top[n], colour);
        SolidTriangle3D(adapter, bottom[i], top[n], bottom[n], colour);
    }
}

// Builds rings around local z and closes them with the two poles. A solid sphere takes 256
// triangles, or 768 vertices; a wire one takes 272 lines, or 544 vertices.
void PrimitiveRenderStack::Sphere(unsigned int adapter, const D3DXMATRIX& transform, float radius, D3DCOLOR colour,
                                  bool wire) {
    if (!FrameOpen(adapter)) return;
    D3DXVECTOR3 p[kSphereRings][kSpherePoints];
    for (int r = 0; r < kSphereRings; ++r) {
        // Runs from 20 degrees at ring 0 to 160 degrees at ring 7. Neither pole is a ring, which
        // would collapse to sixteen equal points.
        const float theta = (r + 1) * kPi / 9;
        for (int j = 0; j < kSpherePoints; ++j) {
            const float phi = j * kPi / 8;
            p[r][j] = TransformPoint(transform, std::sin(phi) * std::sin(theta) * radius,
                                     std::cos(phi) * std::sin(theta) * radius, std::cos(theta) * radius);
        }
    }
    const D3DXVECTOR3 north = TransformPoint(transform, 0, 0, radius);
    const D3DXVECTOR3 south = TransformPoint(transform, 0, 0, -radius);
    const int last = kSphereRings - 1;
    for (int j = 0; j < kSpherePoints; ++j) {
        const int n = (j + 1) % kSpherePoints;
        if (wire) {
            Line(adapter, north, p[0][j], colour);
            Line(adapter, south, p[last][j], colour);
            for (int r = 0; r < kSphereRings; ++r) {
                // Ring 0 has no ring above it; its upward line is the one to the north pole.
                if (r >= 1) Line(adapter, p[r - 1][j], p[r][j], colour);
                Line(adapter, p[r][j], p[r][n], colour);
            }
            continue;
        }
        // The two pole triangles take j and n in opposite order so that both face outwards.
        SolidTriangle3D(adapter, north, p[0][n], p[0][j], colour);
        SolidTriangle3D(adapter, south, p[last][j], p[last][n], colour);
        for (int r = 1; r < kSphereRings; ++r) {
            SolidTriangle3D(adapter, p[r][j], p[r - 1][j], p[r][n], colour);
            SolidTriangle3D(adapter, p[r][n], p[r - 1][j], p[r - 1][n], colour);
        }
    }
}

void PrimitiveRenderStack::Axes(unsigned int adapter, const D3DXMATRIX& transform, float lx, float ly, float lz) {
    if (!FrameOpen(adapter)) return;
    // With row vectors the fourth row holds the translation, which is where the local origin
    // lands. The axis ends go through the whole matrix, so its rotation and scale also act on lx,
    // ly and lz.
    const D3DXVECTOR3 origin(transform._41, transform._42, transform._43);
    Line(adapter, origin, TransformPoint(transform, lx, 0, 0), 0xFFFF0000);
    Line(adapter, origin, TransformPoint(transform, 0, ly, 0), 0xFF00FF00);
    Line(adapter, origin, TransformPoint(transform, 0, 0, lz), 0xFF0000FF);
}
