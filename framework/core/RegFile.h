#pragma once
// The text form of a settings tree, as the registry export writes it:
//
//     REGEDIT4
//
//     [HKEY_CURRENT_USER\Software\JVQ Systems\Kexal32\Paths]
//     "Root Data"="C:\\Data"
//     @="the default value"
//     "Selected way"=dword:00000001
//     "Block"=hex:0a,0b,\   (a line that ends in "\" goes on in the next)
//       0c
//
// Texts are UTF-8 in the file and Windows-1250 in the tree. In a quoted name or text, "\\" stands
// for a backslash and "\"" for a quote. A text that a quoted string cannot hold (line breaks and
// other control characters, bytes the code page leaves unused) is written as hex(1): its bytes in
// the code page and a terminating zero. Hex data may go on over lines that end in "\".

#include "framework/core/RegKey.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// A line that could not be read. Texts in UTF-8 as in the file.
struct RegFileProblem {
    int line = 0; // from 1
    std::string text;
    std::string reason;
};

// A root's name in key lines, and the key below the tree's root that it stands for (empty for the
// tree's root itself): {"HKEY_CLASSES_ROOT", "Software\\Classes"}.
struct RegFileRootName {
    std::string_view name;
    std::string_view keyPath;
};

// Reads a file's text into the tree below `root`, merging with what is there (a later value of
// the same name wins). The first root name is the one written; names are matched without regard
// to case. Lines that cannot be read are skipped and returned; a value line after a key line that
// was skipped is skipped as well.
std::vector<RegFileProblem>
ReadRegText(std::string_view text, std::span<const RegFileRootName> rootNames, RegKeyNode& root);

// The text of the whole tree: a key line for every key but the root (the root too when it holds
// values), keys in tree order, values in their order.
std::string WriteRegText(const RegKeyNode& root, std::string_view rootName);

} // namespace fw
