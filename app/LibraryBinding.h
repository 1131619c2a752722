#pragma once
// How the program binds the kernel and the recorder libraries. The kernel starts first; then the
// libraries' load functions run in the device-type table's order (Brixo, KVT, Zukor, Qumar,
// Wolby), each entering its device type in the kernel's table. At the end, after the
// application's exit step, their end functions run in the reverse order and the kernel ends last.

#include "framework/core/String.h"

#include <span>
#include <vector>

// One library: its load and end functions.
struct BoundLibrary {
    void (*load)();
    void (*end)();
};

// The five recorder libraries in the device-type table's order.
std::span<const BoundLibrary> Kexal32Libraries();

class LibraryBinding final {
public:
    // The kernel's start, then every library's load in order.
    explicit LibraryBinding(std::span<const BoundLibrary> libraries);
    ~LibraryBinding(); // Unbind, when not done yet
    LibraryBinding(const LibraryBinding&) = delete;
    LibraryBinding& operator=(const LibraryBinding&) = delete;

    // Every library's end in the reverse order, then the kernel's end; a second call does nothing.
    void Unbind();

private:
    std::span<const BoundLibrary> libraries_;
    bool bound_ = false;
};

// The program around its application object: the application made, the libraries bound, the
// start step, the message loop and the exit step (CWinApp::Run), the application object gone,
// the libraries ended. Needs the QApplication; gives the exit code. The command line is the
// application's own, or `arguments` when given.
int RunKexal32App(std::span<const BoundLibrary> libraries,
                  const std::vector<CString>* arguments = nullptr);
