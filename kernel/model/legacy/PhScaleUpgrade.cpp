// CPhScale::Upgrade: a previous-generation graph scale becomes a current scale.

#include "kernel/model/legacy/GrScale.h"
#include "kernel/model/legacy/GrVal.h"
#include "kernel/model/PhScale.h"

#include <algorithm>
#include <cstring>

void CPhScale::Upgrade(CObject* old) {
    if (!old || !old->IsKindOf(RUNTIME_CLASS(CGrScale))) return;
    const auto& scale = *static_cast<const CGrScale*>(old);
    if (scale.m_wFlags & CGrScale::kVisible) m_dwFlags |= PH_SCALE_SHOWN;
    if (scale.m_wFlags & CGrScale::kPowerFactor) m_dwFlags |= PH_SCALE_POWERFACTOR | PH_SCALE_LC;
    // Clearing the whole field and then copying at most size - 1 characters guarantees the
    // terminator, even if the old text fills its field.
    std::memset(m_szName, 0, sizeof m_szName);
    std::memset(m_szUnit, 0, sizeof m_szUnit);
    std::memcpy(m_szName, scale.m_szName, strnlen(scale.m_szName, CGrScale::kNameSize - 1));
    std::memcpy(m_szUnit, scale.m_szUnit, strnlen(scale.m_szUnit, CGrScale::kUnitSize - 1));
    // The display range starts equal to the full range; the old scale's own display limits are not
    // taken over.
    m_fRangeMin = m_fDispMin = scale.m_fRangeMin;
    m_fRangeMax = m_fDispMax = scale.m_fRangeMax;
    m_fZoneMin = scale.m_fZoneMin;
    m_fZoneMax = scale.m_fZoneMax;
    m_nOrder = scale.m_nOrder;
    // The class comes from the name copied above, and the bipolar test below depends on the class,
    // so this order matters.
    SetValClassViaName(m_szClass, m_szName, 1);
    if (std::strcmp(m_szClass, "PwFactor") == 0 || std::strcmp(m_szClass, "Power") == 0)
        m_dwFlags |= PH_SCALE_BIPOLAR;
}
