/*
 * Checks how a camera turns its pose, its target and its projection values into a view matrix and
 * a box classification, and how that state survives XML. The tests set a projection or a pose,
 * call Update to bring the view up to date, and then compare the eye, the view or the result of
 * TestBoundaryBox. A box test leaves its corners in the camera and TestPoint reports on those
 * corners, so the two run in that order. The XML tests write a Camera element and read it back,
 * then feed in wrong, invalid and damaged ones, after which the projection must still be usable.
 */
#include "engine/Camera.h"

#include "tests/support/XmlDamage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MathExpect.h"
#include "tests/support/Mutation.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>

namespace {

// View space has x to the right, y up and z ahead, so a point one unit along the viewing direction
// must come out as (0, 0, 1), whatever the camera's place in the world.
D3DXVECTOR3 ToView(const Camera& camera, const D3DXVECTOR3& world) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &world, &camera.view);
    return out;
}

// Serialises a whole subtree, so that two elements can be compared as text, including the children
// and attributes a test does not check one by one.
std::string Print(const TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.Str();
}

// At the origin, looking along world +x with world -z up, so world +y is to
// the left; a 90 degree field of view gives planes |y| = x and |z| = x.
class CameraFrustum : public ::testing::Test {
protected:
    // Update follows the projection because the box tests need a current view; with zero elapsed
    // time the camera stays at its starting pose.
    void SetUp() override {
        camera.SetProjectionParameters(D3DX_PI / 2.0f, 1.0f, 1.0f, 100.0f);
        camera.Update(0);
    }
    Camera camera;
};

TEST_F(CameraFrustum, BoxesClassifyByTheirCorners) {
    // Corner 0 is (x1, y1, z1). An outcode has one bit for each plane the corner lies beyond, and
    // a corner exactly on a plane is not beyond it. For the box around the frustum, corner 0 is
    // (-500, -500, -500): y = x and z = x put it on the left and bottom planes, so just near,
    // right and top are set. Behind the eye at x = -20 both y > x and -y > x hold, which sets left
    // and right together.
    struct Case {
        const char* name;
        float x1, x2, y1, y2, z1, z2;
        CLIP_RESULT expected;
        unsigned long outcodeOfCorner0;
    } cases[] = {
        {"wholly inside", 10, 20, -1, 1, -1, 1, CLIP_INSIDE, 0},
        {"beyond the far plane", 200, 300, -1, 1, -1, 1, CLIP_OUTSIDE, Camera::OUT_FAR},
        {"behind the eye", -20, -10, -1, 1, -1, 1, CLIP_OUTSIDE,
         Camera::OUT_NEAR | Camera::OUT_LEFT | Camera::OUT_RIGHT | Camera::OUT_TOP | Camera::OUT_BOTTOM},
        {"wholly left", 10, 20, 30, 40, -1, 1, CLIP_OUTSIDE, Camera::OUT_LEFT},
        {"wholly right", 10, 20, -40, -30, -1, 1, CLIP_OUTSIDE, Camera::OUT_RIGHT},
        {"wholly above", 10, 20, -1, 1, -40, -30, CLIP_OUTSIDE, Camera::OUT_TOP},
        {"wholly below", 10, 20, -1, 1, 30, 40, CLIP_OUTSIDE, Camera::OUT_BOTTOM},
        {"crossing the left plane", 10, 20, 5, 30, -1, 1, CLIP_PARTIAL, 0},
        {"crossing the near plane", 0.5f, 5, -0.1f, 0.1f, -0.1f, 0.1f, CLIP_PARTIAL, Camera::OUT_NEAR},
        {"around the whole frustum", -500, 500, -500, 500, -500, 500, CLIP_PARTIAL,
         Camera::OUT_NEAR | Camera::OUT_RIGHT | Camera::OUT_TOP},
    };
    for (const auto& c : cases) {
        // This call has to come first in the loop, since it fills the corners that the next two
        // checks read.
        EXPECT_EQ(camera.TestBoundaryBox(c.x1, c.x2, c.y1, c.y2, c.z1, c.z2, nullptr), c.expected) << c.name;
        EXPECT_EQ(camera.TestPoint(0), c.outcodeOfCorner0) << c.name;
        EXPECT_EQ(camera.corners[7], D3DXVECTOR3(c.x2, c.y2, c.z2)) << c.name;
    }
    // The corners have indices 0 to 7; an index past them gives 255 instead of an outcode.
    EXPECT_EQ(camera.TestPoint(8), 255u);
}

