/*
 * Starts the program by handing its arguments and WinMain to the platform layer.
 */
#include "platform/win32.h"

int main(int argc, char** argv) { return platform::RunWinMain(argc, argv, &WinMain); }
