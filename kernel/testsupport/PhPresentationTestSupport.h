#pragma once
// Small builders shared by the presentation and time graph tests: values with given samples, a
// presentation of values, scales and panels, archive round trips (byte builder: PhArchiveBytes.h).

#include "framework/core/Archive.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "kernel/testsupport/PhArchiveBytes.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhPresentation.h"
#include "kernel/model/PhPrintLine.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTimeGraph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace phtest {

inline void RegisterPresentationClasses() {
    fw::RegisterFrameworkClasses();
    fw::RegisterClasses({RUNTIME_CLASS(CPhValue), RUNTIME_CLASS(CPhScale), RUNTIME_CLASS(CPhPanel),
                         RUNTIME_CLASS(CPhPresentation), RUNTIME_CLASS(CPhTimeGraph)});
}

// A value with these samples from position 0 (PH_NOVALUE for missing ones), drawn on `scale`.
inline CPhValue* MakeValue(std::initializer_list<float> samples, int scale = 0,
                           DWORD flags = PH_VAL_SHOWN) {
    auto* value = new CPhValue;
    value->m_dwFlags = flags;
    EXPECT_EQ(value->AllocMem(static_cast<DWORD>(samples.size()), 0, 0, 0, 0), 1);
    DWORD p = 0;
    for (float v : samples) value->Set(p++, v);
    value->m_nScale = scale;
    return value;
}

inline CPhScale* MakeScale(const char* name, DWORD flags = PH_SCALE_SHOWN) {
    auto* scale = new CPhScale;
    scale->InitNames("Voltage", name, "V");
    scale->m_dwFlags = flags;
    return scale;
}

inline CPhPanel* MakePanel(int number, std::initializer_list<int> values) {
    auto* panel = new CPhPanel;
    panel->m_nNumber = number;
    for (int v : values) panel->m_nValIdx[panel->m_nValues++] = v;
    return panel;
}

// Samples of a value at positions 0 .. n - 1.
inline std::vector<float> Samples(const CPhValue& value, DWORD n) {
    std::vector<float> out;
    for (DWORD p = 0; p < n; ++p) out.push_back(value.Get(p));
    return out;
}

// The object read back by reference, restricted to `cls`.
inline std::unique_ptr<CObject> LoadObject(const Bytes& bytes, const CRuntimeClass* cls) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    bool created = false;
    std::unique_ptr<CObject> object(ar.ReadObject(cls, &created));
    EXPECT_TRUE(!object || created);
    return object;
}

// Records SetTab and PrintText calls as lines of text.
class RecordingPrintLine final : public IPhPrintLine {
public:
    void SetTab(int index, int column) override {
        calls.push_back("tab " + std::to_string(index) + " " + std::to_string(column));
    }
    void PrintText(const char* text, int indent) override {
        calls.push_back(std::to_string(indent) + "|" + text);
    }
    std::vector<std::string> calls;
};

} // namespace phtest
