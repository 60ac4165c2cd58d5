/*
 * Checks how an Updateable moves, turns and survives a trip through XML. The pose tests drive it
 * through its setters, moves and Update, then compare the result with values worked out
 * independently. The XML tests write it into a TinyXML tree or parse a short text, read it and
 * look at which values were taken, kept or repaired. Several of them step the object on after the
 * read, since a bad number may only show after an update.
 */
#include "engine/Updateable.h"

#include "tests/support/XmlDamage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MathExpect.h"
#include "tests/support/Mutation.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr float kHalfPi = D3DX_PI / 2.0f;
constexpr float kR = 0.70710678f;  // sin and cos of 45 degrees

struct PoseCase {
    const char* name;
    std::function<void(Updateable&)> steps;
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation;
};

// Positions and quaternions worked out by hand: yaw is about y, pitch about x,
// roll about z; world rotations follow the present one, local ones precede it.
const PoseCase kPoseCases[] = {
    {"world move ignores rotation", [](Updateable& u) { u.SetRot(0, kHalfPi, 0); u.Move(1, 2, 3); },
     {1, 2, 3}, {0, kR, 0, kR}},
    {"yaw turns own x to world -z", [](Updateable& u) { u.SetRot(0, kHalfPi, 0); u.LocalMove(1, 0, 0); },
     {0, 0, -1}, {0, kR, 0, kR}},
    {"pitch turns own y to world +z", [](Updateable& u) { u.SetRot(kHalfPi, 0, 0); u.LocalMove(0, 1, 0); },
     {0, 0, 1}, {kR, 0, 0, kR}},
    {"roll turns own x to world +y", [](Updateable& u) { u.SetRot(0, 0, kHalfPi); u.LocalMove(2, 0, 0); },
     {0, 2, 0}, {0, 0, kR, kR}},
    {"world turn after yaw", [](Updateable& u) { u.SetRot(0, kHalfPi, 0); u.Rotate(kHalfPi, 0, 0); u.LocalMove(1, 0, 0); },
     {0, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"local turn after yaw", [](Updateable& u) { u.SetRot(0, kHalfPi, 0); u.LocalRotate(kHalfPi, 0, 0); u.LocalMove(1, 0, 0); },
     {0, 0, -1}, {0.5f, 0.5f, -0.5f, 0.5f}},
    {"spin and drift", [](Updateable& u) { u.SetAngularVelocity(0, 0, D3DX_PI); u.SetVelocity(2, 0, 0); u.Update(0.5f); },
     {1, 0, 0}, {0, 0, kR, kR}},
    {"local velocity follows the heading", [](Updateable& u) { u.SetRot(0, kHalfPi, 0); u.SetLocalVelocity(1, 0, 0); u.AddLocalVelocity(0, 3, 0); u.Update(2.0f); },
     {0, 6, -2}, {0, kR, 0, kR}},
    {"local spin is about own axis", [](Updateable& u) { u.SetRot(0, kHalfPi, 0); u.SetLocalAngularVelocity(1, 0, 0); u.Update(kHalfPi); },
     {0, 0, 0}, {0.5f, 0.5f, -0.5f, 0.5f}},
    {"frozen ignores velocities", [](Updateable& u) { u.SetPos(4, 5, 6); u.SetFrozen(true); u.SetVelocity(9, 9, 9); u.SetAngularVelocity(1, 0, 0); u.Update(1.0f); },
     {4, 5, 6}, {0, 0, 0, 1}},
    {"stop keeps the pose", [](Updateable& u) { u.SetVelocity(1, 0, 0); u.SetAngularVelocity(0, 1, 0); u.Stop(); u.Update(3.0f); },
     {0, 0, 0}, {0, 0, 0, 1}},
};

// Rotation arguments are angles about x, y and z in that order. In "world turn after yaw" the yaw
// takes own x to -z and the world pitch then takes -z to +y, so LocalMove(1, 0, 0) ends at (0, 1,
// 0). The local turn pitches about own x, which leaves that axis at -z, hence (0, 0, -1).
TEST(UpdateablePose, MovesAndTurnsMatchHandComputedPoses) {
    for (const auto& c : kPoseCases) {
        Updateable u;
        c.steps(u);
        ExpectVector(u.Pos(), c.position, c.name);
        ExpectQuaternion(u.Quat(), c.rotation, c.name);
        // The world matrix always carries the pose.
        D3DXMATRIX expected;
        D3DXMatrixRotationQuaternion(&expected, &c.rotation);
        // D3DX matrices work on row vectors, so the translation sits in the fourth row, not the
        // fourth column.
        expected._41 = c.position.x;
        expected._42 = c.position.y;
        expected._43 = c.position.z;
        ExpectMatrix(u.PosRot(), expected, c.name);
    }
}

// With row vectors the left factor of a product acts first. A world turn comes after the present
// rotation, giving before * dm; a local one comes ahead of it, giving dm * before.
TEST(UpdateablePose, WorldAndLocalTurnsComposeOnOppositeSides) {
    D3DXQUATERNION d;
    D3DXQuaternionRotationYawPitchRoll(&d, 0.4f, -0.7f, 1.1f);
    D3DXMATRIX dm;
    D3DXMatrixRotationQuaternion(&dm, &d);

    Updateable world, local;
    world.SetRot(0.3f, 0.2f, -0.5f);
    local.SetRot(0.3f, 0.2f, -0.5f);
    D3DXMATRIX before = world.Rot();
    world.Rotate(d);
    local.LocalRotate(d);
    ExpectMatrix(world.Rot(), before * dm, "Rotate");
    ExpectMatrix(local.Rot(), dm * before, "LocalRotate");
}

TEST(UpdateablePose, OnlyPoseChangesMarkTheTransformDirty) {
    Updateable u;
    // Fetching the world matrix leaves the flag down, so a rise seen later must come from the
    // calls in between.
    u.PosRot();
    ASSERT_FALSE(u.IsDirty());
    u.SetVelocity(1, 2, 3);
    u.SetAngularVelocity(0, 0, 1);
    u.SetLocalVelocity(1, 0, 0);
    EXPECT_FALSE(u.IsDirty());
    u.SetFrozen(true);
    u.Update(1.0f);
    EXPECT_FALSE(u.IsDirty()) << "a frozen object does not step";
    u.SetFrozen(false);
    // Only the spin is cleared. The velocity is (1, 0, 0), as SetLocalVelocity replaced the
    // earlier (1, 2, 3) under an identity rotation, so half a second moves x by 0.5.
    u.SetAngularVelocity(0, 0, 0);
    D3DXQUATERNION before = u.Quat();
    u.Update(0.5f);
    EXPECT_TRUE(u.IsDirty());
    EXPECT_EQ(u.Quat(), before) << "no spin, no turn";
    ExpectVector(u.Pos(), {0.5f, 0, 0}, "moved by velocity * dt");
}

TEST(UpdateablePose, VelocityAtPointAddsTheSpin) {
    Updateable u;
    u.SetPos(1, 1, 0);
    u.SetVelocity(0, 0, 2);
    u.SetAngularVelocity(0, 0, 3);
    D3DXVECTOR3 p(2, 1, 0);
    // The arm from the position to p is (1, 0, 0); (0, 0, 3) x (1, 0, 0) = (0, 3, 0), and the
    // velocity (0, 0, 2) is added to that.
    ExpectVector(u.VelocityAtPoint(p), {0, 3, 2}, "omega x arm + velocity");
}

std::string Print(const TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.Str();
}

// A value such as 1/3 has no finite decimal form, so exact equality holds only if the text carries
// enough digits to give back the same float. The unit rotation must also pass the reader
// unchanged.
TEST(UpdateableXml, RoundTripIsExact) {
    Updateable u;
    u.SetPos(1234.56789f, -0.000123456f, 98765.4321f);
    u.SetRot(0.123f, 2.5f, -1.0f);
    u.SetVelocity(1.0f / 3.0f, 7.0f, -2.25f);
    u.SetAngularVelocity(0.1f, 0.2f, 0.3f);
    u.SetFrozen(true);

    TiXmlElement first("Root");
    u.WriteToXMLFile(&first);
    Updateable copy;
    // The writer takes the parent and adds an Updateable child to it, while the reader takes that
    // child itself.
    copy.ReadFromXMLFile(first.FirstChildElement("Updateable"));
    TiXmlElement second("Root");
    copy.WriteToXMLFile(&second);

    EXPECT_EQ(Print(first), Print(second));
    EXPECT_EQ(copy.Pos(), u.Pos());
    EXPECT_EQ(copy.Quat(), u.Quat());
    EXPECT_EQ(copy.Vel(), u.Vel());
    EXPECT_EQ(copy.Omega(), u.Omega());
    EXPECT_TRUE(copy.IsFrozen());
    EXPECT_FALSE(copy.IsDirty()) << "matrices rebuilt on read";
    ExpectMatrix(copy.PosRot(), u.PosRot(), "world matrix");
}

TEST(UpdateableXml, WritesOneElementWithItsChildrenInOrder) {
    TiXmlElement parent("Root");
    parent.LinkEndChild(new TiXmlElement("Before"));
    Updateable u;
    u.WriteToXMLFile(&parent);
    TiXmlElement* e = parent.LastChild()->ToElement();
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->Value(), "Updateable");
    EXPECT_STREQ(e->Attribute("frozen"), "0");
    const char* names[] = {"Position", "Rotation", "Velocity", "Omega"};
    TiXmlElement* child = e->FirstChildElement();
    for (const char* name : names) {
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->Value(), name);
        child = child->NextSiblingElement();
    }
    EXPECT_EQ(child, nullptr);
}