// The table above looks at corner 0 alone; a box that is inside must have no bit set at any of its
// corners.
TEST_F(CameraFrustum, InsideBoxHasEightZeroOutcodes) {
    ASSERT_EQ(camera.TestBoundaryBox(10, 20, -1, 1, -1, 1, nullptr), CLIP_INSIDE);
    for (unsigned int i = 0; i < 8; ++i) EXPECT_EQ(camera.TestPoint(i), 0u) << i;
}

TEST_F(CameraFrustum, BoxIsTakenInTheGivenWorldCoordinates) {
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 10, 10, 1);
    // In grid units the box sits at x 1..2, y 0..0.5; scaled it lies at x 10..20, y 0..5.
    EXPECT_EQ(camera.TestBoundaryBox(1, 2, 0, 0.5f, -1.5f, 1.5f, &scale), CLIP_INSIDE);
    // Without a matrix the numbers are world units: at x = 1 the corners with |z| = 1.5 lie
    // outside the planes |z| = x, while at x = 2 they lie inside, hence partial.
    EXPECT_EQ(camera.TestBoundaryBox(1, 2, 0, 0.5f, -1.5f, 1.5f, nullptr), CLIP_PARTIAL);
}

TEST(CameraFrustumCorner, BoxBeyondACornerButNoSinglePlaneIsPartial) {
    // Rolled by 45 degrees, the frustum's cross-section at x = 10 is a
    // diamond with a vertex at y = 10 * sqrt(2); the box lies past that
    // vertex, outside the frustum, with corners on both sides of each edge.
    Camera camera;
    camera.SetProjectionParameters(D3DX_PI / 2.0f, 1.0f, 1.0f, 100.0f);
    // The first angle turns the camera about its viewing axis, so it still looks along +x.
    camera.SetRot(D3DX_PI / 4.0f, 0, 0);
    camera.Update(0);
    // At x = 10 the diamond's edges are y + z = 14.14 and y - z = 14.14. The corner (14.2, -1)
    // gives 13.2 and 15.2, so it is inside the first edge and outside the second; z = 1 mirrors
    // this. No single plane has all eight corners beyond it, so the box is not rejected although
    // it misses the frustum. Partial therefore means "may be visible".
    EXPECT_EQ(camera.TestBoundaryBox(10, 10.01f, 14.2f, 20, -1, 1, nullptr), CLIP_PARTIAL);
    // This box does reach in: its corners at y = 13 give sums of 12 and 14, both below 14.14.
    EXPECT_EQ(camera.TestBoundaryBox(10, 10.01f, 13.0f, 20, -1, 1, nullptr), CLIP_PARTIAL);
    EXPECT_EQ(camera.TestBoundaryBox(10, 10.01f, -0.5f, 0.5f, -0.5f, 0.5f, nullptr), CLIP_INSIDE);
}

TEST(CameraTarget, FollowsTheTargetsPose) {
    Updateable target;
    target.SetPos(100, 50, -3);
    Camera camera;
    camera.SetTarget(&target, true);
    // With a target set, the camera's own position is an offset from it: (100, 50, -3) + (-10, 0,
    // -5) = (90, 50, -8).
    camera.SetPos(-10, 0, -5);
    camera.Update(0);
    ExpectVector(camera.eye, {90, 50, -8}, "eye = target + own offset");
    ExpectVector(ToView(camera, camera.eye + D3DXVECTOR3(1, 0, 0)), {0, 0, 1}, "looks along world +x");
    ExpectVector(ToView(camera, camera.eye + D3DXVECTOR3(0, 0, -1)), {0, 1, 0}, "world -z is up");

    // The target turns a quarter about z and moves on: the camera goes with it.
    target.SetRot(0, 0, D3DX_PI / 2.0f);
    target.Move(5, 0, 0);
    camera.Update(0);
    // The quarter turn takes the offset (-10, 0, -5) to (0, -10, -5). Move works along the world
    // axes and puts the target at (105, 50, -3), and the sum is (105, 40, -8).
    ExpectVector(camera.eye, {105, 40, -8}, "offset turned with the target");
    ExpectVector(ToView(camera, camera.eye + D3DXVECTOR3(0, 1, 0)), {0, 0, 1}, "looks along the target's x");
}

