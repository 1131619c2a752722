#pragma once
// The program: the Qt application, the message boxes, then RunKexal32App with the five recorder
// libraries. Gives the process exit code.

int RunKexal32(int argc, char** argv);
