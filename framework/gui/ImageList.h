#pragma once
// CImageList: icons of one size, by index, for the tree and list controls (QIcon).

#include "framework/core/WinTypes.h"

#include <QIcon>
#include <vector>

inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;

// A list of icons of one size, by index.
class CImageList {
public:
    CImageList() = default;
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    // The new image's index, -1 for a null icon.
    int Add(const QIcon& icon);
    int GetImageCount() const { return static_cast<int>(m_icons.size()); }
    // The image of that index (a null icon past the end).
    QIcon GetIcon(int nImage) const;
    CSize GetIconSize() const { return m_size; }

private:
    CSize m_size{16, 16};
    std::vector<QIcon> m_icons;
};
