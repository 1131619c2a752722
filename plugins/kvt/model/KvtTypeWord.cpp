/*
 * Reads the model, the options and the display name out of the bits of the type word. IsLongU and
 * TypeName build on ModelOf, while the other two tests look at the bits directly and so can be
 * true for a word that ModelOf calls Kvt, such as 0x237F.
 */
#include "plugins/kvt/model/KvtTypeWord.h"

namespace kvt {

Model ModelOf(uint16_t typeWord) {
    switch (typeWord & 0x3900) {
    case 0x0100:
        return Model::Qda;
    case 0x0900:
        return Model::Qdb;
    case 0x1100:
        return Model::Qdc;
    default:
        return Model::Kvt;
    }
}

bool IsLongU(uint16_t typeWord) {
    const Model model = ModelOf(typeWord);
    return model == Model::Qdb || model == Model::Qdc;
}

bool HasExtendedWord(uint16_t typeWord) {
    return (typeWord & 0x3900) != 0;
}

bool PfMinusHundredIsTwo(uint16_t typeWord) {
    return ((typeWord >> 8) & 0x19) != 0;
}

CString TypeName(uint16_t typeWord) {
    CString name;
    switch (ModelOf(typeWord)) {
    case Model::Qda:
        name = (typeWord & 0xFF) == 2 ? "QDA 01" : "QDA 34";
        break;
    case Model::Qdb:
    case Model::Qdc:
        name = ModelOf(typeWord) == Model::Qdb ? "QDB 33" : "QDC 33";
        if (typeWord & 0x04) name += 'E';
        if (typeWord & 0x02) name += 'R';
        if (typeWord & 0x01) name += 'T';
        break;
    case Model::Kvt:
        name = "KVT ";
        if (typeWord & 0x10) name += "2-";
        name.AppendFormat("%d%d%d/", (typeWord >> 2) & 3, typeWord & 3, (typeWord >> 5) & 1);
        name += (typeWord & 0x40) ? 'N' : 'P';
        break;
    }
    // This applies to all models. In 0x237F bits 9 and 10 hold 1, hence "/CAN"; a value of 0 adds
    // nothing, so 0x0101 stays "QDA 34".
    if (typeWord & 0x100) {
        static const char* const kInterfaces[] = {"", "/CAN", "/485", "/232"};
        name += kInterfaces[(typeWord >> 9) & 3];
    }
    return name;
}

} // namespace kvt