// The text and the comment have the value "Updateable", so it is their node type that refuses
// them; the Camera element is refused by its name. Null must throw as well, not be dereferenced.
TEST(UpdateableXml, WrongNodesThrowTheirTexts) {
    Updateable u;
    TiXmlElement other("Camera");
    TiXmlText text("Updateable");
    TiXmlComment comment("Updateable");
    struct Case {
        TiXmlNode* node;
        const char* thrown;
    } cases[] = {
        {&other, "This is not an Updateable Node"},
        {&text, "This is not an Updateable Element"},
        {&comment, "This is not an Updateable Element"},
        {nullptr, "This is not an Updateable Node"},
    };
    for (const auto& c : cases) {
        try {
            u.ReadFromXMLFile(c.node);
            ADD_FAILURE() << "no throw for " << c.thrown;
        } catch (const char* message) {
            EXPECT_STREQ(message, c.thrown);
        }
    }
}

TEST(UpdateableXml, ReadsWhatIsThereAndKeepsTheRest) {
    Updateable u;
    u.SetPos(1, 2, 3);
    u.SetVelocity(4, 5, 6);
    TiXmlDocument doc;
    doc.Parse(
        "<Updateable frozen=\"7\">"
        "<Position x=\"10\" z=\"nan\"/><Unknown/><Position y=\"20\"/>"
        "</Updateable>");
    u.ReadFromXMLFile(doc.FirstChild());
    EXPECT_TRUE(u.IsFrozen());
    // x is 10 from the first Position; the second sets y to 20 and, having no x, leaves the 10
    // alone; z stays at the earlier 3 because nan is not taken.
    EXPECT_EQ(u.Pos(), D3DXVECTOR3(10, 20, 3)) << "later child overwrites; missing or bad parts stay";
    EXPECT_EQ(u.Vel(), D3DXVECTOR3(4, 5, 6));

    TiXmlDocument bare;
    bare.Parse("<Updateable/>");
    // The same object is read again while still frozen: a missing frozen attribute clears the
    // flag, but a missing Position leaves the position as it was.
    u.ReadFromXMLFile(bare.FirstChild());
    EXPECT_FALSE(u.IsFrozen()) << "missing frozen counts as 0";
    EXPECT_EQ(u.Pos(), D3DXVECTOR3(10, 20, 3));
    EXPECT_FALSE(u.IsDirty());
}