TEST(CameraTarget, SettingATargetKeepsTheWorldView) {
    Camera camera;
    camera.SetPos(3, -4, -20);
    camera.SetRot(0.4f, 0.3f, -0.2f);
    camera.Update(0);
    // Copies, because the next Update writes the camera's own members again.
    D3DXMATRIX view = camera.view;
    D3DXVECTOR3 eye = camera.eye;

    Updateable target;
    target.SetPos(10, 20, -1);
    target.SetRot(-0.5f, 1.2f, 0.7f);
    // With false, the camera's pose is re-expressed relative to the target, so neither the eye nor
    // the view may jump, even though the target is both moved and turned.
    camera.SetTarget(&target, false);
    camera.Update(0);
    ExpectVector(camera.eye, eye, "eye");
    ExpectMatrix(camera.view, view, "view");

    // Releasing is the reverse step: the offset becomes a world position again.
    camera.ReleaseTarget();
    EXPECT_EQ(camera.target, nullptr);
    ExpectVector(camera.Pos(), eye, "own position is the eye again");
}

TEST(CameraXml, RoundTripWithTargetIsExact) {
    Camera camera;
    camera.SetProjectionParameters(0.9f, 1.7777778f, 0.25f, 512.5f);
    auto* target = new Updateable;
    // A float can need nine significant digits to survive as text; printed with six, 12.345678
    // would come back as 12.3457 and the exact comparisons below would fail.
    target->SetPos(12.345678f, 98.7654321f, -3.3f);
    target->SetRot(0, 0.77f, 0);
    camera.SetTarget(target, true);
    camera.SetPos(-10, 0.1f, -5);
    camera.SetRot(0.3f, 0, 0);

    TiXmlElement first("GameState");
    camera.WriteToXMLFile(&first);
    delete target;
    // The test owns this target and has just deleted it, so the pointer is cleared before anything
    // can follow it.
    camera.target = nullptr;

    Camera copy;
    copy.ReadFromXMLFile(first.FirstChildElement("Camera"));
    ASSERT_NE(copy.target, nullptr);
    EXPECT_EQ(copy.fovy, 0.9f);
    EXPECT_EQ(copy.aspect, 1.7777778f);
    EXPECT_EQ(copy.znear, 0.25f);
    EXPECT_EQ(copy.zfar, 512.5f);
    TiXmlElement second("GameState");
    copy.WriteToXMLFile(&second);
    // Comparing the second writing with the first also covers the poses of the camera and of its
    // target, which have no checks of their own here.
    EXPECT_EQ(Print(first), Print(second));

    // The Updateable element comes last.
    EXPECT_STREQ(first.FirstChildElement("Camera")->LastChild()->Value(), "Updateable");
}

TEST(CameraXml, ALaterReadReplacesItsOwnTargetOnly) {
    TiXmlDocument doc;
    doc.Parse(
        "<Camera aspect=\"1\" fovy=\"1\" znear=\"1\" zfar=\"10\">"
        "<Target><Updateable><Position x=\"1\" y=\"2\" z=\"3\"/></Updateable></Target></Camera>");
    TiXmlDocument otherTarget;
    otherTarget.Parse("<Camera aspect=\"1\" fovy=\"1\" znear=\"1\" zfar=\"10\"><Target><RTSUnit/></Target></Camera>");

    Camera camera;
    camera.ReadFromXMLFile(doc.FirstChild());
    Updateable* first = camera.target;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Pos(), D3DXVECTOR3(1, 2, 3));

    camera.ReadFromXMLFile(otherTarget.FirstChild());
    EXPECT_EQ(camera.target, first) << "a Target without an Updateable keeps the old one";

    camera.ReadFromXMLFile(doc.FirstChild());  // the first target is freed here (checked under ASan)
    // The new target may get the address of the freed one, so its content is checked and not that
    // the pointer differs from the first.
    ASSERT_NE(camera.target, nullptr);
    EXPECT_EQ(camera.target->Pos(), D3DXVECTOR3(1, 2, 3));

    // A target given from outside stays the caller's.
    Updateable outside;
    camera.SetTarget(&outside, true);
    // The outside target lives on the stack, so the camera must drop it here without deleting it.
    camera.ReadFromXMLFile(doc.FirstChild());
    EXPECT_NE(camera.target, &outside);
}

TEST(CameraXml, WrongNodesThrowTheirTexts) {
    Camera camera;
    TiXmlElement other("Updateable");
    // The text node's value is "Camera", so it passes the check of the name and is refused for not
    // being an element; the node above fails on the name.
    TiXmlText text("Camera");
    try {
        camera.ReadFromXMLFile(&other);
        ADD_FAILURE() << "no throw";
    } catch (const char* message) {
        EXPECT_STREQ(message, "This is not an Camera Node");
    }
    try {
        camera.ReadFromXMLFile(&text);
        ADD_FAILURE() << "no throw";
    } catch (const char* message) {
        EXPECT_STREQ(message, "This is not an Camera Element");
    }
}

