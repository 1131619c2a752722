#pragma once
// The kernel library's start and end. The program calls KexbaseStart right after it has made its
// application object (and set the number locale back to C), and KexbaseEnd before that object
// goes.

// The kernel's module in the resource chain (fw::FindResourceModule), registered by KexbaseStart.
inline constexpr const char* kKexbaseModule = "Kexbase";

// Start: the kernel's resources and classes join the chain, its application-service object
// and its status-bar sink become current, the environment is loaded (InitPhEnvironment) and the
// clipboard format of object entries registered (InitPfFile).
// A second start makes no second sink or service object.
void KexbaseStart();
// End, in reverse: the environment is released, the kernel's own sink and application-service
// object are deleted (the current sink and object are then none) and its resources leave the
// chain. A sink that an operation installed and that is still current is left to its owner.
void KexbaseEnd();

// The user environment: upgrade level 0, no status bar for FunimSay, day and month names, fonts,
// colours and printer setups; returns 1. The release frees the device fonts and the setups.
int InitPhEnvironment();
void ReleasePhEnvironment();
