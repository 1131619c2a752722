/*
 * Checks the run-time class information that objects carry and the registry that finds and creates
 * classes by name. Each class has one CRuntimeClass descriptor, compared by address, with a link
 * to its base that IsKindOf follows. The tests need the test classes registered first, which the
 * fixture does before each of them. The registry is shared by the whole process, so a list that is
 * refused must leave nothing behind.
 */
#include "framework/core/Object.h"
#include "framework/core/Archive.h"
#include "framework/core/ObArray.h"
#include "framework/core/WordArray.h"
#include "framework/tests/ArchiveTestClasses.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using fw::test::CTestAbstract;
using fw::test::CTestDerivedLeaf;
using fw::test::CTestLeaf;
using fw::test::CTestNode;

class ObjectModel : public testing::Test {
protected:
    // Runs before every test, so the same classes are registered again and again; this works
    // because repeating an identical registration is accepted.
    void SetUp() override { fw::test::RegisterArchiveTestClasses(); }
};

TEST_F(ObjectModel, KindFollowsTheBaseChain) {
    CTestDerivedLeaf derived;
    CTestLeaf leaf;
    EXPECT_EQ(derived.GetRuntimeClass(), RUNTIME_CLASS(CTestDerivedLeaf));
    EXPECT_STREQ(derived.GetRuntimeClass()->m_lpszClassName, "CTestDerivedLeaf");
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(CTestDerivedLeaf)));
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(CTestLeaf)));
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(leaf.IsKindOf(RUNTIME_CLASS(CTestDerivedLeaf)));
    EXPECT_FALSE(leaf.IsKindOf(RUNTIME_CLASS(CTestNode)));
    EXPECT_FALSE(leaf.IsKindOf(nullptr));
    // CObject ends the chain: its null base is where a walk up through the bases stops.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    // Through a base pointer the object still knows its own class.
    const CObject& asBase = derived;
    EXPECT_EQ(asBase.GetRuntimeClass(), RUNTIME_CLASS(CTestDerivedLeaf));
}

TEST_F(ObjectModel, SchemaAndFactoryTellWhatAClassCanDo) {
    EXPECT_TRUE(CTestLeaf().IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CTestLeaf)->m_wSchema, 0u);
    // Schema 0 is a valid version, so a class that cannot be serialized is marked with the
    // separate value kNoSchema and not with zero.
    EXPECT_EQ(RUNTIME_CLASS(CTestAbstract)->m_wSchema, fw::kNoSchema);
    EXPECT_EQ(RUNTIME_CLASS(CTestAbstract)->CreateObject(), nullptr);
    EXPECT_FALSE(CObArray().IsKindOf(RUNTIME_CLASS(CTestLeaf)));
    // The factory returns an object that the caller owns, hence the unique_ptr.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CTestDerivedLeaf)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CTestDerivedLeaf));
}

TEST_F(ObjectModel, RegistryCreatesByExactName) {
    EXPECT_EQ(CRuntimeClass::FromName("CTestLeaf"), RUNTIME_CLASS(CTestLeaf));
    EXPECT_EQ(CRuntimeClass::FromName("ctestleaf"), nullptr); // names are case-sensitive
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
    // This class gives null for another reason than the unknown name above: it has a descriptor
    // but no way to make an object.
    EXPECT_EQ(CRuntimeClass::CreateObject("CTestAbstract"), nullptr);
    std::unique_ptr<CObject> node(CRuntimeClass::CreateObject("CTestNode"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsKindOf(RUNTIME_CLASS(CTestNode)));
    for (const char* name : {"CObArray", "CByteArray", "CWordArray", "CDWordArray"}) {
        const CRuntimeClass* c = CRuntimeClass::FromName(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_STREQ(c->m_lpszClassName, name);
        EXPECT_EQ(c->m_wSchema, 0u) << name;
    }
}

TEST_F(ObjectModel, RegisteringAgainIsHarmlessButANameTakenByAnotherClassIsRefused) {
    EXPECT_NO_THROW(fw::RegisterClasses({RUNTIME_CLASS(CTestLeaf), RUNTIME_CLASS(CTestLeaf)}));
    EXPECT_NO_THROW(fw::RegisterFrameworkClasses());

    // These descriptors are static so that they stay valid for the whole run, whatever the
    // registry holds on to. The impostor has the name of CTestLeaf but another address, and that
    // makes it a different class.
    static const CRuntimeClass impostor = {"CTestLeaf", 0, nullptr, RUNTIME_CLASS(CObject)};
    static const CRuntimeClass fresh = {"CTestFreshName", 0, nullptr, RUNTIME_CLASS(CObject)};
    static const CRuntimeClass twin = {"CTestTwinName", 0, nullptr, RUNTIME_CLASS(CObject)};
    static const CRuntimeClass twin2 = {"CTestTwinName", 1, nullptr, RUNTIME_CLASS(CObject)};
    // The conflict is refused as a whole: the fresh class in the same list stays unknown.
    EXPECT_THROW(fw::RegisterClasses({&fresh, &impostor}), CException);
    // The refused list must not have replaced the class that held the name first.
    EXPECT_EQ(CRuntimeClass::FromName("CTestLeaf"), RUNTIME_CLASS(CTestLeaf));
    EXPECT_EQ(CRuntimeClass::FromName("CTestFreshName"), nullptr);
    // Two classes of one name inside one list, too.
    EXPECT_THROW(fw::RegisterClasses({&twin, &twin2}), CException);
    // Neither twin wins: with a conflict inside the list, not even the first of the two is
    // registered.
    EXPECT_EQ(CRuntimeClass::FromName("CTestTwinName"), nullptr);
    EXPECT_THROW(fw::RegisterClasses({nullptr}), CException);
}

} // namespace
