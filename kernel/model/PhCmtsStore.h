#pragma once
// A document that writes a presentation's value comments back into its own file, where the
// presentation was stored (the record documents of an object file). The presentation view gives
// the comments to it after they were edited; a view of another document writes them through
// the presentation's file name.

class CPhPresentation;

class IPhCmtsStore {
public:
    virtual ~IPhCmtsStore() = default;
    // Writes the comments in place, or tells the user why they stay unwritten.
    virtual void SaveCmtsInPlace(const CPhPresentation& pres) = 0;
};
