#pragma once
// The kernel library's start and end. The program calls KexbaseStart right after it has made its
// application object (and set the number locale back to C), and KexbaseEnd before that object goes.

void KexbaseStart();
void KexbaseEnd();
