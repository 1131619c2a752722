#pragma once
// The kernel library's start and end. The program calls KexbaseStart right after it has made its
// application object (and set the number locale back to C), and KexbaseEnd before that object goes.

// The kernel's module in the resource chain (fw::FindResourceModule), registered by KexbaseStart.
inline constexpr const char* kKexbaseModule = "Kexbase";

void KexbaseStart();
void KexbaseEnd();
