// The harmonics graph: the value graph's archive with the analysed window behind it, and its
// copy.

#include "kernel/analysis/FourierGraph.h"

#include "kernel/testsupport/PhArchiveBytes.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using phtest::Bytes;

void Register() {
    phtest::RegisterPresentationClasses();
    fw::RegisterClasses({RUNTIME_CLASS(CPhValueGraph), RUNTIME_CLASS(CFourierGraph)});
}

// A spectrum of three harmonics of one value, as ph::CreateAsFourier leaves the graph's fields.
template <class G> void FillSpectrum(G& g) {
    g.AllocEmpty();
    g.AddValue(phtest::MakeValue({100.0f, 3.5f, 0.25f}));
    g.m_dwCount = 3;
    g.m_dwLast = 2;
    g.m_fOrigin = 0.0f;
    g.m_fStep = 1.0f;
}

TEST(FourierGraph, StoresTheValueGraphThenItsWindow) {
    Register();
    CFourierGraph fourier;
    EXPECT_EQ(fourier.m_dwWindowStart, 0u);
    EXPECT_EQ(fourier.m_dwPeriodCount, 1u);
    FillSpectrum(fourier);
    fourier.m_dwWindowStart = 50;
    fourier.m_dwPeriodCount = 8;
    CPhValueGraph plain;
    FillSpectrum(plain);

    Bytes expected = phtest::StoreSerialized(plain);
    expected.insert(expected.end(), {0x32, 0, 0, 0, 0x08, 0, 0, 0});
    EXPECT_EQ(phtest::StoreSerialized(fourier), expected);

    // By reference it is found by its class name and read back whole.
    const Bytes stored = phtest::StoreObject(&fourier);
    auto back = phtest::LoadObject<CFourierGraph>(RUNTIME_CLASS(CPhValueGraph), stored);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_dwWindowStart, 50u);
    EXPECT_EQ(back->m_dwPeriodCount, 8u);
    ASSERT_EQ(back->GetValueCount(), 1);
    EXPECT_FLOAT_EQ(back->GetValue(0)->Get(1), 3.5f);
    EXPECT_EQ(phtest::StoreObject(back.get()), stored);

    // Cut short inside the window fields: an archive error.
    Bytes cut = phtest::StoreSerialized(fourier);
    cut.resize(cut.size() - 2);
    CFourierGraph damaged;
    EXPECT_THROW(phtest::LoadSerialized(damaged, cut), CArchiveException);
}

TEST(FourierGraph, CopyKeepsTheWindowOfAnotherHarmonicsGraphOnly) {
    Register();
    CFourierGraph source;
    FillSpectrum(source);
    source.m_dwWindowStart = 899;
    source.m_dwPeriodCount = 3;
    CFourierGraph copy;
    copy.Create(&source, 1);
    EXPECT_EQ(copy.m_dwWindowStart, 899u);
    EXPECT_EQ(copy.m_dwPeriodCount, 3u);
    EXPECT_EQ(copy.GetValueCount(), 1);

    CPhValueGraph plain;
    FillSpectrum(plain);
    CFourierGraph fromPlain;
    fromPlain.Create(&plain, 1);
    EXPECT_EQ(fromPlain.m_dwWindowStart, 0u);
    EXPECT_EQ(fromPlain.m_dwPeriodCount, 1u);
    EXPECT_EQ(fromPlain.GetValueCount(), 1);
}

} // namespace