// The reader's limit lies far below the largest float: 1e30 and -1e30 are read, while
// -1.0000001e30, 3e38 and 3.4e38 keep the old component although a float could hold them.
// Components are judged one by one, so z can change while x and y stay.
TEST(UpdateableXml, ValuesBeyondAFloatKeepThePresentOnes) {
    // Each read starts from position (1, 2, 3) and velocity (4, 5, 6).
    struct Case {
        const char* child;
        D3DXVECTOR3 position, velocity;
    } cases[] = {
        {"<Position x=\"1e39\" y=\"-1e39\" z=\"1e30\"/>", {1, 2, 1e30f}, {4, 5, 6}},
        {"<Position x=\"3.4e38\" y=\"-1.0000001e30\" z=\"1e308\"/>", {1, 2, 3}, {4, 5, 6}},
        {"<Velocity x=\"-1e30\" y=\"3e38\" z=\"inf\"/>", {1, 2, 3}, {-1e30f, 5, 6}},
    };
    for (const auto& c : cases) {
        Updateable u;
        u.SetPos(1, 2, 3);
        u.SetVelocity(4, 5, 6);
        TiXmlDocument doc;
        doc.Parse((std::string("<Updateable>") + c.child + "</Updateable>").c_str());
        u.ReadFromXMLFile(doc.FirstChild());
        EXPECT_EQ(u.Pos(), c.position) << c.child;
        EXPECT_EQ(u.Vel(), c.velocity) << c.child;
        u.Update(1.0f);
        EXPECT_TRUE(std::isfinite(u.Pos().x) && std::isfinite(u.Pos().y) && std::isfinite(u.Pos().z)) << c.child;
    }
}