TEST(CameraProjection, InvalidValuesKeepThePresentOnesAndAreLogged) {
    // Each read starts from fovy 1, aspect 1.5, znear 1, zfar 100.
    struct Case {
        // One bad value is replaced alone and the other three are still taken: a fovy of 0 keeps 1
        // but lets aspect 2, znear 2 and zfar 50 in. The limits are strict, so 3.5 is refused for
        // exceeding pi and a zfar of 2 for equalling znear.
        const char* attributes;
        const char* logged;
        float fovy, aspect, znear, zfar;
    } cases[] = {
        {"fovy=\"0\" aspect=\"2\" znear=\"2\" zfar=\"50\"",
         "Camera::SetProjectionParameters : invalid fovy 0, keeping 1", 1, 2, 2, 50},
        {"fovy=\"3.5\" aspect=\"2\" znear=\"2\" zfar=\"50\"",
         "Camera::SetProjectionParameters : invalid fovy 3.5, keeping 1", 1, 2, 2, 50},
        {"fovy=\"nan\" aspect=\"2\" znear=\"2\" zfar=\"50\"",
         "Camera::SetProjectionParameters : invalid fovy nan, keeping 1", 1, 2, 2, 50},
        {"fovy=\"0.5\" aspect=\"-1\" znear=\"2\" zfar=\"50\"",
         "Camera::SetProjectionParameters : invalid aspect -1, keeping 1.5", 0.5f, 1.5f, 2, 50},
        {"fovy=\"0.5\" aspect=\"2\" znear=\"0\" zfar=\"50\"",
         "Camera::SetProjectionParameters : invalid znear 0, keeping 1", 0.5f, 2, 1, 50},
        {"fovy=\"0.5\" aspect=\"2\" znear=\"2\" zfar=\"2\"",
         "Camera::SetProjectionParameters : invalid zfar 2, keeping 100", 0.5f, 2, 2, 100},
        {"fovy=\"wide\" aspect=\"2\" znear=\"2\" zfar=\"50\"",
         "Camera::ReadFromXMLFile : no valid 'fovy', keeping 1", 1, 2, 2, 50},
        {"aspect=\"2\" znear=\"2\" zfar=\"50\"", "Camera::ReadFromXMLFile : no valid 'fovy', keeping 1", 1, 2, 2, 50},
        // Each value fits, but the matrix overflows: all four stay.
        {"fovy=\"1e-45\" aspect=\"2\" znear=\"2\" zfar=\"50\"",
         "Camera::SetProjectionParameters : fovy 1.4013e-45, aspect 2, znear 2 and zfar 50 give no finite projection, "
         "keeping 1, 1.5, 1 and 100",
         1, 1.5f, 1, 100},
        {"fovy=\"0.5\" aspect=\"1e-45\" znear=\"2\" zfar=\"50\"",
         "Camera::SetProjectionParameters : fovy 0.5, aspect 1.4013e-45, znear 2 and zfar 50 give no finite "
         "projection, keeping 1, 1.5, 1 and 100",
         1, 1.5f, 1, 100},
    };
    for (const auto& c : cases) {
        // A fresh log for each case, so that a line from an earlier case cannot satisfy the check.
        LogCapture log;
        Camera camera;
        camera.SetProjectionParameters(1.0f, 1.5f, 1.0f, 100.0f);
        TiXmlDocument doc;
        doc.Parse((std::string("<Camera ") + c.attributes + "/>").c_str());
        camera.ReadFromXMLFile(doc.FirstChild());
        EXPECT_TRUE(log.Has(c.logged)) << c.attributes;
        EXPECT_EQ(camera.fovy, c.fovy) << c.attributes;
        EXPECT_EQ(camera.aspect, c.aspect) << c.attributes;
        EXPECT_EQ(camera.znear, c.znear) << c.attributes;
        EXPECT_EQ(camera.zfar, c.zfar) << c.attributes;
        D3DXMATRIX expected;
        // Built from the expected four values and compared exactly, so the matrix cannot fall out
        // of step with the fields.
        D3DXMatrixPerspectiveFovLH(&expected, c.fovy, c.aspect, c.znear, c.zfar);
        EXPECT_EQ(camera.projection, expected) << c.attributes;
        // A box in front is still told from one behind.
        camera.Update(0);
        EXPECT_EQ(camera.TestBoundaryBox(10, 11, -0.1f, 0.1f, -0.1f, 0.1f, nullptr), CLIP_INSIDE) << c.attributes;
        EXPECT_EQ(camera.TestBoundaryBox(-11, -10, -0.1f, 0.1f, -0.1f, 0.1f, nullptr), CLIP_OUTSIDE) << c.attributes;
    }
}

