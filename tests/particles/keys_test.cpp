// A particle's state between its keys: linear between the two keys whose span
// holds its age, the current key moving forward only, and death past the last.
#include "particles/cPEType.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Ties the other fields to alpha and size: red repeats alpha, green is its complement and speed is
// ten times size. A case then needs only two expected values, and the test derives the rest.
cPEStep Key(float time, float alpha, float size) {
    cPEStep key;
    key.time = time;
    key.alpha = alpha;
    key.red = alpha;
    key.green = 1.0f - alpha;
    key.blue = 0.5f;
    key.speed = 10.0f * size;
    key.size = size;
    return key;
}

struct StateCase {
    const char* what;
    std::vector<cPEStep> keys;
    float age;
    int currentAfter;  // index of the key the particle is at afterwards; -1: dead
    float alpha, size;
};

class KeyStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(KeyStateTest, InterpolatesFromTheCurrentKey) {
    const StateCase& c = GetParam();
    cPEType type(1);
    type.SetKeys(0, c.keys, true);
    std::vector<cPEStep*> chain;
    // The chain holds the addresses of the type's own keys, so the key reached can be compared by
    // pointer.
    for (cPEStep* k = &type.firstKeys[0]; k; k = k->next) chain.push_back(k);
    ASSERT_EQ(chain.size(), c.keys.size());

    cPEStep* current = chain[0];
    // The current key is passed by address because GetState may move it on. In SecondSpan, age 2
    // is past the key at 1 and halfway to the key at 3, so alpha goes from 0.5 to 0.25 and size
    // from 2 to 3.
    const cPEStep state = current->GetState(c.age, &current);
    // A negative alpha is the sign of death, so the expected alpha and size of such a case are
    // never compared.
    if (c.currentAfter < 0) {
        EXPECT_LT(state.alpha, 0.0f);
        return;
    }
    EXPECT_EQ(current, chain[c.currentAfter]);
    EXPECT_NEAR(state.alpha, c.alpha, 1e-5f);
    EXPECT_NEAR(state.red, c.alpha, 1e-5f);
    EXPECT_NEAR(state.green, 1.0f - c.alpha, 1e-5f);
    EXPECT_NEAR(state.blue, 0.5f, 1e-5f);
    EXPECT_NEAR(state.size, c.size, 1e-5f);
    EXPECT_NEAR(state.speed, 10.0f * c.size, 1e-4f);
}

// QuarterWay is 0.5 / 2 = 0.25 of its span: alpha 1 - 0.25 = 0.75, size 2 + 0.25 x 2 = 2.5. An age
// equal to the last key's time already counts as dead, which is why a lone key at 0 ends at age 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyStateTest,
    ::testing::Values(StateCase{"QuarterWay", {Key(0, 1, 2), Key(2, 0, 4)}, 0.5f, 0, 0.75f, 2.5f},
                      StateCase{"AtTheStart", {Key(0, 1, 2), Key(2, 0, 4)}, 0.0f, 0, 1.0f, 2.0f},
                      StateCase{"AtTheLastKeyDies", {Key(0, 1, 2), Key(2, 0, 4)}, 2.0f, -1, 0, 0},
                      StateCase{"PastTheLastKeyDies", {Key(0, 1, 2), Key(2, 0, 4)}, 7.0f, -1, 0, 0},
                      StateCase{"SecondSpan", {Key(0, 1, 1), Key(1, 0.5f, 2), Key(3, 0, 4)}, 2.0f, 1, 0.25f, 3.0f},
                      StateCase{"OneKeyDiesAtOnce", {Key(0, 1, 1)}, 0.0f, -1, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
