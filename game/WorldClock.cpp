// The fixed-step clock of a mission.
#include "game/WorldClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace worldclock {

int StepsDue(float gameTime, int stepsDone) {
    // Game time grows by frame times only, yet a value past what an int
    // counts must not overflow the step count.
    // In float, as the game time is kept: 0.02 s then makes exactly one step.
    const float product = gameTime * float(kStepsPerSecond);
    const double steps = std::trunc(double(product));
    if (!(steps > double(stepsDone))) return 0;
    if (steps >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max() - stepsDone;
    return int(steps) - stepsDone;
}

int RunDueSteps(float gameTime, int* stepsDone, const std::function<bool(int number, bool lowFrequency)>& step) {
    const int due = StepsDue(gameTime, *stepsDone);
    const int run = std::min(due, kMaxStepsPerFrame);
    int ran = 0;
    while (ran < run) {
        const int number = *stepsDone + ran;
        ++ran;
        if (!step(number, number % kLowFrequencyEvery == 0)) break;
    }
    *stepsDone += due;
    return ran;
}

}  // namespace worldclock