TEST(CameraProjection, ZFarMustLieBeyondTheNewZNear) {
    LogCapture log;
    Camera camera;
    camera.SetProjectionParameters(1.0f, 1.0f, 1.0f, 10.0f);
    // A zfar of 15 would fit the old znear of 1 but not the new 20. Both present values stay:
    // taking znear alone would leave 20 in front of a zfar of 10.
    camera.SetProjectionParameters(1.0f, 1.0f, 20.0f, 15.0f);
    EXPECT_EQ(camera.znear, 1.0f);
    EXPECT_EQ(camera.zfar, 10.0f);
    EXPECT_TRUE(log.Has("Camera::SetProjectionParameters : invalid zfar 15 for znear 20, keeping 1 and 10"));
}

// Walks the matrix row by row, i = 6 being m[1][2], and refuses infinities as well as NaN.
bool Finite(const D3DXMATRIX& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.m[i / 4][i % 4])) return false;
    return true;
}

TEST(CameraXml, DamagedElementsAreReadOrRefusedCleanly) {
    Camera good;
    good.SetProjectionParameters(0.9f, 1.5f, 0.5f, 800.0f);
    Updateable target;
    target.SetPos(40.0f, 30.0f, -2.0f);
    target.SetRot(0, 0.5f, 0);
    // A moving target makes the steps further down change the view.
    target.SetVelocity(0.5f, 0, 0);
    good.SetTarget(&target, true);
    good.SetPos(-10, 0, -5);
    good.SetRot(0.3f, 0, 0);
    TiXmlDocument written;
    // The document takes ownership of the element linked into it.
    written.LinkEndChild(new TiXmlElement("GameState"));
    good.WriteToXMLFile(written.RootElement());
    // The target is a local of this test and goes away before the camera does, so the camera must
    // not keep pointing to it.
    good.target = nullptr;
    const std::string goodText = Print(written);
    std::ofstream("camera.xml") << goodText;  // a seed of the fuzz target, where test folders are kept

    LogCapture log;
    // The fixed seed makes the generator give the same numbers on each run, so a failing round can
    // be repeated.
    std::mt19937 rng(1110);
    const int rounds = testsupport::MutationRounds(1500);
    for (int round = 0; round < rounds; ++round) {
        const std::string text = xmldamage::DamagedText(goodText, rng, "Camera");
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        TiXmlNode* node = doc.Error() || !doc.RootElement() ? nullptr : doc.RootElement()->FirstChild("Camera");
        // Damage that breaks the parse or loses the Camera element leaves nothing to read, so the
        // round is skipped.
        if (!node) continue;
        Camera camera;
        // A throw ends the reading part way, yet the checks below still run: the camera has to be
        // usable after a refusal too.
        try {
            camera.ReadFromXMLFile(node);
        } catch (const char* message) {
            const std::string thrown = message;
            EXPECT_TRUE(thrown == "This is not an Camera Element" || thrown == "This is not an Updateable Node" ||
                        thrown == "This is not an Updateable Element")
                << thrown << "\n" << text;
        }
        // Stated as conditions that must hold, so a NaN, which fails every such comparison, is
        // caught as well.
        EXPECT_TRUE(camera.fovy > 0 && camera.fovy < D3DX_PI && camera.aspect > 0 && camera.znear > 0 &&
                    camera.zfar > camera.znear)
            << text;
        EXPECT_TRUE(Finite(camera.projection)) << text;
        // As the in-game state runs it: the target moves, the camera follows.
        for (int step = 0; step < 300; ++step) {
            if (camera.target) camera.target->Update(0.02f);
            camera.Update(0.02f);
        }
        EXPECT_TRUE(Finite(camera.view)) << text;
        camera.TestBoundaryBox(0, 64, 0, 64, -10, 10, nullptr);
        TiXmlElement again("GameState");
        camera.WriteToXMLFile(&again);
        // Stops at the first bad text, so that the output is not flooded by later rounds.
        if (HasFailure()) break;
    }
}

}  // namespace
