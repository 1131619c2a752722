#include "kernel/present/KexbaseLib.h"

void KexbaseStart() {}

void KexbaseEnd() {}
