#pragma once

// Runs the program: application object, kernel and plug-ins, main window, message loop.
int RunKexal32(int argc, char** argv);
