// A base file that includes a model header and the window layer: both must be reported.
#include "kernel/model/High.h"
#include "framework/gui/Window.h"
