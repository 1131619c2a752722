/*
 * Icons sit in a vector whose positions are the image indexes; Create empties it and sets the
 * size, which is recorded but not enforced on added icons.
 */
#include "framework/gui/ImageList.h"

#include <algorithm>

BOOL CImageList::Create(int cx, int cy, UINT, int nInitial, int) {
    m_size = CSize(cx, cy);
    m_icons.clear();
    // A negative count cast to size_t would be huge.
    m_icons.reserve(static_cast<size_t>(std::max(0, nInitial)));
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    m_icons.clear();
    return TRUE;
}

int CImageList::Add(const QIcon& icon) {
    if (icon.isNull()) return -1;
    m_icons.push_back(icon);
    return static_cast<int>(m_icons.size()) - 1;
}

QIcon CImageList::GetIcon(int nImage) const {
    if (nImage < 0 || nImage >= GetImageCount()) return QIcon();
    return m_icons[static_cast<size_t>(nImage)];
}
