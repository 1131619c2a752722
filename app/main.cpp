/*
 * Hands the command line to RunKexal32 and returns its exit code.
 */
#include "app/Program.h"

int main(int argc, char** argv) {
    return RunKexal32(argc, argv);
}
