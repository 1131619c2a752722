/*
 * Forwards the global line functions to a library that is looked up while the program runs. Each
 * stub passes its arguments to Call with its own LineFn value; Call asks Bind for the address and
 * either calls it or returns an error. Bind keeps its results, failures included, in the one
 * BindingState that State hands out. SetLineLoader swaps the source of the addresses and clears
 * those results, so the next call of a stub looks everything up again.
 */
#include "kernel/comm/LineBinding.h"

#include <array>

namespace hw {

namespace {

// There is no telephony library on this system: nothing is ever loaded, so no library planted
// under that name can run.
class NoLineLibrary final : public LineLoader {
public:
    void* Load(const char*) override { return nullptr; }
    // Bind does not get here with this loader, because the null from Load already marks the
    // library as missing.
    LineProc Find(void*, const char*) override { return nullptr; }
};

// Each value is an index into kNames and into the state and procs arrays, so a new function needs
// its entry at the same position in both lists, ahead of kLineFnCount.
enum LineFn : size_t {
    kInitialize,
    kNegotiateAPIVersion,
    kGetDevCaps,
    kGetDevConfig,
    kSetDevConfig,
    kOpen,
    kMakeCall,
    kGetID,
    kDrop,
    kDeallocateCall,
    kClose,
    kShutdown,
    kLineFnCount,
};

constexpr std::array<const char*, kLineFnCount> kNames = {
    "lineInitialize",    "lineNegotiateAPIVersion",
    "lineGetDevCapsA",   "lineGetDevConfigA",
    "lineSetDevConfigA", "lineOpenA",
    "lineMakeCallA",     "lineGetIDA",
    "lineDrop",          "lineDeallocateCall",
    "lineClose",         "lineShutdown",
};

// Unset has to stay the first value: the state array is value-initialized, and zero must mean that
// no lookup has been made yet.
enum class Binding { Unset, Bound, Missing };

struct BindingState {
    std::unique_ptr<LineLoader> loader = std::make_unique<NoLineLibrary>();
    // Kept apart from the state of the functions, so that one missing function does not make the
    // others unavailable.
    Binding library = Binding::Unset;
    void* handle = nullptr; // never freed
    std::array<Binding, kLineFnCount> state{};
    std::array<LineProc, kLineFnCount> procs{};
};

BindingState& State() {
    // Built on the first call, which spares the loader any dependence on the order in which static
    // objects are initialized.
    static BindingState state;
    return state;
}

// The function bound on first use, or null for good when the library or the function is missing.
LineProc Bind(LineFn fn) {
    BindingState& s = State();
    if (s.state[fn] == Binding::Bound) return s.procs[fn];
    if (s.state[fn] == Binding::Missing) return nullptr;
    // Reached only for a function not looked up yet. The library is loaded by whichever function
    // comes first; the others reuse the handle or the recorded failure.
    if (s.library == Binding::Unset) {
        s.handle = s.loader->Load(kLineLibrary);
        s.library = s.handle ? Binding::Bound : Binding::Missing;
    }
    // Find is called only with a handle that Load returned, and a missing library marks this
    // function as missing as well.
    LineProc proc = s.library == Binding::Bound ? s.loader->Find(s.handle, kNames[fn]) : nullptr;
    s.state[fn] = proc ? Binding::Bound : Binding::Missing;
    s.procs[fn] = proc;
    return proc;
}

// Fn is given explicitly by the stub as decltype of its own address, so the cast follows the
// stub's declared signature. The address found under the name in kNames must have exactly that
// signature, as nothing checks it at run time. The function's result is returned unchanged.
template <class Fn, class... Args> LONG Call(LineFn fn, Args... args) {
    LineProc proc = Bind(fn);
    if (!proc) return LINEERR_OPERATIONUNAVAIL;
    return reinterpret_cast<Fn>(proc)(args...);
}

} // namespace

std::unique_ptr<LineLoader> SetLineLoader(std::unique_ptr<LineLoader> loader) {
    BindingState& s = State();
    std::unique_ptr<LineLoader> previous = std::move(s.loader);
    // A null argument becomes a NoLineLibrary, so Bind can use the loader without a null test.
    s.loader = loader ? std::move(loader) : std::make_unique<NoLineLibrary>();
    // The old handle and addresses belong to the previous loader, so all four fields are reset
    // together. Clearing only the library state would not be enough, because Bind looks at the
    // function's own state first.
    s.library = Binding::Unset;
    s.handle = nullptr;
    s.state.fill(Binding::Unset);
    s.procs.fill(nullptr);
    return previous;
}

} // namespace hw

