#pragma once
// The tree steps of the object document: the object view shows the entries in its tree control
// and carries these out on it when the document adds or removes entries.

namespace fw {
struct TreeItemHandle;
} // namespace fw
class CEmeItem;

class IZuviTreeCtrl {
public:
    virtual ~IZuviTreeCtrl() = default;

    // Adds the entry's icon to the image list and inserts an item for it as the last child of
    // `parent`: the display text, the icon as image and selected image, state image 2 when the
    // entry is selected, else 1. Returns the new item.
    virtual fw::TreeItemHandle* InsertEmeItem(fw::TreeItemHandle* parent,
                                              const CEmeItem& entry) = 0;
    // Deletes an entry's item; its child items take its place below its parent, in their order.
    virtual void DeleteEmeItem(fw::TreeItemHandle* item) = 0;
};
