// The mission's fixed-step clock: the world runs in steps of 0.02 s of game
// time, 50 a second, at most 100 in one frame (the rest are dropped, so a
// stall never starts a cascade of catch-up steps), and every fifth step
// first does the low-frequency work.
#pragma once

#include <functional>

namespace worldclock {

constexpr float kStepLength = 0.02f;
constexpr int kStepsPerSecond = 50;
constexpr int kMaxStepsPerFrame = 100;
constexpr int kLowFrequencyEvery = 5;

// Steps whose time has come: trunc(time x 50) - stepsDone.
int StepsDue(float gameTime, int stepsDone);

// Runs the steps due at gameTime: for each, step(number, lowFrequency), where
// lowFrequency is set when the step's running number is a multiple of five.
// A step that returns false ends the frame's stepping early (the state left
// Running). Every due step counts as done, run or not. Returns the steps run.
int RunDueSteps(float gameTime, int* stepsDone, const std::function<bool(int number, bool lowFrequency)>& step);

}  // namespace worldclock
