#pragma once
// Helpers of the event tests (archive bytes and objects by class name: PhArchiveBytes.h).

#include "kernel/testsupport/PhArchiveBytes.h"
#include "kernel/model/PhEvent.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhTlgEvent.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace eventtest {

inline void RegisterEventClasses() {
    fw::RegisterFrameworkClasses();
    fw::RegisterClasses(
        {RUNTIME_CLASS(CPhEvent), RUNTIME_CLASS(CPhTlgEvent), RUNTIME_CLASS(CPhPwoffEvent)});
}

} // namespace eventtest