LONG lineInitialize(HLINEAPP* lphLineApp, void* hInstance, LINECALLBACK lpfnCallback,
                    const char* lpszAppName, DWORD* lpdwNumDevs) {
    return hw::Call<decltype(&lineInitialize)>(hw::kInitialize, lphLineApp, hInstance, lpfnCallback,
                                               lpszAppName, lpdwNumDevs);
}

LONG lineNegotiateAPIVersion(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPILowVersion,
                             DWORD dwAPIHighVersion, DWORD* lpdwAPIVersion,
                             LINEEXTENSIONID* lpExtensionID) {
    return hw::Call<decltype(&lineNegotiateAPIVersion)>(
        hw::kNegotiateAPIVersion, hLineApp, dwDeviceID, dwAPILowVersion, dwAPIHighVersion,
        lpdwAPIVersion, lpExtensionID);
}

// The enumerators drop the trailing A of the exported names: kGetDevCaps stands at the position of
// "lineGetDevCapsA" in kNames.
LONG lineGetDevCapsA(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPIVersion, DWORD dwExtVersion,
                     uint8_t* lpLineDevCaps) {
    return hw::Call<decltype(&lineGetDevCapsA)>(hw::kGetDevCaps, hLineApp, dwDeviceID, dwAPIVersion,
                                                dwExtVersion, lpLineDevCaps);
}

LONG lineGetDevConfigA(DWORD dwDeviceID, uint8_t* lpDeviceConfig, const char* lpszDeviceClass) {
    return hw::Call<decltype(&lineGetDevConfigA)>(hw::kGetDevConfig, dwDeviceID, lpDeviceConfig,
                                                  lpszDeviceClass);
}

LONG lineSetDevConfigA(DWORD dwDeviceID, const uint8_t* lpDeviceConfig, DWORD dwSize,
                       const char* lpszDeviceClass) {
    return hw::Call<decltype(&lineSetDevConfigA)>(hw::kSetDevConfig, dwDeviceID, lpDeviceConfig,
                                                  dwSize, lpszDeviceClass);
}

LONG lineOpenA(HLINEAPP hLineApp, DWORD dwDeviceID, HLINE* lphLine, DWORD dwAPIVersion,
               DWORD dwExtVersion, DWORD_PTR dwCallbackInstance, DWORD dwPrivileges,
               DWORD dwMediaModes, const LINECALLPARAMS* lpCallParams) {
    return hw::Call<decltype(&lineOpenA)>(hw::kOpen, hLineApp, dwDeviceID, lphLine, dwAPIVersion,
                                          dwExtVersion, dwCallbackInstance, dwPrivileges,
                                          dwMediaModes, lpCallParams);
}

LONG lineMakeCallA(HLINE hLine, HCALL* lphCall, const char* lpszDestAddress, DWORD dwCountryCode,
                   const LINECALLPARAMS* lpCallParams) {
    return hw::Call<decltype(&lineMakeCallA)>(hw::kMakeCall, hLine, lphCall, lpszDestAddress,
                                              dwCountryCode, lpCallParams);
}

LONG lineGetIDA(HLINE hLine, DWORD dwAddressID, HCALL hCall, DWORD dwSelect, uint8_t* lpDeviceID,
                const char* lpszDeviceClass) {
    return hw::Call<decltype(&lineGetIDA)>(hw::kGetID, hLine, dwAddressID, hCall, dwSelect,
                                           lpDeviceID, lpszDeviceClass);
}

// Bound separately from lineDeallocateCall, so either can report itself unavailable while the
// other works.
LONG lineDrop(HCALL hCall, const char* lpsUserUserInfo, DWORD dwSize) {
    return hw::Call<decltype(&lineDrop)>(hw::kDrop, hCall, lpsUserUserInfo, dwSize);
}

LONG lineDeallocateCall(HCALL hCall) {
    return hw::Call<decltype(&lineDeallocateCall)>(hw::kDeallocateCall, hCall);
}

LONG lineClose(HLINE hLine) {
    return hw::Call<decltype(&lineClose)>(hw::kClose, hLine);
}

// Ends only the session of the given handle. The binding stays, so a later lineInitialize reuses
// the address already found.
LONG lineShutdown(HLINEAPP hLineApp) {
    return hw::Call<decltype(&lineShutdown)>(hw::kShutdown, hLineApp);
}