// Finding the axis of a spin means dividing by its length. For -1e30 the square is 1e60, far past
// the float range, so a length taken plainly in floats would be infinite.
TEST(UpdateableXml, ReadSpinsOfAnySizeKeepTheRotationAUnitQuaternion) {
    // Spins whose squares overflow a float once left the spin no axis and
    // the rotation NaN after the first step.
    const char* spins[] = {"x=\"-1e30\" y=\"0\" z=\"0\"", "x=\"1e20\" y=\"1e20\" z=\"-1e20\"",
                           "x=\"0\" y=\"0\" z=\"3\""};
    for (const char* spin : spins) {
        TiXmlDocument doc;
        doc.Parse((std::string("<Updateable><Omega ") + spin + "/></Updateable>").c_str());
        Updateable u;
        u.ReadFromXMLFile(doc.FirstChild());
        for (int step = 0; step < 10; ++step) u.Update(0.02f);
        const D3DXQUATERNION& q = u.Quat();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << spin;
        EXPECT_NEAR(D3DXQuaternionLength(&q), 1.0f, 1e-4f) << spin;
    }
}

// (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6, 0.8). All zeros has no direction and becomes
// the identity. Such changes are logged; four times 0.5 already has length 1 and is read silently.
TEST(UpdateableXml, ReadRotationBecomesAUnitQuaternion) {
    struct Case {
        const char* attributes;
        D3DXQUATERNION expected;
        bool logged;
    } cases[] = {
        {"x=\"0\" y=\"0\" z=\"3\" w=\"4\"", {0, 0, 0.6f, 0.8f}, true},
        {"x=\"0\" y=\"0\" z=\"0\" w=\"0\"", {0, 0, 0, 1}, true},
        {"x=\"0\" y=\"0\" z=\"0\" w=\"2\"", {0, 0, 0, 1}, true},
        {"x=\"0.5\" y=\"0.5\" z=\"0.5\" w=\"0.5\"", {0.5f, 0.5f, 0.5f, 0.5f}, false},
        // Components whose squares overflow a float still give a rotation.
        {"x=\"0\" y=\"0\" z=\"1e30\" w=\"1e30\"", {0, 0, kR, kR}, true},
        {"x=\"-1e30\" y=\"0\" z=\"0\" w=\"0\"", {-1, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        TiXmlDocument doc;
        doc.Parse((std::string("<Updateable><Rotation ") + c.attributes + "/></Updateable>").c_str());
        Updateable u;
        u.ReadFromXMLFile(doc.FirstChild());
        ExpectQuaternion(u.Quat(), c.expected, c.attributes);
        EXPECT_EQ(log.Count("Updateable::ReadFromXMLFile : ") > 0, c.logged) << c.attributes;
        D3DXMATRIX m = u.Rot();
        // A quaternion off unit length would scale the matrix as well as turn it, and the
        // determinant would leave 1.
        EXPECT_NEAR(D3DXMatrixfDeterminant(&m), 1.0f, 1e-5f) << c.attributes;
    }
}

// A pose from a damaged file is finite and its rotation a unit quaternion,
// whatever the file held, also after it has moved for a while.
void ExpectSoundPose(Updateable& u, const std::string& text) {
    const D3DXVECTOR3 vectors[] = {u.Pos(), u.Vel(), u.Omega()};
    for (const D3DXVECTOR3& v : vectors)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << text;
    // The tolerance leaves room for rounding gathered over the steps between two checks.
    EXPECT_NEAR(D3DXQuaternionLength(&u.Quat()), 1.0f, 1e-4f) << text;
}

// Damages the text of a good element at random; the reader must either take it or throw the one
// expected message. A refused object is checked and stepped like the others, so a throw must leave
// it sound too.
TEST(UpdateableXml, DamagedElementsAreReadOrRefusedCleanly) {
    Updateable good;
    good.SetPos(12.5f, -3.25f, 7.0f);
    good.SetRot(0.3f, 1.1f, -0.4f);
    good.SetVelocity(1.0f, 2.0f, -0.5f);
    good.SetAngularVelocity(0.0f, 0.0f, 0.7f);
    TiXmlDocument written;
    good.WriteToXMLFile(&written);
    const std::string goodText = Print(written);
    std::ofstream("updateable.xml") << goodText;  // a seed of the fuzz target, where test folders are kept

    LogCapture log;
    // The fixed seed starts the same random sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(1109);
    const int rounds = testsupport::MutationRounds(4000);
    for (int round = 0; round < rounds; ++round) {
        const std::string text = xmldamage::DamagedText(goodText, rng);
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        if (doc.Error() || !doc.RootElement()) continue;
        Updateable u;
        try {
            u.ReadFromXMLFile(doc.RootElement());
        } catch (const char* message) {
            // The root is an element, so the node type cannot be the reason for a throw, only a
            // damaged name.
            EXPECT_STREQ(message, "This is not an Updateable Node") << text;
        }
        ExpectSoundPose(u, text);
        for (int step = 0; step < 300; ++step) u.Update(0.02f);
        ExpectSoundPose(u, text);
        u.PosRot();
        TiXmlDocument again;
        u.WriteToXMLFile(&again);
        // Stops at the first bad text, as one fault could otherwise repeat over thousands of
        // rounds.
        if (HasFailure()) break;
    }
}

}  // namespace
